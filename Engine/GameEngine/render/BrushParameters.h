#pragma once

// The uniform block of the painterly brush effect ("BufferBrush") for one view: the scene's brush
// settings scaled into shader units, the far plane relative to the camera, and the filter sizes from
// the camera's fields of view and the view's size in pixels.

#include <cstdint>

struct BrushSettings
{
    enum Flags : uint32_t
    {
        // The far ramp is further divided by the camera value the frame passes along.
        eFlag_ScaleFarRampByCamera = 1u << 1,
    };

    float mNearDetail = 0.0f;
    float mFarDetail = 0.0f;
    float mFarPlane = 0.0f;
    float mOutlineThreshold = 0.0f;
    float mOutlineColorThreshold = 0.0f;
    float mOutlineFalloff = 0.0f;
    float mNearOutlineScale = 0.0f;
    float mNearScale = 0.0f;
    float mFarScale = 0.0f;
    float mFarPlaneFalloff = 0.0f;
    float mFarPlaneMaxScale = 0.0f;
    float mOutlineSize = 0.0f;
    float mFarScaleBoost = 0.0f;
    uint32_t mFlags = 0;
    float mCameraValue = 1.0f;
};

// The camera and view the block is filled for.
struct BrushView
{
    float mFarDistance = 0.0f;
    float mHorizontalFov = 0.0f; // radians
    float mVerticalFov = 0.0f;
    float mWidth = 0.0f; // pixels
    float mHeight = 0.0f;
};

inline constexpr int32_t kBufferBrushFloats = 18;
// The reference size brush strokes are measured against, in pixels.
inline constexpr float kBrushReferenceSize = 320.0f;

void FillBufferBrush(float block[kBufferBrushFloats], const BrushSettings& settings, const BrushView& view);
