// The two layouts an assignment's buffer is filled with: the forward block with its vertex SH block
// (mode 3), and the per-object light list (mode 2).

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/EffectParameterTypes.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightBufferPacking.h"
#include "scene/light/QXLightEnvGroupInstance.h"
#include "scene/light/QXLightEnvGroupInstanceTypes.h"
#include "scene/light/SHLighting.h"
#include "scene/light/SceneLightFrameData.h"

namespace
{
// Rows of the forward block (four lanes each).
enum : uint32_t
{
    kRowPosition = 0,
    kRowInvRadius = 3,
    kRowFalloff = 4,
    kRowDiffuse = 5,
    kRowSpecular = 8,
    kRowSpotDirection = 11,
    kRowSpotLower = 14,
    kRowSpotScale = 15,
    kRowWrapA = 16,
    kRowWrapB = 17,
    kRowOpacity = 18,
    kRowNPRBanding = 19,
    kRowNPRThresholds = 20,
    kRowShadowChannel = 23,
};
// Rows of the vertex block.
enum : uint32_t
{
    kVertexRowShadowSH = 9,
    kVertexRowTotalSH = 13,
    kVertexRowSpecularDir = 14,
    kVertexRowSpecularColor = 15,
};

// Offsets of the per-object light list, in floats.
constexpr uint32_t kListCountOffset = 0;
constexpr uint32_t kListShadowIndicesOffset = 100;
constexpr uint32_t kListShadowMatrixOffset = 104;

constexpr float kMinFalloff = 0.7f;
constexpr uint32_t kForwardBytes = QXLightEnvGroupInstance::kForwardBufferFloats * 4;

inline void SetForwardLane(float* block, uint32_t row, uint32_t lane, float value)
{
    block[row * 4 + lane] = value;
}
} // namespace

