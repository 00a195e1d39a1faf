#include "mesh/CinematicLightBuffer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "render/effects/UniformBufferLayouts.h"

namespace
{
constexpr int32_t kCinematicLightBufferType = 7;
static_assert(std::string_view(kUniformBufferRows[kCinematicLightBufferType].name) == "BufferLightCin");
static_assert(kUniformBufferRows[kCinematicLightBufferType].size == kCinematicLightBufferFloats);

constexpr uint32_t kWorldToShadowOffset = 48;
constexpr uint32_t kShadowMinDistanceOffset = 64;
constexpr uint32_t kShadowInvDeltaOffset = 65;
constexpr uint32_t kLightEnvIntensityOffset = 66;
constexpr uint32_t kHBAOParamsOffset = 67;
// The shadow starts fading at this share of its maximum distance.
constexpr float kShadowFadeStart = 0.7f;
} // namespace

void PackCinematicLight(float* pBlock, const CinematicLightParams& light, float rigMultiplier)
{
    std::memset(pBlock, 0, kCinematicLightBlockFloats * sizeof(float));
    if ((light.mFlags & CinematicLightParams::kFlagEnabled) == 0)
        return;
    const float strength = light.mIntensity * light.mDimmer * rigMultiplier;
    const float opacity = std::clamp(light.mDimmer * light.mOpacity * rigMultiplier, 0.0f, 1.0f);
    Color linear;
    light.mColor.LinearCopy(linear);
    pBlock[0] = linear.r;
    pBlock[1] = linear.g;
    pBlock[2] = linear.b;
    pBlock[3] = strength * light.mIntensityDiffuse;
    pBlock[4] = 1.0f / (1.0f + light.mWrap);
    pBlock[5] = light.mWrap / (1.0f + light.mWrap);
    pBlock[6] = strength * light.mIntensitySpecular;
    pBlock[7] = std::clamp(light.mShadowIntensity, 0.0f, 1.0f);
    pBlock[8] = -light.mDirection.x;
    pBlock[9] = -light.mDirection.y;
    pBlock[10] = -light.mDirection.z;
    pBlock[11] = opacity;
    pBlock[12] = light.mNPRBandThresholds.x;
    pBlock[13] = light.mNPRBandThresholds.y;
    pBlock[14] = light.mNPRBandThresholds.z;
    pBlock[15] = std::clamp(light.mNPRBanding, 0.0f, 1.0f);
}

void FillCinematicLightBuffer(float* pBlock, const CinematicLightSet& set)
{
    // The blocks run key, rim, fill.
    PackCinematicLight(pBlock + 0 * kCinematicLightBlockFloats, set.mLights[CinematicLightSet::kKey],
                       set.mRigMultiplier);
    PackCinematicLight(pBlock + 1 * kCinematicLightBlockFloats, set.mLights[CinematicLightSet::kRim],
                       set.mRigMultiplier);
    PackCinematicLight(pBlock + 2 * kCinematicLightBlockFloats, set.mLights[CinematicLightSet::kFill],
                       set.mRigMultiplier);
    pBlock[kLightEnvIntensityOffset] = set.mLightEnvIntensity;

    // A shadow that fades out at no distance (or at none that compares) would divide by zero.
    const float maxDistance = set.mShadowMaxDistance;
    const bool shadow = set.mbHasShadow && maxDistance > 0.0f;
    int32_t reference = eHBAOParticipationTypeForceOff;
    if (shadow)
    {
        std::memcpy(pBlock + kWorldToShadowOffset, set.mWorldToShadow.m, 16 * sizeof(float));
        const float fadeStart = kShadowFadeStart * maxDistance;
        const float invDelta = 1.0f / (maxDistance - fadeStart);
        pBlock[kShadowInvDeltaOffset] = invDelta;
        pBlock[kShadowMinDistanceOffset] = -fadeStart * invDelta;
        reference = eHBAOParticipationTypeForceOn;
    }
    else
        std::memset(pBlock + kWorldToShadowOffset, 0,
                    (kShadowInvDeltaOffset + 1 - kWorldToShadowOffset) * sizeof(float));

    // The bits follow the rig's order: key, fill, rim.
    uint32_t bits = 0;
    for (int32_t i = 0; i < 3; ++i)
        if (set.mLights[i].mHBAOParticipation == reference)
            bits |= 1u << i;
    std::memcpy(pBlock + kHBAOParamsOffset, &bits, sizeof(bits));
}
