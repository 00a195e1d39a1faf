// The phoneme chore of a playing line: one resource per pulse at rising priorities, the pulses'
// contribution curves (compressed to the line without buffers, shifted with them), the "Default"
// resource under them, and the object cache that keeps the chore for the next line.

#include "LipSync2TestSupport.h"
#include "chore/ChoreAgent.h"

namespace
{
using lipsync2test::CurvePoints;
using lipsync2test::LipSync2Test;
using lipsync2test::TimedKey;

class LipSync2PhonemeChoreTest : public LipSync2Test
{
protected:
    void SetUp() override
    {
        LipSync2Test::SetUp();
        mLine = Ptr<PlaybackController>(PlaybackController::New());
        mLip = Ptr<PlaybackController>(PlaybackController::New());
        mLine->SetLength(4.0f);
        mRecord.mpAgent = Ptr<Agent>(mTalker);
        mRecord.mpLineController = mLine;
        mRecord.mpLipController = mLip;
    }
    void TearDown() override
    {
        mRecord = LipSync2::PhonemeAnimationData();
        mLine = nullptr;
        mLip = nullptr;
        LipSync2Test::TearDown();
    }

    Chore* Build(const std::vector<TimedKey>& keys, const Handle<PhonemeTable>& table)
    {
        static int sLine = 0;
        mRecord.mhLineAnimation = AddLineAnimation("l2_line" + std::to_string(++sLine) + ".anm", keys);
        PhonemeChoreName(mRecord.mhLineAnimation, table);
        mNames.clear();
        mBuilt = mRecord.BuildPhonemeChore(table, mNames);
        return mBuilt.IsEmpty() ? nullptr : mBuilt.GetObject();
    }

