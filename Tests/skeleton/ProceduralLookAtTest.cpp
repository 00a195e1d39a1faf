// The procedural look-at in a scene: target agents ("cam", remaps), the private node above the host
// joint, the angles and rotation towards a placed target, the host frames of the compute stages,
// and the procedural value's node and whole-pose outputs with the fade.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LookAtTestSupport.h"
#include "SkeletonTestSupport.h"
#include "animation/SkeletonPose.h"
#include "chore/ChoreInst.h"
#include "core/memory/ThreadTempAlloc.h"
#include "scene/SceneTestSupport.h"
#include "scene/camera/Camera.h"
#include "skeleton/LookAtWalkAnimatorHooks.h"
#include "skeleton/Procedural_LookAt.h"
#include "skeleton/Procedural_LookAt_Value.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
using lookattest::DirectionAt;
const LookAtWindow kModuleWindow{30.0f, -30.0f, 35.0f, -20.0f, 0.0f, 0.0f};

class ProceduralLookAtTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        mScene = mScenes.Make("look.scene");
        mScene->InsertIntoOpenScenes();
        mHost = scenetest::SceneHolder::AddAgent(mScene, "Host");
        mTarget = scenetest::SceneHolder::AddAgent(mScene, "Target");
        ASSERT_TRUE(mHost != nullptr && mTarget != nullptr);
        auto* skeleton = new Skeleton();
        skeletontest::AddJoints(*skeleton, {{"Spine", -1, Vector3(0.0f, 1.0f, 0.0f)},
                                            {"Neck", 0, Vector3(0.0f, 0.5f, 0.0f)},
                                            {"Head", 1, Vector3(0.0f, 0.2f, 0.0f)}});
        skeleton->ComputeRestData();
        mhSkeleton = skeletontest::HeldSkeleton("look.skl", skeleton);
        mInstance = skeleton->CreateInstance(mHost, mHost->GetNode(), mhSkeleton);
        ASSERT_NE(mInstance, nullptr);
        mLookAt.mTargetAgent = "Target";
        mLookAt.SetHostNode("Head");
        mLookAt.mConstraints.Push(kModuleWindow);
        mLookAt.BindHost(mData, mHost);
    }

    void TearDown() override
    {
        mCamera.reset();
        scenetest::SceneHolderTest::TearDown();
    }

    Node& JointNode(const char* name) { return mInstance->FindNodeData(Symbol(name))->GetNode(); }

    static void Place(Agent* agent, const Vector3& position)
    {
        agent->GetNode()->mLocalXform.mTrans = position;
        agent->GetNode()->Invalidate();
    }

    // The target seen from the head at a yaw and pitch (degrees); with the private node (which
    // sits at the neck's origin) seen from there.
    void PlaceTargetFromHead(float yaw, float pitch)
    {
        Node* from = &JointNode("Head");
        if (mLookAt.mbRotateHostNode && mLookAt.mbUsePrivateNode && mLookAt.LinkPrivateNode(mData))
            from = JointNode("Head").mpParent;
        Place(mTarget, from->GetGlobalPosition() + DirectionAt(yaw, pitch, 4.0f));
    }

    Scene* mScene = nullptr;
    Agent* mHost = nullptr;
    Agent* mTarget = nullptr;
    Handle<Skeleton> mhSkeleton;
    SkeletonInstance* mInstance = nullptr;
    std::unique_ptr<Camera> mCamera;
    Procedural_LookAt mLookAt;
    Procedural_LookAt_InstanceData mData;
};

TEST_F(ProceduralLookAtTest, BindingTheHostCollectsTheHostChainUpToTheRoot)
{
    EXPECT_EQ(mData.mpSkeletonInstance.Get(), mInstance);
    EXPECT_EQ(mData.mHostChain, (std::vector<int32_t>{2, 1, 0}));
}

