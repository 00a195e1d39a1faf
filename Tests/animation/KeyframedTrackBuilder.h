#pragma once

// Tracks written as tables in the tests: one row per key (time, value, mode), fixed up as a load
// would leave them.

#include <vector>

// The samplers below make computed values of every key type: they must see the animation types'
// fresh values (a polar's radius starts at 0), or a unit without them makes a second, different
// constructor of the same name.
#include "animation/ComputedValueTypes.h"
#include "animation/KeyframedValueInstantiations.h"

template <class T>
struct KeyRow
{
    float mTime;
    T mValue;
    TangentMode mMode;
};

template <class T>
void FillTrack(KeyframedValue<T>& track, const std::vector<KeyRow<T>>& rows, bool fixup = true)
{
    track.mSamples.ClearElements();
    for (const KeyRow<T>& row : rows)
    {
        KeyframedValueSample<T>* key = track.mSamples.AddDefault();
        key->mTime = row.mTime;
        key->mValue = row.mValue;
        key->mTangentMode = row.mMode;
    }
    if (fixup)
        track.FixupSamples();
}

// The value a track computes at a time with the given contribution, from a zeroed record.
template <class T>
AnimatedValueOutput<T> SampleTrack(AnimatedValueInterface<T>& value, float time, float contribution = 1.0f)
{
    AnimatedValueOutput<T> output;
    value.Compute(output, nullptr, time, contribution);
    return output;
}

template <class T>
AnimatedValueOutput<T> SampleRate(AnimatedValueInterface<T>& value, float time, float contribution = 1.0f)
{
    AnimatedValueOutput<T> output;
    value.ComputeDerivative(output, nullptr, time, contribution);
    return output;
}
