#pragma once

// How each value type enters the mixer's blend: what an entry result holds before its child fills
// it, how the counted entries of one priority group combine, how the accumulated value moves toward
// a higher group by the fold weight t, and whether additive values are combined. One walk
// (animation/MixerBlend.h) serves every type; only these rules differ.

#include <cmath>
#include <cstdint>

#include "animation/AnimOrChore.h"
#include "animation/ComputedValueTypes.h"
#include "animation/FloatComponents.h"
#include "animation/KeyIntegerArithmetic.h"
#include "animation/LocationInfoBlend.h"
#include "animation/PhonemeKey.h"
#include "core/math/Quaternion.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "script/lua/ScriptEnum.h"
#include "sound/SoundEventName.h"

// Thresholds shared by every mixer walk.
inline constexpr float kMixerCountedContribution = 1e-5f; // a child result counts above this
inline constexpr float kMixerFullCoverage = 0.99999f;     // a group above this hides lower ones
inline constexpr float kMixerDivisionFloor = 1e-6f;       // floor of every divisor
inline constexpr int32_t kMixerNoAdditivePriority = 9999999;

// Bits of a mixer's flag word.
enum MixerFlags : uint32_t
{
    eMixer_NoActiveValues = 0x1,
    eMixer_ValueAdded = 0x2000,
    eMixer_Dirty = 0x8000,
    eMixer_HasAdditive = 0x10000,
    eMixer_SkipPaused = 0x40000,
    eMixer_Normalised = 0x800000,
};

inline float MixerFloor(float v)
{
    return v > kMixerDivisionFloor ? v : kMixerDivisionFloor;
}

// The weight t by which each higher group moves the accumulated value, and the contribution the
// fold reports: the largest coverage, or with eMixer_Normalised the running sum of coverages.
struct MixerFoldWeights
{
    MixerFoldWeights(float lowestCoverage, float maxCoverage, uint32_t mixerFlags)
        : mReported(lowestCoverage), mInverseMax(1.0f / MixerFloor(maxCoverage)),
          mNormalised((mixerFlags & eMixer_Normalised) != 0)
    {
    }
    float Next(float coverage)
    {
        if (mNormalised)
        {
            mReported += coverage;
            return coverage / MixerFloor(mReported);
        }
        mReported = mReported > coverage ? mReported : coverage;
        return coverage * mInverseMax;
    }

    float mReported;
    float mInverseMax;
    bool mNormalised;
};

// The largest contribution of a group's entries.
template <class T>
float MixerGroupCoverage(const ComputedValue<T>* entries, int32_t count)
{
    float coverage = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        coverage = entries[i].mContribution > coverage ? entries[i].mContribution : coverage;
    return coverage;
}

// Shared shape of every rule: entry results and group results start from the type's prepared
// value, groups are folded from the lowest reached upward with Mix, and Finish runs once at the end.
template <class T, class Derived>
struct MixerRulesBase
{
    static constexpr bool kCombinesAdditive = false;

    static T PreparedValue() { return ComputedValueDefaults<T>::Value(); }
    static T DefaultAdditive() { return ComputedValueDefaults<T>::Additive(); }
    static void Prepare(ComputedValue<T>& result)
    {
        result.mValue = Derived::PreparedValue();
        result.mAdditiveValue = Derived::DefaultAdditive();
        result.mContribution = 0.0f;
        result.mAdditiveMix = 1.0f;
    }
    static void Accumulate(T&, const T&, float) {}
    static void Finish(T&) {}

    // Writes the group result and answers its coverage.
    static float BlendGroup(const ComputedValue<T>* entries, int32_t count, ComputedValue<T>& group, float total)
    {
        Derived::CombineGroup(entries, count, group.mValue, total);
        group.mAdditiveValue = Derived::DefaultAdditive();
        group.mContribution = MixerGroupCoverage(entries, count);
        group.mAdditiveMix = 1.0f;
        return group.mContribution;
    }

