#pragma once

// One key of a phoneme track: the phoneme's name and how it fades in, holds and fades out toward
// its target contribution. A new key is a copy of the default key: "Neutral", no fades, full
// contribution.

#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

struct PhonemeKey
{
    PhonemeKey();

    Symbol mPhoneme;
    float mFadeInTime = 0.0f;
    float mHoldTime = 0.0f;
    float mFadeOutTime = 0.0f;
    float mTargetContribution = 1.0f;

    friend bool operator==(const PhonemeKey& a, const PhonemeKey& b)
    {
        return a.mPhoneme == b.mPhoneme && a.mFadeInTime == b.mFadeInTime && a.mHoldTime == b.mHoldTime &&
               a.mFadeOutTime == b.mFadeOutTime && a.mTargetContribution == b.mTargetContribution;
    }
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<PhonemeKey>)
{
    return "PhonemeKey";
}
template <>
MetaClassDescription* GetMetaClassDescription<PhonemeKey>();
