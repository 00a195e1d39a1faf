#include "scene/light/LightEnvironmentBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightGrid.h"

namespace
{
constexpr uint32_t kBlockFloats = 152;

void PutUInt(float* block, uint32_t at, uint32_t value)
{
    std::memcpy(block + at, &value, sizeof(value));
}

void PutVector(float* block, uint32_t at, float x, float y, float z)
{
    block[at] = x;
    block[at + 1] = y;
    block[at + 2] = z;
}

void PutLinearColor(float* block, uint32_t at, const Color& color, float scale)
{
    Color linear;
    color.LinearCopy(linear);
    PutVector(block, at, linear.r * scale, linear.g * scale, linear.b * scale);
}

// Three rows of the shadow matrix as the shaders multiply it: its first three columns.
void PutShadowRows(float* block, uint32_t at, const Matrix4& m)
{
    for (uint32_t column = 0; column < 3; ++column)
        for (uint32_t row = 0; row < 4; ++row)
            block[at + column * 4 + row] = m.m[row][column];
}

float Clamp(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

// Offsets of "BufferLightEnv", in floats.
enum : uint32_t
{
    kKeyColor = 0,
    kKeyDiffuse = 3,
    kKeyWrap = 4,
    kKeySpecular = 6,
    kKeyOpacity = 7,
    kKeyDirection = 8,
    kKeyBands = 12,
    kKeyBanding = 15,
    kPositionScale = 16,
    kPositionBias = 20,
    kShadowMatrices = 24,
    kShadowViewports = 72,
    kCascadeDistance = 88,
    kAmbientSH = 92,
    kFogColor = 128,
    kFogStart = 131,
    kFogMinOpacity = 132,
    kFogHeightFalloff = 133,
    kFogDensity = 134,
    kFogKeyStart = 135,
    kFogKeyColor = 136,
    kFogKeyPower = 139,
    kValidLightMask = 140,
    kLightCount = 144,
    kKeyShadowArrayIndices = 145,
    kGridSliceCount = 146,
    kGridLog2TileSize = 147,
    kKeyHBAO = 148,
};
} // namespace

void FillBufferLightEnv(float* block, const LightEnvironmentRecord& environment, const LightEnvironmentCamera& camera)
{
    if (block == nullptr)
        return;
    std::memset(block, 0, kBlockFloats * sizeof(float));
    const bool hasKey = (environment.mKeyFlags & kLightEnvKeyFlagsUsable) == kLightEnvKeyFlagsUsable;
    const bool hasFog = (environment.mFlags & kLightEnvFlagFog) != 0;

    if (hasKey)
    {
        const EnvLightData& key = environment.mKeyLight;
        const float strength = key.mIntensity * key.mDimmer;
        const LightWrapValues wrap = ComputeLightWrapValues(key.mWrap);
        PutLinearColor(block, kKeyColor, key.mColor, 1.0f);
        block[kKeyDiffuse] = strength * key.mIntensityDiffuse;
        block[kKeyWrap] = wrap.mA;
        block[kKeyWrap + 1] = wrap.mB;
        block[kKeySpecular] = strength * key.mIntensitySpecular;
        block[kKeyOpacity] = Clamp(key.mOpacity * key.mDimmer, 0.0f, 1.0f);
        PutVector(block, kKeyDirection, -environment.mKeyDirection.x, -environment.mKeyDirection.y,
                  -environment.mKeyDirection.z);
        PutVector(block, kKeyBands, key.mNPRBandThresholds.x, key.mNPRBandThresholds.y, key.mNPRBandThresholds.z);
        block[kKeyBanding] = Clamp(key.mNPRBanding, 0.0f, 1.0f);

        bool hasShadow = true;
        uint32_t arrayIndices = 0;
        if (environment.mHasKeyShadowMatrix)
        {
            PutShadowRows(block, kShadowMatrices, environment.mKeyShadowMatrix);
            arrayIndices = 1u << 31;
        }
        else if (environment.mKeyCascadeCount > 0)
        {
            const uint32_t count = std::min(environment.mKeyCascadeCount, 4u);
            for (uint32_t c = 0; c < count; ++c)
            {
                const LightKeyShadowCascade& cascade = environment.mKeyCascades[c];
                PutShadowRows(block, kShadowMatrices + c * 12, cascade.mMatrix);
                float* viewport = block + kShadowViewports + c * 4;
                viewport[0] = cascade.mViewportSize;
                viewport[1] = cascade.mViewportSize;
                viewport[2] = cascade.mViewportX;
                viewport[3] = cascade.mViewportY;
                block[kCascadeDistance + c] = cascade.mEndDistance / camera.mFarDistance;
                arrayIndices |= (cascade.mArrayIndex & 0xFu) << (4 * c);
            }
            arrayIndices |= 1u << 31;
        }
        else
        {
            hasShadow = false;
            for (uint32_t c = 0; c < 4; ++c)
                block[kCascadeDistance + c] = -1.0f;
        }
        PutUInt(block, kKeyShadowArrayIndices, arrayIndices);
        const int32_t participation = environment.mKeyHBAOParticipation;
        const bool hbao =
            hasShadow ? participation == eHBAOParticipation_Enabled : participation != eHBAOParticipation_Disabled;
        block[kKeyHBAO] = hbao ? 1.0f : 0.0f;
    }

    PutVector(block, kPositionScale, environment.mPositionScale.x, environment.mPositionScale.y,
              environment.mPositionScale.z);
    PutVector(block, kPositionBias, environment.mPositionBias.x, environment.mPositionBias.y,
              environment.mPositionBias.z);
    if (environment.mHasAmbientSH)
        std::memcpy(block + kAmbientSH, environment.mAmbientSH, sizeof(environment.mAmbientSH));

    if (hasFog)
    {
        PutLinearColor(block, kFogColor, environment.mFogColor, 1.0f);
        block[kFogStart] = environment.mFogStartDistance;
        block[kFogMinOpacity] = Clamp(1.0f - environment.mFogOpacity, 0.0f, 1.0f);
        const float falloff = environment.mFogHeightFalloff * 0.01f;
        block[kFogHeightFalloff] = falloff;
        const float exponent = Clamp(-(camera.mWorldY - environment.mFogHeight) * falloff, -110.0f, 110.0f);
        block[kFogDensity] = std::exp2(exponent) * environment.mFogDensity * 0.01f;
    }
    else
    {
        block[kFogMinOpacity] = 1.0f;
        block[kFogHeightFalloff] = 0.0001f;
    }
    if (hasFog && hasKey && (environment.mFlags & kLightEnvFlagKeyFog) != 0)
    {
        block[kFogKeyStart] = environment.mKeyFogStartDistance;
        const Color& colour = (environment.mFlags & kLightEnvFlagKeyFogOwnColor) != 0 ? environment.mKeyFogColor
                                                                                      : environment.mKeyLight.mColor;
        PutLinearColor(block, kFogKeyColor, colour, environment.mKeyFogIntensity);
    }
    block[kFogKeyPower] = Clamp(environment.mKeyFogPower, 0.001f, 1000.0f);

    for (uint32_t i = 0; i < 4; ++i)
        PutUInt(block, kValidLightMask + i, environment.mValidLightMask[i]);
    PutUInt(block, kLightCount, environment.mLightCount);
    PutUInt(block, kGridSliceCount, kLightGridDepthSliceCount);
    PutUInt(block, kGridLog2TileSize, kLightGridLog2TileSize);
}
