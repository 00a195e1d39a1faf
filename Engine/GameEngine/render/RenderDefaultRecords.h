#pragma once

// The two small records every immediate draw fills before its uniform blocks: the per-object values
// and the camera view values, made with the defaults a draw without an object or a camera uses.

#include <cstdint>

#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "render/RenderViewport.h"

class Camera;

// The values the object block is filled from.
struct ObjectRenderValues
{
    Matrix4 mPrevMatrixA; // the previous world matrix is A x B
    Matrix4 mPrevMatrixB;
    float mDiffuseColor[3] = {0.0f, 0.0f, 0.0f};
    float mDiffuseColorW = 1.0f; // fourth word of the diffuse colour; the block does not read it
    float mAlpha = 1.0f;         // opaque: a draw that sets no alpha is seen
    float mRimBumpDepth = 0.0f;
    float mBrushScale = 0.0f;
    float mBrushNearDetailBias = 0.0f;
    float mBrushFarDetailBias = 0.0f;
    float mMaterialTime = 0.0f;
    float mReceiveShadowsIntensity = 0.0f;
    float mReflectionColor[3] = {0.0f, 0.0f, 0.0f};
    float mReflectionColorW = 1.0f; // fourth word of the reflection colour; not read either
    float mReflectionIntensity = 0.0f;
    int32_t mReflectionTextureSize = 0;
    float mReflectionScale = 0.0f;
    float mReflectionIntensityShadow = 0.0f;
    uint8_t mbBrushScaleHalfStep = 0;
    uint8_t mbBrushScaleNotByVertex = 0;
    uint8_t mbReceiveShadowsDoubleSided = 0;
    uint32_t mStencilRef = 0;
    uint32_t mStencilMask = 0;
};

// The input of the camera block.
struct CameraViewValues
{
    RenderViewport mViewport; // empty, depth 0 to 1
    Matrix4 mView;
    Matrix4 mPrevView;
    Matrix4 mProjection;
    Vector3 mPosition;
    float mPositionW = 1.0f; // the position as a point
    Vector4 mClipPlanes[4];
    uint32_t mClipPlaneCount = 0;
    float mNearClip = 0.0f;
    float mFarClip = 0.0f;
    float mHorizontalFov = 0.0f;
    float mVerticalFov = 0.0f;
    float mAspect = 16.0f / 9.0f;
    float mExposureStops = 0.0f;
    int32_t mTargetWidth = 0;
    int32_t mTargetHeight = 0;
    // The scene camera the values were taken from (null: values made without one); a frame's
    // camera views fill their post-effect and brush blocks from it.
    Camera* mpSourceCamera = nullptr;
};