TEST_F(ProceduralLookAtTest, ThePrivateNodeGoesBetweenTheHostJointAndItsParentOnce)
{
    ASSERT_TRUE(mLookAt.LinkPrivateNode(mData));
    SklExtraNodeData* privateRecord = mInstance->GetOrCreateExtraNode(Symbol("Head:procedural look"), false);
    ASSERT_NE(privateRecord, nullptr);
    EXPECT_EQ(privateRecord->GetNode().mpParent, &JointNode("Neck"));
    EXPECT_EQ(JointNode("Head").mpParent, &privateRecord->GetNode());
    EXPECT_EQ(privateRecord->mFlags & SklNodeData::eFlag_BlendFromPose, 0);
    ASSERT_TRUE(mLookAt.LinkPrivateNode(mData));
    EXPECT_EQ(JointNode("Head").mpParent, &privateRecord->GetNode());
    EXPECT_EQ(mLookAt.GetHostNodeRecord(mData), privateRecord);

    // A host joint the skeleton lacks gets no private node.
    mLookAt.SetHostNode("Tail");
    EXPECT_FALSE(mLookAt.LinkPrivateNode(mData));
    EXPECT_EQ(mInstance->GetOrCreateExtraNode(Symbol("Tail:procedural look"), false), nullptr);
}

TEST_F(ProceduralLookAtTest, TheAnglesFollowTheTargetWithinTheWindowOnEveryHostNodeChoice)
{
    const struct
    {
        bool rotate, usePrivate;
        int32_t stage;
    } choices[] = {{true, true, 1}, {true, false, 1}, {false, false, 0}, {false, false, 1}, {false, false, 2}};
    for (const auto& choice : choices)
    {
        SCOPED_TRACE(testing::Message() << "rotate " << choice.rotate << " private " << choice.usePrivate << " stage "
                                        << choice.stage);
        mLookAt.mbRotateHostNode = choice.rotate;
        mLookAt.mbUsePrivateNode = choice.usePrivate;
        mLookAt.mLookAtComputeStage = choice.stage;
        for (float yaw : {45.0f, -45.0f, 10.0f})
        {
            PlaceTargetFromHead(yaw, 0.0f);
            LookAtAngles angles;
            ASSERT_TRUE(mLookAt.ComputeAngles(mData, 0.0f, angles));
            const float want = std::clamp(yaw, -30.0f, 30.0f);
            EXPECT_NEAR(angles.mLeftRight, want, 1e-2f);
            EXPECT_NEAR(angles.mUpDown, 0.0f, 1e-2f);
            EXPECT_NEAR(angles.mLeftRightWeight, want / 30.0f, 1e-3f);
            EXPECT_EQ(mLookAt.mLastLRAngle, angles.mLeftRight);
        }
    }
}

TEST_F(ProceduralLookAtTest, TheRotationTurnsTheHostTowardsTheClampedAnglesAndKeepsItsPoseTranslation)
{
    mLookAt.mbUsePrivateNode = false;
    PlaceTargetFromHead(45.0f, 20.0f);
    const Transform rotation = mLookAt.ComputeRotation(mData, 0.0f);
    float yaw = 0.0f;
    float pitch = 0.0f;
    lookattest::YawPitchOf(rotation.mRot, yaw, pitch);
    EXPECT_NEAR(yaw, 30.0f, 1e-2f);
    EXPECT_NEAR(pitch, 20.0f, 1e-2f);
    const Vector3 poseTrans = mInstance->FindNodeData(Symbol("Head"))->mPoseTrans;
    EXPECT_NEAR((rotation.mTrans - poseTrans).Length(), 0.0f, 1e-6f);
}

