#include "render/effects/EffectTechniqueTables.h"

#include "core/hashing/Fnv1Hash32.h"
#include "render/effects/EffectFeature.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/effects/EffectTechniqueRows.h"
#include "render/states/RenderStateBlock.h"

namespace
{

constexpr EffectQualityDesc kEmptyQuality{nullptr, nullptr};
constexpr EffectFeatureDesc kEmptyFeature{nullptr, nullptr, 0, 0, 0, 0, -1, -1, 0};

struct TechniqueTables
{
    EffectQualityDesc mQualities[kEffectQualityCount];
    EffectFeatureDesc mFeatures[kEffectFeatureCount];
    EffectTypeDesc mTypes[kEffectTypeCount];
    EffectFeatureKey mStaticMask;
    EffectFeatureKey mDynamicMask;
    StaticFeatureSet mStaticMask64 = 0;
    DynamicFeatureSet mDynamicSetMask = 0;
    EffectCacheSlots mCacheSlots;

    TechniqueTables()
    {
        for (EffectQualityDesc& quality : mQualities)
            quality = kEmptyQuality;
        for (EffectFeatureDesc& feature : mFeatures)
            feature = kEmptyFeature;
        for (EffectTypeDesc& type : mTypes)
            type = EffectTypeDesc{nullptr, nullptr, nullptr, -1, {}, {}, {}, {}, 0};
    }
};

TechniqueTables& Tables()
{
    static TechniqueTables sTables;
    return sTables;
}

void BuildFeatureMasks(TechniqueTables& tables)
{
    tables.mStaticMask = {};
    tables.mDynamicMask = {};
    for (int32_t feature = 0; feature < kEffectFeatureCount; ++feature)
        (feature < kEffectStaticFeatureCount ? tables.mStaticMask : tables.mDynamicMask).Set(feature);
    tables.mStaticMask64 = kAllStaticFeatures;
    tables.mDynamicSetMask = kAllDynamicFeatures;
}

// Every stamp starts from the render state layout: `layoutHash` is the hash after it, made once for
// all the types rather than once each.
uint32_t StampOf(const EffectTypeDesc& type, const Fnv1Hash32& layoutHash)
{
    Fnv1Hash32 hash = layoutHash;
    hash.AddText(type.mName);
    hash.AddText(type.mShaderSource);
    hash.AddText(type.mExtraMacro);
    return hash.mValue;
}

void BuildEffectTypes(TechniqueTables& tables)
{
    Fnv1Hash32 layoutHash;
    layoutHash.Init();
    HashRenderStateLayout(layoutHash);
    for (int32_t index = 0; index < kEffectTypeCount; ++index)
    {
        const EffectTypeRow& row = kEffectTypeRows[index];
        EffectTypeDesc& type = tables.mTypes[index];
        type.mName = row.mName;
        type.mShaderSource = row.mShaderSource;
        type.mExtraMacro = row.mExtraMacro;
        type.mCategory = row.mCategory;
        // ORed into what is there: a rebuild adds nothing new, so it leaves the same sets.
        type.mAllowed.Or(row.mAllowed);
        type.mAllowed.Set(FeatureIndex(EffectFeature::VARNHOLT_TOOL));
        type.mStamp = StampOf(type, layoutHash);
    }
    for (EffectTypeDesc& type : tables.mTypes)
    {
        for (int32_t quality = 0; quality < kEffectQualityCount; ++quality)
        {
            EffectFeatureKey allowed = type.mAllowed;
            allowed.Or(type.mAllowedAtQuality[quality]);
            type.mStaticAllowed[quality] = allowed.GetStaticPart();
            type.mDynamicAllowed[quality] = allowed.GetDynamicPart();
        }
    }
}

} // namespace

void BuildRenderTechniqueTables()
{
    TechniqueTables& tables = Tables();
    BuildFeatureMasks(tables);
    for (int32_t quality = 0; quality < kEffectQualityCount; ++quality)
        tables.mQualities[quality] = kEffectQualityRows[quality];
    for (int32_t feature = 0; feature < kEffectFeatureCount; ++feature)
        tables.mFeatures[feature] = kEffectFeatureRows[feature];
    BuildEffectTypes(tables);
    BuildEffectParameterTables();
    if (tables.mCacheSlots.mCreate != nullptr)
        tables.mCacheSlots.mCreate();
}

const EffectTypeDesc* GetEffectTypeDesc(int32_t effectType)
{
    return effectType >= 0 && effectType < kEffectTypeCount ? &Tables().mTypes[effectType] : nullptr;
}

const EffectFeatureDesc* GetEffectFeatureDesc(int32_t feature)
{
    return feature >= 0 && feature < kEffectFeatureCount ? &Tables().mFeatures[feature] : nullptr;
}

const EffectQualityDesc* GetEffectQualityDesc(int32_t quality)
{
    if (quality == -1)
        quality = 0;
    return quality >= 0 && quality < kEffectQualityCount ? &Tables().mQualities[quality] : nullptr;
}

const char* GetEffectTypeName(int32_t effectType)
{
    const EffectTypeDesc* type = GetEffectTypeDesc(effectType);
    return type != nullptr ? type->mName : nullptr;
}

const EffectFeatureKey& GetStaticFeatureMask()
{
    return Tables().mStaticMask;
}

const EffectFeatureKey& GetDynamicFeatureMaskInKey()
{
    return Tables().mDynamicMask;
}

StaticFeatureSet GetStaticFeatureMask64()
{
    return Tables().mStaticMask64;
}

DynamicFeatureSet GetDynamicFeatureMask()
{
    return Tables().mDynamicSetMask;
}

void SetEffectCacheSlots(const EffectCacheSlots& slots)
{
    Tables().mCacheSlots = slots;
}

const EffectCacheSlots& GetEffectCacheSlots()
{
    return Tables().mCacheSlots;
}
