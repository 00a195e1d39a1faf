// First-generation lip sync: the contribution curves of phoneme records, their pooling, and the
// agent's component following its phoneme keys, tables and switch.

#include <vector>

#include "ChorePlaybackSupport.h"
#include "language/LipSync.h"
#include "language/LipSyncTableEntry.h"
#include "language/PhonemeTable.h"
#include "resources/HandleTypeSupport.h"

namespace
{
using choreplaytest::ChorePlaybackTest;

class LipSyncTest : public ChorePlaybackTest
{
protected:
    void SetUp() override
    {
        ChorePlaybackTest::SetUp();
        mTalker = AddAgent("Talker");
        AddAnimation("ls_aa.anm", "Wave", 1.0f);
        AddAnimation("ls_ee.anm", "Nod", 1.0f);
        mMouth = AddTable("ls_mouth.ptable");
        mOther = AddTable("ls_other.ptable");
    }

    Handle<PhonemeTable> AddTable(const std::string& name)
    {
        PhonemeTable* table = Cache(name, static_cast<PhonemeTable*>(GetMetaClassDescription<PhonemeTable>()->New()));
        table->AddAnimation(Symbol("AA"), Handle<Animation>::HandleFromName(Symbol("ls_aa.anm")));
        table->AddAnimation(Symbol("EE"), Handle<Animation>::HandleFromName(Symbol("ls_ee.anm")));
        return Handle<PhonemeTable>::HandleFromName(Symbol(name.c_str()));
    }

    static PhonemeKey Key(const char* phoneme, float fadeIn, float hold, float fadeOut, float target = 1.0f)
    {
        PhonemeKey key;
        key.mPhoneme = Symbol(phoneme);
        key.mFadeInTime = fadeIn;
        key.mHoldTime = hold;
        key.mFadeOutTime = fadeOut;
        key.mTargetContribution = target;
        return key;
    }

    static size_t IdleCount(const LipSync::TableEntry& entry, const char* phoneme)
    {
        return entry.mIdleKeys.count(Symbol(phoneme));
    }

    Agent* mTalker = nullptr;
    Handle<PhonemeTable> mMouth;
    Handle<PhonemeTable> mOther;
};

TEST_F(LipSyncTest, ANewEntryPreparesARecordPerPlayablePhonemeUnderItsMaster)
{
    std::unique_ptr<LipSync::TableEntry> entry = LipSync::TableEntry::Create(Ptr<Agent>(mTalker), mMouth, true);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->mpMasterController);
    EXPECT_EQ(entry->mpMasterController->mName, Symbol("ls_mouth.ptable"));
    EXPECT_EQ(entry->mpMasterController->mPriority, 11000);
    EXPECT_EQ(entry->mpMasterController->mLength, 1.0f);
    EXPECT_TRUE(entry->mpMasterController->mFlags.Test(PlaybackController::eController_Looping));
    EXPECT_EQ(entry->mIdleKeys.size(), 2u);
    const LipSync::KeyPlayback* aa = entry->mIdleKeys.find(Symbol("AA"))->second;
    ASSERT_NE(aa, nullptr);
    EXPECT_EQ(aa->mpController->mName, Symbol("ls_aa.anm"));
    EXPECT_EQ(aa->mpController->GetParent().Get(), entry->mpMasterController.Get());
    EXPECT_EQ(aa->mpController->mContribution, 0.0f);
    // One mixer per animated key of the table's animations.
    EXPECT_EQ(entry->mMixAnimation.mValues.GetSize(), 2);
    EXPECT_EQ(LipSync::TableEntry::Create(Ptr<Agent>(mTalker), Handle<PhonemeTable>(), true), nullptr);
    EXPECT_EQ(LipSync::TableEntry::Create(Ptr<Agent>(mTalker),
                                          Handle<PhonemeTable>::HandleFromName(Symbol("ls_missing.ptable")), true),
              nullptr);
}