TEST_F(ProceduralLookAtTest, WithoutHostOrTargetNothingIsComputedOrChanged)
{
    mLookAt.mLastLRAngle = 12.0f;
    LookAtAngles angles;
    mLookAt.mTargetAgent = "Nobody";
    EXPECT_FALSE(mLookAt.ComputeAngles(mData, 0.1f, angles));
    EXPECT_EQ(mLookAt.mLastLRAngle, 12.0f);
    const Transform rotation = mLookAt.ComputeRotation(mData, 0.1f);
    EXPECT_TRUE(rotation.mRot.IsEquivalent(Quaternion(), 1e-6f));
    EXPECT_EQ(rotation.mTrans, Vector3::Zero);
    Procedural_LookAt_InstanceData unbound;
    mLookAt.mTargetAgent = "Target";
    EXPECT_FALSE(mLookAt.ComputeAngles(unbound, 0.1f, angles));
}

TEST_F(ProceduralLookAtTest, CamSelectsTheSceneCameraOnlyWhenSpelledExactly)
{
    mScene->FindOrCreateCameraLayer("look.scene", 0);
    mCamera = std::make_unique<Camera>(scenetest::SceneHolder::AddAgent(mScene, "Lens"));
    mLookAt.mTargetAgent = "cam";
    EXPECT_EQ(mLookAt.GetTargetAgent(mData), nullptr); // no active camera yet
    mScene->ActivateCamera(mCamera.get());
    EXPECT_EQ(mLookAt.GetTargetAgent(mData), mCamera->GetAgent());
    for (const char* name : {"Cam", "cams", "ca"})
    {
        mLookAt.mTargetAgent = name;
        EXPECT_EQ(mLookAt.GetTargetAgent(mData), nullptr) << name;
    }
    mLookAt.mTargetAgent = "Lens";
    EXPECT_EQ(mLookAt.GetTargetAgent(mData), mCamera->GetAgent());
}

TEST_F(ProceduralLookAtTest, TargetNamesFollowRemapChainsAndStopAtACycle)
{
    ChoreInst chore;
    mData.mpChoreInst = &chore;
    chore.mAgentNameRemap[String("Alias")] = String("Middle");
    chore.mAgentNameRemap[String("Middle")] = String("Target");
    mLookAt.mTargetAgent = "Alias";
    EXPECT_EQ(mLookAt.GetTargetAgent(mData), mTarget);

    chore.mAgentNameRemap[String("Loop")] = String("Back");
    chore.mAgentNameRemap[String("Back")] = String("Loop");
    mLookAt.mTargetAgent = "Loop";
    EXPECT_EQ(mLookAt.GetTargetAgent(mData), nullptr);
}

TEST_F(ProceduralLookAtTest, TheTargetNodeAndOffsetMoveTheTargetPoint)
{
    auto* skeleton = new Skeleton();
    skeletontest::AddJoints(*skeleton,
                            {{"Root", -1, Vector3(0.0f, 0.0f, 0.0f)}, {"LookHere", 0, Vector3(4.0f, 0.0f, 0.0f)}});
    skeleton->ComputeRestData();
    Handle<Skeleton> held = skeletontest::HeldSkeleton("target.skl", skeleton);
    mLookAt.mbUsePrivateNode = false;
    ASSERT_NE(skeleton->CreateInstance(mTarget, mTarget->GetNode(), held), nullptr);
    // The target agent sits straight ahead of the head; its "LookHere" joint 4 to the side.
    Place(mTarget, JointNode("Head").GetGlobalPosition() + Vector3(0.0f, 0.0f, 4.0f));
    mLookAt.mConstraints.ClearElements();
    mLookAt.mConstraints.Push({170.0f, -170.0f, 80.0f, -80.0f, 0.0f, 0.0f});
    LookAtAngles angles;
    mLookAt.mTargetNode = "";
    ASSERT_TRUE(mLookAt.ComputeAngles(mData, 0.0f, angles));
    EXPECT_NEAR(angles.mLeftRight, 0.0f, 1e-2f);
    mLookAt.mTargetNode = "LookHere";
    ASSERT_TRUE(mLookAt.ComputeAngles(mData, 0.0f, angles));
    EXPECT_NEAR(angles.mLeftRight, 45.0f, 1e-2f);
    mLookAt.mTargetOffset = Vector3(-4.0f, 4.0f * 1.7320508f, 0.0f);
    ASSERT_TRUE(mLookAt.ComputeAngles(mData, 0.0f, angles));
    EXPECT_NEAR(angles.mLeftRight, 0.0f, 1e-2f);
    EXPECT_NEAR(angles.mUpDown, 60.0f, 1e-2f);
}

