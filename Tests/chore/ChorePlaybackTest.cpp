// Playing a chore: the instance on the chore controller, one agent instance per resolved agent with
// a controller per enabled resource, resource time and contribution following the control curves,
// the mixed values reaching the agent, the frame walk, and what stopping and destroying leave.

#include "ChorePlaybackSupport.h"

#include "animation/TransitionMap.h"
#include "scene/camera/CameraLayer.h"

namespace choreplaytest
{
namespace
{
// The agent instance's resource controllers of one sync list.
std::vector<PlaybackController*> SyncedControllers(const ChoreAgentInst& agentInst, ChoreAgentInst::SyncKind kind)
{
    std::vector<PlaybackController*> controllers;
    for (auto* sync = agentInst.GetSyncs(kind).GetHead(); sync != nullptr;
         sync = LinkedList<ChoreAgentInst::SyncValue>::Next(sync))
        controllers.push_back(sync->mpController.Get());
    return controllers;
}
} // namespace

TEST_F(ChorePlaybackTest, AResourceTimeFollowsItsTimeCurveAsAFractionOfItsLength)
{
    AddAgent("Hero");
    AddAnimation("cp_wave.anm", "Wave", 4.0f);
    Chore* chore = AddChore("cp_time.chore", 2.0f);
    ChoreResource* resource =
        AddAnimationResource(*chore, "Hero", "cp_wave.anm", {{0.0f, 0.0f}, {2.0f, 1.0f}}, {{0.0f, 1.0f}});
    ASSERT_NE(resource, nullptr);
    EXPECT_FLOAT_EQ(resource->mResLength, 4.0f);

    Ptr<PlaybackController> controller = Play(*chore);
    ChoreInst* inst = GetChoreInst(*controller);
    ASSERT_NE(inst, nullptr);
    ASSERT_EQ(inst->GetAgentInsts().GetCount(), 1);
    const ChoreAgentInst& agentInst = *inst->GetAgentInsts().GetHead();
    const auto timed = SyncedControllers(agentInst, ChoreAgentInst::eSync_Time);
    ASSERT_EQ(timed.size(), 1u);
    PlaybackController* own = timed[0];
    EXPECT_EQ(own->GetParent().Get(), controller.Get());
    EXPECT_FALSE(own->FollowsParentTime());
    EXPECT_EQ(SyncedControllers(agentInst, ChoreAgentInst::eSync_Contribution), timed);

    controller->SetTime(1.0f);
    ChoreInst::UpdateAll();
    // Chore time 1 is halfway along the curve: half of the resource's 4 seconds.
    EXPECT_FLOAT_EQ(own->mTime, 2.0f);
    EXPECT_FLOAT_EQ(own->mContribution, 1.0f);
    // The controller takes the played chore's name, length and priority.
    EXPECT_EQ(controller->mName, Symbol("cp_time.chore"));
    EXPECT_FLOAT_EQ(controller->mLength, 2.0f);
}

TEST_F(ChorePlaybackTest, WithoutATimeCurveAResourceFollowsTheChoreController)
{
    AddAgent("Hero");
    AddAnimation("cp_follow.anm", "Wave", 1.0f);
    Chore* chore = AddChore("cp_follow.chore", 1.0f);
    ASSERT_NE(AddAnimationResource(*chore, "Hero", "cp_follow.anm", {}, {}), nullptr);
    Ptr<PlaybackController> controller = Play(*chore);
    const ChoreAgentInst& agentInst = *GetChoreInst(*controller)->GetAgentInsts().GetHead();
    EXPECT_EQ(agentInst.CountSyncs(ChoreAgentInst::eSync_Time), 0);
    int followers = 0;
    PlaybackController::ForEachChildOf(
        controller.Get(), [&followers](PlaybackController* child) { followers += child->FollowsParentTime() ? 1 : 0; });
    EXPECT_EQ(followers, 1);
}

TEST_F(ChorePlaybackTest, TheAgentsKeyFollowsTheChoreFrameByFrame)
{
    Agent* hero = AddAgent("Hero");
    AddAnimation("cp_key.anm", "Wave", 1.0f);
    Chore* chore = AddChore("cp_key.chore", 1.0f);
    ASSERT_NE(AddAnimationResource(*chore, "Hero", "cp_key.anm", {}, {}), nullptr);
    Ptr<PlaybackController> controller = Play(*chore);
    std::vector<float> read;
    for (int frame = 0; frame < 5; ++frame)
    {
        Frame(0.25f);
        read.push_back(KeyOf(hero, "Wave"));
    }
    // The first frame after Play is the pending one; the key then follows the animation's ramp.
    EXPECT_EQ(read, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
}

TEST_F(ChorePlaybackTest, DisabledResourcesGetNoController)
{
    AddAgent("Hero");
    AddAnimation("cp_on.anm", "Wave", 1.0f);
    AddAnimation("cp_off.anm", "Nod", 1.0f);
    Chore* chore = AddChore("cp_enable.chore", 1.0f);
    AddAnimationResource(*chore, "Hero", "cp_on.anm", {{0.0f, 0.0f}, {1.0f, 1.0f}}, {});
    AddAnimationResource(*chore, "Hero", "cp_off.anm", {{0.0f, 0.0f}, {1.0f, 1.0f}}, {})->mbEnabled = false;
    Ptr<PlaybackController> controller = Play(*chore);
    std::vector<Symbol> names;
    PlaybackController::ForEachChildOf(controller.Get(),
                                       [&names](PlaybackController* child) { names.push_back(child->mName); });
    EXPECT_EQ(names, (std::vector<Symbol>{Symbol("cp_on.anm")}));
    // Only the enabled resource's values reach the agent instance's mixers.
    const Animation& mixed = GetChoreInst(*controller)->GetAgentInsts().GetHead()->mAnimation;
    EXPECT_NE(mixed.FindValue(Symbol("Wave"), nullptr, 0, 0), nullptr);
    EXPECT_EQ(mixed.FindValue(Symbol("Nod"), nullptr, 0, 0), nullptr);
}

TEST_F(ChorePlaybackTest, OnlyPlayingInstancesAreSyncedAndAStoppedOneLeavesTheWalk)
{
    AddAgent("Hero");
    AddAnimation("cp_walk.anm", "Wave", 2.0f);
    Chore* chore = AddChore("cp_walk.chore", 2.0f);
    AddAnimationResource(*chore, "Hero", "cp_walk.anm", {{0.0f, 0.0f}, {2.0f, 1.0f}}, {});
    const int32_t before = ChoreInst::CountInstances();
    Ptr<PlaybackController> controller = Play(*chore);
    ChoreInst* inst = GetChoreInst(*controller);
    PlaybackController* own = SyncedControllers(*inst->GetAgentInsts().GetHead(), ChoreAgentInst::eSync_Time)[0];
    EXPECT_EQ(ChoreInst::CountInstances(), before + 1);

    ChoreInst::UpdateAll();
    EXPECT_FLOAT_EQ(own->mTime, 0.0f);
    // Not effectively playing: no sync.
    controller->mFlags.Clear(PlaybackController::eController_Playing);
    controller->SetTime(1.0f);
    ChoreInst::UpdateAll();
    EXPECT_FLOAT_EQ(own->mTime, 0.0f);
    controller->mFlags.Set(PlaybackController::eController_Playing);
    ChoreInst::UpdateAll();
    EXPECT_FLOAT_EQ(own->mTime, 1.0f);

    controller->Stop();
    controller->Complete();
    EXPECT_FALSE(inst->IsListed());
    EXPECT_EQ(inst->GetController(), nullptr);
    EXPECT_EQ(ChoreInst::CountInstances(), before);
    // Still alive with its agent instance, unbound from the controller.
    ASSERT_EQ(GetChoreInst(*controller), inst);
    EXPECT_EQ(inst->GetAgentInsts().GetHead()->GetController(), nullptr);
    EXPECT_EQ(inst->GetAgentInsts().GetHead()->CountSyncs(ChoreAgentInst::eSync_Time), 0);
}

// The apply target reaches the agent's mixer contributions as their transition map; a handle of
// another type, or none, leaves them without one.
TEST_F(ChorePlaybackTest, TheApplyTargetIsTheTransitionMapOfEveryContribution)
{
    Agent* hero = AddAgent("Hero");
    AddAnimation("cp_target.anm", "Wave", 2.0f);
    Chore* chore = AddChore("cp_target.chore", 2.0f);
    AddAnimationResource(*chore, "Hero", "cp_target.anm", {}, {});
    const Handle<TransitionMap> map = Handle<TransitionMap>::HandleFromName(Symbol("cp_target.tmap"));
    const Handle<Chore> notAMap = Handle<Chore>::HandleFromName(Symbol("cp_target.chore"));
    struct Case
    {
        const char* mName;
        const HandleBase* mTarget;
        HandleObjectInfo* mExpected;
    };
    const HandleBase none;
    const Case cases[] = {
        {"transition map", &map, map.GetHandleObjectInfo()},
        {"handle of another type", &notAMap, nullptr},
        {"no handle", &none, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Ptr<PlaybackController> controller(PlaybackController::New());
        Ptr<ChoreInst> inst;
        chore->CreateInstance(inst, mScene, 0, nullptr, controller, false, false, *c.mTarget,
                              AnimationManager::eApply_All);
        AnimationManager* manager = AnimationManager::GetOrCreate(hero);
        ASSERT_NE(manager, nullptr);
        const AnimatedPropertyTree& tree = manager->GetRuntimePropertyValues();
        ASSERT_EQ(tree.size(), 1u);
        const AnimationMixerBase* mixer = tree.begin()->second->mpMixer;
        const AnimationMixerValueInfo* contribution =
            mixer->mInactiveValues.mpHead != nullptr ? mixer->mInactiveValues.mpHead : mixer->mActiveValues.mpHead;
        ASSERT_NE(contribution, nullptr);
        EXPECT_EQ(contribution->mhTransitionMap.GetHandleObjectInfo(), c.mExpected);
        controller->Stop();
        controller->Complete();
    }
}

TEST_F(ChorePlaybackTest, AChoreIsPlayingFromItsStartUntilItsControllerStops)
{
    AddAgent("Hero");
    AddAnimation("cp_is_playing.anm", "Wave", 2.0f);
    Chore* chore = AddChore("cp_is_playing.chore", 2.0f);
    AddAnimationResource(*chore, "Hero", "cp_is_playing.anm", {}, {});
    const Symbol name("cp_is_playing.chore");

    // Made but not started: not playing.
    Ptr<PlaybackController> controller(PlaybackController::New());
    Ptr<ChoreInst> inst;
    chore->CreateInstance(inst, mScene, 0, nullptr, controller);
    EXPECT_FALSE(IsChorePlaying(name));
    controller->Play();
    EXPECT_TRUE(IsChorePlaying(name));
    EXPECT_FALSE(IsChorePlaying(Symbol("cp_other.chore")));
    Frame(0.1f);
    EXPECT_TRUE(controller->IsPlaying());
    EXPECT_TRUE(IsChorePlaying(name));
    controller->Stop();
    controller->Complete();
    EXPECT_FALSE(IsChorePlaying(name));
}

TEST_F(ChorePlaybackTest, TheWalkSurvivesAnUpdateThatStopsOtherChores)
{
    AddAgent("Hero");
    AddAnimation("cp_stop.anm", "Wave", 2.0f);
    Chore* chore = AddChore("cp_stop.chore", 2.0f);
    AddAnimationResource(*chore, "Hero", "cp_stop.anm", {}, {});
    // A contribution curve whose evaluation stops two other chores stands for any callback run from
    // the walk.
    Ptr<PlaybackController> first = Play(*chore);
    Ptr<PlaybackController> second = Play(*chore);
    Ptr<PlaybackController> third = Play(*chore);
    for (PlaybackController* c : {first.Get(), second.Get(), third.Get()})
        c->mFlags.Set(PlaybackController::eController_Playing);
    struct Stopper : AnimationValueInterfaceBase
    {
        MetaClassDescription* GetValueClassDescription() const override { return ::GetMetaClassDescription<float>(); }
        void ComputeValue(void* out, PlaybackController*, float, const float*) override
        {
            ++mCalls;
            for (PlaybackController* c : mStop)
                c->Complete();
            static_cast<ComputedValue<float>*>(out)->mValue = 1.0f;
        }
        std::vector<PlaybackController*> mStop;
        int mCalls = 0;
    } stopper;
    stopper.mStop = {second.Get(), third.Get()};
    GetChoreInst(*first)->GetAgentInsts().GetHead()->AddSync(ChoreAgentInst::eSync_Contribution,
                                                             Ptr<PlaybackController>(first.Get()), &stopper);
    ChoreInst::UpdateAll();
    EXPECT_EQ(stopper.mCalls, 1);
    EXPECT_FALSE(GetChoreInst(*second)->IsListed());
    EXPECT_FALSE(GetChoreInst(*third)->IsListed());
    EXPECT_TRUE(GetChoreInst(*first)->IsListed());
}

TEST_F(ChorePlaybackTest, StoppingRaisesTheRenderDelayToTheChoresOwn)
{
    struct Case
    {
        int32_t mChoreDelay;
        uint32_t mFlags;
        int32_t mDelayBefore;
        int32_t mExpected;
    };
    const Case cases[] = {
        {3, 0, 1, 3},
        {0, 0, 1, 1},
        {0, Chore::eFlag_ResetNavCamsOnExit, 0, 1},
    };
    int run = 0;
    for (const Case& c : cases)
    {
        ResetRenderDelayFrames();
        RaiseRenderDelayFrames(c.mDelayBefore);
        Chore* chore = AddChore("cp_delay" + std::to_string(++run) + ".chore", 1.0f);
        chore->mRenderDelay = c.mChoreDelay;
        chore->mFlags.Set(c.mFlags);
        Ptr<PlaybackController> controller = Play(*chore);
        controller->Stop();
        controller->Complete();
        EXPECT_EQ(GetRenderDelayFrames(), c.mExpected) << run;
    }
    ResetRenderDelayFrames();
}

TEST_F(ChorePlaybackTest, DestroyingAPlayingInstanceUnhooksItThenKillsTheController)
{
    AddAgent("Hero");
    AddAnimation("cp_kill.anm", "Wave", 1.0f);
    Chore* chore = AddChore("cp_kill.chore", 1.0f);
    AddAnimationResource(*chore, "Hero", "cp_kill.anm", {}, {});
    Ptr<PlaybackController> controller = Play(*chore);
    int ends = 0;
    struct EndCounter
    {
        int* mpEnds;
        void OnEnd(PlaybackController*) { ++*mpEnds; }
    } counter{&ends};
    controller->GetEndCallbacks().AddCallback(
        NewMethodDelegate<EndCounter, PlaybackController*>(&counter, &EndCounter::OnEnd));
    const int32_t live = ChoreInst::CountLiveInstancesOf(*chore);
    EXPECT_TRUE(RemoveChoreInst(*controller));
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(controller->IsCompleted());
    EXPECT_EQ(ChoreInst::CountLiveInstancesOf(*chore), live - 1);
    controller->GetEndCallbacks().RemoveCallbacksOfObject(&counter);
}
} // namespace choreplaytest