TEST_F(LipSyncTest, AKeysContributionFollowsItsFadeInHoldAndFadeOut)
{
    struct Case
    {
        const char* mpWhat;
        PhonemeKey mKey;
        float mDt;
        std::vector<float> mContributions; // one per step; the record retires in the last
    };
    const Case cases[] = {
        {"no hold", Key("AA", 0.5f, 0.0f, 0.5f), 0.25f, {0.0f, 0.5f, 1.0f, 0.5f}},
        {"with a hold", Key("AA", 0.5f, 0.5f, 0.5f), 0.25f, {0.0f, 0.5f, 1.0f, 1.125f, 1.0f, 0.5f}},
        {"finer steps",
         Key("AA", 0.5f, 0.0f, 0.5f),
         0.125f,
         {0.0f, 0.203125f, 0.5f, 0.796875f, 1.0f, 0.796875f, 0.5f, 0.203125f}},
        {"half strength", Key("AA", 0.5f, 0.0f, 0.5f, 0.5f), 0.25f, {0.0f, 0.25f, 0.5f, 0.25f}},
        {"no times at all", Key("AA", 0.0f, 0.0f, 0.0f), 0.25f, {0.0f}},
    };
    std::unique_ptr<LipSync::TableEntry> entry = LipSync::TableEntry::Create(Ptr<Agent>(mTalker), mMouth, true);
    ASSERT_NE(entry, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpWhat);
        LipSync::KeyPlayback* record = entry->StartKey(c.mKey, Ptr<Agent>(mTalker));
        ASSERT_NE(record, nullptr);
        record->mFadeInTime = c.mKey.mFadeInTime;
        record->mHoldTime = c.mKey.mHoldTime;
        record->mFadeOutTime = c.mKey.mFadeOutTime;
        record->mTargetContribution = c.mKey.mTargetContribution;
        std::vector<float> seen;
        for (size_t step = 0; step < c.mContributions.size(); ++step)
        {
            ASSERT_EQ(entry->GetActiveKeyCount(), 1) << step;
            record->mpController->SetContribution(-1.0f);
            entry->StepKeys(c.mDt);
            seen.push_back(record->mpController->mContribution);
        }
        EXPECT_EQ(entry->GetActiveKeyCount(), 0);
        if (c.mKey.mFadeInTime + c.mKey.mHoldTime + c.mKey.mFadeOutTime == 0.0f)
            seen.back() = record->mpController->mContribution;
        for (size_t i = 0; i + 1 < seen.size(); ++i)
            EXPECT_FLOAT_EQ(seen[i], c.mContributions[i]) << i;
        // A retired record keeps its name and length; contribution, priority and times are reset.
        EXPECT_EQ(record->mpController->mContribution, 0.0f);
        EXPECT_EQ(record->mpController->mPriority, 11000);
        EXPECT_EQ(record->mpController->mName, Symbol("ls_aa.anm"));
        EXPECT_EQ(record->mpController->mLength, 1.0f);
        EXPECT_EQ(record->mElapsed, 0.0f);
        EXPECT_EQ(record->mTargetContribution, 0.0f);
        EXPECT_EQ(IdleCount(*entry, "AA"), 1u);
    }
}

TEST_F(LipSyncTest, TheSamePhonemeTwiceRunsTwoRecordsThatBothReturnToThePool)
{
    std::unique_ptr<LipSync::TableEntry> entry = LipSync::TableEntry::Create(Ptr<Agent>(mTalker), mMouth, true);
    ASSERT_NE(entry, nullptr);
    LipSync::KeyPlayback* first = entry->StartKey(Key("EE", 0.5f, 0.0f, 0.5f), Ptr<Agent>(mTalker));
    LipSync::KeyPlayback* second = entry->StartKey(Key("EE", 0.5f, 0.0f, 0.5f), Ptr<Agent>(mTalker));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first->mpController.Get(), second->mpController.Get());
    EXPECT_EQ(entry->mActiveKeys.GetHead(), second) << "the latest start comes first";
    EXPECT_EQ(IdleCount(*entry, "EE"), 0u);
    entry->StepKeys(0.25f);
    EXPECT_EQ(entry->GetActiveKeyCount(), 0) << "both had no times set";
    EXPECT_EQ(IdleCount(*entry, "EE"), 2u);
    // A phoneme the table does not animate starts nothing.
    EXPECT_EQ(entry->StartKey(Key("MM", 0.5f, 0.0f, 0.5f), Ptr<Agent>(mTalker)), nullptr);
    EXPECT_EQ(entry->GetActiveKeyCount(), 0);
}

