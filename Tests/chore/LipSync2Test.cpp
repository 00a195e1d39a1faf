// The second-generation lip sync of an agent: the keys it follows, the lines it plays under their
// lip controllers, table switches with and without style transitions, the enable switch, the end
// of a line, the end of the component, and the line player handing it a line.

#include "LipSync2TestSupport.h"
#include "animation/AnimOrChore.h"
#include "chore/AttachToControllerInfo.h"
#include "chore/ChoreAgentInst.h"
#include "core/thread/FrameTimer.h"
#include "language/AgentTalking.h"
#include "scene/agent/Node.h"

namespace
{
using lineplayertest::LineController;
using lipsync2test::CurvePoints;
using lipsync2test::LipSync2Test;

class LipSync2ComponentTest : public LipSync2Test
{
protected:
    void SetUp() override
    {
        LipSync2Test::SetUp();
        mLipSync = std::make_unique<LipSync2>();
        mLipSync->AttachAgent(Ptr<Agent>(mTalker));
        mAnimation = AddLineAnimation("l2_talk" + mRun + ".anm",
                                      {{0.0f, "AA", 0.1f, 0.2f, 0.1f, 1.0f}, {0.5f, "EE", 0.1f, 0.2f, 0.1f, 1.0f}});
        PhonemeChoreName(mAnimation, mMouth);
        PhonemeChoreName(mAnimation, mOther);
    }
    void TearDown() override
    {
        mLipSync.reset();
        FrameTimer::ResetForTest();
        LipSync2Test::TearDown();
    }

    PropertySet& Props() { return *mTalker->GetAgentProps(); }
    template <class T>
    void SetKey(const char* key, const T& value)
    {
        SetAgentKey(mTalker, key, value);
    }
    void SetTable(const Handle<PhonemeTable>& table) { SetKey("Phoneme Table", table); }
    void SetTransition(const char* value) { SetKey("Style Guide:Transition", String(value)); }

    // A line of the given length playing under a lip controller of its own.
    struct PlayingLine
    {
        Ptr<PlaybackController> mLine;
        Ptr<PlaybackController> mLip;
    };
    PlayingLine PlayLine(float length = 2.0f)
    {
        PlayingLine line{Ptr<PlaybackController>(PlaybackController::New()),
                         Ptr<PlaybackController>(PlaybackController::New())};
        line.mLine->SetLength(length);
        line.mLip->SetParent(line.mLine);
        mLipSync->PlayLine(mAnimation, line.mLine, line.mLip, AttachToControllerInfo());
        return line;
    }
    LipSync2::PhonemeAnimationData* RecordOf(const PlayingLine& line)
    {
        auto found = mLipSync->mPhonemeAnimations.find(line.mLip.Get());
        return found != mLipSync->mPhonemeAnimations.end() ? &found->second : nullptr;
    }
    // Whether the lip controller still calls the component or the line's record (both remembered
    // from the last call that found them, so the question outlives them).
    bool HoldsStoppedCallbacks(const PlayingLine& line)
    {
        if (mLipSync)
            mpLastComponent = mLipSync.get();
        if (LipSync2::PhonemeAnimationData* record = mLipSync ? RecordOf(line) : nullptr)
            mpLastRecord = record;
        MethodOptimizedImpl<LipSync2, PlaybackController*> stopped(mpLastComponent, &LipSync2::OnLipControllerStopped);
        MethodOptimizedImpl<LipSync2::PhonemeAnimationData, PlaybackController*> reset(
            mpLastRecord, &LipSync2::PhonemeAnimationData::Reset);
        Callbacks& ring = line.mLip->GetStoppedCallbacks();
        return ring.Contains(&stopped) || ring.Contains(&reset);
    }
    PlaybackController* TableController(const PlayingLine& line, const Handle<PhonemeTable>& table)
    {
        LipSync2::PhonemeAnimationData* record = RecordOf(line);
        return record != nullptr ? record->FindTableController(table) : nullptr;
    }

