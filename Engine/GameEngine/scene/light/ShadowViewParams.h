#pragma once

// The record one shadow view hands to the "BufferShadow" uniform block that the shadow-map and
// shadow-apply shaders of that view read, and the filling of the block. Plain values only: the
// render frame copies what it needs of the lit view's camera (its far distance and view matrix)
// into the record, so the fill reads no camera and runs on any thread.

#include <cstdint>

#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"

inline constexpr uint32_t kBufferShadowFloats = 152;

// Float offsets of the members of "BufferShadow".
enum BufferShadowOffset : uint32_t
{
    eShadowDirection = 0,
    eShadowLightIntensity = 3,
    eShadowPosition = 4,
    eShadowFilterRadius = 7,
    eShadowFaceVectorX = 8,
    eShadowFaceVectorY = 12,
    eShadowFaceVectorZ = 16,
    eShadowLightColor = 20,
    eShadowGutterColor = 24,
    eShadowMatrix0 = 28, // then 44, 60 and 76: four rows each
    eShadowViewMatrix = 92,
    eShadowViewport = 108,
    eShadowPCFKernel = 112,
    eShadowTextureMatrix0 = 128,
    eShadowTextureMatrix1 = 132,
    eShadowDistanceScale = 134,
    eShadowDistanceBias = 135,
    eShadowSceneMin = 136,
    eShadowCascadeSplitLambda = 139,
    eShadowSceneMax = 140,
    eShadowCascadeCount = 143,
    eShadowMinDepth = 144,
    eShadowMaxDepth = 145,
    eShadowSoftness = 146,
    eShadowInvRadius2 = 147,
    eShadowMapResolution = 148, // an int
};

// The largest filter radius the shaders' kernels take.
inline constexpr float kShadowMaxFilterRadius = 4.5f;
// The shadow fades out over the last tenth of its distance.
inline constexpr float kShadowFadeStart = 0.9f;

struct ShadowViewParams
{
    // The view being lit.
    float mViewFarClip = 1.0f;
    Matrix4 mViewMatrix;

    // Cascades or faces, and the shadow view's own view matrix.
    Matrix4 mShadowMatrices[4];
    Matrix4 mShadowViewMatrix;
    // The rectangle in the shadow atlas: u offset, v offset, u scale, v scale.
    float mViewport[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // The texture transform of a projected texture as the shaders take it: four floats, then two.
    float mTextureMatrix0[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    float mTextureMatrix1[2] = {0.0f, 0.0f};

    Vector3 mLightPosition;
    Vector3 mLightDirection;
    bool mbLightInViewSpace = false; // position and direction are already in the lit view's space
    Color mLightColor;
    float mLightIntensity = 0.0f;
    Color mGutterColor;
    float mLightRadius = 0.0f;

    Vector3 mSceneMin;
    Vector3 mSceneMax;
    int32_t mShadowMapResolution = 0;
    float mShadowDistance = 1.0f;
    float mFilterRadius = 0.0f;
    float mSoftness = 0.0f;
    float mCascadeSplitLambda = 0.0f;
    float mMinDepth = 0.0f;
    float mMaxDepth = 0.0f;
    float mCascadeCount = 0.0f;

    // Carried for the deferred light draws (which read them from the record); the block does not.
    float mSpotAlpha = 0.0f;
    float mGoboAlphaFactor[3] = {0.0f, 0.0f, 0.0f};
    float mExtraShadowParameter = 0.0f;
    float mFadeDepth = 0.0f;

    // Every member of the other record.
    void CopyFrom(const ShadowViewParams& other) { *this = other; }
};

// Writes every member of "BufferShadow" from the record (the three floats after the map resolution
// are left as they are). Values that would not be finite from finite input are written as 0: the
// inverse radius of a radius of 0 (or one too small to square), and the fade of a shadow distance
// or far distance that is not positive (or a distance too small to invert).
void FillBufferShadow(float block[kBufferShadowFloats], const ShadowViewParams& params);

// The block a draw binds when it needs "BufferShadow" but no shadow view filled one: zeros, except
// the alpha of the light and gutter colours (1) and the shadow view matrix (identity). Made on first
// use and never changed.
const float (&GetDefaultBufferShadow())[kBufferShadowFloats];
