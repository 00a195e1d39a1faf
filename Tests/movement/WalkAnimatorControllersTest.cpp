// The walk animator's idle and forward controllers: the idle plays while the agent stands and the
// forward clip while it moves, each fading in over the fade-in key and out (then ending) over the
// fade-out key, at the walk controllers' priorities; with blend graphs the idle waits for them to
// rest; a missing clip plays nothing; a refresh plays the clips again from the keys.

#include "WalkAnimatorFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "animation/AnimOrChore.h"
#include "movement/BlendGraphManagerInst.h"
#include "movement/WalkAnimator.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"

namespace
{
class WalkAnimatorControllersTest : public walktest::WalkAnimatorFixture
{
protected:
    void SetUp() override
    {
        walktest::WalkAnimatorFixture::SetUp();
        SetFloat(PropertyKeys::WalkAnimationFadeInTime, 0.2f);
        SetFloat(PropertyKeys::WalkAnimationFadeOutTime, 0.3f);
    }

    void SetFloat(const Symbol& key, float value) { mAgent->GetAgentProps()->SetKeyValue(key, value); }
    void SetClip(const Symbol& key, float length)
    {
        AnimOrChore clip;
        clip.SetAnimation(AddAnimation(length, {"clip value"}));
        mAgent->GetAgentProps()->SetKeyValue(key, clip);
    }

    // One frame: the controllers advance, then the agent steps `z` metres ahead and the walk
    // animator follows.
    void Frame(float z = 0.0f)
    {
        PlaybackController::UpdateAll(kFrame, kFrame);
        Node* node = mAgent->GetNode();
        Transform placement = node->GetGlobalTransform();
        placement.mTrans.z += z;
        node->SetWorldTransform(placement);
        WalkAnimator::UpdateAll(kFrame);
    }

    static bool Playing(const PlaybackController* controller)
    {
        return controller != nullptr && !controller->IsCompleted() &&
               !controller->mFlags.Test(PlaybackController::eController_FadingOut);
    }
};
} // namespace

TEST_F(WalkAnimatorControllersTest, StandingPlaysTheIdleAndWalkingTheForwardClipWithFades)
{
    SetClip(PropertyKeys::WalkAnimationIdle, 2.0f);
    SetClip(PropertyKeys::WalkAnimationForward, 1.0f);

    Frame();
    Ptr<PlaybackController> idle(mWalk->GetIdleController());
    ASSERT_TRUE(idle);
    EXPECT_EQ(mWalk->GetForwardController(), nullptr);
    EXPECT_EQ(idle->mPriority, WalkAnimator::GetWalkControllerPriority(0));
    EXPECT_TRUE(idle->IsPlaying());
    EXPECT_TRUE(idle->mFlags.Test(PlaybackController::eController_Looping));
    // Fading in over 0.2 s, frames of 0.1 s: it passes half way and ends whole.
    std::vector<float> contributions = {idle->mContribution};
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame();
        contributions.push_back(idle->mContribution);
    }
    EXPECT_EQ(contributions.front(), 0.0f);
    EXPECT_TRUE(std::is_sorted(contributions.begin(), contributions.end()));
    EXPECT_NE(
        std::find_if(contributions.begin(), contributions.end(), [](float c) { return std::fabs(c - 0.5f) < 1e-4f; }),
        contributions.end());
    EXPECT_NEAR(contributions.back(), 1.0f, 1e-4f);
    EXPECT_EQ(mWalk->GetIdleController(), idle.Get());

    // Walking: the forward clip fades in, the idle fades out over 0.3 s and then ends.
    Frame(0.1f);
    Ptr<PlaybackController> forward(mWalk->GetForwardController());
    ASSERT_TRUE(forward);
    EXPECT_EQ(forward->mPriority, WalkAnimator::GetWalkControllerPriority(1));
    EXPECT_TRUE(idle->mFlags.Test(PlaybackController::eController_FadingOut));
    for (int frame = 0; frame < 4; ++frame)
        Frame(0.1f);
    EXPECT_TRUE(idle->IsCompleted());
    EXPECT_EQ(mWalk->GetIdleController(), nullptr);
    EXPECT_EQ(mWalk->GetForwardController(), forward.Get());
    // Footsteps listen while the forward clip has (almost) all the say.
    EXPECT_GE(forward->mEffectiveContribution, 0.9f);

    // Halting: the forward clip goes and a new idle comes.
    Frame();
    EXPECT_TRUE(forward->mFlags.Test(PlaybackController::eController_FadingOut));
    Ptr<PlaybackController> again(mWalk->GetIdleController());
    ASSERT_TRUE(again);
    EXPECT_NE(again.Get(), idle.Get());
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    EXPECT_TRUE(forward->IsCompleted());
    EXPECT_EQ(mWalk->GetForwardController(), nullptr);
    EXPECT_TRUE(Playing(mWalk->GetIdleController()));
}