TEST_F(LipSyncTest, ARecordCarriesItsIdleNodeWhileItRunsSoARestartAllocatesNone)
{
    std::unique_ptr<LipSync::TableEntry> entry = LipSync::TableEntry::Create(Ptr<Agent>(mTalker), mMouth, true);
    ASSERT_NE(entry, nullptr);
    const auto* node = &*entry->mIdleKeys.find(Symbol("AA"));
    LipSync::KeyPlayback* record = entry->StartKey(Key("AA", 0.5f, 0.0f, 0.5f), Ptr<Agent>(mTalker));
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->mIdleNode.empty());
    EXPECT_EQ(IdleCount(*entry, "AA"), 0u);
    entry->RetireKey(record);
    EXPECT_TRUE(record->mIdleNode.empty());
    ASSERT_EQ(IdleCount(*entry, "AA"), 1u);
    EXPECT_EQ(&*entry->mIdleKeys.find(Symbol("AA")), node) << "the same node went back";
    EXPECT_EQ(entry->mIdleKeys.find(Symbol("AA"))->second, record);
}

class LipSyncComponentTest : public LipSyncTest
{
protected:
    void SetUp() override
    {
        LipSyncTest::SetUp();
        mLipSync = std::make_unique<LipSync>();
        mLipSync->SetAgent(Ptr<Agent>(mTalker));
    }
    void TearDown() override
    {
        mLipSync.reset();
        LipSyncTest::TearDown();
    }

    PropertySet& Props() { return *mTalker->GetAgentProps(); }
    template <class T>
    void SetKey(const char* key, const T& value)
    {
        SetAgentKey(mTalker, key, value);
    }
    void SetTable(const Handle<PhonemeTable>& table) { SetKey("Phoneme Table", table); }
    void SendKey(const PhonemeKey& key) { SetKey("Phoneme", key); }

    std::unique_ptr<LipSync> mLipSync;
};

TEST_F(LipSyncComponentTest, KeysBeforeATableAreOnlyRemembered)
{
    SendKey(Key("AA", 0.5f, 0.0f, 0.5f));
    EXPECT_EQ(mLipSync->mCurrentKey.mPhoneme, Symbol("AA"));
    EXPECT_EQ(mLipSync->mCurrentTable, nullptr);
    SetTable(mMouth);
    ASSERT_NE(mLipSync->mCurrentTable, nullptr);
    EXPECT_EQ(mLipSync->mCurrentTable->GetActiveKeyCount(), 0) << "the earlier key is not replayed";
    EXPECT_EQ(mLipSync->mNextKeyPriority, LipSync::kFirstKeyPriority);
}

TEST_F(LipSyncComponentTest, EachStartedKeyOutranksTheLastUntilNoneRuns)
{
    SetTable(mMouth);
    ASSERT_NE(mLipSync->mCurrentTable, nullptr);
    SendKey(Key("AA", 0.5f, 0.0f, 0.5f));
    SetKey("Phoneme Override", Key("EE", 0.25f, 0.0f, 0.25f));
    LipSync::TableEntry& entry = *mLipSync->mCurrentTable;
    ASSERT_EQ(entry.GetActiveKeyCount(), 2);
    EXPECT_EQ(entry.mActiveKeys.GetHead()->mPhoneme, Symbol("EE"));
    EXPECT_EQ(entry.mActiveKeys.GetHead()->mpController->mPriority, 11200);
    EXPECT_EQ(entry.mActiveKeys.GetTail()->mpController->mPriority, 11100);
    EXPECT_EQ(entry.mActiveKeys.GetHead()->mFadeInTime, 0.25f);
    EXPECT_EQ(mLipSync->mNextKeyPriority, 11300);
    EXPECT_EQ(mLipSync->mCurrentKey.mPhoneme, Symbol("EE"));
    for (int step = 0; step < 2; ++step)
        entry.StepKeys(0.25f);
    mLipSync->Update();
    EXPECT_EQ(entry.GetActiveKeyCount(), 1);
    EXPECT_EQ(mLipSync->mNextKeyPriority, 11300);
    for (int step = 0; step < 2; ++step)
        entry.StepKeys(0.25f);
    mLipSync->Update();
    EXPECT_EQ(entry.GetActiveKeyCount(), 0);
    EXPECT_EQ(mLipSync->mNextKeyPriority, LipSync::kFirstKeyPriority);
}