void QXLightEnvGroupInstance::FillForwardData(const SceneLightFrameData& frame, RenderFrameUpdateList& updates,
                                              const LightEnvObjectQuery& query, const int32_t* lightIndices)
{
    if (mpBuffer == nullptr || mGroup < 0 || mGroup >= kGroupCount)
        return;
    auto* block = static_cast<float*>(
        updates.UpdateBuffer(mpBuffer.Get(), 0, kForwardBytes, LightEnvAssignmentTypes::kForwardData));
    if (block == nullptr)
        return;
    std::memset(block, 0, kForwardBytes);
    const LightEnvGroupFrameData& group = frame.mGroups[mGroup];

    float* vertexSH = block + kForwardVertexOffset;
    float specularSH[kSHFloatCount] = {};
    float luminanceSH[5][kSHCoefficientCount] = {}; // the total, then shadow channels 0 to 3

    // 1. The group's environment light, a directional light from where it shines.
    if (group.mEnvironmentLightIndex >= 0 && group.mEnvironmentLightIndex < frame.mEnvironmentLightCount)
    {
        const LightEnvGroupEnvironmentLight& environment = frame.mEnvironmentLights[group.mEnvironmentLightIndex];
        const EnvLightData& light = environment.mLight;
        Vector3 direction = RotateVector(Vector3(0.0f, 0.0f, 1.0f), light.mRotation);
        direction.Normalize();
        direction = -direction;
        Color linear;
        light.mColor.LinearCopy(linear);
        const float c[4] = {linear.r * light.mIntensity, linear.g * light.mIntensity, linear.b * light.mIntensity,
                            linear.a * light.mIntensity};
        const float diffuse[4] = {c[0] * light.mIntensityDiffuse, c[1] * light.mIntensityDiffuse,
                                  c[2] * light.mIntensityDiffuse, c[3] * light.mIntensityDiffuse};
        const float specular[4] = {c[0] * light.mIntensitySpecular, c[1] * light.mIntensitySpecular,
                                   c[2] * light.mIntensitySpecular, c[3] * light.mIntensitySpecular};
        AddDirectionalLightToSH(vertexSH, direction, diffuse, light.mWrap);
        AddDirectionalLightToSH(specularSH, direction, specular, 0.0f);
        if (environment.mbShadow != 0)
            EvaluateSHBasis(luminanceSH[1], direction, 1.0f, light.mWrap);
    }

    // 2. The chosen lights, one lane each.
    const uint32_t count = std::min<uint32_t>(mCount, kSlotCount);
    for (uint32_t lane = 0; lane < count; ++lane)
    {
        const FrameLightRecord& record = frame.mpLights[lightIndices[lane]];
        const EnvLightData& light = record.mLight;
        const int32_t channel = mSlots[lane].mShadowChannel;
        Color linear;
        light.mColor.LinearCopy(linear);
        const float strength = light.mIntensity * light.mDimmer;
        const float diffuseScale = strength * light.mIntensityDiffuse;
        const float specularScale = strength * light.mIntensitySpecular;
        const LightWrapValues wrap = ComputeLightWrapValues(light.mWrap);

        SetForwardLane(block, kRowPosition + 0, lane, light.mPosition.x);
        SetForwardLane(block, kRowPosition + 1, lane, light.mPosition.y);
        SetForwardLane(block, kRowPosition + 2, lane, light.mPosition.z);
        SetForwardLane(block, kRowInvRadius, lane, 1.0f / light.mRadius);
        SetForwardLane(block, kRowFalloff, lane, light.mDistanceFalloff);
        SetForwardLane(block, kRowDiffuse + 0, lane, linear.r * diffuseScale);
        SetForwardLane(block, kRowDiffuse + 1, lane, linear.g * diffuseScale);
        SetForwardLane(block, kRowDiffuse + 2, lane, linear.b * diffuseScale);
        SetForwardLane(block, kRowSpecular + 0, lane, linear.r * specularScale);
        SetForwardLane(block, kRowSpecular + 1, lane, linear.g * specularScale);
        SetForwardLane(block, kRowSpecular + 2, lane, linear.b * specularScale);
        SetForwardLane(block, kRowSpotLower, lane, -1.0f);
        SetForwardLane(block, kRowSpotScale, lane, 1.0f);
        SetForwardLane(block, kRowWrapA, lane, wrap.mA);
        SetForwardLane(block, kRowWrapB, lane, wrap.mB);
        SetForwardLane(block, kRowOpacity, lane, std::clamp(light.mOpacity * light.mDimmer, 0.0f, 1.0f));
        SetForwardLane(block, kRowNPRBanding, lane, light.mNPRBanding);
        SetForwardLane(block, kRowNPRThresholds + 0, lane, light.mNPRBandThresholds.x);
        SetForwardLane(block, kRowNPRThresholds + 1, lane, light.mNPRBandThresholds.y);
        SetForwardLane(block, kRowNPRThresholds + 2, lane, light.mNPRBandThresholds.z);

        // Attenuation at the object: distance from the sphere, then the cone of a spot light.
        Vector3 toLight = light.mPosition - query.mSphere.mCenter;
        const float distance = toLight.Normalize();
        const float x = std::clamp(std::max(0.0f, distance + query.mSphere.mRadius * 0.5f) / light.mRadius, 0.0f, 1.0f);
        float attenuation = std::pow(1.0f - x, std::max(light.mDistanceFalloff, kMinFalloff));
        if (light.mType == eLightEnvType_Spot)
        {
            const SpotLightValues spot = ComputeSpotLightValues(light);
            const float q = std::clamp((-Dot(toLight, spot.mDirection) - spot.mCosOuter) * spot.mScale, 0.0f, 1.0f);
            attenuation *= q * q;
            SetForwardLane(block, kRowSpotDirection + 0, lane, spot.mDirection.x);
            SetForwardLane(block, kRowSpotDirection + 1, lane, spot.mDirection.y);
            SetForwardLane(block, kRowSpotDirection + 2, lane, spot.mDirection.z);
            SetForwardLane(block, kRowSpotLower, lane, spot.mCosOuter);
            SetForwardLane(block, kRowSpotScale, lane, spot.mScale);
        }

        const float diffuse[4] = {linear.r * diffuseScale * attenuation, linear.g * diffuseScale * attenuation,
                                  linear.b * diffuseScale * attenuation,
                                  light.mIntensity * light.mDimmer * linear.a * light.mIntensityDiffuse * attenuation};
        const float specular[4] = {linear.r * specularScale * attenuation, linear.g * specularScale * attenuation,
                                   linear.b * specularScale * attenuation,
                                   light.mIntensity * light.mDimmer * linear.a * light.mIntensitySpecular *
                                       attenuation};
        AddDirectionalLightToSH(vertexSH, toLight, diffuse, light.mWrap);
        AddDirectionalLightToSH(specularSH, toLight, specular, 0.0f);
        EvaluateSHBasis(luminanceSH[0], toLight, attenuation, light.mWrap);
        if (channel >= 0 && channel <= 3)
        {
            SetForwardLane(block, kRowShadowChannel + uint32_t(channel), lane, 1.0f);
            EvaluateSHBasis(luminanceSH[1 + channel], toLight, attenuation, light.mWrap);
        }
    }

    // 3. The light that best stands for the specular set.
    Vector3 dominantDirection(0.0f, 0.0f, 0.0f);
    float dominantColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ExtractSHDominantLight(specularSH, dominantDirection, dominantColor);
    float* specularDir = vertexSH + kVertexRowSpecularDir * 4;
    specularDir[0] = dominantDirection.x;
    specularDir[1] = dominantDirection.y;
    specularDir[2] = dominantDirection.z;
    specularDir[3] = 0.0f;
    float* specularColor = vertexSH + kVertexRowSpecularColor * 4;
    specularColor[0] = dominantColor[0];
    specularColor[1] = dominantColor[1];
    specularColor[2] = dominantColor[2];
    specularColor[3] = 0.0f;

    // 4. The group's ambient light.
    for (int k = 0; k < kSHCoefficientCount; ++k)
    {
        const float* ambient = group.mAmbientSH + k * kSHChannelCount;
        for (int c = 0; c < kSHChannelCount; ++c)
            vertexSH[k * kSHChannelCount + c] += ambient[c];
        luminanceSH[0][k] += SHLightingDetail::Luminance(ambient);
    }

    // 5. The luminance sets the vertex shader shadows with.
    for (uint32_t k = 0; k < 4; ++k)
    {
        vertexSH[kVertexRowTotalSH * 4 + k] = luminanceSH[0][k];
        for (uint32_t channel = 0; channel < 4; ++channel)
            vertexSH[(kVertexRowShadowSH + k) * 4 + channel] = luminanceSH[1 + channel][k];
    }
}

