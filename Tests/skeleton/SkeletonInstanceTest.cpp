// The skeleton instance: joints built from the skeleton, skinning matrices at rest and posed, the
// routing of values by kind, translation modes, the update selection, pose blending, copies,
// sharing, and the agent module that makes instances.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "SkeletonTestSupport.h"
#include "animation/MixerTestSupport.h"
#include "animation/SingleValue.h"
#include "animation/SkeletonPoseValue.h"
#include "core/thread/FrameTimer.h"
#include "scene/SceneTestSupport.h"
#include "scene/agent/AgentModules.h"
#include "scene/functions/AgentScriptFunctions.h"
#include "skeleton/SkeletonInstance.h"
#include "support/ModulePropertySetsSupport.h"

namespace
{
using skeletontest::AddChain;
using skeletontest::AddJoints;
using skeletontest::HeldSkeleton;

// A bone transform value of a kind, held by the mixer that takes it.
SingleValue<Transform>* BoneValue(const char* name, int32_t kind, const Transform& value = Transform(),
                                  bool boneFrame = false)
{
    auto* bone = new SingleValue<Transform>(value);
    bone->mName = Symbol(name);
    bone->SetMixFlags(static_cast<uint32_t>(kind));
    bone->mFlags.Set(eAnimValue_OwnedByHolder);
    if (boneFrame)
        bone->mFlags.Set(SkeletonInstance::kBoneFrameValueFlag);
    return bone;
}

// Adds the value, destroying it when the instance refuses it (as the caller's protocol does).
bool Offer(SkeletonInstance& instance, PlaybackController* controller, AnimationValueInterfaceBase* value)
{
    if (instance.AddAnimationValue(controller, value, Handle<TransitionMap>(), nullptr))
        return true;
    delete value;
    return false;
}

void ExpectNear(const Vector3& a, const Vector3& b, const char* label)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << label;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << label;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << label;
}

class SkeletonInstanceTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        mScene = mScenes.Make("skeleton.scene");
        mAgent = scenetest::SceneHolder::AddAgent(mScene, "Skeletal");
        ASSERT_NE(mAgent, nullptr);
        auto* skeleton = new Skeleton();
        AddChain(*skeleton);
        skeleton->ComputeRestData();
        mhSkeleton = HeldSkeleton("chain.skl", skeleton);
        mInstance = skeleton->CreateInstance(mAgent, mAgent->GetNode(), mhSkeleton);
        ASSERT_NE(mInstance, nullptr);
    }

    Scene* mScene = nullptr;
    Agent* mAgent = nullptr;
    Handle<Skeleton> mhSkeleton;
    SkeletonInstance* mInstance = nullptr;
};

TEST_F(SkeletonInstanceTest, JointsHangUnderTheInstanceNodeInSkeletonOrder)
{
    EXPECT_EQ(SkeletonInstance::FindForAgent(mAgent), mInstance);
    Node* instanceNode = mInstance->mpInstanceNode.Get();
    ASSERT_NE(instanceNode, nullptr);
    EXPECT_EQ(instanceNode->mName, Symbol("Skeleton Instance"));
    EXPECT_EQ(instanceNode->mpParent, mAgent->GetNode());
    ASSERT_EQ(mInstance->GetJointCount(), 4);
    const char* names[] = {"root", "spine", "arm", "hand"};
    for (int32_t i = 0; i < 4; ++i)
    {
        SklNodeData& joint = mInstance->mNodes[i];
        EXPECT_EQ(joint.GetNode().mName, Symbol(names[i]));
        EXPECT_EQ(joint.GetNode().GetAgent(), mAgent);
        EXPECT_EQ(joint.GetNode().mpParent, i == 0 ? instanceNode : &mInstance->mNodes[i - 1].GetNode());
        EXPECT_EQ(joint.mpParentData, i == 0 ? nullptr : &mInstance->mNodes[i - 1]);
        EXPECT_EQ(joint.mFlags, SklNodeData::eFlag_BlendFromPose);
        EXPECT_EQ(mInstance->FindNodeDataIndex(Symbol(names[i])), i);
    }
    EXPECT_EQ(mInstance->FindNodeData(Symbol("tail")), nullptr);
    ExpectNear(mInstance->mNodes[3].GetNode().GetGlobalPosition(), Vector3(0, 4, 0), "hand at rest");
}