    std::unique_ptr<LipSync2> mLipSync;
    Handle<Animation> mAnimation;
    LipSync2* mpLastComponent = nullptr;
    LipSync2::PhonemeAnimationData* mpLastRecord = nullptr;
};

TEST_F(LipSync2ComponentTest, AttachingCreatesTheStyleGuideKeysAndTakesTheCurrentValues)
{
    SetTable(mMouth);
    LipSync2 late;
    late.AttachAgent(Ptr<Agent>(mTalker));
    EXPECT_EQ(late.mhPhonemeTable, mMouth) << "the callbacks run once with the current values";
    EXPECT_TRUE(late.mbPhonemeEnable);
    EXPECT_EQ(late.mfIncomingContribution, 0.0f);
    EXPECT_EQ(late.mfOutgoingContribution, 0.0f);
    ASSERT_NE(Props().GetKeyValue<float>(Symbol("Style Guide:Incoming Contribution")), nullptr);
    ASSERT_NE(Props().GetKeyValue<float>(Symbol("Style Guide:Outgoing Contribution")), nullptr);
    ASSERT_NE(Props().GetKeyValue<String>(Symbol("Style Guide:Transition")), nullptr);
    SetKey("Style Guide:Incoming Contribution", 0.25f);
    SetKey("Style Guide:Outgoing Contribution", 0.75f);
    EXPECT_EQ(late.mfIncomingContribution, 0.25f);
    EXPECT_EQ(late.mfOutgoingContribution, 0.75f);
    // Attaching again binds the keys once, not twice.
    late.AttachAgent(Ptr<Agent>(mTalker));
    late.DetachAgent();
    SetKey("Style Guide:Incoming Contribution", 0.5f);
    EXPECT_EQ(late.mfIncomingContribution, 0.0f) << "attached again, the key was set to 0; detached, it is not heard";
    EXPECT_EQ(mLipSync->mfIncomingContribution, 0.5f);
}

TEST_F(LipSync2ComponentTest, ALineStartedWithoutATableGetsItsControllerAtOnceWhenATableComes)
{
    PlayingLine line = PlayLine();
    LipSync2::PhonemeAnimationData* record = RecordOf(line);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->mTableControllers.empty());
    EXPECT_EQ(line.mLip->mContribution, 1.0f);
    EXPECT_EQ(record->mpAgent.Get(), mTalker);
    EXPECT_EQ(record->mhLineAnimation, mAnimation);
    SetTable(mMouth);
    PlaybackController* controller = TableController(line, mMouth);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetParent().Get(), line.mLip.Get());
    EXPECT_TRUE(controller->FollowsParentTime());
    EXPECT_EQ(controller->mContribution, 1.0f) << "no fade from a table without a controller";
    EXPECT_FALSE(controller->mFlags.Test(PlaybackController::eController_Fading));
    EXPECT_EQ(controller->mPriority, LipSync2::kTableControllerPriority);
    const ChoreInst* inst = GetChoreInst(*controller);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->GetChore()->mName, String(mCachedChores[0].c_str()));
    // An empty table, or the same one again, changes nothing.
    SetTable(Handle<PhonemeTable>());
    SetTable(mMouth);
    EXPECT_EQ(mLipSync->mhPhonemeTable, mMouth);
    EXPECT_EQ(record->mTableControllers.size(), 1u);
}

