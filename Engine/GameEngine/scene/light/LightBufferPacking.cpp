#include "scene/light/LightBufferPacking.h"

#include <cmath>
#include <cstring>

#include "core/math/Color.h"
#include "core/math/FloatBits.h"
#include "core/math/HalfFloat.h"
#include "render/effects/UniformBufferLayouts.h"
#include "scene/light/FrameLightRecord.h"

namespace
{
int32_t UniformBufferTypeNamed(const char* name)
{
    for (int32_t type = 0; type < kEffectUniformBufferTypeCount; ++type)
    {
        if (std::strcmp(kUniformBufferRows[type].name, name) == 0)
            return type;
    }
    return -1;
}

// The entries (four words each) and entry count of one array member of a block.
uint32_t* ArrayOf(uint32_t* block, int32_t type, const char* member, uint32_t& count)
{
    const UniformMemberRow* row = FindUniformMemberRow(type, member);
    if (row == nullptr)
    {
        count = 0;
        return nullptr;
    }
    count = row->arrayCount;
    return block + row->offset;
}

uint32_t Half(float value)
{
    return FloatToHalf(value);
}

uint32_t HalfPair(float low, float high)
{
    return Half(low) | (Half(high) << 16);
}

// trunc(clamp(x x 255, 0, 255)); not-a-number gives 0.
uint32_t Byte(float value)
{
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255u : uint32_t(scaled);
}

// trunc(clamp(x, 0, 1) x 65535); not-a-number gives 0.
uint32_t Unorm16(float value)
{
    if (!(value > 0.0f))
        return 0;
    return value >= 1.0f ? 65535u : uint32_t(value * 65535.0f);
}

// A light takes part in ambient occlusion when asked to for a light with a shadow record, and unless
// refused for one without.
bool TakesPartInAmbientOcclusion(const FrameLightRecord& light, bool hasShadowRecord)
{
    if (hasShadowRecord)
        return light.mHBAOParticipation == eHBAOParticipation_Enabled;
    return light.mHBAOParticipation != eHBAOParticipation_Disabled;
}

constexpr int32_t kMedium2PositionOffset = 4;
constexpr int32_t kMedium2DirectionOffset = 20;
constexpr int32_t kMedium2AttenuationOffset = 36;
constexpr int32_t kMedium2ShadowLayerOffset = 52;
constexpr int32_t kMedium2ColorOffset = 68;
} // namespace

bool GetLightEnvDataArrays(LightEnvDataArrays& out, uint32_t* block, const char* bufferName)
{
    out = LightEnvDataArrays();
    if (block == nullptr || (std::strcmp(bufferName, "BufferLightEnvData_High") != 0 &&
                             std::strcmp(bufferName, "BufferLightEnvData_Medium") != 0))
        return false;
    const int32_t type = UniformBufferTypeNamed(bufferName);
    if (type < 0)
        return false;
    uint32_t colorCount = 0, viewportCount = 0;
    out.mpPosition = ArrayOf(block, type, "sLightEnvPositionData", out.mPositionCount);
    out.mpDirection = ArrayOf(block, type, "sLightEnvDirectionData", out.mDirectionCount);
    out.mpColor = ArrayOf(block, type, "sLightEnvColorData", colorCount);
    out.mpShadowViewport = ArrayOf(block, type, "sLightEnvShadowViewportData", viewportCount);
    out.mpShadowMatrix = ArrayOf(block, type, "sLightEnvShadowMatrixData", out.mShadowMatrixCount);
    if (out.mpPosition == nullptr || out.mpDirection == nullptr || out.mpColor == nullptr ||
        out.mpShadowViewport == nullptr || out.mpShadowMatrix == nullptr || colorCount != out.mPositionCount ||
        viewportCount != out.mPositionCount || out.mShadowMatrixCount != 2 * out.mPositionCount)
    {
        out = LightEnvDataArrays();
        return false;
    }
    return true;
}

bool PackLightEnvData(const LightEnvDataArrays& arrays, uint32_t slot, const FrameLightRecord& record, int32_t mode,
                      const LightPositionQuantisation& quantisation)
{
    const EnvLightData& light = record.mLight;
    const bool spot = light.mType == eLightEnvType_Spot;
    if (slot >= arrays.mPositionCount || (spot && slot >= arrays.mDirectionCount))
        return false;

    // The sign of the radius tells the shaders of mode 0 that the light is a spot light.
    const float sign = (spot && mode == eLightEnvMode_Gpu) ? -1.0f : 1.0f;
    const float radius = light.mRadius * sign;
    const float inverseRadius = sign / light.mRadius;
    uint32_t* position = arrays.mpPosition + slot * 4;
    if (mode == eLightEnvMode_Cpu)
    {
        position[0] = FloatBits(light.mPosition.x);
        position[1] = FloatBits(light.mPosition.y);
        position[2] = FloatBits(light.mPosition.z);
    }
    else
    {
        const Vector3& s = quantisation.mScale;
        const Vector3& b = quantisation.mBias;
        const Vector3& p = light.mPosition;
        position[0] = Unorm16(p.x * s.x + b.x) | (Unorm16(p.y * s.y + b.y) << 16);
        position[1] = Unorm16(p.z * s.z + b.z) | (Half(radius) << 16);
    }
    position[3] = HalfPair(inverseRadius, light.mDistanceFalloff);

    Color colour;
    light.mColor.PowCopy1_1(colour);
    const float strength = light.mIntensity * light.mDimmer;
    const LightWrapValues wrap = ComputeLightWrapValues(light.mWrap);
    uint32_t* entry = arrays.mpColor + slot * 4;
    entry[0] =
        Byte(colour.r) | (Byte(colour.g) << 8) | (Byte(colour.b) << 16) | (Byte(light.mOpacity * light.mDimmer) << 24);
    entry[1] = Byte(light.mNPRBandThresholds.x) | (Byte(light.mNPRBandThresholds.y) << 8) |
               (Byte(light.mNPRBandThresholds.z) << 16) | (Byte(light.mNPRBanding) << 24);
    entry[2] = HalfPair(strength * light.mIntensityDiffuse, strength * light.mIntensitySpecular);
    entry[3] = HalfPair(wrap.mA, wrap.mB);

    if (spot)
    {
        const SpotLightValues values = ComputeSpotLightValues(light);
        uint32_t* direction = arrays.mpDirection + slot * 4;
        direction[0] = FloatBits(values.mDirection.x);
        direction[1] = FloatBits(values.mDirection.y);
        direction[2] = FloatBits(values.mDirection.z);
        direction[3] = HalfPair(values.mCosOuter, values.mScale);
    }
    return true;
}