    Ptr<PlaybackController> mLine;
    Ptr<PlaybackController> mLip;
    LipSync2::PhonemeAnimationData mRecord;
    Map<String, String> mNames;
    Handle<Chore> mBuilt;
};

TEST_F(LipSync2PhonemeChoreTest, PulsesTakeRisingPrioritiesByTimeAndTheDefaultResourceLiesUnderThem)
{
    Chore* chore = Build({{0.0f, "AA", 0.1f, 0.2f, 0.1f, 1.0f},
                          {0.0f, "EE", 0.1f, 0.2f, 0.1f, 1.0f},
                          {0.5f, "AA", 0.1f, 0.2f, 0.1f, 1.0f},
                          {0.75f, "Default", 0.1f, 0.2f, 0.1f, 1.0f},
                          {1.0f, "EE", 0.2f, 0.5f, 0.25f, 0.5f}},
                         mMouth);
    ASSERT_NE(chore, nullptr);
    const std::string aa = "l2_aa" + mRun + ".anm";
    const std::string ee = "l2_ee" + mRun + ".anm";
    struct Expected
    {
        std::string mName;
        int32_t mPriority;
        CurvePoints mContribution;
    };
    const Expected expected[] = {
        {aa, 1, {{0.0f, 0.0f}, {0.1f, 1.0f}, {0.3f, 1.0f}, {0.4f, 0.0f}}},
        {ee, 1, {{0.0f, 0.0f}, {0.1f, 1.0f}, {0.3f, 1.0f}, {0.4f, 0.0f}}},
        {aa, 2, {{0.5f, 0.0f}, {0.6f, 1.0f}, {0.8f, 1.0f}, {0.9f, 0.0f}}},
        {ee, 3, {{1.0f, 0.0f}, {1.2f, 0.5f}, {1.7f, 0.5f}, {1.95f, 0.0f}}},
        // Ramps of 0.25 s up to the hold end of the last pulse.
        {"", 0, {{0.0f, 0.0f}, {0.25f, 1.0f}, {1.45f, 1.0f}, {1.7f, 0.0f}}},
    };
    ASSERT_EQ(chore->GetNumResources(), 5) << "the \"Default\" key adds no pulse";
    for (int32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const ChoreResource* resource = chore->GetResource(i);
        EXPECT_EQ(resource->GetResName(), Symbol(expected[i].mName.c_str()));
        EXPECT_EQ(resource->mPriority, expected[i].mPriority);
        const CurvePoints keys = CurveKeys(ContributionOf(*resource));
        ASSERT_EQ(keys.size(), expected[i].mContribution.size());
        for (size_t k = 0; k < keys.size(); ++k)
        {
            EXPECT_FLOAT_EQ(keys[k].first, expected[i].mContribution[k].first) << k;
            EXPECT_FLOAT_EQ(keys[k].second, expected[i].mContribution[k].second) << k;
        }
    }
    // Every pulse and the default play on the chore's "default" agent, which the speaker takes.
    ASSERT_EQ(chore->GetNumAgents(), 1);
    const ChoreAgent* agent = chore->GetAgent(0);
    EXPECT_EQ(agent->GetAgentName(), String("default"));
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(agent->HasResource(i)) << i;
    ASSERT_EQ(mNames.size(), 1u);
    EXPECT_EQ(mNames[String("default")], String("Talker"));
    // The line is longer than the pulses: the chore and the lip controller take the line's length.
    EXPECT_FLOAT_EQ(chore->mLength, 4.0f);
    EXPECT_FLOAT_EQ(mLip->mLength, 4.0f);
    EXPECT_EQ(chore->mName, String(mCachedChores.back().c_str()));
}

TEST_F(LipSync2PhonemeChoreTest, WithoutLineBuffersAPulsePastTheLineIsCompressedToFit)
{
    struct Case
    {
        const char* mpWhat;
        float mTimeScalar;
        float mEndBuffer;
        TimedKey mKey;
        CurvePoints mContribution;
        float mLength;
    };
    // Line 4 s; the span counts the hold times the time scalar, the keys place the plain hold.
    const Case cases[] = {
        {"fits",
         1.0f,
         0.0f,
         {3.0f, "AA", 0.25f, 0.5f, 0.25f, 1.0f},
         {{3.0f, 0}, {3.25f, 1}, {3.75f, 1}, {4.0f, 0}},
         4.0f},
        {"past the end",
         1.0f,
         0.0f,
         {3.5f, "AA", 0.25f, 0.5f, 0.25f, 1.0f},
         {{3.5f, 0}, {3.625f, 1}, {3.875f, 1}, {4.0f, 0}},
         4.0f},
        {"scaled hold",
         3.0f,
         0.0f,
         {3.0f, "AA", 0.25f, 0.25f, 0.25f, 1.0f},
         {{3.0f, 0}, {3.2f, 1}, {3.4f, 1}, {3.6f, 0}},
         4.0f},
        {"end buffer",
         1.0f,
         1.0f,
         {2.5f, "AA", 0.25f, 0.5f, 0.25f, 1.0f},
         {{2.5f, 0}, {2.625f, 1}, {2.875f, 1}, {3.0f, 0}},
         3.0f},
        {"contribution capped",
         1.0f,
         0.0f,
         {1.0f, "AA", 0.5f, 0.5f, 0.5f, 1.5f},
         {{1.0f, 0}, {1.5f, 1}, {2.0f, 1}, {2.5f, 0}},
         4.0f},
        {"negative kept",
         1.0f,
         0.0f,
         {1.0f, "AA", 0.5f, 0.5f, 0.5f, -0.5f},
         {{1.0f, 0}, {1.5f, -0.5f}, {2.0f, -0.5f}, {2.5f, 0}},
         4.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpWhat);
        SetProjectKey("Lipsync Line End Buffer", c.mEndBuffer);
        mMouth.GetObject()->mAnimations[Symbol("AA")].mTimeScalar = c.mTimeScalar;
        Chore* chore = Build({c.mKey}, mMouth);
        ASSERT_NE(chore, nullptr);
        const CurvePoints keys = CurveKeys(ContributionOf(*chore->GetResource(0)));
        ASSERT_EQ(keys.size(), 4u);
        for (size_t k = 0; k < 4; ++k)
        {
            EXPECT_NEAR(keys[k].first, c.mContribution[k].first, 1e-5f) << k;
            EXPECT_NEAR(keys[k].second, c.mContribution[k].second, 1e-6f) << k;
        }
        EXPECT_FLOAT_EQ(chore->mLength, c.mLength);
    }
}

TEST_F(LipSync2PhonemeChoreTest, WithLineBuffersAnEarlyFirstKeyShiftsEveryPulseAndNoneIsCompressed)
{
    UseLineBuffers(0.5f, 0.0f);
    Chore* chore = Build({{-0.3f, "AA", 0.25f, 0.5f, 0.25f, 1.0f}, {3.5f, "EE", 0.25f, 0.5f, 0.25f, 1.0f}}, mMouth);
    ASSERT_NE(chore, nullptr);
    const CurvePoints first = CurveKeys(ContributionOf(*chore->GetResource(0)));
    const CurvePoints second = CurveKeys(ContributionOf(*chore->GetResource(1)));
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_NEAR(first[0].first, 0.0f, 1e-6f);
    EXPECT_NEAR(second[0].first, 3.8f, 1e-5f);
    EXPECT_NEAR(second[3].first, 4.8f, 1e-5f) << "no compression with line buffers";
    EXPECT_NEAR(chore->mLength, 4.8f, 1e-5f);
    EXPECT_EQ(mRecord.mTimeCurve.mSamples.GetSize(), 0) << "no sync ranges without a chore agent instance";
}

TEST_F(LipSync2PhonemeChoreTest, WithoutPulsesTheDefaultResourceStillRampsAroundZero)
{
    Chore* chore = Build({{0.5f, "Default", 0.1f, 0.1f, 0.1f, 1.0f}}, mMouth);
    ASSERT_NE(chore, nullptr);
    ASSERT_EQ(chore->GetNumResources(), 1);
    const CurvePoints keys = CurveKeys(ContributionOf(*chore->GetResource(0)));
    const CurvePoints expected = {{-0.25f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 1.0f}};
    ASSERT_EQ(keys.size(), expected.size());
    for (size_t k = 0; k < keys.size(); ++k)
        EXPECT_FLOAT_EQ(keys[k].first, expected[k].first) << k;
    EXPECT_EQ(chore->GetNumAgents(), 0) << "the default is attached to the gathered agents only";
}

TEST_F(LipSync2PhonemeChoreTest, TheCachedChoreIsReusedForTheSameAnimationAndTable)
{
    Chore* chore = Build({{0.0f, "AA", 0.1f, 0.2f, 0.1f, 1.0f}}, mMouth);
    ASSERT_NE(chore, nullptr);
    const Handle<Chore> first = mBuilt;
    mLip->SetLength(0.0f);
    Map<String, String> names;
    const Handle<Chore> again = mRecord.BuildPhonemeChore(mMouth, names);
    EXPECT_EQ(again.GetHandleObjectInfo(), first.GetHandleObjectInfo());
    EXPECT_EQ(again.GetObject(), chore) << "not rebuilt";
    EXPECT_EQ(chore->GetNumResources(), 2);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(mLip->mLength, 0.0f) << "without a chore agent instance the cached handle comes back unchanged";
    // Another table makes another chore.
    PhonemeChoreName(mRecord.mhLineAnimation, mOther);
    const Handle<Chore> other = mRecord.BuildPhonemeChore(mOther, names);
    ASSERT_FALSE(other.IsEmpty());
    EXPECT_NE(other.GetObject(), chore);
}

TEST_F(LipSync2PhonemeChoreTest, NothingIsBuiltWithoutATableOrAPhonemeTrack)
{
    EXPECT_EQ(Build({{0.0f, "AA", 0.1f, 0.2f, 0.1f, 1.0f}}, Handle<PhonemeTable>()), nullptr);
    EXPECT_EQ(Build({{0.0f, "AA", 0.1f, 0.2f, 0.1f, 1.0f}},
                    Handle<PhonemeTable>::HandleFromName(Symbol("l2_missing.ptable"))),
              nullptr);
    EXPECT_EQ(Build({}, mMouth), nullptr) << "a track without keys";
    mRecord.mhLineAnimation = Handle<Animation>::HandleFromName(Symbol(("l2_aa" + mRun + ".anm").c_str()));
    PhonemeChoreName(mRecord.mhLineAnimation, mMouth);
    EXPECT_TRUE(mRecord.BuildPhonemeChore(mMouth, mNames).IsEmpty()) << "an animation without a phoneme track";
}
} // namespace