TEST_F(LipSync2ComponentTest, ANewTableCrossFadesEveryPlayingLineAndTheFadesSettleTheControllers)
{
    SetTable(mMouth);
    PlayingLine first = PlayLine();
    PlayingLine second = PlayLine(3.0f);
    PlaybackController* oldFirst = TableController(first, mMouth);
    ASSERT_NE(oldFirst, nullptr);
    EXPECT_EQ(oldFirst->mContribution, 1.0f);
    SetTable(mOther);
    for (const PlayingLine* line : {&first, &second})
    {
        PlaybackController* outgoing = TableController(*line, mMouth);
        PlaybackController* incoming = TableController(*line, mOther);
        ASSERT_NE(outgoing, nullptr);
        ASSERT_NE(incoming, nullptr);
        EXPECT_TRUE(outgoing->mFlags.Test(PlaybackController::eController_Fading));
        EXPECT_EQ(outgoing->mFadeTo, 0.0f);
        EXPECT_EQ(outgoing->mFadeDuration, LipSync2::kTableFadeTime);
        EXPECT_TRUE(incoming->mFlags.Test(PlaybackController::eController_Fading));
        EXPECT_EQ(incoming->mFadeTo, 1.0f);
        EXPECT_EQ(outgoing->GetFadeDoneCallbacks().Count(), 1);
        EXPECT_EQ(incoming->GetFadeDoneCallbacks().Count(), 1);
    }
    // The fades run on the frame time the component passes on.
    for (int frame = 0; frame < 4; ++frame)
    {
        FrameTimer::Advance(0.125f);
        mLipSync->Update();
    }
    PlaybackController* outgoing = TableController(first, mMouth);
    PlaybackController* incoming = TableController(first, mOther);
    EXPECT_EQ(outgoing->mContribution, 0.0f);
    EXPECT_EQ(incoming->mContribution, 1.0f);
    EXPECT_FALSE(incoming->mFlags.Test(PlaybackController::eController_Fading));
    EXPECT_EQ(incoming->GetFadeDoneCallbacks().Count(), 0) << "a finished fade drops its callback";
    EXPECT_EQ(incoming->mPriority, LipSync2::kTableControllerPriority);
}

TEST_F(LipSync2ComponentTest, TheEnableSwitchSilencesPlayingLinesAndLinesStartedLater)
{
    SetTable(mMouth);
    PlayingLine first = PlayLine();
    PlayingLine second = PlayLine();
    SetKey("Phoneme Enable", false);
    EXPECT_EQ(first.mLip->mContribution, 0.0f);
    EXPECT_EQ(second.mLip->mContribution, 0.0f);
    PlayingLine third = PlayLine();
    EXPECT_EQ(third.mLip->mContribution, 0.0f);
    SetKey("Phoneme Enable", true);
    for (const PlayingLine* line : {&first, &second, &third})
        EXPECT_EQ(line->mLip->mContribution, 1.0f);
}

TEST_F(LipSync2ComponentTest, DuringATransitionContributionsFollowTheStyleGuideKeysUntilItEnds)
{
    SetTable(mMouth);
    PlayingLine first = PlayLine();
    PlayingLine second = PlayLine();
    SetTransition("Calm:Start Transition");
    ASSERT_TRUE(mLipSync->mTransitioning);
    SetKey("Style Guide:Outgoing Contribution", 0.75f);
    SetKey("Style Guide:Incoming Contribution", 0.25f);
    SetTable(mOther);
    EXPECT_TRUE(mLipSync->mbTableChangedInTransition);
    EXPECT_EQ(mLipSync->mhPreviousPhonemeTable, mMouth);
    for (const PlayingLine* line : {&first, &second})
    {
        PlaybackController* previous = TableController(*line, mMouth);
        PlaybackController* current = TableController(*line, mOther);
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(previous->mContribution, 0.75f);
        EXPECT_EQ(current->mContribution, 0.25f);
        EXPECT_EQ(current->mPriority, LipSync2::kTableControllerPriority + 1);
        EXPECT_FALSE(current->mFlags.Test(PlaybackController::eController_Fading));
    }
    // The current table only rises and the previous only falls as the keys move.
    SetKey("Style Guide:Outgoing Contribution", 0.5f);
    SetKey("Style Guide:Incoming Contribution", 0.125f);
    mLipSync->Update();
    EXPECT_EQ(TableController(first, mMouth)->mContribution, 0.5f);
    EXPECT_EQ(TableController(first, mOther)->mContribution, 0.25f);
    SetTransition("Calm:End Transition");
    EXPECT_FALSE(mLipSync->mTransitioning);
    EXPECT_TRUE(mLipSync->mhPreviousPhonemeTable.IsEmpty());
    for (const PlayingLine* line : {&first, &second})
    {
        EXPECT_EQ(TableController(*line, mMouth)->mContribution, 0.0f);
        EXPECT_EQ(TableController(*line, mOther)->mContribution, 1.0f);
        EXPECT_EQ(TableController(*line, mOther)->mPriority, LipSync2::kTableControllerPriority);
        EXPECT_TRUE(TableController(*line, mOther)->IsPaused());
    }
}

