// A look resource played by a chore on an agent with a skeleton: the resource's keys set up the
// look-at, the procedural value reaches the skeleton instance, and the host joint turns towards the
// target within the window; an eyes resource turns the eyes towards the camera.

#include <gtest/gtest.h>

#include <memory>

#include "LookAtChoreSupport.h"
#include "LookAtTestSupport.h"
#include "SkeletonTestSupport.h"
#include "animation/AnimationManager.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChorePlaybackSupport.h"
#include "core/thread/FrameTimer.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/camera/Camera.h"
#include "skeleton/LookAtForcedConstraint.h"
#include "skeleton/ProceduralEyes.h"
#include "skeleton/Procedural_LookAt.h"
#include "skeleton/Procedural_LookAt_Value.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
using lookattest::LookAtChoreTest;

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

TEST_F(LookAtChoreTest, ForcingAConstraintReachesTheLookAtsOfTheNamedChoreAndValueOnly)
{
    Ptr<PlaybackController> controller = PlayLookAt("force.look", true);
    ASSERT_TRUE(controller);
    ASSERT_NE(mLookAt->mpProceduralValue.Get(), nullptr);
    EXPECT_EQ(mLookAt->mForcedConstraintIndex, -1);
    const Symbol chore("force.look.chore");
    const Symbol value = mLookAt->mpProceduralValue->mName;
    EXPECT_EQ(ForceLookAtConstraint(mHost, chore, value, 2), 1);
    EXPECT_EQ(mLookAt->mForcedConstraintIndex, 2);
    // A missing step changes nothing.
    const struct
    {
        const char* what;
        Agent* agent;
        Symbol controller;
        Symbol value;
    } misses[] = {
        {"no agent", nullptr, chore, value},
        {"no such controller", mHost, Symbol("other.chore"), value},
        {"no such value", mHost, chore, Symbol("Neck:procedural look")},
        {"an agent the chore does not play", mTarget, chore, value},
    };
    for (const auto& miss : misses)
    {
        EXPECT_EQ(ForceLookAtConstraint(miss.agent, miss.controller, miss.value, 5), 0) << miss.what;
        EXPECT_EQ(mLookAt->mForcedConstraintIndex, 2) << miss.what;
    }
    EXPECT_EQ(ForceLookAtConstraint(mHost, chore, value, -1), 1);
    EXPECT_EQ(mLookAt->mForcedConstraintIndex, -1);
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

namespace
{
class EyesChoreTest : public choreplaytest::ChorePlaybackTest
{
protected:
    void TearDown() override
    {
        mCamera.reset();
        choreplaytest::ChorePlaybackTest::TearDown();
    }
    std::unique_ptr<Camera> mCamera;
};

TEST_F(EyesChoreTest, APlayedEyesResourceTurnsBothEyesTowardsTheCameraWithinTheCone)
{
    auto* skeleton = new Skeleton();
    skeletontest::AddJoints(*skeleton, {{"Head", -1, Vector3(0.0f, 1.6f, 0.0f)},
                                        {"Eye L", 0, Vector3(0.03f, 0.1f, 0.08f)},
                                        {"Eye R", 0, Vector3(-0.03f, 0.1f, 0.08f)}});
    skeleton->ComputeRestData();
    Handle<Skeleton> hSkeleton = skeletontest::HeldSkeleton("chore_eyes.skl", skeleton);
    Agent* face = AddAgent("Face");
    SkeletonInstance* instance = skeleton->CreateInstance(face, face->GetNode(), hSkeleton);
    ASSERT_NE(instance, nullptr);
    mScene->InsertIntoOpenScenes();
    mScene->FindOrCreateCameraLayer("eyes", 0);
    mCamera = std::make_unique<Camera>(AddAgent("Watcher"));
    mScene->ActivateCamera(mCamera.get());
    Node& rightEye = instance->FindNodeData(Symbol("Eye R"))->GetNode();
    Node* cameraNode = mCamera->GetAgent()->GetNode();
    cameraNode->mLocalXform.mTrans = rightEye.GetGlobalPosition() + lookattest::DirectionAt(60.0f, 0.0f, 2.0f);
    cameraNode->Invalidate();

    ProceduralEyes* eyes = Cache("face.eyes", new ProceduralEyes());
    Chore* chore = AddChore("eyes.chore", 1.0f);
    const int32_t index =
        chore->AddResource(Symbol("face.eyes"), GetMetaClassDescription<ProceduralEyes>(), 0, HandleBase());
    chore->GetAgent(chore->AddAgent(String("Face")))->AddResource(index);
    Ptr<PlaybackController> controller = Play(*chore);
    EXPECT_EQ(eyes->mpHostAgent.Get(), face);
    EXPECT_FLOAT_EQ(eyes->mpThirdValue->mFixedWeight, eyes->mThirdValueWeight);
    Frame(0.1f);
    FrameTimer::Advance(0.0f);
    AnimationManager::RefreshAll(AnimationManager::eApply_Skeleton);
    instance->UpdateForced(false, true);
    for (const char* joint : {"Eye L", "Eye R"})
    {
        float yaw = 0.0f;
        float pitch = 0.0f;
        lookattest::YawPitchOf(instance->FindNodeData(Symbol(joint))->GetNode().mLocalXform.mRot, yaw, pitch);
        EXPECT_NEAR(yaw, 40.0f, 0.05f) << joint;
        EXPECT_NEAR(pitch, 0.0f, 0.05f) << joint;
    }
}
} // namespace
