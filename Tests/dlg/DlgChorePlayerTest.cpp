// The chore node and the exchange while a dialog runs: how their chore starts (fade, looping,
// priority), the crossfade point, completion, stop, pause and resume, and the evaluation modes that
// never play.

#include "DlgRunTestSupport.h"

#include "animation/KeyframedValue.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreInst.h"
#include "chore/ChoreResource.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgNodeInstanceChore.h"
#include "dlg/DlgNodeInstanceExchange.h"

namespace dlgruntest
{
namespace
{
class DlgChorePlayerTest : public DlgRunTest
{
protected:
    void TearDown() override
    {
        mInstances.clear();
        PlaybackController::KillAll();
        for (const ResourceAddress& address : mChores)
            ObjCacheMgr::Get()->DropObjectByAddress(address);
        PlaybackController::FlushDeleted();
        DlgRunTest::TearDown();
    }

    // A chore of the object cache, `length` seconds long, with the flags given.
    Handle<Chore> MakeChore(const char* name, float length, uint32_t flags = 0)
    {
        Chore* chore = new (std::nothrow) Chore();
        chore->mName = name;
        chore->mLength = length;
        chore->mFlags.mFlags = flags;
        const ResourceAddress address{Symbol(name)};
        mChores.push_back(address);
        HandleBase added = ObjCacheMgr::Get()->AddObject(address, chore, GetMetaClassDescription<Chore>());
        return Handle<Chore>(added.GetHandleObjectInfo());
    }

    // A scene agent whose resource keys the crossfade track at the times given.
    static void AddCrossfadeTrack(Chore& chore, const char* agentName, std::initializer_list<float> times)
    {
        const int32_t index =
            chore.AddResource(Symbol(agentName), GetMetaClassDescription<Animation>(), 0, HandleBase());
        ChoreResource* resource = chore.GetResource(index);
        ASSERT_NE(resource, nullptr);
        chore.GetAgent(chore.AddAgent(String(agentName)))->AddResource(index);
        auto* track = new KeyframedValue<bool>();
        track->mName = Symbol("Chore Crossfade");
        for (float time : times)
            track->AddSample(time, true, eTangentKnot);
        resource->GetControlAnimation().mValues.Push(Ptr<AnimationValueInterfaceBase>(track));
    }

    // A one-node dialog's node instance in the mode.
    template <class Node>
    Ptr<DlgNodeInstance> MakeInstance(Node*& node, int32_t mode = eDlgMode_Execute)
    {
        const std::string name = "chore_player_" + std::to_string(++mDialogs) + ".dlog";
        const Handle<Dlg> dialog = MakeDialog(name.c_str());
        node = Add<Node>(dialog, "K", nullptr);
        Ptr<DlgContext> context(new (std::nothrow) DlgContext(dialog, mode));
        Ptr<DlgNodeInstance> instance(node->CreateInstance(context.Get(), Handle<Dlg>()));
        mInstances.push_back(instance);
        return instance;
    }

    static const Ptr<PlaybackController>& ControllerOf(const Ptr<DlgNodeInstance>& instance)
    {
        return static_cast<DlgNodeInstanceChorePlayer*>(instance.Get())->GetController();
    }

    // One frame of the controllers: a controller just started takes its first frame to begin, and
    // one past its end to complete.
    static void Advance(float seconds) { PlaybackController::UpdateAll(seconds, seconds); }
    static void FirstFrame() { Advance(0.001f); }
    // Frames of 0.1 s until the controller completes; how many it took (at most 100).
    static int RunToCompletion(const Ptr<PlaybackController>& controller)
    {
        int frames = 0;
        while (!controller->IsCompleted() && frames < 100)
        {
            Advance(0.1f);
            ++frames;
        }
        return frames;
    }