TEST_F(LipSyncComponentTest, ATableLeftBehindLivesUntilItsLastKeyEnds)
{
    SetTable(mMouth);
    LipSync::TableEntry* mouth = mLipSync->mCurrentTable;
    ASSERT_NE(mouth, nullptr);
    EXPECT_TRUE(mouth->mpMasterController->IsPlaying());
    SetTable(mMouth);
    EXPECT_EQ(mLipSync->mCurrentTable, mouth);
    EXPECT_EQ(mLipSync->mTableEntries.size(), 1u);

    SendKey(Key("AA", 0.5f, 0.0f, 0.5f));
    SetTable(mOther);
    ASSERT_NE(mLipSync->mCurrentTable, nullptr);
    EXPECT_NE(mLipSync->mCurrentTable, mouth);
    mLipSync->Update();
    EXPECT_EQ(mLipSync->mTableEntries.size(), 2u) << "the old table still fades its key";
    for (int step = 0; step < 4; ++step)
        mouth->StepKeys(0.25f);
    mLipSync->Update();
    EXPECT_EQ(mLipSync->mTableEntries.size(), 1u);
    EXPECT_EQ(mLipSync->mTableEntries.count(Symbol("ls_mouth.ptable")), 0u);

    SetTable(Handle<PhonemeTable>());
    EXPECT_EQ(mLipSync->mCurrentTable, nullptr);
    mLipSync->Update();
    EXPECT_TRUE(mLipSync->mTableEntries.empty());
}

TEST_F(LipSyncComponentTest, TheSwitchSilencesEveryMasterWhileKeysStillRun)
{
    SetTable(mMouth);
    SendKey(Key("AA", 0.0f, 0.0f, 0.0f));
    SetTable(mOther);
    SetKey("Phoneme Enable", false);
    ASSERT_EQ(mLipSync->mTableEntries.size(), 2u);
    for (const auto& [name, entry] : mLipSync->mTableEntries)
        EXPECT_EQ(entry->mpMasterController->mContribution, 0.0f);
    SendKey(Key("EE", 0.5f, 0.0f, 0.5f));
    EXPECT_EQ(mLipSync->mCurrentTable->GetActiveKeyCount(), 1);
    SetKey("Phoneme Enable", true);
    for (const auto& [name, entry] : mLipSync->mTableEntries)
        EXPECT_EQ(entry->mpMasterController->mContribution, 1.0f);
}

TEST_F(LipSyncTest, OnlyAgentsInheritingTheModuleGetAComponent)
{
    Handle<PropertySet> module = scenetest::MakeClassSet("ls_module_lipsync.prop");
    Agent* speaker = AddAgent("Speaker");
    LipSync::SetupAgent(mTalker, module);
    EXPECT_EQ(mTalker->GetNode()->GetObjData<LipSync>(Symbol()), nullptr);
    speaker->GetAgentProps()->AddParent(module, false, false, false, false);
    LipSync::SetupAgent(speaker, module);
    LipSync* lipSync = speaker->GetNode()->GetObjData<LipSync>(Symbol());
    ASSERT_NE(lipSync, nullptr);
    EXPECT_EQ(lipSync->mAgent.Get(), speaker);
}

TEST_F(LipSyncTest, ACopyStartsWithoutAgentOrTables)
{
    LipSync original;
    original.SetAgent(Ptr<Agent>(mTalker));
    mTalker->GetAgentProps()->SetKeyValue(Symbol("Phoneme Table"), mMouth);
    PropertySet::ProcessModifiedSets();
    ASSERT_EQ(original.mTableEntries.size(), 1u);
    LipSync copy(original);
    EXPECT_TRUE(copy.mTableEntries.empty());
    EXPECT_EQ(copy.mCurrentTable, nullptr);
    EXPECT_FALSE(copy.mAgent);
}
} // namespace