TEST_F(LipSync2ComponentTest, ATransitionWithoutATableChangeSettlesTheCurrentTableAtItsEnd)
{
    SetTable(mMouth);
    PlayingLine line = PlayLine();
    PlaybackController* controller = TableController(line, mMouth);
    controller->SetContribution(0.5f);
    controller->SetPriority(12345);
    SetTransition("Calm:Start Transition");
    mLipSync->Update();
    EXPECT_EQ(controller->mContribution, 0.5f) << "nothing moves before the table changes";
    // The end of another transition, or another start, leaves it running.
    SetTransition("Angry:End Transition");
    EXPECT_TRUE(mLipSync->mTransitioning);
    SetTransition("Calm:Start Transition");
    EXPECT_TRUE(mLipSync->mTransitioning);
    EXPECT_EQ(controller->mContribution, 0.5f);
    SetTransition("");
    EXPECT_FALSE(mLipSync->mTransitioning);
    EXPECT_EQ(controller->mContribution, 1.0f);
    EXPECT_EQ(controller->mPriority, LipSync2::kTableControllerPriority);
    EXPECT_TRUE(controller->IsPaused());
}

TEST_F(LipSync2ComponentTest, AStoppedLipControllerErasesItsRecordAndTheNextLineReusesTheChore)
{
    SetTable(mMouth);
    PlayingLine line = PlayLine();
    const ChoreInst* inst = GetChoreInst(*TableController(line, mMouth));
    ASSERT_NE(inst, nullptr);
    const Chore* chore = inst->GetChore();
    EXPECT_TRUE(HoldsStoppedCallbacks(line)) << "the record's reset, then the component's";
    line.mLip->Complete();
    EXPECT_EQ(RecordOf(line), nullptr);
    EXPECT_FALSE(HoldsStoppedCallbacks(line));
    EXPECT_TRUE(mLipSync->mPhonemeAnimations.empty());
    PlayingLine next = PlayLine();
    const ChoreInst* nextInst = GetChoreInst(*TableController(next, mMouth));
    ASSERT_NE(nextInst, nullptr);
    EXPECT_EQ(nextInst->GetChore(), chore) << "the cached phoneme chore";
}

TEST_F(LipSync2ComponentTest, AComponentDestroyedMidLineLeavesNoCallbackOnTheLipController)
{
    SetTable(mMouth);
    PlayingLine line = PlayLine();
    PlaybackController* table = TableController(line, mMouth);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(HoldsStoppedCallbacks(line));
    mLipSync.reset();
    EXPECT_FALSE(HoldsStoppedCallbacks(line));
    EXPECT_EQ(GetChoreInst(*table), nullptr) << "the record's reset removed its chore instance";
    line.mLip->Complete();
}

TEST_F(LipSync2ComponentTest, SetUpGivesOnlyAnAgentInheritingTheModulesSetAComponent)
{
    const Handle<PropertySet> module = MakeCachedPropertySet(("l2_module" + mRun + ".prop").c_str());
    Node* node = mTalker->GetNode();
    ASSERT_NE(node, nullptr);
    LipSync2::SetupAgent(mTalker, module);
    EXPECT_EQ(node->GetObjData<LipSync2>(Symbol()), nullptr);
    mClass.GetObject()->AddParent(module, false, true, false, false);
    LipSync2::SetupAgent(mTalker, module);
    LipSync2* made = node->GetObjData<LipSync2>(Symbol());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mpAgent.Get(), mTalker);
    SetTable(mOther);
    EXPECT_EQ(made->mhPhonemeTable, mOther);
    EXPECT_TRUE(node->RemoveObjData<LipSync2>(Symbol()));
    ObjCacheMgr::Get()->DropObjectByAddress(scenetest::LocatorAddress(("l2_module" + mRun + ".prop").c_str()));
}

