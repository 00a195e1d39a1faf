// The sound resource: its description, its fixed answers, the length it keeps from the sound
// system, and its stored form (no members: nothing but the stream's own header).

#include <gtest/gtest.h>

#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "sound/SoundData.h"
#include "support/MetaStreamTestSupport.h"

TEST(SoundDataDescription, NamesItsExtensionFlagsAndNoMembers)
{
    MetaClassDescription* d = GetMetaClassDescription<SoundData>();
    EXPECT_STREQ(d->mpExt, "wav");
    EXPECT_EQ(d->mFlags & 0x2000000u, 0x2000000u);
    EXPECT_EQ(d->mpFirstMember, nullptr);
    EXPECT_EQ(FindMetaClassDescription(Symbol("SoundData")), d);
}

TEST(SoundDataDescription, FixedAnswers)
{
    struct Case
    {
        int32_t mOperation;
        int32_t mExpected;
    };
    const Case cases[] = {
        {kSoundDataAnswersZeroOperation, 0},
        {kSoundDataAnswersTwoOperation, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mOperation);
        SoundData sound;
        int32_t answer = -7;
        EXPECT_EQ(
            PerformMetaOperation(&sound, GetMetaClassDescription<SoundData>(), nullptr, c.mOperation, nullptr, &answer),
            eMetaOp_Succeed);
        EXPECT_EQ(answer, c.mExpected);
    }
    SoundData sound;
    EXPECT_EQ(
        PerformMetaOperation(&sound, GetMetaClassDescription<SoundData>(), nullptr, eMetaOpId_Load, nullptr, nullptr),
        eMetaOp_Succeed);
}

TEST(SoundDataLength, APositiveCachedLengthIsAnsweredAndAnyOtherIsAskedAgain)
{
    // Without a sound system the answer is 0, which is not kept as known.
    struct Case
    {
        float mCached;
        bool mForce;
        float mLength;
    };
    const Case cases[] = {{2.5f, false, 2.5f}, {2.5f, true, 0.0f}, {0.0f, false, 0.0f}, {-1.0f, false, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mCached);
        SoundData sound;
        sound.SetCachedLength(c.mCached);
        EXPECT_EQ(sound.GetLength(c.mForce), c.mLength);
        EXPECT_EQ(sound.GetCachedLength(), c.mLength);
    }
    SoundData sound;
    float length = -1.0f;
    EXPECT_EQ(PerformMetaOperation(&sound, GetMetaClassDescription<SoundData>(), nullptr, eMetaOpId_GetLength, nullptr,
                                   &length),
              eMetaOp_Succeed);
    EXPECT_EQ(length, 0.0f);
}

TEST(SoundDataStoredForm, WritesNoMembersAndReadsBack)
{
    SoundData sound;
    sound.mLength = 3.0f;
    int32_t result = eMetaOp_Fail;
    const Bytes stream = WriteObject(sound, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    EXPECT_TRUE(DefaultSection(stream).empty());
    SoundData back;
    EXPECT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
    // The length is the sound system's, never stored.
    EXPECT_EQ(back.GetCachedLength(), -1.0f);
}
