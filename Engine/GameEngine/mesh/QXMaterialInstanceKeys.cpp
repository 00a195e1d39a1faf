// What the keys of a material instance change: its parameter values, key textures, the toon ramp,
// and the switches of its material (visibility, shadows, blend mode, NPR lines, outline colour,
// light group, material override, light environment group, render texture).

#include <cmath>

#include "mesh/QXMaterialInstance.h"
#include "properties/PropertySet.h"
#include "render/QXTexture.h"
#include "render/materials/MaterialTables.h"
#include "render/materials/QXMaterialData.h"
#include "scene/render/RenderObjectInterface.h"
#include "scene/render/RenderTexture.h"

namespace MaterialInstanceKeysDetail
{
constexpr float kLog2Of10 = 3.3219280f;
constexpr float kGamma = 2.2f;
constexpr float kPositiveThreshold = 0.000001f;
constexpr float kToonCutoffBias = 0.00390625f; // 1/256
constexpr float kFalloffEpsilonSquared = 1e-8f;

uint32_t ComponentCount(int32_t valueType)
{
    const MaterialParameterTypeDesc* desc = GetMaterialParameterTypeDesc(valueType);
    return desc != nullptr ? desc->mComponentCount : 0u;
}
} // namespace MaterialInstanceKeysDetail

using namespace MaterialInstanceKeysDetail;

void QXMaterialInstance::SetParameterFloats(int32_t parameterIndex, const float* pValues, uint32_t count)
{
    const QXMaterialCompiledData* variant = GetCompiledVariant();
    if (variant == nullptr || pValues == nullptr || parameterIndex < 0 ||
        parameterIndex >= variant->mParameters.GetSize())
        return;
    const QXMaterialParameter& parameter = variant->mParameters[parameterIndex];
    const uint32_t n = ComponentCount(parameter.mValueType);
    if (n == 0 || n > 16 || n > count)
        return;
    float values[16];
    const float scale = parameter.mPropertyType == kPropertySpecularPower ? kLog2Of10 : 1.0f;
    for (uint32_t i = 0; i < n; ++i)
        values[i] = pValues[i] * scale;
    // The renderer works in linear colour space.
    if ((parameter.mFlags & kParameterFlagColor) != 0)
        for (uint32_t i = 0; i < n && i < 3; ++i)
            values[i] = std::pow(values[i], kGamma);
    if (parameter.mPropertyType == kPropertyGlowIntensity)
        SetFlag(kFlagFirstParameterPositive, values[0] > kPositiveThreshold);
    for (int32_t k = 0; k < kStageCount; ++k)
        if (WriteBlock(mStageData[k].mpData, mStageData[k].mSize, parameter.mScalarOffset[k], values, n))
            mFlags |= kFlagStageDataChanged;
    if (WriteBlock(mExtraData.mpData, mExtraData.mSize, parameter.mPreShaderScalarOffset, values, n))
        mFlags |= kFlagExtraDataChanged | kFlagStageDataChanged;
}

void QXMaterialInstance::SetKeyTexture(int32_t textureIndex, const Handle<QXTexture>& hTexture)
{
    const QXMaterialCompiledData* variant = GetCompiledVariant();
    if (variant == nullptr || textureIndex < 0 || textureIndex >= variant->mTextures.GetSize())
        return;
    const QXMaterialTexture& record = variant->mTextures[textureIndex];
    const int32_t slot = record.mTextureIndex;
    if (slot < 0 || slot >= kTextureSlotCount || mTextures[slot].mhKeyTexture == hTexture)
        return;
    const int32_t cutoff = variant->mParameterIndexByProperty[kPropertyToonGradientCutoff];
    if (record.mPropertyType == kTexturePropertyToon && cutoff >= 0 && hTexture.IsLoaded())
        if (const QXTexture* texture = hTexture.GetObject())
            SetParameterValue(cutoff, &texture->mToonGradientCutoff);
    // The parameters derived from the old texture no longer hold.
    static constexpr float kZeros[16] = {};
    for (uint32_t j = 0; j < record.mParamCount; ++j)
    {
        const uint32_t index = record.mFirstParamIndex + j;
        if (index >= static_cast<uint32_t>(variant->mTextureParams.GetSize()))
            break;
        const QXMaterialTextureParam& param = variant->mTextureParams[index];
        const uint32_t n = ComponentCount(param.mValueType);
        if (n > 16)
            continue;
        for (int32_t k = 0; k < kStageCount; ++k)
            if (WriteBlock(mStageData[k].mpData, mStageData[k].mSize, param.mScalarOffset[k], kZeros, n))
                mFlags |= kFlagStageDataChanged;
    }
    ReleaseCachedTexture(slot);
    mTextures[slot].mhKeyTexture = hTexture;
    mFlags |= kFlagTexturesChanged;
}

void QXMaterialInstance::SetToonShades(int32_t shades)
{
    const QXMaterialCompiledData* variant = GetCompiledVariant();
    // No ramp has zero or fewer shades: such a count keeps the ramp and the cut-off as they are.
    if (variant == nullptr || shades <= 0)
        return;
    const int32_t record = variant->mTextureIndexByProperty[kTexturePropertyToon];
    if (record < 0 || record >= variant->mTextures.GetSize())
        return;
    const int32_t slot = variant->mTextures[record].mTextureIndex;
    if (slot < 0 || slot >= kTextureSlotCount)
        return;
    ReleaseCachedTexture(slot);
    mTextures[slot].mToonCount = shades;
    const int32_t cutoff = variant->mParameterIndexByProperty[kPropertyToonGradientCutoff];
    if (cutoff >= 0)
    {
        const float value = 1.0f / static_cast<float>(shades) + kToonCutoffBias;
        SetParameterValue(cutoff, &value);
    }
    mFlags |= kFlagTexturesChanged;
}