TEST_F(ProceduralLookAtTest, TheIdleStageMeasuresFromTheJointRecordsNotTheNodes)
{
    mLookAt.mbRotateHostNode = false;
    mLookAt.mbUsePrivateNode = false;
    PlaceTargetFromHead(20.0f, 0.0f);
    // Turn the neck's node by 20 degrees without touching its record: the final stage sees the
    // turned node (yaw 0 left), the idle stage the records (yaw 20).
    Node& neck = JointNode("Neck");
    neck.mLocalXform.mRot.SetEuler(0.0f, 20.0f * AngleConstants::kDegreesToRadians, 0.0f);
    neck.Invalidate();
    LookAtAngles angles;
    mLookAt.mLookAtComputeStage = Procedural_LookAt::eComputeStage_Final;
    ASSERT_TRUE(mLookAt.ComputeAngles(mData, 0.0f, angles));
    EXPECT_NEAR(angles.mLeftRight, 0.0f, 1e-2f);
    mLookAt.mLookAtComputeStage = Procedural_LookAt::eComputeStage_Idle;
    ASSERT_TRUE(mLookAt.ComputeAngles(mData, 0.0f, angles));
    EXPECT_NEAR(angles.mLeftRight, 20.0f, 1e-2f);
    // Without a walk animator the dialog stage uses the node as it is.
    mLookAt.mLookAtComputeStage = Procedural_LookAt::eComputeStage_DialogChore;
    ASSERT_TRUE(mLookAt.ComputeAngles(mData, 0.0f, angles));
    EXPECT_NEAR(angles.mLeftRight, 0.0f, 1e-2f);
}

TEST_F(ProceduralLookAtTest, TheNodeOutputCarriesTheRotationWeightedByFadeAndContribution)
{
    Procedural_LookAt_Value value;
    value.mpLookAt = &mLookAt;
    value.NameForHost(mLookAt);
    EXPECT_EQ(value.mName, Symbol("Head:procedural look"));
    EXPECT_EQ(value.GetValueKind(), Procedural_LookAt_Value::kNodeKind);
    PlaceTargetFromHead(10.0f, 0.0f);
    mData.mFade.SetFadeTime(1.0f);
    mData.SetLookAtActive(false);
    const float contribution = 0.5f;
    const float fades[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f};
    for (int32_t frame = 0; frame < 5; ++frame)
    {
        AnimatedValueOutput<Transform> output;
        value.ComputeFor(mData, &output, &contribution, 0.25f, frame, false);
        EXPECT_NEAR(output.mRotContribution, fades[frame] * contribution, 1e-6f) << frame;
        EXPECT_EQ(output.mTransContribution, 0.0f);
        if (frame < 4)
        {
            float yaw = 0.0f;
            float pitch = 0.0f;
            lookattest::YawPitchOf(output.mValue.mRot, yaw, pitch);
            EXPECT_NEAR(yaw, 10.0f, 1e-2f);
        }
    }
}