TEST_F(SkeletonInstanceTest, AtRestEverySkinningMatrixIsTheIdentityWhateverTheAgentTransform)
{
    Quaternion turn;
    turn.SetEuler(0.3f, 1.1f, -0.4f);
    const Transform placements[] = {Transform(), Transform(turn, Vector3(5, -2, 7))};
    for (const Transform& placement : placements)
    {
        mAgent->GetNode()->SetWorldTransform(placement, true);
        mInstance->UpdateFull();
        const Matrix4* matrices = mInstance->GetSkinningMatrices();
        ASSERT_NE(matrices, nullptr);
        for (int32_t i = 0; i < mInstance->GetJointCount(); ++i)
            EXPECT_TRUE(matrices[i].IsIdentity(1e-5f)) << i;
    }
}

TEST_F(SkeletonInstanceTest, RotatingTheRootJointTurnsTheSkinAboutItsRestPosition)
{
    Quaternion quarter;
    quarter.SetEuler(0.0f, 0.0f, 1.5707964f);
    mInstance->mNodes[0].ApplyPoseTransform(Transform(quarter, mInstance->mNodes[0].mPoseTrans), 1.0f, 1.0f);
    mInstance->UpdateFull();
    const Matrix4* matrices = mInstance->GetSkinningMatrices();
    ASSERT_NE(matrices, nullptr);
    // The skin of every joint turns with the root about the root's rest position (0, 1, 0).
    const Vector3 pivot(0, 1, 0);
    const Vector3 restHand(0, 4, 0);
    const Vector3 expected = RotateVector(restHand - pivot, quarter) + pivot;
    for (int32_t i = 0; i < 4; ++i)
    {
        const Matrix4& m = matrices[i];
        const Vector3 p(restHand.x * m.m[0][0] + restHand.y * m.m[1][0] + restHand.z * m.m[2][0] + m.m[3][0],
                        restHand.x * m.m[0][1] + restHand.y * m.m[1][1] + restHand.z * m.m[2][1] + m.m[3][1],
                        restHand.x * m.m[0][2] + restHand.y * m.m[1][2] + restHand.z * m.m[2][2] + m.m[3][2]);
        ExpectNear(p, expected, "rest hand position skinned");
        const Vector3 fixed(pivot.x * m.m[0][0] + pivot.y * m.m[1][0] + m.m[3][0],
                            pivot.x * m.m[0][1] + pivot.y * m.m[1][1] + m.m[3][1], m.m[3][2]);
        ExpectNear(fixed, pivot, "the pivot stays");
    }
}