void QXLightEnvGroupInstance::FillObjectLightList(const SceneLightFrameData& frame, RenderFrameUpdateList& updates,
                                                  const int32_t* lightIndices)
{
    if (mpBuffer == nullptr)
        return;
    const EffectParameterDesc* desc = GetEffectParameterDesc(LightEnvAssignmentTypes::kObjectLightList);
    if (desc == nullptr || desc->mSize < kListShadowMatrixOffset + 16)
        return;
    auto* block =
        static_cast<float*>(updates.UpdateBuffer(mpBuffer.Get(), 0, 0, LightEnvAssignmentTypes::kObjectLightList));
    if (block == nullptr)
        return;
    std::memset(block, 0, size_t(desc->mSize) * 4);

    const uint32_t count = std::min<uint32_t>(mCount, kSlotCount);
    uint32_t first = 0;
    if ((mFlags & kFlagShadowFirst) != 0 && count > 0)
    {
        const FrameLightRecord& record = frame.mpLights[lightIndices[0]];
        PackLightParameters(block, 0, record, mSlots[0].mShadowChannel);
        const FrameLightShadowState* shadow = record.mpShadowState;
        const bool hasLayer = shadow != nullptr && shadow->mLayer != FrameLightShadowState::kNoLayer;
        const bool hasStatic =
            record.mLight.mMobility == eLightEnvMobility_Stationary && record.mStaticShadowMapIndex != -1;
        const bool hasDynamic = record.mDynamicShadowIndex >= 0;
        float* indices = block + kListShadowIndicesOffset;
        indices[0] = hasLayer ? float(shadow->mLayer) : -1.0f;
        indices[1] = hasStatic ? float(record.mStaticShadowMapIndex) : -1.0f;
        indices[2] = hasDynamic ? float(record.mDynamicShadowIndex) : -1.0f;
        indices[3] = 0.0f;
        if (hasLayer || hasStatic || hasDynamic)
        {
            float* matrix = block + kListShadowMatrixOffset;
            for (int32_t row = 0; row < 4; ++row)
                for (int32_t column = 0; column < 4; ++column)
                    matrix[row * 4 + column] = record.mLight.mType == eLightEnvType_Spot
                                                   ? record.mShadowMatrices[0].m[column][row]
                                                   : record.mShadowMatrices[row].m[column][2];
        }
        first = 1;
    }
    for (uint32_t slot = first; slot < count; ++slot)
        PackLightParameters(block, slot, frame.mpLights[lightIndices[slot]], mSlots[slot].mShadowChannel);

    uint32_t firstCone = count;
    for (uint32_t slot = first; slot < count; ++slot)
        if (frame.mpLights[lightIndices[slot]].mLight.mType != eLightEnvType_Point)
        {
            firstCone = slot;
            break;
        }
    const uint32_t counts[4] = {firstCone, count, 0, 0};
    std::memcpy(block + kListCountOffset, counts, sizeof(counts));
}