    // Groups are in list order (highest priority first); answers the output's contribution.
    static float Fold(ComputedValue<T>& out, ComputedValue<T>* groups, int32_t count, float maxCoverage,
                      uint32_t mixerFlags)
    {
        T acc = static_cast<T&&>(groups[count - 1].mValue);
        MixerFoldWeights weights(groups[count - 1].mContribution, maxCoverage, mixerFlags);
        for (int32_t i = count - 2; i >= 0; --i)
            Derived::Mix(acc, groups[i].mValue, weights.Next(groups[i].mContribution));
        Derived::Finish(acc);
        out.mValue = static_cast<T&&>(acc);
        return weights.mReported;
    }
};

template <class T>
struct MixerTypeRules;

// float, Vector2, Vector3, Vector4, Color, Polar: independent float components. float and Vector3
// also sum their additive values, scaled by the pass.
template <FloatKey T>
struct MixerTypeRules<T> : MixerRulesBase<T, MixerTypeRules<T>>
{
    static constexpr bool kCombinesAdditive = std::is_same_v<T, float> || std::is_same_v<T, Vector3>;

    static void CombineGroup(const ComputedValue<T>* entries, int32_t count, T& value, float total)
    {
        const float d = 1.0f / MixerFloor(total);
        value = FloatKeyZero<T>();
        for (int32_t i = 0; i < count; ++i)
        {
            const float share = entries[i].mContribution * d;
            value = MapFloatComponents<T>([share](float sum, float v) { return sum + share * v; }, value,
                                          entries[i].mValue);
        }
    }
    static void Mix(T& acc, const T& group, float t)
    {
        acc = MapFloatComponents<T>([t](float a, float g) { return a + (g - a) * t; }, acc, group);
    }
    static void Accumulate(T& sum, const T& additive, float pass)
    {
        if constexpr (kCombinesAdditive)
            sum = MapFloatComponents<T>([pass](float s, float a) { return s + pass * a; }, sum, additive);
    }
};

// int: every weighted term is truncated toward zero before it is summed; differences are taken in
// 64 bits so that no value pair overflows.
template <>
struct MixerTypeRules<int32_t> : MixerRulesBase<int32_t, MixerTypeRules<int32_t>>
{
    static void CombineGroup(const ComputedValue<int32_t>* entries, int32_t count, int32_t& value, float total)
    {
        const float d = 1.0f / MixerFloor(total);
        int64_t sum = 0;
        for (int32_t i = 0; i < count; ++i)
            sum += TruncateToInt32(entries[i].mContribution * d * static_cast<float>(entries[i].mValue));
        value = WrapToInt32(sum);
    }
    static void Mix(int32_t& acc, int32_t group, float t)
    {
        const int64_t difference = static_cast<int64_t>(group) - acc;
        acc = WrapToInt32(acc + static_cast<int64_t>(TruncateToInt32(static_cast<float>(difference) * t)));
    }
};

// Rotations: a sign-aligned weighted sum per group (left unnormalised), slerped upward, normalised
// once at the end; additive rotations compose as a product of partial rotations.
template <>
struct MixerTypeRules<Quaternion> : MixerRulesBase<Quaternion, MixerTypeRules<Quaternion>>
{
    static constexpr bool kCombinesAdditive = true;

    static void CombineGroup(const ComputedValue<Quaternion>* entries, int32_t count, Quaternion& value, float total)
    {
        const float d = 1.0f / MixerFloor(total);
        Quaternion sum(0, 0, 0, 0);
        for (int32_t i = 0; i < count; ++i)
            AddAligned(sum, entries[i].mValue, entries[i].mContribution * d);
        value = sum;
    }
    // sum += share x q, with q turned to the sum's side of the sphere.
    static void AddAligned(Quaternion& sum, const Quaternion& q, float share)
    {
        Quaternion term(share * q.x, share * q.y, share * q.z, share * q.w);
        if (term.Dot(sum) < 0.0f)
            term = -term;
        sum = Quaternion(sum.x + term.x, sum.y + term.y, sum.z + term.z, sum.w + term.w);
    }
    static void Mix(Quaternion& acc, const Quaternion& group, float t)
    {
        Quaternion blended;
        Slerp(blended, acc, group, t);
        acc = blended;
    }
    static void Finish(Quaternion& acc) { acc.Normalize(); }
    static void Accumulate(Quaternion& sum, const Quaternion& additive, float pass)
    {
        Quaternion part = additive;
        if (pass < kMixerFullCoverage)
            Slerp(part, Quaternion(), additive, pass);
        sum = sum * part;
    }
};

