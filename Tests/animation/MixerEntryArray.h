#pragma once

// A plain list of mixer entries for driving the blend walk without controllers: each entry is a
// single value with its priority, weight, additive mix and paused state, and counts its calls.

#include <vector>

#include "animation/MixerBlend.h"
#include "animation/SingleValue.h"

template <class T>
struct MixerTestEntry
{
    int32_t mPriority = 0;
    T mValue{};
    float mWeight = 1.0f;
    bool mAdditive = false;
    float mAdditiveMix = 1.0f;
    bool mPaused = false;
    int32_t mCalls = 0;
};

template <class T>
class MixerEntryArray
{
public:
    explicit MixerEntryArray(std::vector<MixerTestEntry<T>> entries) : mEntries(std::move(entries)) {}

    MixerTestEntry<T>* First() { return mEntries.empty() ? nullptr : mEntries.data(); }
    MixerTestEntry<T>* Next(MixerTestEntry<T>* e)
    {
        return e + 1 == mEntries.data() + mEntries.size() ? nullptr : e + 1;
    }
    int32_t Priority(const MixerTestEntry<T>* e) const { return e->mPriority; }
    float Weight(const MixerTestEntry<T>* e) const { return e->mWeight; }
    float AdditiveMix(const MixerTestEntry<T>* e) const { return e->mAdditiveMix; }
    bool TreePaused(const MixerTestEntry<T>* e) const { return e->mPaused; }
    void Evaluate(MixerTestEntry<T>* e, ComputedValue<T>& result, const float* pWeight)
    {
        ++e->mCalls;
        SingleValue<T> value(e->mValue);
        if (e->mAdditive)
            value.mFlags.Set(eAnimValue_Additive);
        value.ComputeValue(&result, nullptr, 0.0f, pWeight);
    }

    // The lowest priority of the additive or partial entries, as the mixer keeps it.
    int32_t MinAdditivePriority() const
    {
        int32_t lowest = kMixerNoAdditivePriority;
        for (const MixerTestEntry<T>& e : mEntries)
            if ((e.mAdditive || e.mAdditiveMix < 1.0f) && e.mPriority < lowest)
                lowest = e.mPriority;
        return lowest;
    }

    // Runs the walk over every entry.
    ComputedValue<T> Blend(uint32_t mixerFlags = 0, float incoming = 1.0f, ComputedValue<T> out = {})
    {
        BlendMixerEntries(out, *this, static_cast<int32_t>(mEntries.size()), incoming, mixerFlags,
                          MinAdditivePriority());
        return out;
    }

    std::vector<MixerTestEntry<T>> mEntries;
};