TEST_F(WalkAnimatorControllersTest, AMissingClipPlaysNothing)
{
    // Which clip keys are set, and which controllers a standing frame then a walking one give.
    const struct
    {
        bool idleKey;
        bool forwardKey;
        bool idleWhileStanding;
        bool forwardWhileWalking;
    } cases[] = {
        {false, false, false, false},
        {true, false, true, false},
        {false, true, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "idle key " << c.idleKey << ", forward key " << c.forwardKey);
        mWalk->StopWalkControllers();
        mAgent->GetAgentProps()->ClearKeys(false);
        if (c.idleKey)
            SetClip(PropertyKeys::WalkAnimationIdle, 1.0f);
        if (c.forwardKey)
            SetClip(PropertyKeys::WalkAnimationForward, 1.0f);
        Frame();
        EXPECT_EQ(mWalk->GetIdleController() != nullptr, c.idleWhileStanding);
        EXPECT_EQ(mWalk->GetForwardController(), nullptr);
        Frame(0.1f);
        EXPECT_EQ(mWalk->GetForwardController() != nullptr, c.forwardWhileWalking);
    }
    // A clip that cannot be had plays nothing either.
    mWalk->StopWalkControllers();
    AnimOrChore unloadable;
    unloadable.SetAnimation(
        Handle<Animation>(ResourceAddress(Symbol("no_such_walk_idle.anm"), ResourceAddress::eScheme_Locator)));
    mAgent->GetAgentProps()->SetKeyValue(PropertyKeys::WalkAnimationIdle, unloadable);
    Frame();
    EXPECT_EQ(mWalk->GetIdleController(), nullptr);
}

TEST_F(WalkAnimatorControllersTest, WithBlendGraphsTheIdleWaitsForThemToRest)
{
    SetClip(PropertyKeys::WalkAnimationIdle, 2.0f);
    ASSERT_TRUE(mWalk->SetBlendGraphManager(mAgent, MakeWalkingManager()->GetHandle()));
    Frame();
    ASSERT_TRUE(Playing(mWalk->GetIdleController()));

    std::vector<std::string> states;
    int idleReturnedAt = -1;
    for (int frame = 0; frame < 40; ++frame)
    {
        Frame(frame < 8 ? 0.1f : 0.0f);
        const int32_t state = mWalk->GetBlendGraphState();
        const char* text = WalkAnimator::StateToText(state);
        if (states.empty() || states.back() != text)
            states.emplace_back(text);
        // While the graphs walk, start or stop, no idle plays (one may still fade out).
        if (state != BlendGraphManagerInst::eState_Inactive)
            EXPECT_FALSE(Playing(mWalk->GetIdleController())) << frame << " " << text;
        else if (idleReturnedAt < 0 && frame >= 8)
            idleReturnedAt = frame;
    }
    const std::vector<std::string> expected = {"Starting",       "Loop Scheduled", "Looping",
                                               "Stop Scheduled", "Stopping",       "Inactive"};
    EXPECT_EQ(states, expected);
    ASSERT_GT(idleReturnedAt, 8);
    EXPECT_TRUE(Playing(mWalk->GetIdleController()));
}