TEST_F(ProceduralLookAtTest, TheWholePoseOutputWritesOnlyTheHostBoneAndLooksItUpAgainForANewSkeleton)
{
    mLookAt.mbUsePrivateNode = false;
    Procedural_LookAt_Value value;
    value.mpLookAt = &mLookAt;
    value.NameForHost(mLookAt);
    EXPECT_EQ(value.mName, Symbol("SkeletonPose"));
    EXPECT_EQ(value.GetValueKind(), Procedural_LookAt_Value::kPoseKind);
    PlaceTargetFromHead(-15.0f, 0.0f);

    Skeleton* skeleton = mhSkeleton.GetObject();
    SkeletonPose pose(skeleton);
    FrameTempScope scope;
    ASSERT_TRUE(pose.AllocateMain(scope));
    std::vector<float> contributions(static_cast<size_t>(pose.mBoneCapacity), 0.8f);
    value.ComputeFor(mData, &pose, contributions.data(), 0.0f, 1, false);
    EXPECT_EQ(value.mBoneIndex, 2);
    EXPECT_EQ(pose.mCoverage, ePoseCoverage_Partial);
    EXPECT_NEAR(pose.mpContribution[2], 0.8f, 1e-6f);
    EXPECT_EQ(pose.mpContribution[1], 0.0f);
    Transform head;
    pose.GetBoneTransform(2, head);
    float yaw = 0.0f;
    float pitch = 0.0f;
    lookattest::YawPitchOf(head.mRot, yaw, pitch);
    EXPECT_NEAR(yaw, -15.0f, 1e-2f);

    // A bone that contributes nothing is not written.
    contributions[2] = 0.0f;
    pose.Reset(false);
    value.ComputeFor(mData, &pose, contributions.data(), 0.0f, 2, false);
    EXPECT_EQ(pose.mCoverage, ePoseCoverage_None);
    EXPECT_EQ(pose.mpContribution[2], 0.0f);

    // A renamed host forces a new lookup; a joint the skeleton lacks writes nothing.
    mLookAt.mpProceduralValue = &value;
    mLookAt.SetHostNode("Neck");
    EXPECT_EQ(value.mBoneIndexStamp, 0u);
    contributions[1] = 0.8f;
    value.ComputeFor(mData, &pose, contributions.data(), 0.0f, 3, false);
    EXPECT_EQ(value.mBoneIndex, 1);
    mLookAt.SetHostNode("Tail");
    pose.Reset(false);
    value.ComputeFor(mData, &pose, contributions.data(), 0.0f, 4, false);
    EXPECT_EQ(value.mBoneIndex, -1);
    EXPECT_EQ(pose.mCoverage, ePoseCoverage_None);
    mLookAt.mpProceduralValue = nullptr;
}
} // namespace

namespace
{
// A walk animator for the host only, through the look-at hooks: it keeps the bones it is handed.
struct FakeWalkAnimator
{
    static inline Agent* spOwner = nullptr;
    static inline std::vector<Transform> sPose;
    static inline bool sbHasPose = false;
    static inline int sClears = 0;