    std::vector<ResourceAddress> mChores;
    std::vector<Ptr<DlgNodeInstance>> mInstances;
    int32_t mDialogs = 0;
};

TEST_F(DlgChorePlayerTest, AChoreNodeFadesInWhenItsChoreAsksAndLoopsAsTheNodeSays)
{
    struct Row
    {
        uint32_t choreFlags;
        bool looping;
        float fade; // the fade-in the controller starts with (0: none)
    };
    const Row rows[] = {
        {Chore::eFlag_BackgroundFade, false, 0.25f},
        {0, false, 0.0f},
        {Chore::eFlag_BackgroundFade | Chore::eFlag_BackgroundLoop, true, 0.25f},
        {Chore::eFlag_BackgroundLoop, false, 0.0f},
    };
    int row = 0;
    for (const Row& r : rows)
    {
        SCOPED_TRACE("row " + std::to_string(row));
        const std::string name = "cn_fade_" + std::to_string(row++) + ".chore";
        DlgNodeChore* node = nullptr;
        Ptr<DlgNodeInstance> instance = MakeInstance(node);
        node->mChore = MakeChore(name.c_str(), 5.0f, r.choreFlags);
        node->mLooping = r.looping;
        node->mPriority = 7;
        EXPECT_EQ(instance->Update(), eDlgNodeState_Running);
        const Ptr<PlaybackController>& controller = ControllerOf(instance);
        ASSERT_NE(controller, nullptr);
        EXPECT_TRUE(controller->IsPlaying());
        EXPECT_EQ(controller->mPriority, 7);
        EXPECT_EQ(controller->mFlags.Test(PlaybackController::eController_Looping), r.looping);
        EXPECT_EQ(controller->mFlags.Test(PlaybackController::eController_FadingIn), r.fade > 0.0f);
        if (r.fade > 0.0f)
        {
            EXPECT_EQ(controller->mFadeDuration, r.fade);
        }
        EXPECT_EQ(DlgGetExecutionCount(nullptr, node->mDlgObjID), 1);
        EXPECT_EQ(DlgManager::Get()->mCurrentInstanceID, -1);
        DlgManager::Get()->ClearRuntimeState();
    }
}

TEST_F(DlgChorePlayerTest, AChoreNodeEndsAtItsCrossfadePointAndTheChoreFadesOutOnePriorityUp)
{
    DlgNodeChore* node = nullptr;
    Ptr<DlgNodeInstance> instance = MakeInstance(node);
    node->mChore = MakeChore("cn_crossfade.chore", 4.0f);
    // The last key of the last scene agent counts; another agent's track does not.
    AddCrossfadeTrack(*node->mChore.GetObject(), "actor", {0.5f});
    AddCrossfadeTrack(*node->mChore.GetObject(), "room.scene", {1.0f, 2.5f});
    node->mPriority = 3;
    ASSERT_EQ(instance->Update(), eDlgNodeState_Running);
    EXPECT_EQ(static_cast<DlgNodeInstanceChorePlayer*>(instance.Get())->GetCrossfadeTime(), 2.5f);
    Ptr<PlaybackController> controller = ControllerOf(instance);
    FirstFrame();
    Advance(2.0f);
    EXPECT_EQ(instance->Update(), eDlgNodeState_Running);
    EXPECT_EQ(controller->mPriority, 3);
    Advance(0.5f);
    ASSERT_EQ(controller->mTime, 2.5f);
    EXPECT_EQ(instance->Update(), eDlgNodeState_Finished);
    EXPECT_EQ(controller->mPriority, 4);
    EXPECT_TRUE(controller->mFlags.Test(PlaybackController::eController_FadingOut));
    EXPECT_FLOAT_EQ(controller->mFadeDuration, 4.0f - controller->mTime);
    // The node lets the controller go without stopping it: the chore plays out its fade.
    mInstances.clear();
    instance = nullptr;
    EXPECT_FALSE(controller->IsCompleted());
    EXPECT_TRUE(controller->IsPlaying());
}

TEST_F(DlgChorePlayerTest, WithoutACrossfadePointAChoreNodeWaitsForItsChoreToComplete)
{
    DlgNodeChore* node = nullptr;
    Ptr<DlgNodeInstance> instance = MakeInstance(node);
    node->mChore = MakeChore("cn_complete.chore", 1.0f);
    // A key at 0 is no crossfade point.
    AddCrossfadeTrack(*node->mChore.GetObject(), "room.scene", {0.0f});
    ASSERT_EQ(instance->Update(), eDlgNodeState_Running);
    Ptr<PlaybackController> controller = ControllerOf(instance);
    FirstFrame();
    Advance(0.5f);
    EXPECT_EQ(instance->Update(), eDlgNodeState_Running);
    EXPECT_GT(RunToCompletion(controller), 0);
    ASSERT_TRUE(controller->IsCompleted());
    EXPECT_EQ(instance->Update(), eDlgNodeState_Finished);
    EXPECT_EQ(ControllerOf(instance), nullptr);
}

TEST_F(DlgChorePlayerTest, StopEndsAPlayingChoreOnceAndPauseResumeKeepItPlaying)
{
    RunLua("gEnded = 0 function OnChoreEnded() gEnded = gEnded + 1 end");
    DlgNodeChore* node = nullptr;
    Ptr<DlgNodeInstance> instance = MakeInstance(node);
    node->mChore = MakeChore("cn_stop.chore", 5.0f);
    ASSERT_EQ(instance->Update(), eDlgNodeState_Running);
    Ptr<PlaybackController> controller = ControllerOf(instance);
    controller->GetEndCallbacks().AddLuaCallback(String("OnChoreEnded"));
    // Resume of a controller that is not paused changes nothing.
    instance->Resume();
    EXPECT_TRUE(controller->IsPlaying());
    instance->Pause();
    EXPECT_TRUE(controller->IsPaused());
    instance->Resume();
    EXPECT_FALSE(controller->IsPaused());
    EXPECT_TRUE(controller->IsPlaying());

    instance->Stop();
    EXPECT_TRUE(controller->IsCompleted());
    EXPECT_EQ(RunLua("return gEnded"), "1");
    EXPECT_EQ(ControllerOf(instance), nullptr);
    instance->OnStop();
    EXPECT_EQ(RunLua("return gEnded"), "1");
}

TEST_F(DlgChorePlayerTest, EvaluationsNeverPlayAndNothingPlaysWithoutAChore)
{
    struct Row
    {
        int32_t mode;
        bool withChore;
        int32_t visits;
    };
    const Row rows[] = {
        {eDlgMode_Evaluate, true, 0},
        {eDlgMode_EvaluateAndCount, true, 1},
        {eDlgMode_Execute, false, 1},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE("mode " + std::to_string(r.mode));
        DlgNodeChore* node = nullptr;
        Ptr<DlgNodeInstance> instance = MakeInstance(node, r.mode);
        if (r.withChore)
            node->mChore = MakeChore(("cn_mode_" + std::to_string(r.mode) + ".chore").c_str(), 5.0f);
        EXPECT_EQ(instance->Update(), eDlgNodeState_Finished);
        EXPECT_EQ(ControllerOf(instance), nullptr);
        EXPECT_EQ(DlgGetExecutionCount(nullptr, node->mDlgObjID), r.visits);
        DlgManager::Get()->ClearRuntimeState();
    }
    const int before = PlaybackController::CountControllers();
    DlgNodeChore* node = nullptr;
    Ptr<DlgNodeInstance> stopped = MakeInstance(node);
    node->mChore = MakeChore("cn_stopped.chore", 5.0f);
    stopped->RequestStop();
    EXPECT_EQ(stopped->Update(), eDlgNodeState_Terminated);
    EXPECT_EQ(PlaybackController::CountControllers(), before);
}

TEST_F(DlgChorePlayerTest, AnExchangePlaysItsAuthoredChoreOnceAtItsTruncatedPriority)
{
    for (const float priority : {2.9f, -2.9f})
    {
        SCOPED_TRACE(priority);
        DlgNodeExchange* node = nullptr;
        Ptr<DlgNodeInstance> instance = MakeInstance(node);
        node->mhChore = MakeChore(priority > 0 ? "ex_up.chore" : "ex_down.chore", 2.0f, Chore::eFlag_BackgroundLoop);
        node->mPriority = priority;
        EXPECT_EQ(instance->Update(), eDlgNodeState_Running);
        Ptr<PlaybackController> controller = ControllerOf(instance);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->mPriority, priority > 0 ? 2 : -2);
        EXPECT_FALSE(controller->mFlags.Test(PlaybackController::eController_Looping));
        EXPECT_EQ(DlgGetExecutionCount(nullptr, node->mDlgObjID), 1);
        EXPECT_EQ(instance->Update(), eDlgNodeState_Running);
        RunToCompletion(controller);
        EXPECT_TRUE(controller->IsCompleted());
        EXPECT_EQ(instance->Update(), eDlgNodeState_Finished);
        DlgManager::Get()->ClearRuntimeState();
    }
}

TEST_F(DlgChorePlayerTest, StoppingARunningExchangeMarksItsControllerAndStoppingAfterDoesNothing)
{
    DlgNodeExchange* node = nullptr;
    Ptr<DlgNodeInstance> instance = MakeInstance(node);
    node->mhChore = MakeChore("ex_stop.chore", 5.0f);
    ASSERT_EQ(instance->Update(), eDlgNodeState_Running);
    Ptr<PlaybackController> controller = ControllerOf(instance);
    instance->Stop();
    EXPECT_TRUE(controller->mFlags.Test(0x100000));
    EXPECT_TRUE(controller->IsCompleted());
    EXPECT_EQ(ControllerOf(instance), nullptr);
    instance->Stop();
    EXPECT_EQ(ControllerOf(instance), nullptr);
}

TEST_F(DlgChorePlayerTest, AnExchangeWithLinesButNoChorePlaysAnEmptyBuiltChoreAndOnlyNotesPlayNothing)
{
    DlgNodeExchange* notes = nullptr;
    Ptr<DlgNodeInstance> silent = MakeInstance(notes);
    notes->mEntries.Push(DlgNodeExchange::Entry{1, DlgNodeExchange::Entry::eNote});
    const int before = PlaybackController::CountControllers();
    EXPECT_EQ(silent->Update(), eDlgNodeState_Finished);
    EXPECT_EQ(PlaybackController::CountControllers(), before);
    EXPECT_EQ(DlgGetExecutionCount(nullptr, notes->mDlgObjID), 1);

    DlgNodeExchange* node = nullptr;
    Ptr<DlgNodeInstance> instance = MakeInstance(node);
    node->mEntries.Push(DlgNodeExchange::Entry{2, DlgNodeExchange::Entry::eNote});
    node->mEntries.Push(DlgNodeExchange::Entry{1, DlgNodeExchange::Entry::eLine});
    EXPECT_EQ(instance->Update(), eDlgNodeState_Running);
    Ptr<PlaybackController> controller = ControllerOf(instance);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->mPriority, 9900);
    EXPECT_TRUE(controller->mFlags.Test(0x400000));
    Chore* built = controller->GetObjData<Chore>(Symbol("Exchange-generated chore"));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->mLength, 0.0f);
    EXPECT_FALSE(built->GetHandle().IsNull());
    Handle<Chore> asked;
    static_cast<DlgNodeInstanceExchange*>(instance.Get())->GetChoreHandle(asked);
    EXPECT_TRUE(asked.IsEmpty());
    // The empty chore completes at its first advance past the start frame; the node then tidies up.
    FirstFrame();
    EXPECT_EQ(RunToCompletion(controller), 1);
    EXPECT_EQ(instance->Update(), eDlgNodeState_Finished);
    EXPECT_TRUE(built->GetHandle().IsNull());
    EXPECT_EQ(ControllerOf(instance), nullptr);
}

TEST_F(DlgChorePlayerTest, AnExchangeInAnEvaluationCountsOnlyWhenCounting)
{
    for (const int32_t mode : {eDlgMode_Evaluate, eDlgMode_EvaluateAndCount})
    {
        DlgNodeExchange* node = nullptr;
        Ptr<DlgNodeInstance> instance = MakeInstance(node, mode);
        node->mhChore = MakeChore(mode == eDlgMode_Evaluate ? "ex_eval2.chore" : "ex_eval3.chore", 5.0f);
        EXPECT_EQ(instance->Update(), eDlgNodeState_Finished);
        EXPECT_EQ(ControllerOf(instance), nullptr);
        EXPECT_EQ(DlgGetExecutionCount(nullptr, node->mDlgObjID), mode == eDlgMode_Evaluate ? 0 : 1);
        DlgManager::Get()->ClearRuntimeState();
    }
}
} // namespace
} // namespace dlgruntest