// ---- switches -------------------------------------------------------------------------------------

void QXMaterialInstance::SetMaterialOverride(Handle<PropertySet> hMaterial)
{
    Handle<PropertySet> result = mhDefaultMaterial;
    if (!hMaterial.IsNull())
    {
        // The owner may refuse an override; the current material then stays.
        if (mpOwner == nullptr || !mpOwner->UsesMaterialOverride(this, hMaterial))
            return;
        result = hMaterial;
    }
    if (result == mhMaterial)
        return;
    mhMaterial = result;
    ReportOwnerDirty(kOwnerDirtyMaterial);
}

void QXMaterialInstance::SetLightEnvGroup(EnumQXLightEnvGroup value)
{
    if (value.mVal == mLightEnvGroup)
        return;
    mLightEnvGroup = value.mVal;
    if (mpOwner != nullptr)
        mpOwner->InvalidatePreparation();
}

void QXMaterialInstance::SetLightGroupKey(Symbol key)
{
    if (key == mLightGroupKey)
        return;
    mLightGroupKey = key;
    ReportOwnerDirty(kOwnerDirtyLightGroupKey);
}

void QXMaterialInstance::SetDoubleSided(bool value)
{
    const uint32_t before = mFlags;
    SetFlag(kFlagDoubleSided, value);
    if (before != mFlags)
        ReportOwnerDirty(kOwnerDirtyBlendSameClass);
}

void QXMaterialInstance::SetLightRimEnable(bool value)
{
    SetFlag(kFlagRimLight, value);
    RecomputeFeatureMask();
}

void QXMaterialInstance::SetShadowCastEnable(bool value)
{
    const uint32_t before = mFlags;
    SetFlag(kFlagCastsShadows, value);
    if (before != mFlags)
        ReportOwnerDirty(kOwnerDirtyShadowCast);
}

void QXMaterialInstance::SetShadowReceiveEnable(bool value)
{
    SetFlag(kFlagReceivesShadows, value);
}

void QXMaterialInstance::SetVisible(bool value)
{
    SetFlag(kFlagVisible, value);
}

void QXMaterialInstance::SetOutlineColor(Color color)
{
    if (color.r == mOutlineColor.r && color.g == mOutlineColor.g && color.b == mOutlineColor.b &&
        color.a == mOutlineColor.a)
        return;
    mOutlineColor = color;
    mFlags |= kFlagOutlineColorChanged;
}

void QXMaterialInstance::SetLineFlag(uint32_t flag, float value)
{
    SetFlag(flag, value != 0.0f);
}

void QXMaterialInstance::SetLineFalloffOverride(Vector3 value)
{
    const Vector3 d{value.x - mLineFalloffOverride.x, value.y - mLineFalloffOverride.y,
                    value.z - mLineFalloffOverride.z};
    if (d.x * d.x + d.y * d.y + d.z * d.z < kFalloffEpsilonSquared)
        return;
    mLineFalloffOverride = value;
    mFlags |= kFlagLineFalloffChanged;
}

void QXMaterialInstance::SetLineAlphaFalloffOverride(Vector3 value)
{
    const Vector3 d{value.x - mLineAlphaFalloffOverride.x, value.y - mLineAlphaFalloffOverride.y,
                    value.z - mLineAlphaFalloffOverride.z};
    if (d.x * d.x + d.y * d.y + d.z * d.z < kFalloffEpsilonSquared)
        return;
    mLineAlphaFalloffOverride = value;
    mFlags |= kFlagLineAlphaFalloffChanged;
}

void QXMaterialInstance::SetBlendMode(int32_t blendMode)
{
    if (blendMode == mBlendMode)
        return;
    mBlendMode = blendMode;
    mFlags |= kFlagBlendModeChanged;
}

// ---- render texture -------------------------------------------------------------------------------

bool QXMaterialInstance::EnsureRenderTexture()
{
    if (mpRenderTexture != nullptr)
        return true;
    mpRenderTexture = new RenderTexture(mpOwner != nullptr ? mpOwner->mpScene : nullptr);
    if (mpRenderTexture == nullptr)
        return false;
    ReportOwnerDirty(kOwnerDirtyRenderTexture);
    return true;
}

void QXMaterialInstance::SetRenderScene(Symbol name)
{
    if (!name.IsEmpty())
        EnsureRenderTexture();
    if (mpRenderTexture != nullptr)
        mpRenderTexture->SetSceneName(name);
}

void QXMaterialInstance::SetRenderCamera(Symbol name)
{
    if (!name.IsEmpty())
        EnsureRenderTexture();
    if (mpRenderTexture != nullptr)
        mpRenderTexture->SetCameraName(name);
}

void QXMaterialInstance::SetRenderResolution(EnumRenderTextureResolution value)
{
    if (value.mVal != RenderTexture::kResolutionDefault)
        EnsureRenderTexture();
    if (mpRenderTexture != nullptr)
        mpRenderTexture->SetResolution(value.mVal);
}

void QXMaterialInstance::SetRenderClearColor(Color color)
{
    if (color.r != 0.0f || color.g != 0.0f || color.b != 0.0f || color.a != 1.0f)
        EnsureRenderTexture();
    if (mpRenderTexture != nullptr)
        mpRenderTexture->SetClearColor(color);
}
