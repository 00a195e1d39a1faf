// The walking-agent functions of the engine category once walking has started: the walk
// animators' shared priorities, an agent's walk animator's previous position, controllers and
// forward velocity, and the look-at position from the agent's skeleton (the key's node, "LookHere"
// made when the key holds no text, nil without the key or a skeleton).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "movement/WalkAnimator.h"
#include "playback/PlaybackController.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/SceneTestSupport.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonInstance.h"
#include "skeleton/SkeletonTestSupport.h"

namespace
{
class WalkingAgentScriptFunctionsTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        BootScripting(false, false);
        mScene = mScenes.Make("walking_agent.scene");
        mWalker = scenetest::SceneHolder::AddAgent(mScene, "Walker");
        ASSERT_NE(mWalker, nullptr);
        mWalker->GetNode()->SetWorldTransform(Transform(Quaternion(), Vector3(2, 0, 3)));
    }
    void TearDown() override
    {
        WalkAnimator::ResetPriorities();
        ShutdownScripting();
        scenetest::SceneHolderTest::TearDown();
        PlaybackController::FlushDeleted();
    }
    static std::string Run(const std::string& chunk) { return scenetest::FirstScriptResult(chunk.c_str()); }

    Scene* mScene = nullptr;
    Agent* mWalker = nullptr;
};

TEST_F(WalkingAgentScriptFunctionsTest, PrioritiesChangeForEveryWalkAnimatorOnce)
{
    EXPECT_EQ(WalkAnimator::GetPriorityMode(), 0u);
    EXPECT_EQ(WalkAnimator::GetWalkControllerPriority(0), -599);
    Run("WalkAnimatorUseCurrentPriorities()");
    EXPECT_EQ(WalkAnimator::GetPriorityMode(), 3u);
    EXPECT_EQ(WalkAnimator::GetWalkControllerPriority(1), -598);
    Run("WalkAnimatorUsePrioritiesVer2()");
    EXPECT_EQ(WalkAnimator::GetPriorityMode(), 3u);
    EXPECT_EQ(WalkAnimator::GetWalkControllerPriority(0), -549);
    EXPECT_EQ(WalkAnimator::GetWalkControllerPriority(1), -548);
}

TEST_F(WalkingAgentScriptFunctionsTest, TheWalkAnimatorsValuesAnswerOnlyForAnAgentThatHasOne)
{
    EXPECT_EQ(Run("return tostring(AgentGetWalkAnimatorIdleController('Walker'))"), "nil");
    EXPECT_EQ(Run("return AgentGetForwardAnimVelocity('Walker')"), "0");
    Run("AgentSetWalkAnimatorPrevPos('Walker', Vector(1, 2, 3))");
    WalkAnimator* walk = WalkAnimator::GetOrCreateForAgent(mWalker);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->mPrevPos, Vector3());

    Run("AgentSetWalkAnimatorPrevPos('Walker', Vector(1, 2, 3))");
    EXPECT_EQ(walk->mPrevPos, Vector3(1, 2, 3));
    Run("AgentSetWalkAnimatorPrevPos('Walker', 7)");
    EXPECT_EQ(walk->mPrevPos, Vector3());
    walk->mForwardAnimVelocity = Vector3(0, 0.3f, 0.4f);
    EXPECT_EQ(Run("return AgentGetForwardAnimVelocity('Walker')"), "0.5");
    EXPECT_EQ(Run("return tostring(AgentGetWalkAnimatorForwardController('Walker'))"), "nil");
    walk->mpForwardController = Ptr<PlaybackController>(PlaybackController::New());
    walk->mpForwardController->SetPriority(-599);
    EXPECT_EQ(Run("return ControllerGetPriority(AgentGetWalkAnimatorForwardController('Walker'))"), "-599");
    EXPECT_EQ(Run("return tostring(AgentGetWalkAnimatorIdleController('Walker'))"), "nil");
    walk->mpForwardController = Ptr<PlaybackController>();
    EXPECT_EQ(Run("return tostring(AgentGetWalkAnimatorForwardController('Nobody'))"), "nil");
}

TEST_F(WalkingAgentScriptFunctionsTest, TheLookAtPositionIsTheKeysExtraNodeOfTheSkeleton)
{
    PropertySet* props = mWalker->GetAgentProps();
    props->SetKeyValue(PropertyKeys::LookAtTargetNodeName, String("Eyes"));
    // No skeleton: nil.
    EXPECT_EQ(Run("return tostring(AgentGetLookAtPosition('Walker'))"), "nil");

    auto* skeleton = new Skeleton();
    skeletontest::AddJoints(*skeleton, {{"root", -1, Vector3(0, 1, 0)}});
    skeleton->ComputeRestData();
    const Handle<Skeleton> held = skeletontest::HeldSkeleton("walking_agent.skl", skeleton);
    SkeletonInstance* instance = skeleton->CreateInstance(mWalker, mWalker->GetNode(), held);
    ASSERT_NE(instance, nullptr);

    const std::string position = "local v = AgentGetLookAtPosition('Walker') return v and string.format('%g %g %g', "
                                 "v.x, v.y, v.z) or 'nil'";
    // The node's own placement (an extra node hangs under nothing until something attaches it).
    SklExtraNodeData* eyes = instance->GetOrCreateExtraNode(Symbol("Eyes"), true);
    ASSERT_NE(eyes, nullptr);
    eyes->GetNode().SetWorldTransform(Transform(Quaternion(), Vector3(1, 2, 3)));
    EXPECT_EQ(Run(position), "1 2 3");
    // A key without text names "LookHere", made on first use.
    props->SetKeyValue(PropertyKeys::LookAtTargetNodeName, 5.0f);
    EXPECT_EQ(instance->GetOrCreateExtraNode(Symbol("LookHere"), false), nullptr);
    EXPECT_EQ(Run(position), "0 0 0");
    EXPECT_NE(instance->GetOrCreateExtraNode(Symbol("LookHere"), false), nullptr);
    props->RemoveKey(PropertyKeys::LookAtTargetNodeName);
    EXPECT_EQ(Run(position), "nil");
}
} // namespace