TEST_F(SkeletonInstanceTest, ValuesAreRoutedByKindAndRefusedWithoutATarget)
{
    Ptr<PlaybackController> controller = MakePlayingController(1);
    mInstance->GetOrCreateExtraNode(Symbol("prop"), true);
    struct Case
    {
        const char* label;
        const char* name;
        int32_t kind;
        bool taken;
        int poseMixer; // 1 when the pose mixer exists after the offer
        int rootMixer;
        int extraMixer;
    };
    const Case cases[] = {
        {"bone of no joint", "tail", 3, false, 0, 0, 0},     {"property kind", "spine", 5, false, 0, 0, 0},
        {"root of a joint", "root", 9, true, 0, 1, 0},       {"bone of a joint", "arm", 3, true, 1, 1, 0},
        {"bone of an extra node", "prop", 3, true, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Offer(*mInstance, controller.Get(), BoneValue(c.name, c.kind)), c.taken) << c.label;
        EXPECT_EQ(mInstance->mpPoseMixer != nullptr, c.poseMixer == 1) << c.label;
        EXPECT_EQ(mInstance->mpRootMixer != nullptr, c.rootMixer == 1) << c.label;
        EXPECT_EQ(mInstance->GetOrCreateExtraNode(Symbol("prop"), false)->mpMixer != nullptr, c.extraMixer == 1)
            << c.label;
    }
    EXPECT_EQ(mInstance->mpPoseMixer->mName, Symbol("SkeletonPose"));
    EXPECT_EQ(mInstance->mpRootMixer->mName, Symbol("RootNodeSkeletonPose"));

    // A whole pose over two of the joints: those take per-component scale, the rest bone frames.
    auto* pose = new SkeletonPoseValue();
    pose->mFlags.Set(eAnimValue_OwnedByHolder);
    pose->SetMixFlags(SkeletonInstance::kPoseValueKind);
    for (const char* joint : {"root", "hand"})
        pose->mBones.Push(SkeletonPoseValue::BoneEntry{Symbol(joint), 0});
    EXPECT_FALSE(Offer(*mInstance, controller.Get(), pose)) << "root and arm already took per-component scale";
    mInstance->ResetHomogenousInfo(mhSkeleton);
    pose = new SkeletonPoseValue();
    pose->mFlags.Set(eAnimValue_OwnedByHolder);
    pose->SetMixFlags(SkeletonInstance::kPoseValueKind);
    for (const char* joint : {"root", "hand"})
        pose->mBones.Push(SkeletonPoseValue::BoneEntry{Symbol(joint), 0});
    EXPECT_TRUE(Offer(*mInstance, controller.Get(), pose));
    EXPECT_NE(mInstance->mNodes[0].mFlags & SklNodeData::eFlag_ScaleTranslation, 0);
    EXPECT_NE(mInstance->mNodes[1].mFlags & SklNodeData::eFlag_BoneFrameTranslation, 0);

    mInstance->RemoveController(controller.Get());
    EXPECT_EQ(mInstance->mpPoseMixer->mActiveValues.mCount + mInstance->mpPoseMixer->mInactiveValues.mCount, 0);
    EXPECT_EQ(mInstance->mpRootMixer->mActiveValues.mCount + mInstance->mpRootMixer->mInactiveValues.mCount, 0);
}

TEST_F(SkeletonInstanceTest, ATranslationModeConflictIsRefusedUntilTheHomogenousInfoIsReset)
{
    Ptr<PlaybackController> controller = MakePlayingController(1);
    EXPECT_TRUE(Offer(*mInstance, controller.Get(), BoneValue("spine", 3)));
    EXPECT_FALSE(Offer(*mInstance, controller.Get(), BoneValue("spine", 3, Transform(), true)));
    EXPECT_TRUE(Offer(*mInstance, controller.Get(), BoneValue("spine", 3)));
    mInstance->ResetHomogenousInfo(mhSkeleton);
    EXPECT_TRUE(Offer(*mInstance, controller.Get(), BoneValue("spine", 3, Transform(), true)));
    EXPECT_EQ(mInstance->mhSkeleton, mhSkeleton);
    mInstance->RemoveController(controller.Get());
}

TEST_F(SkeletonInstanceTest, AnInstanceUpdatesOncePerFrameAndSwitchesToTheFullPoseWhenAsked)
{
    Ptr<PlaybackController> controller = MakePlayingController(1);
    ASSERT_TRUE(Offer(*mInstance, controller.Get(), BoneValue("root", 9, Transform(Quaternion(), Vector3(3, 0, 0)))));
    Node& root = mInstance->mNodes[0].GetNode();
    FrameTimer::Advance(0.0f);
    mInstance->Update();
    EXPECT_FALSE(mInstance->mbFullPose);
    ExpectNear(root.mLocalXform.mTrans, Vector3(3, 0, 0), "the root value applied");
    root.mLocalXform.mTrans = Vector3(9, 9, 9);
    mInstance->Update();
    ExpectNear(root.mLocalXform.mTrans, Vector3(9, 9, 9), "the second update of a frame does nothing");
    mInstance->UpdateForced(true, false);
    ExpectNear(root.mLocalXform.mTrans, Vector3(9, 9, 9), "a root-only request in the same frame does nothing");
    mInstance->UpdateForced(false, false);
    EXPECT_TRUE(mInstance->mbFullPose);
    FrameTimer::Advance(0.0f);
    root.mLocalXform.mTrans = Vector3(9, 9, 9);
    mInstance->Update();
    EXPECT_TRUE(mInstance->mbFullPose);
    mInstance->RemoveController(controller.Get());
}