class LipSync2LinePlayerTest : public LipSync2Test
{
protected:
    void SetUp() override
    {
        LipSync2Test::SetUp();
        EnableLipSync2();
        mAnimation = AddLineAnimation("l2_spoken" + mRun + ".anm", {{0.0f, "AA", 0.1f, 0.2f, 0.1f, 1.0f}});
        PhonemeChoreName(mAnimation, mMouth);
        mDB->mLanguageResources[static_cast<ulong32>(mLineID)].mhAnimation = mAnimation;
        auto* lipSync = new LipSync2;
        lipSync->AttachAgent(Ptr<Agent>(mTalker));
        ASSERT_TRUE(mTalker->GetNode()->AddObjData(Symbol(), lipSync));
        mTalker->GetAgentProps()->SetKeyValue(Symbol("Phoneme Table"), mMouth);
        PropertySet::ProcessModifiedSets();
    }
    void TearDown() override
    {
        mTalker->GetNode()->RemoveObjData<LipSync2>(Symbol());
        LipSync2Test::TearDown();
    }
    LipSync2& Component() { return *mTalker->GetNode()->GetObjData<LipSync2>(Symbol()); }

    Handle<Animation> mAnimation;
};

TEST_F(LipSync2LinePlayerTest, ALinePlaysItsPhonemeChoreUnderTheLineController)
{
    Ptr<PlaybackController> played = Play(*AddLineChore(0));
    PlaybackController* line = LineController(played.Get());
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(Component().mPhonemeAnimations.size(), 1u);
    const auto& [lip, record] = *Component().mPhonemeAnimations.begin();
    EXPECT_EQ(lip, line) << "without line buffers the lip controller is the line's";
    EXPECT_EQ(record.mpLineController.Get(), line);
    EXPECT_NE(record.mpChoreAgentInst, nullptr);
    ASSERT_NE(record.FindTableController(mMouth), nullptr);
    EXPECT_EQ(record.FindTableController(mMouth)->GetParent().Get(), line);
}

TEST_F(LipSync2LinePlayerTest, WithLineBuffersTheLipControllerFollowsTheChoreThroughTwoSyncs)
{
    UseLineBuffers(0.5f, 0.25f);
    Ptr<PlaybackController> played = Play(*AddLineChore(0));
    PlaybackController* line = LineController(played.Get());
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(Component().mPhonemeAnimations.size(), 1u);
    const auto& [lip, record] = *Component().mPhonemeAnimations.begin();
    EXPECT_NE(lip, line);
    EXPECT_EQ(record.mpLipController->GetParent().Get(), line);
    EXPECT_FLOAT_EQ(record.mpLipController->mLength, 2.25f)
        << "the phoneme chore's length: the line minus its end buffer";
    ASSERT_NE(record.mpChoreAgentInst, nullptr);
    EXPECT_EQ(SyncsOf(*record.mpChoreAgentInst, ChoreAgentInst::eSync_Time, lip), 1);
    EXPECT_EQ(SyncsOf(*record.mpChoreAgentInst, ChoreAgentInst::eSync_Contribution, lip), 1);
    const CurvePoints time = CurveKeys(&record.mTimeCurve);
    ASSERT_EQ(time.size(), 2u);
    EXPECT_FLOAT_EQ(time[0].first, 0.5f);
    EXPECT_FLOAT_EQ(time[1].first, 2.75f);
    EXPECT_EQ(record.mContributionCurve.mSamples.GetSize(), 4);
}

