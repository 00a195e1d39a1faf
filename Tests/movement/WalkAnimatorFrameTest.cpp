// The walk animator's frame: it measures its agent's motion in the agent's own frame, writes the
// motion keys its blend graphs take as parameters, and walks the graphs through their states as a
// path mover walks the agent and halts; switched off, without time or with its previous position
// set by a script it measures nothing; its animation-set key reaches the agent's animation manager.

#include "WalkAnimatorFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "animation/AnimationManager.h"
#include "movement/BlendGraphManagerInst.h"
#include "movement/PathMover.h"
#include "movement/WalkAnimator.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "support/CachedWalkBoxGrid.h"

namespace
{
class WalkAnimatorFrameTest : public walktest::WalkAnimatorFixture
{
protected:
    void SetUp() override
    {
        walktest::WalkAnimatorFixture::SetUp();
        Place(Vector3(0.5f, 0.0f, 0.5f), Quaternion());
    }

    float Key(const Symbol& key)
    {
        const float* value = mAgent->GetAgentProps()->GetKeyValue<float>(key);
        return value != nullptr ? *value : NAN;
    }

    // One engine frame of what moves agents and what follows them, in the engine's order.
    static void Frame()
    {
        PlaybackController::UpdateAll(kFrame, kFrame);
        PathMover::UpdateAll(kFrame);
        WalkAnimator::UpdateAll(kFrame);
    }
};

Quaternion WalkTestHeading(float degrees)
{
    Quaternion rotation;
    QuaternionFromEuler(rotation, 0.0f, degrees * 0.017453292519943295f, 0.0f);
    return rotation;
}
} // namespace

TEST_F(WalkAnimatorFrameTest, MotionIsMeasuredInTheAgentsOwnFrame)
{
    // Heading about the up axis (0 faces +z), the move of one frame, the velocities expected.
    const struct
    {
        float headingFrom;
        float headingTo;
        Vector3 move;
        float forward;
        float lateral;
        float angular;
    } cases[] = {
        {0, 0, {0, 0, 0.2f}, 2.0f, 0.0f, 0.0f},      // straight ahead
        {0, 0, {0.1f, 0, 0}, 0.0f, 1.0f, 0.0f},      // sideways to the right (+x)
        {90, 90, {0.3f, 0, 0}, 3.0f, 0.0f, 0.0f},    // facing +x, walking +x
        {90, 90, {0, 0, 0.1f}, 0.0f, -1.0f, 0.0f},   // facing +x, drifting to its left
        {0, 0, {0, 0.5f, 0}, 0.0f, 0.0f, 0.0f},      // a rise is not walking
        {0, 45, {0, 0, 0}, 0.0f, 0.0f, 450.0f},      // turning on the spot
        {170, -170, {0, 0, 0}, 0.0f, 0.0f, 200.0f},  // the short way round through 180
        {180, 180, {0, 0, -0.1f}, 1.0f, 0.0f, 0.0f}, // facing -z
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "heading " << c.headingFrom << " to " << c.headingTo);
        const Vector3 start(1.0f, 0.0f, 1.0f);
        Place(start, WalkTestHeading(c.headingFrom));
        mWalk->SetPrevPos(start);
        Place(start + c.move, WalkTestHeading(c.headingTo));
        mWalk->Update(kFrame);
        const WalkAnimator::Motion& motion = mWalk->GetMotion();
        EXPECT_NEAR(motion.mForwardVelocity, c.forward, 1e-4f);
        EXPECT_NEAR(motion.mLateralVelocity, c.lateral, 1e-4f);
        EXPECT_NEAR(motion.mAngularVelocity, c.angular, 1e-2f);
        EXPECT_EQ(motion.mbMoving, c.forward != 0.0f || c.lateral != 0.0f);
        EXPECT_NEAR(Key(PropertyKeys::WalkAnimatorForwardVelocity), c.forward, 1e-4f);
        // Without a path the walk asks for what it does.
        EXPECT_NEAR(Key(PropertyKeys::WalkAnimatorDesiredForwardVelocity), c.forward, 1e-4f);
        EXPECT_NEAR(Key(PropertyKeys::WalkAnimatorLateralVelocity), c.lateral, 1e-4f);
        EXPECT_NEAR(Key(PropertyKeys::WalkAnimatorAngularVelocity), c.angular, 1e-2f);
        // The next measurement starts where this one ended.
        EXPECT_EQ(mWalk->mPrevPos, start + c.move);
    }
}

