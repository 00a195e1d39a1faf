#pragma once

// The feature key of a shader variant: which compile-time switches of an effect's source are on.
// The 73 features are split in two: features 0-45 are static (each picks a different program) and
// 46-72 dynamic (each picks a variant of a program). Three forms carry them: the full key of three
// words, the static part as one 64-bit value (feature i is bit i) and the dynamic part as one word
// (feature 46 + k is bit k). The resolution rules read the technique tables (EffectTechniqueTables.h)
// and, like every operation here, allocate nothing and may run on any thread once they are built.

#include <cstdint>

constexpr int32_t kEffectFeatureCount = 73;
constexpr int32_t kEffectStaticFeatureCount = 46;                                               // features 0-45
constexpr int32_t kEffectDynamicFeatureCount = kEffectFeatureCount - kEffectStaticFeatureCount; // 46-72
constexpr int32_t kEffectQualityCount = 4;

using StaticFeatureSet = uint64_t;  // feature i is bit i, bits 46-63 unused
using DynamicFeatureSet = uint32_t; // feature 46 + k is bit k, bits 27-31 unused

constexpr StaticFeatureSet kAllStaticFeatures = (uint64_t{1} << kEffectStaticFeatureCount) - 1;
constexpr DynamicFeatureSet kAllDynamicFeatures = (1u << kEffectDynamicFeatureCount) - 1;

struct EffectFeatureKey
{
    uint32_t mWords[3] = {0, 0, 0}; // feature i is bit i % 32 of word i / 32

    // Features outside 0-72 are ignored (Test answers false).
    constexpr void Set(int32_t feature)
    {
        if (feature >= 0 && feature < kEffectFeatureCount)
            mWords[feature / 32] |= 1u << (feature % 32);
    }
    constexpr void Clear(int32_t feature)
    {
        if (feature >= 0 && feature < kEffectFeatureCount)
            mWords[feature / 32] &= ~(1u << (feature % 32));
    }
    constexpr bool Test(int32_t feature) const
    {
        return feature >= 0 && feature < kEffectFeatureCount && (mWords[feature / 32] >> (feature % 32) & 1u) != 0;
    }
    constexpr void Or(const EffectFeatureKey& other)
    {
        for (int i = 0; i < 3; ++i)
            mWords[i] |= other.mWords[i];
    }
    constexpr bool operator==(const EffectFeatureKey&) const = default;

    // Features 0-45 as a static set.
    constexpr StaticFeatureSet GetStaticPart() const
    {
        return (uint64_t{mWords[1]} << 32 | mWords[0]) & kAllStaticFeatures;
    }
    // Features 46-72 moved down by 46 into a dynamic set.
    constexpr DynamicFeatureSet GetDynamicPart() const
    {
        return static_cast<DynamicFeatureSet>((uint64_t{mWords[2]} << 32 | mWords[1]) >>
                                              (kEffectStaticFeatureCount - 32)) &
               kAllDynamicFeatures;
    }
    // The key holding both parts (bits beyond each part's features are dropped).
    static constexpr EffectFeatureKey FromParts(StaticFeatureSet staticSet, DynamicFeatureSet dynamicSet)
    {
        const uint64_t high = uint64_t{dynamicSet & kAllDynamicFeatures} << (kEffectStaticFeatureCount - 32);
        staticSet &= kAllStaticFeatures;
        EffectFeatureKey key;
        key.mWords[0] = static_cast<uint32_t>(staticSet);
        key.mWords[1] = static_cast<uint32_t>(staticSet >> 32) | static_cast<uint32_t>(high);
        key.mWords[2] = static_cast<uint32_t>(high >> 32);
        return key;
    }

    // The static set a program of the effect type at the quality is built with: the wanted set ANDed
    // with what the type allows at the quality, then Resolve. An effect type or quality out of range
    // answers the empty set.
    static StaticFeatureSet MaskForEffect(int32_t effectType, StaticFeatureSet wanted, int32_t quality);
    // Removes, walking features 0-45 in order and starting again at 0 after every removal, each
    // feature excluded at the quality, missing one of its required features or outside its version
    // bounds; never adds one. A quality out of range answers the empty set.
    static StaticFeatureSet Resolve(StaticFeatureSet key, int32_t quality);
    // The dynamic set of a variant: the wanted set plus the features implied by the static set's and
    // the wanted set's features (once, not followed further), ANDed with what the type allows at the
    // quality, then one pass dropping each feature excluded at the quality or on the platform id,
    // missing a required static feature or outside its version bounds.
    static DynamicFeatureSet ResolveDynamic(int32_t effectType, StaticFeatureSet staticSet, DynamicFeatureSet wanted,
                                            int32_t quality, int32_t platform);
    // How many dynamic features the type allows at the quality that pass those tests on this build's
    // platform: the size of a program's variant table.
    static int32_t CountDynamicFeatures(int32_t effectType, StaticFeatureSet staticSet, int32_t quality);
    static bool IsResolved(int32_t effectType, StaticFeatureSet key, int32_t quality);
    static bool IsDynamicResolved(int32_t effectType, StaticFeatureSet staticSet, DynamicFeatureSet dynamicSet,
                                  int32_t quality, int32_t platform);
};

// Whether the effect version lies within the feature's version bounds; false for a feature out of range.
bool IsEffectFeatureAvailable(int32_t feature);