TEST_F(LipSync2LinePlayerTest, ALaterLineOfTheSameAnimationTakesTheCachedChoreWithItsLengthAndSyncs)
{
    UseLineBuffers(0.5f, 0.25f);
    Ptr<PlaybackController> first = Play(*AddLineChore(0));
    Ptr<PlaybackController> second = Play(*AddLineChore(0));
    ASSERT_EQ(Component().mPhonemeAnimations.size(), 2u);
    const Chore* chore = nullptr;
    for (const auto& [lip, record] : Component().mPhonemeAnimations)
    {
        PlaybackController* table = record.FindTableController(mMouth);
        ASSERT_NE(table, nullptr);
        const ChoreInst* inst = GetChoreInst(*table);
        ASSERT_NE(inst, nullptr);
        if (chore == nullptr)
            chore = inst->GetChore();
        EXPECT_EQ(inst->GetChore(), chore) << "one phoneme chore for both lines";
        EXPECT_FLOAT_EQ(lip->mLength, 2.25f);
        ASSERT_NE(record.mpChoreAgentInst, nullptr);
        EXPECT_EQ(SyncsOf(*record.mpChoreAgentInst, ChoreAgentInst::eSync_Time, lip), 1);
        EXPECT_EQ(SyncsOf(*record.mpChoreAgentInst, ChoreAgentInst::eSync_Contribution, lip), 1);
    }
}

TEST_F(LipSync2LinePlayerTest, WithLipSync2OffTheAgentsComponentIsNotUsed)
{
    SetProjectKey("Enable LipSync 2.0", false);
    Ptr<PlaybackController> played = Play(*AddLineChore(0));
    EXPECT_TRUE(Component().mPhonemeAnimations.empty());
    SetProjectKey("Enable LipSync 2.0", true);
    Play(*AddLineChore(0x400));
    EXPECT_TRUE(Component().mPhonemeAnimations.empty()) << "a line without animation";
}

Agent* sAskedWhetherTalking = nullptr;
bool sAnswerTalking = false;
bool FakeTalkingQuery(Agent& agent)
{
    sAskedWhetherTalking = &agent;
    return sAnswerTalking;
}

TEST_F(LipSync2LinePlayerTest, ATalkingAgentKeepsTheFirstGenerationLipSync)
{
    SetAgentTalkingQuery(&FakeTalkingQuery);
    // The talking line first: the component stays without records until the second line.
    for (const bool talking : {true, false})
    {
        SCOPED_TRACE(talking);
        sAskedWhetherTalking = nullptr;
        sAnswerTalking = talking;
        Ptr<PlaybackController> played = Play(*AddLineChore(0));
        EXPECT_EQ(sAskedWhetherTalking, mTalker);
        EXPECT_EQ(Component().mPhonemeAnimations.size(), talking ? 0u : 1u);
    }
    SetAgentTalkingQuery(nullptr);
}

class LineAnimationChoiceTest : public LipSync2LinePlayerTest
{
protected:
    void SetUp() override
    {
        LipSync2LinePlayerTest::SetUp();
        mFirst = AddLineAnimation("l2_mumble_a" + mRun + ".anm", {{0.0f, "AA", 0.1f, 0.2f, 0.1f, 1.0f}});
        mSecond = AddLineAnimation("l2_mumble_b" + mRun + ".anm", {{0.0f, "EE", 0.1f, 0.2f, 0.1f, 1.0f}});
        for (const Handle<Animation>* animation : {&mFirst, &mSecond})
            PhonemeChoreName(*animation, mMouth);
    }
    void TearDown() override
    {
        SetProjectKey("Use New Style Idles", false);
        LipSync2LinePlayerTest::TearDown();
    }

    static AnimOrChore Clip(const Handle<Animation>& animation)
    {
        AnimOrChore clip;
        clip.SetAnimation(animation);
        return clip;
    }
    // The animation the played line's lip sync received, and whether it has a lip controller of its
    // own (with line buffers on, the effective controller is the voice controller, which holds the
    // subtitle).
    std::pair<Handle<Animation>, bool> Played(Chore& chore)
    {
        Ptr<PlaybackController> played = Play(chore);
        if (Component().mPhonemeAnimations.empty())
            return {Handle<Animation>(), false};
        const auto& [lip, record] = *Component().mPhonemeAnimations.begin();
        const bool ownLip = lip != record.mpLineController.Get() && lineplayertest::SubtitleOf(lip) == nullptr;
        std::pair<Handle<Animation>, bool> result{record.mhLineAnimation, ownLip};
        played->Complete();
        Component().mPhonemeAnimations.clear();
        return result;
    }

