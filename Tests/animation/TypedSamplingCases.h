#pragma once

// Sampling checks written as tables: per case the keys, the time, and the value and rate a track of
// those keys must give (with contribution 0.5, or 0 where the case has no rate).

#include <vector>

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"

template <class T>
struct TypedSamplingCase
{
    const char* mName;
    std::vector<KeyRow<T>> mKeys;
    float mTime;
    T mValue;
    T mRate; // with contribution 0 when mHasRate is false
    bool mHasRate;
};

template <class T, class Equal>
void CheckTypedCases(const std::vector<TypedSamplingCase<T>>& cases, Equal equal)
{
    for (const TypedSamplingCase<T>& c : cases)
    {
        KeyframedValue<T> track;
        FillTrack(track, c.mKeys);
        const AnimatedValueOutput<T> value = SampleTrack(track, c.mTime, 0.5f);
        EXPECT_TRUE(equal(value.mValue, c.mValue)) << c.mName << ": value";
        EXPECT_EQ(value.mContribution, c.mKeys.empty() ? 0.0f : 0.5f) << c.mName;
        const AnimatedValueOutput<T> rate = SampleRate(track, c.mTime, 0.5f);
        EXPECT_TRUE(equal(rate.mValue, c.mRate)) << c.mName << ": rate";
        EXPECT_EQ(rate.mContribution, c.mHasRate ? 0.5f : 0.0f) << c.mName << ": rate contribution";
    }
}

inline const auto kExactlyEqual = [](const auto& a, const auto& b) { return a == b; };
