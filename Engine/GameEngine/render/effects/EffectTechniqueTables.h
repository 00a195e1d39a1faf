#pragma once

// The three description tables that give shader variant names their meaning: the four effect
// qualities (techniques), the 73 effect features with the rules that resolve them, and the 141
// effect types with the features each allows per quality; and the four constant feature masks.
// BuildRenderTechniqueTables fills them at every render start; afterwards they are read without
// locks from any thread and never written. Before the first build every record is empty (null
// texts, empty sets, bounds and category -1).

#include "render/effects/EffectFeatureKey.h"

#include <cstdint>

constexpr int32_t kEffectTypeCount = 141;

// Effect type categories; only compute changes behaviour (its programs are compute programs).
constexpr int32_t kEffectCategoryScene = 0;
constexpr int32_t kEffectCategoryParticle = 1;
constexpr int32_t kEffectCategoryLight = 2;
constexpr int32_t kEffectCategoryFullScreen = 3;
constexpr int32_t kEffectCategorySimple = 4;
constexpr int32_t kEffectCategoryCompute = 5;

struct EffectQualityDesc
{
    const char* mMacro;  // "QX_TECH_HIGH" ...
    const char* mSuffix; // "_QHI" ...
};

struct EffectFeatureDesc
{
    const char* mMacro;          // switches the feature on in the shader source
    const char* mSuffix;         // appended to a variant name
    StaticFeatureSet mRequired;  // dropped unless all of these are present
    DynamicFeatureSet mImplied;  // added to the variant's dynamic set
    uint32_t mExcludedQualities; // bit q: dropped at quality q
    uint32_t mExcludedPlatforms; // bit p: dropped on platform id p (dynamic features only)
    int32_t mMinVersion;         // -1: no bound
    int32_t mMaxVersion;         // -1: no bound
    uint8_t mDynamic;            // 1 for features 46-72
};

struct EffectTypeDesc
{
    const char* mName;                                       // the first part of every variant name of the type
    const char* mShaderSource;                               // carried, not read; null where no file is known
    const char* mExtraMacro;                                 // carried, not read; null when none
    int32_t mCategory;                                       // kEffectCategory*
    EffectFeatureKey mAllowed;                               // allowed at every quality
    EffectFeatureKey mAllowedAtQuality[kEffectQualityCount]; // added at one quality
    StaticFeatureSet mStaticAllowed[kEffectQualityCount];    // derived by the build
    DynamicFeatureSet mDynamicAllowed[kEffectQualityCount];  // derived by the build
    // FNV-1 over the render state layout, the name, the source file and the pass macro: a change of
    // the state block layout changes every type's stamp, so programs built for another layout are
    // told apart.
    uint32_t mStamp;
};

// Fills the quality, feature and effect type tables and the four masks, derives each type's allowed
// sets per quality, then builds the effect parameter tables and creates the effect cache when one is
// installed (SetEffectCacheSlots). A second run leaves identical tables.
void BuildRenderTechniqueTables();

// Records by index; null for an index out of range. A quality of -1 (none applies) gives record 0.
const EffectTypeDesc* GetEffectTypeDesc(int32_t effectType);
// The feature records lie in one array in feature order: record 0's address reaches them all.
const EffectFeatureDesc* GetEffectFeatureDesc(int32_t feature);
const EffectQualityDesc* GetEffectQualityDesc(int32_t quality);
// The type's name; null for an index out of range or before the build.
const char* GetEffectTypeName(int32_t effectType);

// The four constant masks: all static features and all dynamic features as full keys, then as the
// static and dynamic sets. Empty before the build.
const EffectFeatureKey& GetStaticFeatureMask();
const EffectFeatureKey& GetDynamicFeatureMaskInKey();
StaticFeatureSet GetStaticFeatureMask64();
DynamicFeatureSet GetDynamicFeatureMask();

// The effect cache's creation and destruction, installed by the effect cache when it exists; until
// then the builder's last step and the effect system's stop have nothing to do. Null members are skipped.
struct EffectCacheSlots
{
    void (*mCreate)() = nullptr;  // creates the cache, loading the shader packs
    void (*mDestroy)() = nullptr; // destroys the preload manager, then the cache
};
void SetEffectCacheSlots(const EffectCacheSlots& slots);
const EffectCacheSlots& GetEffectCacheSlots();
