#include "render/RenderViewport.h"

namespace
{

int32_t TruncateScaled(int32_t size, float fraction)
{
    const float value = static_cast<float>(size) * fraction;
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace

void RenderViewport::FromNormalized(RenderViewport& out, const NormalizedViewport& normalized, int32_t targetWidth,
                                    int32_t targetHeight)
{
    out.mWidth = TruncateScaled(targetWidth, normalized.mWidth);
    out.mHeight = TruncateScaled(targetHeight, normalized.mHeight);
    out.mX = TruncateScaled(targetWidth, normalized.mX);
    out.mY = TruncateScaled(targetHeight, normalized.mY);
    out.mMinDepth = normalized.mMinDepth;
    out.mMaxDepth = normalized.mMaxDepth;
}

void RenderViewport::Inset(int32_t border)
{
    mWidth -= 2 * border;
    mHeight -= 2 * border;
    mX += border;
    mY += border;
}