TEST_F(WalkAnimatorFrameTest, DistancesAddUpOverFrames)
{
    WalkAnimator::UpdateAll(kFrame);
    for (int frame = 1; frame <= 5; ++frame)
    {
        Place(Vector3(0.5f, 0.0f, 0.5f + 0.2f * static_cast<float>(frame)), WalkTestHeading(10.0f * frame));
        WalkAnimator::UpdateAll(kFrame);
    }
    // Each step along +z is partly forward as the agent turns away from +z.
    float forward = 0.0f;
    for (int frame = 1; frame <= 5; ++frame)
        forward += 0.2f * std::cos(10.0f * static_cast<float>(frame) * 0.017453292519943295f);
    EXPECT_NEAR(Key(PropertyKeys::WalkAnimatorForwardDistance), forward, 1e-4f);
    EXPECT_NEAR(Key(PropertyKeys::WalkAnimatorAngularDistance), 50.0f, 1e-3f);
}

TEST_F(WalkAnimatorFrameTest, NothingIsMeasuredWithoutTimeOrWhenSwitchedOff)
{
    WalkAnimator::UpdateAll(kFrame);
    Place(Vector3(1.5f, 0.0f, 0.5f), Quaternion());
    for (float dt : {0.0f, -0.1f, NAN, INFINITY})
    {
        mWalk->Update(dt);
        EXPECT_FALSE(mWalk->GetMotion().mbMoving) << dt;
        EXPECT_EQ(mWalk->mPrevPos, Vector3(0.5f, 0.0f, 0.5f)) << dt;
    }
    mAgent->GetAgentProps()->SetKeyValue(PropertyKeys::WalkAnimatorEnabled, false);
    mWalk->Update(kFrame);
    EXPECT_FALSE(mWalk->GetMotion().mbMoving);
    // Switched on again, where the agent went meanwhile is no walk; the next step is.
    mAgent->GetAgentProps()->SetKeyValue(PropertyKeys::WalkAnimatorEnabled, true);
    mWalk->Update(kFrame);
    EXPECT_FALSE(mWalk->GetMotion().mbMoving);
    Place(Vector3(2.5f, 0.0f, 0.5f), Quaternion());
    mWalk->Update(kFrame);
    EXPECT_TRUE(mWalk->GetMotion().mbMoving);
    EXPECT_NEAR(mWalk->GetMotion().mSpeed, 10.0f, 1e-4f);
}

TEST_F(WalkAnimatorFrameTest, APreviousPositionSetByAScriptHidesATeleport)
{
    Place(Vector3(4.5f, 0.0f, 4.5f), Quaternion());
    mWalk->SetPrevPos(Vector3(4.5f, 0.0f, 4.5f));
    WalkAnimator::UpdateAll(kFrame);
    EXPECT_FALSE(mWalk->GetMotion().mbMoving);
    EXPECT_EQ(Key(PropertyKeys::WalkAnimatorForwardVelocity), 0.0f);
}