TEST_F(WalkAnimatorControllersTest, ARefreshPlaysTheClipsAgainFromTheKeys)
{
    SetClip(PropertyKeys::WalkAnimationIdle, 1.0f);
    Frame();
    Ptr<PlaybackController> first(mWalk->GetIdleController());
    ASSERT_TRUE(first);
    SetClip(PropertyKeys::WalkAnimationIdle, 3.0f);
    Frame();
    // Without a refresh the playing idle stays.
    EXPECT_EQ(mWalk->GetIdleController(), first.Get());
    mWalk->RequestRefresh();
    Frame();
    EXPECT_FALSE(mWalk->IsRefreshRequested());
    EXPECT_TRUE(first->IsCompleted());
    ASSERT_NE(mWalk->GetIdleController(), nullptr);
    EXPECT_EQ(mWalk->GetIdleController()->mLength, 3.0f);
}

TEST_F(WalkAnimatorControllersTest, SwitchedOffItFadesClipsAndGraphsOutAndRestsThem)
{
    SetClip(PropertyKeys::WalkAnimationForward, 1.0f);
    ASSERT_TRUE(mWalk->SetBlendGraphManager(mAgent, MakeWalkingManager()->GetHandle()));
    for (int frame = 0; frame < 20 && mWalk->GetBlendGraphState() != BlendGraphManagerInst::eState_Looping; ++frame)
        Frame(0.1f);
    BlendGraphManagerInst* graphs = mWalk->GetBlendGraphManagerInst();
    PlaybackController* graphController = mWalk->GetBlendGraphController();
    ASSERT_TRUE(graphs != nullptr && graphController != nullptr);
    ASSERT_EQ(graphs->mState, BlendGraphManagerInst::eState_Looping);
    Ptr<PlaybackController> forward(mWalk->GetForwardController());
    ASSERT_TRUE(Playing(forward.Get()));
    BlendGraphInst* looping = graphs->mpCurrent->mpGraphInst;

    // Off: the walk keeps going, but nothing measures it; the clip and the graphs fade over 0.3 s,
    // the looping graph held from handing over meanwhile.
    mAgent->GetAgentProps()->SetKeyValue(PropertyKeys::WalkAnimatorEnabled, false);
    std::vector<float> graphContributions;
    for (int frame = 0; frame < 6 && (frame == 0 || mWalk->AreBlendGraphsFadingOut()); ++frame)
    {
        Frame(0.1f);
        EXPECT_TRUE(mWalk->IsSwitchedOff());
        EXPECT_FALSE(mWalk->GetMotion().mbMoving);
        graphContributions.push_back(graphController->mContribution);
        if (mWalk->AreBlendGraphsFadingOut())
        {
            EXPECT_NE(looping->mFlags & BlendGraphInst::eGraph_TransitionHold, 0) << frame;
        }
    }
    EXPECT_FALSE(mWalk->AreBlendGraphsFadingOut());
    ASSERT_GE(graphContributions.size(), 3u);
    EXPECT_TRUE(std::is_sorted(graphContributions.rbegin(), graphContributions.rend()));
    EXPECT_EQ(graphContributions.back(), 0.0f);
    // Faded: the graphs rest, unheld, and the forward clip has ended.
    EXPECT_EQ(looping->mFlags & BlendGraphInst::eGraph_TransitionHold, 0);
    EXPECT_TRUE(graphs->mbReset);
    EXPECT_EQ(mWalk->GetBlendGraphState(), BlendGraphManagerInst::eState_Inactive);
    EXPECT_TRUE(forward->IsCompleted());
    EXPECT_EQ(mWalk->GetForwardController(), nullptr);
    EXPECT_EQ(mWalk->GetIdleController(), nullptr);

    // On again: the graphs have their full say, the standing frame is no walk, the next step is.
    mAgent->GetAgentProps()->SetKeyValue(PropertyKeys::WalkAnimatorEnabled, true);
    Frame();
    EXPECT_FALSE(mWalk->IsSwitchedOff());
    EXPECT_EQ(graphController->mContribution, 1.0f);
    EXPECT_FALSE(mWalk->GetMotion().mbMoving);
    Frame(0.1f);
    EXPECT_EQ(mWalk->GetBlendGraphState(), BlendGraphManagerInst::eState_Starting);
    EXPECT_TRUE(Playing(mWalk->GetForwardController()));
}