// Discrete values: a group shows its last counted entry; a higher group replaces the accumulated
// value when t reaches 0.5. Take copies what a blend may change (a sound event name keeps its kind).
template <class T, class Derived>
struct DiscreteMixerRules : MixerRulesBase<T, Derived>
{
    static void Take(T& to, const T& from) { to = from; }
    static void CombineGroup(const ComputedValue<T>* entries, int32_t count, T& value, float)
    {
        Derived::Take(value, entries[count - 1].mValue);
    }
    static void Mix(T& acc, const T& group, float t)
    {
        if (t >= 0.5f)
            Derived::Take(acc, group);
    }
};

template <>
struct MixerTypeRules<bool> : DiscreteMixerRules<bool, MixerTypeRules<bool>>
{
    // The last entry's value, kept in the form of a weighted term that is non-zero.
    static void CombineGroup(const ComputedValue<bool>* entries, int32_t count, bool& value, float total)
    {
        const ComputedValue<bool>& last = entries[count - 1];
        value = last.mContribution * (1.0f / MixerFloor(total)) * (last.mValue ? 1.0f : 0.0f) != 0.0f;
    }
};
template <>
struct MixerTypeRules<Symbol> : DiscreteMixerRules<Symbol, MixerTypeRules<Symbol>>
{
};
template <>
struct MixerTypeRules<String> : DiscreteMixerRules<String, MixerTypeRules<String>>
{
};
template <>
struct MixerTypeRules<ScriptEnum> : DiscreteMixerRules<ScriptEnum, MixerTypeRules<ScriptEnum>>
{
};
template <>
struct MixerTypeRules<AnimOrChore> : DiscreteMixerRules<AnimOrChore, MixerTypeRules<AnimOrChore>>
{
};
template <int N>
struct MixerTypeRules<SoundEventName<N>> : DiscreteMixerRules<SoundEventName<N>, MixerTypeRules<SoundEventName<N>>>
{
    static void Take(SoundEventName<N>& to, const SoundEventName<N>& from) { to.TakeNames(from); }
};

// Phoneme keys: a group shows its last entry, and the fold keeps the lowest group reached (higher
// groups only add to the contribution).
template <>
struct MixerTypeRules<PhonemeKey> : DiscreteMixerRules<PhonemeKey, MixerTypeRules<PhonemeKey>>
{
    static void Mix(PhonemeKey&, const PhonemeKey&, float) {}
};

// Placements: a group of one entry yields that entry exactly; a larger group takes the attachment
// of its last entry and the weighted blend of the entries' transforms, its rotation normalised. A
// higher group moves the accumulated placement by LerpLocationInfo.
template <>
struct MixerTypeRules<LocationInfo> : MixerRulesBase<LocationInfo, MixerTypeRules<LocationInfo>>
{
    static void CombineGroup(const ComputedValue<LocationInfo>* entries, int32_t count, LocationInfo& value,
                             float total)
    {
        value = entries[count - 1].mValue;
        if (count == 1)
            return;
        const float d = 1.0f / MixerFloor(total);
        Quaternion rot(0, 0, 0, 0);
        Vector3 trans;
        for (int32_t i = 0; i < count; ++i)
        {
            const float share = entries[i].mContribution * d;
            const Transform& t = entries[i].mValue.mInitialLocalTransform;
            MixerTypeRules<Quaternion>::AddAligned(rot, t.mRot, share);
            trans = trans + t.mTrans * share;
        }
        rot.Normalize();
        value.mInitialLocalTransform = Transform(rot, trans);
    }
    static void Mix(LocationInfo& acc, const LocationInfo& group, float t) { LerpLocationInfo(acc, group, t); }
};