    Handle<Animation> mFirst;
    Handle<Animation> mSecond;
};

TEST_F(LineAnimationChoiceTest, ALineWithoutItsOwnAnimationTakesTheMumbleMouthInForceAtItsOnlyBlock)
{
    UseLineBuffers(0.25f, 0.25f);
    LanguageRes& line = mDB->mLanguageResources[static_cast<ulong32>(mLineID)];
    line.mhAnimation = Handle<Animation>::HandleFromName(Symbol("l2_absent.anm"));
    using Keys = std::vector<std::pair<float, AnimOrChore>>;
    struct Case
    {
        const char* mpWhat;
        Keys mKeys;
        float mBlockStart;
        int32_t mBlocks;
        const Handle<Animation>* mpExpected; // null: no lip sync at all
    };
    const Case cases[] = {
        {"the key at the block start", {{0.0f, Clip(mFirst)}, {1.0f, Clip(mSecond)}}, 0.0f, 1, &mFirst},
        {"the last key not after it", {{0.0f, Clip(mFirst)}, {1.0f, Clip(mSecond)}}, 1.5f, 1, &mSecond},
        {"the first key when all are later", {{1.0f, Clip(mSecond)}, {2.0f, Clip(mFirst)}}, 0.5f, 1, &mSecond},
        {"two blocks", {{0.0f, Clip(mFirst)}}, 0.0f, 2, nullptr},
        {"no keys", {}, 0.0f, 1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpWhat);
        Chore* chore = AddLineChore(0);
        ChoreResource* resource = chore->GetResource(0);
        resource->mBlocks[0].mStartTime = c.mBlockStart;
        if (c.mBlocks == 2)
            resource->mBlocks.Push(resource->mBlocks[0]);
        KeyOwnResource(*chore, "Mumble Mouth Animation", c.mKeys);
        const auto [animation, ownLip] = Played(*chore);
        if (c.mpExpected == nullptr)
        {
            EXPECT_TRUE(animation.IsEmpty());
            continue;
        }
        EXPECT_EQ(animation, *c.mpExpected);
        EXPECT_FALSE(ownLip) << "a mumble mouth plays under the line's controller";
    }
    // The line's own animation comes first, under a lip controller of its own.
    line.mhAnimation = mAnimation;
    Chore* chore = AddLineChore(0);
    KeyOwnResource(*chore, "Mumble Mouth Animation", Keys{{0.0f, Clip(mFirst)}});
    const auto [animation, ownLip] = Played(*chore);
    EXPECT_EQ(animation, mAnimation);
    EXPECT_TRUE(ownLip);
}

TEST_F(LineAnimationChoiceTest, TheAgentsMumbleMouthNeedsAStyleIdleKeyedOnItsOwnResource)
{
    mDB->mLanguageResources[static_cast<ulong32>(mLineID)].mhAnimation =
        Handle<Animation>::HandleFromName(Symbol("l2_absent.anm"));
    mTalker->GetAgentProps()->SetKeyValue(Symbol("Mumble Mouth Animation"), Clip(mSecond));
    using Keys = std::vector<std::pair<float, String>>;
    EXPECT_TRUE(Played(*AddLineChore(0)).first.IsEmpty()) << "no resource of the agent's own";
    Chore* keyed = AddLineChore(0);
    KeyOwnResource(*keyed, "Style Idle", Keys{{0.0f, String("calm")}});
    EXPECT_EQ(Played(*keyed).first, mSecond) << "older style idles without a style guide keep the property";
    SetProjectKey("Use New Style Idles", true);
    Chore* newer = AddLineChore(0);
    KeyOwnResource(*newer, "Style Idle", Keys{{0.0f, String("calm")}});
    EXPECT_TRUE(Played(*newer).first.IsEmpty()) << "newer style idles without the agent's style idle set";
}
} // namespace