bool PackLightEnvShadowData(const LightEnvDataArrays& arrays, uint32_t slot, const FrameLightRecord& record,
                            const LightShadowRecord* shadow, int32_t mode, const LightShadowIndices& indices)
{
    if (slot >= arrays.mPositionCount || slot * 2 + 1 >= arrays.mShadowMatrixCount)
        return false;
    const EnvLightData& light = record.mLight;
    const bool hasShadow = shadow != nullptr && shadow->mArrayIndex != -1;
    const bool stationary = light.mMobility == eLightEnvMobility_Stationary;
    const bool usableD = stationary && mode == eLightEnvMode_Cpu && indices.mD != -1;

    uint32_t* viewport = arrays.mpShadowViewport + slot * 4;
    uint32_t arrayIndex = 255;
    if (hasShadow)
    {
        viewport[0] = Unorm16(shadow->mSize) | (Unorm16(shadow->mSize) << 16);
        viewport[1] = Unorm16(shadow->mX) | (Unorm16(shadow->mY) << 16);
        arrayIndex = uint32_t(shadow->mArrayIndex) & 0xFFu;
    }
    else
    {
        viewport[0] = 0;
        viewport[1] = 0;
    }
    viewport[2] =
        arrayIndex | ((uint32_t(indices.mE) & 0xFFu) << 8) | ((usableD ? uint32_t(indices.mD) & 0xFFu : 255u) << 16);
    viewport[3] = (stationary ? uint32_t(indices.mC) & 0xFFu : 255u) |
                  (TakesPartInAmbientOcclusion(record, shadow != nullptr) ? 1u << 8 : 0u);

    if (shadow == nullptr && !usableD && indices.mE < 0)
        return true;
    uint32_t* matrix = arrays.mpShadowMatrix + slot * 2 * 4;
    if (shadow == nullptr)
    {
        std::memset(matrix, 0, 8 * sizeof(uint32_t));
        return true;
    }
    if (light.mType == eLightEnvType_Spot)
    {
        // Transposed: the columns one after another.
        const Matrix4& m = shadow->mMatrices[0];
        for (int32_t column = 0; column < 4; ++column)
        {
            matrix[column * 2] = HalfPair(m.m[0][column], m.m[1][column]);
            matrix[column * 2 + 1] = HalfPair(m.m[2][column], m.m[3][column]);
        }
    }
    else
    {
        // A point light's faces differ only in their third columns.
        for (int32_t face = 0; face < 4; ++face)
        {
            const Matrix4& m = shadow->mMatrices[face];
            matrix[face * 2] = HalfPair(m.m[0][2], m.m[1][2]);
            matrix[face * 2 + 1] = HalfPair(m.m[2][2], m.m[3][2]);
        }
    }
    return true;
}

bool PackLightParameters(float* block, uint32_t index, const FrameLightRecord& record, int32_t shadowChannel)
{
    if (block == nullptr || index > 3 || shadowChannel < -1 || shadowChannel > 3)
        return false;
    const EnvLightData& light = record.mLight;
    const bool spot = light.mType == eLightEnvType_Spot;
    const SpotLightValues values = ComputeSpotLightValues(light);

    float* position = block + kMedium2PositionOffset + index * 4;
    position[0] = light.mPosition.x;
    position[1] = light.mPosition.y;
    position[2] = light.mPosition.z;
    position[3] = 1.0f / light.mRadius;

    float* direction = block + kMedium2DirectionOffset + index * 4;
    direction[0] = spot ? values.mDirection.x : 0.0f;
    direction[1] = spot ? values.mDirection.y : 0.0f;
    direction[2] = spot ? values.mDirection.z : 0.0f;
    direction[3] = spot ? values.mCosOuter : 0.0f;

    float* attenuation = block + kMedium2AttenuationOffset + index * 4;
    attenuation[0] = light.mDistanceFalloff;
    attenuation[1] = spot ? values.mScale : 0.0f;
    attenuation[2] = 0.0f;
    attenuation[3] = 0.0f;

    if (shadowChannel >= 0)
        block[kMedium2ShadowLayerOffset + index * 4 + uint32_t(shadowChannel)] = 1.0f;

    Color colour;
    light.mColor.LinearCopy(colour);
    const float strength = light.mIntensity * light.mDimmer;
    const LightWrapValues wrap = ComputeLightWrapValues(light.mWrap);
    float* colourRows = block + kMedium2ColorOffset + index * 8;
    colourRows[0] = colour.r;
    colourRows[1] = colour.g;
    colourRows[2] = colour.b;
    colourRows[3] = light.mDimmer * light.mOpacity;
    colourRows[4] = strength * light.mIntensityDiffuse;
    colourRows[5] = strength * light.mIntensitySpecular;
    colourRows[6] = wrap.mA;
    colourRows[7] = wrap.mB;
    return true;
}
