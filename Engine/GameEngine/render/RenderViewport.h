#pragma once

#include <cstdint>

// A viewport in fractions of its target's size (width, height, x, y) with its depth range.
struct NormalizedViewport
{
    float mWidth = 1.0f;
    float mHeight = 1.0f;
    float mX = 0.0f;
    float mY = 0.0f;
    float mMinDepth = 0.0f;
    float mMaxDepth = 1.0f;
};

// A pixel viewport: integer rectangle and depth range. A plain value; it owns nothing.
struct RenderViewport
{
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mX = 0;
    int32_t mY = 0;
    float mMinDepth = 0.0f;
    float mMaxDepth = 1.0f;

    RenderViewport() = default;
    RenderViewport(int32_t width, int32_t height, int32_t x, int32_t y, float minDepth, float maxDepth)
        : mWidth(width), mHeight(height), mX(x), mY(y), mMinDepth(minDepth), mMaxDepth(maxDepth)
    {
    }

    // Scales the normalised rectangle by the target size, truncating toward zero (values beyond the
    // int32 range are clamped, NaN gives 0); the depth range is copied.
    static void FromNormalized(RenderViewport& out, const NormalizedViewport& normalized, int32_t targetWidth,
                               int32_t targetHeight);
    // Shrinks the rectangle by border on every side.
    void Inset(int32_t border);
};