TEST_F(WalkAnimatorFrameTest, WalkingAPathDrivesTheGraphsFrameByFrame)
{
    // Every graph of the manager takes the forward velocity as its parameter.
    BlendGraphManager* manager = MakeWalkingManager();
    for (const Handle<BlendGraph>* graph :
         {&manager->mhFreewalkStartGraph, &manager->mhFreewalkLoopGraph, &manager->mhFreewalkStopGraph})
        graph->GetObject()->mParameters[0] = PropertyKeys::WalkAnimatorForwardVelocity;
    ASSERT_TRUE(mWalk->SetBlendGraphManager(mAgent, manager->GetHandle()));
    BlendGraphManagerInst* graphs = mWalk->GetBlendGraphManagerInst();
    ASSERT_NE(graphs, nullptr);

    const Handle<WalkBoxes> floor = CacheWalkBoxGrid("walk_frame_floor", 6);
    mAgent->GetAgentProps()->SetKeyValue(PropertyKeys::WalkAnimatorWalkBoxes, floor);
    mAgent->GetAgentProps()->SetKeyValue(PropertyKeys::WalkAnimatorWalkSpeed, 1.5f);
    Frame(); // the walk animator takes the agent's placement
    PathMover* mover = GetOrCreateAgentPathMover(mAgent);
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(mover->PathTo(Vector3(5.5f, 0.0f, 0.5f)), nullptr);

    std::vector<std::string> states;
    std::vector<float> loopParameters;
    int walkingFrames = 0;
    bool turned = false;
    for (int frame = 0; frame < 90; ++frame)
    {
        const bool pathing = mover->IsPathing();
        // Halfway the agent slows down to half its speed.
        if (frame == 15)
            mover->mSpeedScale = 0.5f;
        const float expected = frame < 15 ? 1.5f : 0.75f;
        Frame();
        const char* text = WalkAnimator::StateToText(mWalk->GetBlendGraphState());
        if (states.empty() || states.back() != text)
            states.emplace_back(text);
        const float forward = Key(PropertyKeys::WalkAnimatorForwardVelocity);
        // The first step also turns the agent from +z to +x, 90 degrees in one frame.
        if (frame == 0)
            turned = std::fabs(Key(PropertyKeys::WalkAnimatorAngularVelocity) - 900.0f) < 1e-2f;
        if (pathing && mover->IsPathing())
        {
            ++walkingFrames;
            EXPECT_NEAR(forward, expected, 1e-3f) << frame;
            EXPECT_EQ(Key(PropertyKeys::WalkAnimatorDesiredForwardVelocity), expected) << frame;
            EXPECT_NEAR(Key(PropertyKeys::WalkAnimatorLateralVelocity), 0.0f, 1e-3f) << frame;
        }
        else if (!pathing)
        {
            EXPECT_EQ(forward, 0.0f) << frame;
            EXPECT_EQ(Key(PropertyKeys::WalkAnimatorDesiredForwardVelocity), 0.0f) << frame;
        }
        // The playing loop graph reads the velocity of this very frame.
        BlendGraphManagerInst::PlaybackData* current = graphs->mpCurrent;
        if (BlendGraphManagerInst::IsUsable(current) && current->mKind == BlendGraphInst::eKind_Loop)
        {
            EXPECT_EQ(current->mpGraphInst->mPosition.x, forward) << frame;
            loopParameters.push_back(current->mpGraphInst->mPosition.x);
        }
    }
    EXPECT_TRUE(turned);
    EXPECT_GT(walkingFrames, 20);
    const std::vector<std::string> expectedStates = {"Starting",       "Loop Scheduled", "Looping",
                                                     "Stop Scheduled", "Stopping",       "Inactive"};
    EXPECT_EQ(states, expectedStates);
    // The loop graph saw both speeds while it played.
    ASSERT_FALSE(loopParameters.empty());
    for (float speed : {1.5f, 0.75f})
        EXPECT_NE(std::find_if(loopParameters.begin(), loopParameters.end(),
                               [speed](float v) { return std::fabs(v - speed) < 1e-3f; }),
                  loopParameters.end())
            << speed;
    EXPECT_NEAR(mAgent->GetNode()->GetGlobalPosition().x, 5.5f, 1e-4f);
    EXPECT_TRUE(graphs->mbReset);
}

TEST_F(WalkAnimatorFrameTest, TheAnimationSetKeyReachesTheAnimationManager)
{
    Set<String> names;
    names.insert(String("walk_casual"));
    names.insert(String("walk_hurried"));
    mAgent->GetAgentProps()->SetKeyValue(PropertyKeys::WalkAnimationAnimationSet, names);
    mAgent->GetAgentProps()->CallPendingKeyCallbacks(true);
    AnimationManager* manager = mAgent->GetNode()->GetObjData<AnimationManager>(Symbol());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->mAnimationSetNames, names);

    // A new set replaces the old one.
    mAgent->GetAgentProps()->SetKeyValue(PropertyKeys::WalkAnimationAnimationSet, Set<String>());
    mAgent->GetAgentProps()->CallPendingKeyCallbacks(true);
    EXPECT_TRUE(manager->mAnimationSetNames.empty());

    // A walk animator that lets go of its agent no longer follows the agent's key.
    mWalk->SetAgent(Ptr<Agent>());
    mAgent->GetAgentProps()->SetKeyValue(PropertyKeys::WalkAnimationAnimationSet, names);
    mAgent->GetAgentProps()->CallPendingKeyCallbacks(true);
    EXPECT_TRUE(manager->mAnimationSetNames.empty());
}
