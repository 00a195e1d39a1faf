// The sound resource: its description, its fixed answers, the length it keeps from the sound
// system, and its stored form (no members: nothing but the stream's own header).

#include <gtest/gtest.h>

#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "sound/SoundData.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
int gSoundLengthAsked = 0;
float gSoundLengthAnswer = 0.0f;

float CountingSoundLength(const SoundData&)
{
    ++gSoundLengthAsked;
    return gSoundLengthAnswer;
}

// Installs the counting query for one test and removes it after.
class SoundDataLength : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gSoundLengthAsked = 0;
        SoundData::SetLengthQuery(&CountingSoundLength);
    }
    void TearDown() override { SoundData::SetLengthQuery(nullptr); }

    static float AskLength(SoundData& sound)
    {
        float length = -1.0f;
        EXPECT_EQ(PerformMetaOperation(&sound, GetMetaClassDescription<SoundData>(), nullptr, eMetaOpId_GetLength,
                                       nullptr, &length),
                  eMetaOp_Succeed);
        return length;
    }
};
} // namespace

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

TEST_F(SoundDataLength, OnlyAPositiveAnswerIsKept)
{
    struct Case
    {
        const char* mpName;
        float mFirstAnswer;
        float mLaterAnswer;
        float mFirstLength;
        float mLaterLength;
        int mAsked;
    };
    const Case cases[] = {
        {"positive answer kept", 2.5f, 9.0f, 2.5f, 2.5f, 1},
        {"zero answer asked again", 0.0f, 1.25f, 0.0f, 1.25f, 2},
        {"negative answer asked again", -1.0f, 4.0f, -1.0f, 4.0f, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        gSoundLengthAsked = 0;
        gSoundLengthAnswer = c.mFirstAnswer;
        SoundData sound;
        EXPECT_EQ(AskLength(sound), c.mFirstLength);
        gSoundLengthAnswer = c.mLaterAnswer;
        EXPECT_EQ(AskLength(sound), c.mLaterLength);
        EXPECT_EQ(AskLength(sound), c.mLaterLength);
        EXPECT_EQ(gSoundLengthAsked, c.mAsked);
    }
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
    EXPECT_EQ(back.mLength, 0.0f);
}
