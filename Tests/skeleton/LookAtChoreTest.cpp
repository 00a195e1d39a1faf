// A look resource played by a chore on an agent with a skeleton: the resource's keys set up the
// look-at, the procedural value reaches the skeleton instance, and the host joint turns towards the
// target within the window.

#include <gtest/gtest.h>

#include "LookAtTestSupport.h"
#include "SkeletonTestSupport.h"
#include "animation/AnimationManager.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChorePlaybackSupport.h"
#include "core/thread/FrameTimer.h"
#include "properties/EnginePropertyKeys.h"
#include "skeleton/Procedural_LookAt.h"
#include "skeleton/Procedural_LookAt_Value.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
class LookAtChoreTest : public choreplaytest::ChorePlaybackTest
{
protected:
    void SetUp() override
    {
        choreplaytest::ChorePlaybackTest::SetUp();
        auto* skeleton = new Skeleton();
        skeletontest::AddJoints(*skeleton, {{"Spine", -1, Vector3(0.0f, 1.0f, 0.0f)},
                                            {"Neck", 0, Vector3(0.0f, 0.5f, 0.0f)},
                                            {"Head", 1, Vector3(0.0f, 0.2f, 0.0f)}});
        skeleton->ComputeRestData();
        mhSkeleton = skeletontest::HeldSkeleton("chore_look.skl", skeleton);
        mHost = AddAgent("Host");
        mTarget = AddAgent("Target");
        mInstance = skeleton->CreateInstance(mHost, mHost->GetNode(), mhSkeleton);
        ASSERT_NE(mInstance, nullptr);
    }

    // A chore of one look resource on the host with the keys given.
    Ptr<PlaybackController> PlayLookAt(const char* name, bool usePrivateNode)
    {
        mLookAt = Cache(name, new Procedural_LookAt());
        Chore* chore = AddChore(std::string(name) + ".chore", 1.0f);
        const int32_t index =
            chore->AddResource(Symbol(name), GetMetaClassDescription<Procedural_LookAt>(), 0, HandleBase());
        ChoreResource* resource = chore->GetResource(index);
        chore->GetAgent(chore->AddAgent(String("Host")))->AddResource(index);
        PropertySet& keys = resource->GetResourceProperties();
        keys.SetKeyValue(Symbol("Target Agent"), String("Target"));
        keys.SetKeyValue(Symbol("Host Agent Node"), String("Head"));
        keys.SetKeyValue(Symbol("Use Private Node"), usePrivateNode);
        keys.SetKeyValue(Symbol("Rotate Host Node"), true);
        DCArray<Procedural_LookAt::Constraint> windows;
        windows.Push(Procedural_LookAt::Constraint());
        keys.SetKeyValue(Symbol("Constraints"), windows);
        return Play(*chore);
    }

    static void Place(Agent* agent, const Vector3& position)
    {
        agent->GetNode()->mLocalXform.mTrans = position;
        agent->GetNode()->Invalidate();
    }

    Handle<Skeleton> mhSkeleton;
    Agent* mHost = nullptr;
    Agent* mTarget = nullptr;
    SkeletonInstance* mInstance = nullptr;
    Procedural_LookAt* mLookAt = nullptr;
};

TEST_F(LookAtChoreTest, APlayedLookResourceTurnsThePrivateNodeAboveTheHostJointWithinItsWindow)
{
    Ptr<PlaybackController> controller = PlayLookAt("host.look", true);
    ASSERT_NE(mLookAt, nullptr);
    EXPECT_EQ(mLookAt->mHostNode, String("Head"));
    EXPECT_EQ(mLookAt->mTargetAgent, String("Target"));
    ASSERT_EQ(mLookAt->mConstraints.GetSize(), 1);
    SklExtraNodeData* privateRecord = mInstance->GetOrCreateExtraNode(Symbol("Head:procedural look"), false);
    ASSERT_NE(privateRecord, nullptr);
    ASSERT_NE(mLookAt->mpProceduralValue.Get(), nullptr);
    EXPECT_EQ(mLookAt->mpProceduralValue->mName, Symbol("Head:procedural look"));

    // The target 60 degrees to the side of the private node: the window holds the turn at 30.
    Place(mTarget, privateRecord->GetNode().GetGlobalPosition() + lookattest::DirectionAt(60.0f, 0.0f, 3.0f));
    Frame(0.1f);
    FrameTimer::Advance(0.0f);
    AnimationManager::RefreshAll(AnimationManager::eApply_Skeleton);
    mInstance->UpdateForced(false, true);
    float yaw = 0.0f;
    float pitch = 0.0f;
    lookattest::YawPitchOf(privateRecord->GetNode().mLocalXform.mRot, yaw, pitch);
    EXPECT_NEAR(yaw, 30.0f, 0.05f);
    EXPECT_NEAR(pitch, 0.0f, 0.05f);
}

TEST_F(LookAtChoreTest, WithoutThePrivateNodeTheLookAtWritesTheHostJointInTheWholePose)
{
    Ptr<PlaybackController> controller = PlayLookAt("pose.look", false);
    ASSERT_NE(mLookAt->mpProceduralValue.Get(), nullptr);
    EXPECT_EQ(mLookAt->mpProceduralValue->mName, Symbol("SkeletonPose"));
    EXPECT_EQ(mInstance->GetOrCreateExtraNode(Symbol("Head:procedural look"), false), nullptr);
    Node& head = mInstance->FindNodeData(Symbol("Head"))->GetNode();
    Place(mTarget, head.GetGlobalPosition() + lookattest::DirectionAt(-20.0f, 10.0f, 3.0f));
    Frame(0.1f);
    FrameTimer::Advance(0.0f);
    AnimationManager::RefreshAll(AnimationManager::eApply_Skeleton);
    mInstance->UpdateForced(false, true);
    float yaw = 0.0f;
    float pitch = 0.0f;
    lookattest::YawPitchOf(head.mLocalXform.mRot, yaw, pitch);
    EXPECT_NEAR(yaw, -20.0f, 0.05f);
    EXPECT_NEAR(pitch, 10.0f, 0.05f);
}

TEST_F(LookAtChoreTest, TheHostAgentsLookAtKeysReachThePlayingInstance)
{
    Ptr<PlaybackController> controller = PlayLookAt("keys.look", true);
    Procedural_LookAt_InstanceData* instance = nullptr;
    PlaybackController::ForEachChildOf(controller.Get(), [&instance](PlaybackController* child) {
        if (auto* data = child->GetObjData<Procedural_LookAt_InstanceData>(Symbol()))
            instance = data;
    });
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->mpHostAgent.Get(), mHost);
    EXPECT_EQ(instance->mHostChain, (std::vector<int32_t>{2, 1, 0}));
    EXPECT_TRUE(instance->mFade.IsActive());
    PropertySet* props = mHost->GetAgentProps();
    props->SetKeyValue(PropertyKeys::LookAtFadeTime, 2.0f);
    props->SetKeyValue(PropertyKeys::LookAtBufferAngle, 90.0f);
    PropertySet::ProcessModifiedSets();
    props->SetKeyValue(PropertyKeys::LookAtActive, false);
    PropertySet::ProcessModifiedSets();
    EXPECT_FALSE(instance->mFade.IsActive());
    EXPECT_EQ(instance->mFade.mFadeTime, 2.0f);
    EXPECT_EQ(instance->mFade.mFadeTimer, 2.0f);
    EXPECT_EQ(instance->mBufferAngle, 90.0f);
}
} // namespace
