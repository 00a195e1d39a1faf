// The blend graph manager on an agent: its six graph records, the queue that plays a start graph at
// once and hands over to the loop and stop graphs only inside matching ease windows, the cross-fade,
// the states it reports and its queries, reset and stop.

#include "BlendGraphFixture.h"

#include "movement/BlendGraphManagerInst.h"
#include "movement/Mover.h"
#include "movement/WalkAnimator.h"
#include "scene/agent/Agent.h"

namespace
{

class BlendGraphManagerTest : public blendtest::BlendGraphFixture
{
protected:
    BlendGraphManagerInst* MakeManager(float transitionTime = 0.3f, bool chored = false, bool freeStop = true)
    {
        BlendGraphManager* resource = MakeWalkingManager(transitionTime, chored, freeStop);
        Ptr<PlaybackController> controller = NewController();
        BlendGraphManagerInst* manager = BlendGraphManagerInst::Create(*resource, Ptr<Agent>(mAgent), controller);
        controller->Play();
        return manager;
    }
};
} // namespace

TEST_F(BlendGraphManagerTest, CreationMakesOneRecordPerLoadableGraph)
{
    BlendGraphManagerInst* manager = MakeManager(0.25f, true, false);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->mpController->GetObjData<BlendGraphManagerInst>(Symbol()), manager);
    EXPECT_EQ(manager->mTransitionTime, 0.25f);
    EXPECT_EQ(manager->mpController->mContribution, 1.0f);
    EXPECT_EQ(manager->mPlaybackData.size(), 5u);
    EXPECT_EQ(manager->Find(Symbol(BlendGraphKeys::kFreewalkStop)), nullptr);
    const struct
    {
        const char* key;
        int32_t kind;
    } cases[] = {{BlendGraphKeys::kFreewalkStart, 1},
                 {BlendGraphKeys::kFreewalkLoop, 2},
                 {BlendGraphKeys::kChoredMovementStart, 1},
                 {BlendGraphKeys::kChoredMovementLoop, 2},
                 {BlendGraphKeys::kChoredMovementStop, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        BlendGraphManagerInst::PlaybackData* data = manager->Find(Symbol(c.key));
        ASSERT_TRUE(BlendGraphManagerInst::IsUsable(data));
        EXPECT_EQ(data->mKind, c.kind);
        EXPECT_EQ(data->mpGraphInst->mKind, c.kind);
        EXPECT_EQ(data->mpController->mPriority, WalkAnimator::GetWalkControllerPriority(0));
        EXPECT_EQ(data->mpController->mName, Symbol((std::string("Walker:") + c.key).c_str()));
        EXPECT_EQ(data->mpController->GetParent().Get(), manager->mpController.Get());
        EXPECT_EQ(data->mpController->mContribution, 0.0f);
        EXPECT_EQ(data->mpController->mFlags.Test(PlaybackController::eController_Looping), c.kind == 2);
    }
    EXPECT_EQ(manager->GetState(), BlendGraphManagerInst::eState_Inactive);
    EXPECT_STREQ(BlendGraphManagerInst::StateText(3), "Loop Scheduled");
    EXPECT_STREQ(BlendGraphManagerInst::StateText(7), "Invalid");
}

TEST_F(BlendGraphManagerTest, AStartPlaysAtOnceAndTheLoopTakesOverInItsWindow)
{
    BlendGraphManagerInst* manager = MakeManager();
    BlendGraphManagerInst::PlaybackData* start = manager->Find(Symbol(BlendGraphKeys::kFreewalkStart));
    BlendGraphManagerInst::PlaybackData* loop = manager->Find(Symbol(BlendGraphKeys::kFreewalkLoop));
    manager->QueueStart(true);
    manager->QueueStart(true);
    ASSERT_EQ(manager->mQueue.size(), 2u);

    manager->Update(0.15f);
    EXPECT_EQ(manager->mpCurrent, start);
    EXPECT_EQ(start->mpController->mContribution, 1.0f);
    EXPECT_EQ(manager->mState, BlendGraphManagerInst::eState_Starting);
    ASSERT_EQ(manager->mQueue.size(), 1u);
    EXPECT_EQ(manager->mQueue[0], loop);

    // The start graph reaches its ease-out window A at 0.4: the loop fades in.
    manager->Update(0.15f);
    EXPECT_EQ(manager->mpIncoming, nullptr);
    manager->Update(0.15f);
    ASSERT_EQ(manager->mpIncoming, loop);
    EXPECT_TRUE(manager->mbTransitioning);
    EXPECT_EQ(manager->mState, BlendGraphManagerInst::eState_LoopScheduled);
    EXPECT_EQ(manager->GetState(), BlendGraphManagerInst::eState_Looping);
    EXPECT_EQ(loop->mpController->mPriority, start->mpController->mPriority + 1);
    // Synced into its ease-in window at the start graph's fraction, (0.45 - 0.4) / 0.4.
    EXPECT_NEAR(loop->mpGraphInst->mTime, 0.5f * 0.125f, 1e-5f);

    manager->Update(0.15f);
    EXPECT_FLOAT_EQ(loop->mpController->mContribution, 0.5f);
    EXPECT_EQ(manager->mpCurrent, start);
    manager->Update(0.15f);
    EXPECT_EQ(manager->mpCurrent, loop);
    EXPECT_EQ(manager->mpIncoming, nullptr);
    EXPECT_EQ(loop->mpController->mContribution, 1.0f);
    EXPECT_EQ(start->mpController->mContribution, 0.0f);
    EXPECT_EQ(loop->mpController->mPriority, WalkAnimator::GetWalkControllerPriority(0));
    EXPECT_EQ(manager->mState, BlendGraphManagerInst::eState_Looping);
    EXPECT_TRUE(manager->IsManualSteering());
}