TEST(SklNodeDataTest, PoseTransformsBlendByWeightFromTheirBase)
{
    Quaternion target;
    target.SetEuler(0.0f, 1.0f, 0.0f);
    Quaternion half;
    Quaternion::Nlerp(half, Quaternion(), target, 0.5f);
    struct Case
    {
        const char* label;
        int32_t flags;
        float weight;
        Quaternion expectedRot;
        Vector3 expectedTrans;
        bool keepsBase;
    };
    const Case cases[] = {
        {"full weight takes the value", SklNodeData::eFlag_BlendFromPose, 1.0f, target, Vector3(4, 0, 0), false},
        {"half weight from the identity", 0, 0.5f, half, Vector3(2, 0, 0), false},
        {"IK keeps the pose base", SklNodeData::eFlag_DrivenByIK, 1.0f, target, Vector3(4, 0, 0), true},
    };
    for (const Case& c : cases)
    {
        SklNodeData joint;
        joint.mTranslationScale = Vector3::UnitScale;
        joint.mPoseRot.SetEuler(0.7f, 0.0f, 0.0f);
        const Quaternion base = joint.mPoseRot;
        joint.mFlags = c.flags;
        joint.ApplyPoseTransform(Transform(target, Vector3(4, 0, 0)), c.weight, c.weight);
        const Transform& local = joint.GetNode().mLocalXform;
        EXPECT_TRUE(local.mRot.IsEquivalent(c.expectedRot, 1e-5f)) << c.label;
        ExpectNear(local.mTrans, c.expectedTrans, c.label);
        EXPECT_EQ(joint.mPoseRot == base, c.keepsBase) << c.label;
    }
}

TEST(SklNodeDataTest, JointNodesOutliveTheirPointersAndStayWhereTheyAre)
{
    DCArray<SklNodeData> joints;
    ASSERT_TRUE(joints.Resize(3));
    Node* middle = &joints[1].GetNode();
    {
        Ptr<Node> held(middle);
    }
    EXPECT_EQ(middle->mRefCount, 1);
    for (int32_t i = 0; i < 3; ++i)
        joints[i].mPoseTrans = Vector3(static_cast<float>(i), 0, 0);
    Node* last = &joints[2].GetNode();
    joints[2].GetNode().SetParentDirect(&joints[0].GetNode());
    joints.RemoveElement(1);
    ASSERT_EQ(joints.GetSize(), 2);
    EXPECT_EQ(joints[1].mPoseTrans, Vector3(2, 0, 0));
    EXPECT_EQ(&joints[1].GetNode(), middle);
    EXPECT_NE(last, middle);

    DCArray<SklNodeData> copy(joints);
    ASSERT_EQ(copy.GetSize(), 2);
    EXPECT_EQ(copy[1].mPoseTrans, Vector3());
    EXPECT_EQ(copy[1].GetNode().mpParent, nullptr);
}

TEST_F(SkeletonInstanceTest, ACopySharesNothingWithItsSource)
{
    Ptr<PlaybackController> controller = MakePlayingController(1);
    ASSERT_TRUE(Offer(*mInstance, controller.Get(), BoneValue("arm", 3)));
    mInstance->GetOrCreateExtraNode(Symbol("prop"), true);
    mInstance->UpdateFull();
    SkeletonInstance copy(*mInstance);
    EXPECT_EQ(copy.GetJointCount(), mInstance->GetJointCount());
    EXPECT_EQ(copy.mhSkeleton, mhSkeleton);
    EXPECT_EQ(copy.mpPoseMixer, nullptr);
    EXPECT_EQ(copy.GetSkinningMatrices(), nullptr);
    EXPECT_EQ(copy.mExtraNodes.GetCount(), 0);
    for (int32_t i = 0; i < copy.GetJointCount(); ++i)
    {
        EXPECT_EQ(copy.mNodes[i].GetNode().mpParent, nullptr) << i;
        EXPECT_NE(&copy.mNodes[i].GetNode(), &mInstance->mNodes[i].GetNode()) << i;
    }
    mInstance->RemoveController(controller.Get());
}

