#pragma once

// The constants of one light environment in "BufferLightEnv": its key light (colour, strengths,
// wrap, direction, NPR bands and shadow cascades), the position quantisation of its light tables,
// the ambient SH set, fog and key-light fog, the valid-light mask and count, and the grid constants.
// The scene light manager builds the record each frame; this only turns it into the block.

#include <cstdint>

#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"
#include "scene/render/EnvLightData.h"

// Bits of LightEnvironmentRecord::mFlags.
inline constexpr uint32_t kLightEnvFlagFog = 0x2u;
inline constexpr uint32_t kLightEnvFlagKeyFog = 0x4u;
inline constexpr uint32_t kLightEnvFlagKeyFogOwnColor = 0x8u;
// The key light is usable only with all three of its flag bits set.
inline constexpr uint32_t kLightEnvKeyFlagsUsable = 0x7u;

struct LightKeyShadowCascade
{
    Matrix4 mMatrix;
    float mViewportSize = 0.0f;
    float mViewportX = 0.0f;
    float mViewportY = 0.0f;
    float mEndDistance = 0.0f; // world units; the block holds it over the camera's far distance
    uint32_t mArrayIndex = 0;  // 4 bits
};

struct LightEnvironmentRecord
{
    uint32_t mFlags = 0;
    uint32_t mKeyFlags = 0;
    EnvLightData mKeyLight;
    Vector3 mKeyDirection; // towards where the key light shines
    int32_t mKeyHBAOParticipation = 0;
    bool mHasKeyShadowMatrix = false;
    Matrix4 mKeyShadowMatrix;
    uint32_t mKeyCascadeCount = 0; // cascades of the key light's shadow view set, 0..4
    LightKeyShadowCascade mKeyCascades[4];

    Vector3 mPositionScale;
    Vector3 mPositionBias;
    bool mHasAmbientSH = false;
    float mAmbientSH[9][4] = {};

    Color mFogColor;
    float mFogStartDistance = 0.0f;
    float mFogOpacity = 0.0f;
    float mFogHeight = 0.0f;
    float mFogHeightFalloff = 0.0f;
    float mFogDensity = 0.0f;
    float mKeyFogStartDistance = 0.0f;
    Color mKeyFogColor;
    float mKeyFogIntensity = 0.0f;
    float mKeyFogPower = 1.0f;

    uint32_t mValidLightMask[4] = {};
    uint32_t mLightCount = 0;
};

// What the block takes from the camera: its world height (kept up to date by the caller) and its far
// distance.
struct LightEnvironmentCamera
{
    float mWorldY = 0.0f;
    float mFarDistance = 1.0f;
};

// Writes the whole block (152 floats: every member, zeros where the record has nothing).
void FillBufferLightEnv(float* block, const LightEnvironmentRecord& environment, const LightEnvironmentCamera& camera);