    static bool Has(Agent* agent) { return agent == spOwner; }
    static void Set(Agent*, const SkeletonPose& pose, int32_t boneCount)
    {
        sPose.resize(static_cast<size_t>(boneCount));
        for (int32_t bone = 0; bone < boneCount; ++bone)
            pose.GetBoneTransform(bone, sPose[static_cast<size_t>(bone)]);
        sbHasPose = true;
    }
    static void Clear(Agent*)
    {
        sbHasPose = false;
        ++sClears;
    }
    static bool Bone(Agent*, int32_t bone, Transform& out)
    {
        if (!sbHasPose || bone < 0 || static_cast<size_t>(bone) >= sPose.size())
            return false;
        out = sPose[static_cast<size_t>(bone)];
        return true;
    }
};

class ProceduralLookAtWalkTest : public ProceduralLookAtTest
{
protected:
    void SetUp() override
    {
        ProceduralLookAtTest::SetUp();
        FakeWalkAnimator::spOwner = mHost;
        FakeWalkAnimator::sbHasPose = false;
        FakeWalkAnimator::sClears = 0;
        GetLookAtWalkAnimatorHooks() = {&FakeWalkAnimator::Has, &FakeWalkAnimator::Set, &FakeWalkAnimator::Clear,
                                        &FakeWalkAnimator::Bone};
    }
    void TearDown() override
    {
        GetLookAtWalkAnimatorHooks() = LookAtWalkAnimatorHooks();
        ProceduralLookAtTest::TearDown();
    }
};

TEST_F(ProceduralLookAtWalkTest, AnIdleLookAtLeavesItsPoseWithTheWalkAnimatorOnlyUnderAWalkPoseController)
{
    mLookAt.mbUsePrivateNode = false;
    mLookAt.mLookAtComputeStage = Procedural_LookAt::eComputeStage_Idle;
    Procedural_LookAt_Value value;
    value.mpLookAt = &mLookAt;
    value.NameForHost(mLookAt);
    PlaceTargetFromHead(25.0f, 0.0f);
    SkeletonPose pose(mhSkeleton.GetObject());
    FrameTempScope scope;
    ASSERT_TRUE(pose.AllocateMain(scope));
    std::vector<float> contributions(static_cast<size_t>(pose.mBoneCapacity), 1.0f);

    value.ComputeFor(mData, &pose, contributions.data(), 0.0f, 1, true);
    ASSERT_TRUE(FakeWalkAnimator::sbHasPose);
    ASSERT_EQ(FakeWalkAnimator::sPose.size(), 3u);
    float yaw = 0.0f;
    float pitch = 0.0f;
    lookattest::YawPitchOf(FakeWalkAnimator::sPose[2].mRot, yaw, pitch);
    EXPECT_NEAR(yaw, 25.0f, 1e-2f);

    value.ComputeFor(mData, &pose, contributions.data(), 0.0f, 2, false);
    EXPECT_FALSE(FakeWalkAnimator::sbHasPose);

    // Other stages, or the legacy path, leave the walk animator alone.
    FakeWalkAnimator::sClears = 0;
    mLookAt.mLookAtComputeStage = Procedural_LookAt::eComputeStage_Final;
    value.ComputeFor(mData, &pose, contributions.data(), 0.0f, 3, false);
    Procedural_LookAt::SetAnimatedLookAtOn(false);
    mLookAt.mLookAtComputeStage = Procedural_LookAt::eComputeStage_Idle;
    value.ComputeFor(mData, &pose, contributions.data(), 0.0f, 4, false);
    Procedural_LookAt::SetAnimatedLookAtOn(true);
    EXPECT_EQ(FakeWalkAnimator::sClears, 0);

    // Switched off with no fade: the walk animator's pose goes and the bone gets weight 0.
    mData.mFade.SetFadeTime(0.0f);
    mData.SetLookAtActive(false);
    value.ComputeFor(mData, &pose, contributions.data(), 0.0f, 5, true);
    EXPECT_EQ(FakeWalkAnimator::sClears, 1);
    EXPECT_EQ(pose.mCoverage, ePoseCoverage_None);
    EXPECT_EQ(pose.mpContribution[2], 0.0f);
}

TEST_F(ProceduralLookAtWalkTest, TheDialogStageMeasuresFromTheWalkAnimatorsPoseOverTheRecords)
{
    mLookAt.mbRotateHostNode = false;
    mLookAt.mbUsePrivateNode = false;
    mLookAt.mLookAtComputeStage = Procedural_LookAt::eComputeStage_DialogChore;
    PlaceTargetFromHead(0.0f, 0.0f);
    LookAtAngles angles;
    // No pose kept: the records, which face the target.
    ASSERT_TRUE(mLookAt.ComputeAngles(mData, 0.0f, angles));
    EXPECT_NEAR(angles.mLeftRight, 0.0f, 1e-2f);
    // A kept pose turning the neck by -20 degrees: the target is 20 degrees to the side.
    FakeWalkAnimator::sPose.assign(3, Transform());
    FakeWalkAnimator::sPose[1].mRot.SetEuler(0.0f, -20.0f * AngleConstants::kDegreesToRadians, 0.0f);
    FakeWalkAnimator::sbHasPose = true;
    ASSERT_TRUE(mLookAt.ComputeAngles(mData, 0.0f, angles));
    EXPECT_NEAR(angles.mLeftRight, 20.0f, 1e-2f);
}
} // namespace