TEST_F(SkeletonInstanceTest, SharingFallsBackToTheOwnPoseAndOtherwiseBorrowsTheSourceMatrices)
{
    mAgent->GetAgentProps()->SetKeyValue(Symbol("Render Share Skeleton With Agent"), String("Nobody"));
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(mInstance->mShareSkeletonAgentName, Symbol("Nobody"));
    EXPECT_EQ(mInstance->GetSourceInstance(), nullptr);
    mInstance->UpdateForced(false, true);
    EXPECT_NE(mInstance->GetSkinningMatrices(), nullptr);
    EXPECT_TRUE(mInstance->mbOwnsSkinningMatrices);

    Agent* source = scenetest::SceneHolder::AddAgent(mScene, "Source");
    SkeletonInstance* sourceInstance = mhSkeleton->CreateInstance(source, source->GetNode(), mhSkeleton);
    ASSERT_NE(sourceInstance, nullptr);
    mInstance->mShareSkeletonAgentName = Symbol("Source");
    EXPECT_EQ(mInstance->GetSourceInstance(), sourceInstance);
    sourceInstance->mNodes[2].GetNode().mLocalXform.mTrans = Vector3(1, 2, 3);
    sourceInstance->UpdateForced(false, true);
    mInstance->UpdateForced(false, true);
    ExpectNear(mInstance->mNodes[2].GetNode().mLocalXform.mTrans, Vector3(1, 2, 3), "the source's pose copied");
    EXPECT_FALSE(mInstance->mbOwnsSkinningMatrices);
    EXPECT_EQ(mInstance->GetSkinningMatrices(), sourceInstance->GetSkinningMatrices());
    EXPECT_EQ(&mInstance->GetSkeletonHandle(), &sourceInstance->mhSkeleton);
}

class SkeletonModuleTest : public ModulePropertySetsTest
{
protected:
    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        ModulePropertySetsTest::TearDown();
    }
    scenetest::SceneHolder mScenes;
};

TEST_F(SkeletonModuleTest, AnAgentWithTheModuleAndASkeletonFileGetsAnInstanceWhoseJointsItFinds)
{
    auto* skeleton = new Skeleton();
    AddChain(*skeleton);
    Handle<Skeleton> hSkeleton = HeldSkeleton("module.skl", skeleton);
    Scene* scene = mScenes.Make("module.scene");
    Agent* with = scenetest::SceneHolder::AddAgent(scene, "With");
    Agent* without = scenetest::SceneHolder::AddAgent(scene, "Without");
    ASSERT_TRUE(with != nullptr && without != nullptr);
    for (Agent* agent : {with, without})
    {
        ASSERT_TRUE(AddModule(*agent->GetAgentProps(), ModuleId::Skeleton));
        if (agent == with)
            agent->GetAgentProps()->SetKeyValue(Symbol("Skeleton File"), hSkeleton);
        SetupAgentModulesFully(agent);
    }
    SkeletonInstance* instance = SkeletonInstance::FindForAgent(with);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(skeleton->mbRestDataComputed);
    EXPECT_EQ(SkeletonInstance::FindForAgent(without), nullptr);
    EXPECT_EQ(FindAgentJointNode(with, Symbol("arm"), false), &instance->mNodes[2].GetNode());
    EXPECT_EQ(FindAgentJointNode(with, Symbol("prop"), true), nullptr);
    instance->GetOrCreateExtraNode(Symbol("prop"), true);
    EXPECT_EQ(FindAgentJointNode(with, Symbol("prop"), false), nullptr);
    EXPECT_NE(FindAgentJointNode(with, Symbol("prop"), true), nullptr);
    EXPECT_EQ(FindAgentJointNode(without, Symbol("arm"), false), nullptr);
}

} // namespace
