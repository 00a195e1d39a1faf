#pragma once

// The scene block "BufferScene" every draw of a scene view binds: fog, colour plane, shadow colour
// and shadow-filter biases, the global level adjustment, NPR line settings, the shadow atlas size,
// the tetrahedral face matrices of point-light shadows, fixed line sampling offsets and the time
// animated materials run on. Packed from `SceneShaderParams`, which the caller prepares from the
// scene's render settings (colours already linear).

#include "core/math/Color.h"

#include <cstdint>

inline constexpr uint32_t kBufferSceneFloats = 104;

struct SceneShaderParams
{
    Color mFogColor{0.0f, 0.0f, 0.0f, 0.0f};
    Color mColorPlaneColor{0.0f, 0.0f, 0.0f, 0.0f};
    float mShadowColor[3] = {0.0f, 0.0f, 0.0f};
    float mShadowMomentDepthBias[2] = {0.0f, 0.0f}; // thousandths
    float mShadowLightBleedReduction = 0.0f;
    float mShadowCinMomentDepthBias[2] = {0.0f, 0.0f}; // thousandths
    float mShadowCinLightBleedReduction = 0.0f;
    uint32_t mShadowAtlasResolution = 0; // texels
    float mFogStart = 0.0f;
    float mFogEnd = 0.0f;
    bool mbHDR = false;
    float mNPRLineFalloff = 0.0f;
    float mNPRLineBias = 0.0f;
    float mNPRLineAlphaFalloff = 0.0f;
    float mNPRLineAlphaBias = 0.0f;
    float mGlobalLevelWhite = 1.0f;
    float mGlobalLevelBlack = 0.0f;
    float mGlobalLevelIntensity = 1.0f; // the block holds its reciprocal
    // Carried for the HBAO passes; the scene block does not hold them.
    float mAmbientHBAOColor[3] = {0.0f, 0.0f, 0.0f};
    float mHBAOLuminanceScale = 0.0f;
    float mMaterialSceneTime = 0.0f;
};

// Writes the members of the scene block from the values; the words it has no member for (70, 71,
// the HBAO colour at 96-99, 101-103) keep what the caller put there. The reciprocals are guarded:
// an empty fog range and equal (or crossed) global level points divide by 0.000001, an intensity
// below 0.01 by 0.01, and an atlas of no texels writes 0 as its inverse size.
void FillSceneParameterBuffer(float block[kBufferSceneFloats], const SceneShaderParams& params);