TEST_F(BlendGraphManagerTest, FramesOfATenthEndAThreeTenthsFadeOnTheFourth)
{
    BlendGraphManagerInst* manager = MakeManager();
    manager->QueueStart(true);
    while (!manager->mbTransitioning)
        manager->Update(0.15f);
    int frames = 0;
    while (manager->mbTransitioning && frames < 10)
    {
        manager->Update(0.1f);
        ++frames;
    }
    EXPECT_EQ(frames, 4);
}

TEST_F(BlendGraphManagerTest, AStopGraphFollowsInItsWindowAndEnds)
{
    Mover* mover = mAgent->GetNode()->GetOrCreateObjData<Mover>(Symbol());
    BlendGraphManagerInst* manager = MakeManager();
    BlendGraphManagerInst::PlaybackData* stop = manager->Find(Symbol(BlendGraphKeys::kFreewalkStop));
    manager->QueueStart(true);
    for (int i = 0; i < 5; ++i)
        manager->Update(0.15f);
    ASSERT_EQ(manager->mState, BlendGraphManagerInst::eState_Looping);
    manager->QueueStop(true);
    manager->QueueStop(true);
    ASSERT_EQ(manager->mQueue.size(), 1u);
    int frames = 0;
    while (manager->mState != BlendGraphManagerInst::eState_StopScheduled && frames++ < 20)
        manager->Update(0.15f);
    ASSERT_EQ(manager->mpIncoming, stop);
    mover->mFlags.Clear(Mover::eMover_Reanchor);
    while (manager->mState != BlendGraphManagerInst::eState_Stopping && frames++ < 20)
        manager->Update(0.15f);
    EXPECT_EQ(manager->mpCurrent, stop);
    EXPECT_TRUE(mover->mFlags.Test(Mover::eMover_Reanchor));
    bool ended = false;
    while (!ended && frames++ < 40)
        ended = manager->Update(0.15f);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(manager->IsStopDone());
    manager->StopCurrent();
    EXPECT_EQ(manager->mState, BlendGraphManagerInst::eState_Inactive);
    EXPECT_TRUE(manager->IsStopDone());
}

TEST_F(BlendGraphManagerTest, AMissingFreeWalkStopFallsBackToTheChoredOne)
{
    BlendGraphManagerInst* manager = MakeManager(0.3f, true, false);
    manager->QueueStart(true);
    for (int i = 0; i < 5; ++i)
        manager->Update(0.15f);
    manager->QueueStop(true);
    ASSERT_EQ(manager->mQueue.size(), 1u);
    EXPECT_EQ(manager->mQueue[0], manager->Find(Symbol(BlendGraphKeys::kChoredMovementStop)));
    manager->CancelQueuedStops();
    EXPECT_TRUE(manager->mQueue.empty());
}

TEST_F(BlendGraphManagerTest, AStopGraphInsideAnEaseOutWindowDIsNotDone)
{
    BlendGraphManagerInst* manager = MakeManager();
    EXPECT_TRUE(manager->IsStopDone());
    BlendGraphManagerInst::PlaybackData* stop = manager->Find(Symbol(BlendGraphKeys::kFreewalkStop));
    manager->mpCurrent = stop;
    manager->mState = BlendGraphManagerInst::eState_Stopping;
    stop->mpGraphInst->mEaseLetter = BlendGraphManagerInst::kStopNotDoneLetter;
    EXPECT_FALSE(manager->IsStopDone());
    stop->mpGraphInst->mEaseLetter = 0;
    EXPECT_TRUE(manager->IsStopDone());
}

TEST_F(BlendGraphManagerTest, ResetAndStopLetEverythingGo)
{
    BlendGraphManagerInst* manager = MakeManager();
    BlendGraphManagerInst::PlaybackData* start = manager->Find(Symbol(BlendGraphKeys::kFreewalkStart));
    manager->QueueStart(true);
    manager->Update(0.15f);
    manager->SetTransitionHold(true);
    EXPECT_TRUE(start->mpGraphInst->mFlags & BlendGraphInst::eGraph_TransitionHold);
    manager->Reset();
    EXPECT_TRUE(manager->mbReset);
    EXPECT_EQ(manager->mpCurrent, nullptr);
    EXPECT_TRUE(manager->mQueue.empty());
    EXPECT_EQ(manager->mState, BlendGraphManagerInst::eState_Inactive);
    EXPECT_EQ(start->mpController->mContribution, 0.0f);
    EXPECT_EQ(start->mpGraphInst->mFlags, 0);

    Ptr<PlaybackController> graphController = start->mpController;
    manager->StopGraphs(nullptr);
    EXPECT_TRUE(manager->mPlaybackData.empty());
    EXPECT_EQ(manager->mpController.Get(), nullptr);
    EXPECT_TRUE(manager->mhManager.IsNull());
    EXPECT_TRUE(graphController->IsCompleted());
    EXPECT_FALSE(manager->Update(0.1f));
}
