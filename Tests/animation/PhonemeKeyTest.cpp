// Phoneme keys: the default key, the text they read, their description and how phoneme tracks
// sample.

#include <gtest/gtest.h>

#include "AnimatedValueStreamSupport.h"
#include "meta/MetaOperations.h"

namespace
{

PhonemeKey Key(const char* name, float fadeIn, float hold, float fadeOut, float target)
{
    PhonemeKey key;
    key.mPhoneme = Symbol(name);
    key.mFadeInTime = fadeIn;
    key.mHoldTime = hold;
    key.mFadeOutTime = fadeOut;
    key.mTargetContribution = target;
    return key;
}

TEST(PhonemeKeyTest, NewKeysAreNeutral)
{
    EXPECT_EQ(PhonemeKey(), Key("Neutral", 0, 0, 0, 1));
    KeyframedValue<PhonemeKey> track;
    EXPECT_EQ(track.mMinVal, Key("Neutral", 0, 0, 0, 1));
}

TEST(PhonemeKeyTest, ReadsItsTextButHasNoTextForm)
{
    MetaClassDescription* d = GetMetaClassDescription<PhonemeKey>();
    for (int32_t id : {eMetaOpId_Equivalence, eMetaOpId_FromString, eMetaOpId_ToString, eMetaOpId_Serialize})
        EXPECT_NE(d->GetOperation(id), nullptr) << id;
    struct TextCase
    {
        const char* mpText;
        bool mReads;
        PhonemeKey mExpected;
    };
    const PhonemeKey before = Key("before", 9, 9, 9, 9);
    const TextCase cases[] = {
        {"AA 0.1 0.2 0.3 0.5", true, Key("AA", 0.1f, 0.2f, 0.3f, 0.5f)},
        {"EE 0.25", true, Key("EE", 0.25f, 0, 0, 1)},
        {"MM", true, Key("MM", 0, 0, 0, 1)},
        {"", false, before},
        {"   ", false, before},
    };
    for (const TextCase& c : cases)
    {
        PhonemeKey key = before;
        String text(c.mpText);
        const int32_t result = PerformMetaOperation(&key, d, nullptr, eMetaOpId_FromString, nullptr, &text);
        EXPECT_EQ(result == eMetaOp_Succeed, c.mReads) << c.mpText;
        EXPECT_EQ(key, c.mExpected) << c.mpText;
    }
    PhonemeKey key;
    String out;
    EXPECT_EQ(PerformMetaOperation(&key, d, nullptr, eMetaOpId_ToString, nullptr, &out), eMetaOp_Fail);
}

TEST(PhonemeKeyTest, TracksHoldTheEarlierKeyAndSplineToTheDefault)
{
    const PhonemeKey aa = Key("AA", 0.1f, 0.2f, 0.3f, 0.5f);
    const PhonemeKey ee = Key("EE", 0, 0, 0, 0.75f);
    KeyframedValue<PhonemeKey> track;
    FillTrack<PhonemeKey>(track, {{0, aa, eTangentKnot}, {1, ee, eTangentKnot}});
    EXPECT_EQ(SampleTrack(track, 0.9f).mValue, aa);
    EXPECT_EQ(SampleRate(track, 0.9f).mValue, PhonemeKey());
    FillTrack<PhonemeKey>(track, {{0, aa, eTangentSmooth}, {1, ee, eTangentSmooth}});
    EXPECT_EQ(SampleTrack(track, 0.25f).mValue, PhonemeKey());
    EXPECT_EQ(SampleRate(track, 0.25f).mValue, PhonemeKey());

    KeyframedValue<PhonemeKey> stored;
    FillTrack<PhonemeKey>(stored, {{0, aa, eTangentKnot}, {2, ee, eTangentStepped}});
    ExpectRoundTrips(stored, [&](const KeyframedValue<PhonemeKey>& copy, const char* how) {
        ASSERT_EQ(copy.GetNumKeys(), 2) << how;
        EXPECT_EQ(copy.mSamples[0].mValue, aa) << how;
        EXPECT_EQ(copy.mSamples[1].mValue, ee) << how;
    });
}

} // namespace
