#include "render/effects/EffectFeatureKey.h"

#include "render/config/RenderDevice.h"
#include "render/effects/EffectQuality.h"
#include "render/effects/EffectTechniqueTables.h"

#include <bit>

namespace
{

bool IsQuality(int32_t quality)
{
    return quality >= 0 && quality < kEffectQualityCount;
}

bool WithinVersionBounds(const EffectFeatureDesc& feature, int32_t version)
{
    return (feature.mMinVersion == -1 || version >= feature.mMinVersion) &&
           (feature.mMaxVersion == -1 || version <= feature.mMaxVersion);
}

// The tests a dynamic feature of a variant must pass at the quality on the platform with the static set.
bool KeepsDynamicFeature(const EffectFeatureDesc& feature, StaticFeatureSet staticSet, int32_t quality,
                         int32_t platform, int32_t version)
{
    const bool excludedOnPlatform =
        platform >= 0 && platform < 32 && (feature.mExcludedPlatforms >> platform & 1u) != 0;
    return (feature.mExcludedQualities >> quality & 1u) == 0 && !excludedOnPlatform &&
           (staticSet & feature.mRequired) == feature.mRequired && WithinVersionBounds(feature, version);
}

const EffectFeatureDesc& DynamicFeature(int32_t k)
{
    return *GetEffectFeatureDesc(kEffectStaticFeatureCount + k);
}

} // namespace

StaticFeatureSet EffectFeatureKey::MaskForEffect(int32_t effectType, StaticFeatureSet wanted, int32_t quality)
{
    const EffectTypeDesc* type = GetEffectTypeDesc(effectType);
    if (type == nullptr || !IsQuality(quality))
        return 0;
    return Resolve(wanted & type->mStaticAllowed[quality], quality);
}

StaticFeatureSet EffectFeatureKey::Resolve(StaticFeatureSet key, int32_t quality)
{
    if (!IsQuality(quality))
        return 0;
    const int32_t version = GetEffectVersion();
    // Only features the key holds can be removed: visit its bits in feature order. A removal can
    // strip a feature that an earlier one required, so the visit starts again from the lowest.
    const EffectFeatureDesc* features = GetEffectFeatureDesc(0);
    StaticFeatureSet rest = key & kAllStaticFeatures;
    while (rest != 0)
    {
        const int32_t feature = std::countr_zero(rest);
        const EffectFeatureDesc& desc = features[feature];
        if ((desc.mExcludedQualities >> quality & 1u) != 0 || (key & desc.mRequired) != desc.mRequired ||
            !WithinVersionBounds(desc, version))
        {
            key &= ~(uint64_t{1} << feature);
            rest = key & kAllStaticFeatures;
            continue;
        }
        rest &= rest - 1;
    }
    return key;
}

DynamicFeatureSet EffectFeatureKey::ResolveDynamic(int32_t effectType, StaticFeatureSet staticSet,
                                                   DynamicFeatureSet wanted, int32_t quality, int32_t platform)
{
    const EffectTypeDesc* type = GetEffectTypeDesc(effectType);
    if (type == nullptr || !IsQuality(quality))
        return 0;
    wanted &= kAllDynamicFeatures;
    DynamicFeatureSet result = wanted;
    // Implications come from the static set and from the wanted set only, never from what they add.
    for (uint64_t rest = staticSet & kAllStaticFeatures; rest != 0; rest &= rest - 1)
        result |= GetEffectFeatureDesc(std::countr_zero(rest))->mImplied;
    for (DynamicFeatureSet rest = wanted; rest != 0; rest &= rest - 1)
        result |= DynamicFeature(std::countr_zero(rest)).mImplied;
    result &= type->mDynamicAllowed[quality];

    const int32_t version = GetEffectVersion();
    for (DynamicFeatureSet rest = result; rest != 0; rest &= rest - 1)
    {
        const int32_t k = std::countr_zero(rest);
        if (!KeepsDynamicFeature(DynamicFeature(k), staticSet, quality, platform, version))
            result &= ~(1u << k);
    }
    return result;
}

int32_t EffectFeatureKey::CountDynamicFeatures(int32_t effectType, StaticFeatureSet staticSet, int32_t quality)
{
    const EffectTypeDesc* type = GetEffectTypeDesc(effectType);
    if (type == nullptr || !IsQuality(quality))
        return 0;
    const int32_t version = GetEffectVersion();
    int32_t count = 0;
    for (DynamicFeatureSet rest = type->mDynamicAllowed[quality]; rest != 0; rest &= rest - 1)
    {
        if (KeepsDynamicFeature(DynamicFeature(std::countr_zero(rest)), staticSet, quality, kRenderRunningPlatform,
                                version))
            ++count;
    }
    return count;
}

bool EffectFeatureKey::IsResolved(int32_t effectType, StaticFeatureSet key, int32_t quality)
{
    return MaskForEffect(effectType, key, quality) == key;
}

bool EffectFeatureKey::IsDynamicResolved(int32_t effectType, StaticFeatureSet staticSet, DynamicFeatureSet dynamicSet,
                                         int32_t quality, int32_t platform)
{
    return ResolveDynamic(effectType, staticSet, dynamicSet, quality, platform) == dynamicSet;
}

bool IsEffectFeatureAvailable(int32_t feature)
{
    const EffectFeatureDesc* desc = GetEffectFeatureDesc(feature);
    return desc != nullptr && WithinVersionBounds(*desc, GetEffectVersion());
}
