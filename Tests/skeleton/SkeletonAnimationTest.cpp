// Animations on an agent with a skeleton: the animation manager routes bone, pose and root values
// to the agent's instance and takes them out when the controller goes; a whole-skeleton pose mixed
// by the instance reaches every joint it names.

#include <gtest/gtest.h>

#include <memory>

#include "SkeletonTestSupport.h"
#include "animation/Animation.h"
#include "animation/AnimationManager.h"
#include "animation/MixerTestSupport.h"
#include "animation/SingleValue.h"
#include "animation/SkeletonPose.h"
#include "animation/SkeletonPoseValue.h"
#include "core/thread/FrameTimer.h"
#include "scene/SceneTestSupport.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
using skeletontest::AddChain;
using skeletontest::HeldSkeleton;

// A keyframed whole pose over the given joints, every joint at translation x.
SkeletonPoseValue* HeldPose(std::initializer_list<const char*> joints, float x)
{
    auto* value = new SkeletonPoseValue();
    value->SetMixFlags(SkeletonInstance::kPoseValueKind);
    SkeletonPoseValue::Sample* sample = value->mSamples.AddDefault();
    for (const char* joint : joints)
    {
        value->mBones.Push(SkeletonPoseValue::BoneEntry{Symbol(joint), 0});
        sample->mValues.Push(Transform(Quaternion(), Vector3(x, 0, 0)));
        sample->mTangents.Push(2);
    }
    value->FixupSamples();
    return value;
}

class SkeletonAnimationTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        mScene = mScenes.Make("animated.scene");
        mScene->mbActive = true;
        mAgent = scenetest::SceneHolder::AddAgent(mScene, "Animated");
        ASSERT_NE(mAgent, nullptr);
        auto* skeleton = new Skeleton();
        AddChain(*skeleton);
        skeleton->ComputeRestData();
        mhSkeleton = HeldSkeleton("animated.skl", skeleton);
        mInstance = skeleton->CreateInstance(mAgent, mAgent->GetNode(), mhSkeleton);
        ASSERT_NE(mInstance, nullptr);
    }

    void TearDown() override
    {
        scenetest::SceneHolderTest::TearDown();
        PlaybackController::FlushDeleted();
        mAnimation.reset();
    }

    static int32_t Contributions(const AnimationMixerBase* mixer)
    {
        return mixer != nullptr ? mixer->mActiveValues.mCount + mixer->mInactiveValues.mCount : 0;
    }

    Scene* mScene = nullptr;
    Agent* mAgent = nullptr;
    Handle<Skeleton> mhSkeleton;
    SkeletonInstance* mInstance = nullptr;
    std::unique_ptr<Animation> mAnimation;
};

TEST_F(SkeletonAnimationTest, TheManagerRoutesSkeletonKindsToTheInstanceAndTakesThemOut)
{
    mAnimation = std::make_unique<Animation>();
    auto* bone = new SingleValue<Transform>(Transform(Quaternion(), Vector3(0, 2, 0)));
    bone->mName = Symbol("arm");
    bone->SetMixFlags(SkeletonInstance::kBoneValueKind);
    auto* root = new SingleValue<Transform>(Transform(Quaternion(), Vector3(5, 0, 0)));
    root->mName = Symbol("root");
    root->SetMixFlags(SkeletonInstance::kRootValueKind);
    mAnimation->mValues.Push(Ptr<AnimationValueInterfaceBase>(bone));
    mAnimation->mValues.Push(Ptr<AnimationValueInterfaceBase>(root));
    Ptr<PlaybackController> controller = MakePlayingController(1);
    AnimationManager* manager = AnimationManager::GetOrCreate(mAgent);
    ASSERT_NE(manager, nullptr);

    manager->ApplyAnimation(controller, mAnimation.get(),
                            AnimationManager::eApply_All & ~AnimationManager::eApply_Skeleton, Handle<TransitionMap>());
    EXPECT_EQ(mInstance->mpPoseMixer, nullptr) << "the skeleton bit is not set";
    manager->ApplyAnimation(controller, mAnimation.get(), AnimationManager::eApply_All, Handle<TransitionMap>());
    EXPECT_GT(Contributions(mInstance->mpPoseMixer), 0);
    EXPECT_EQ(Contributions(mInstance->mpRootMixer), 1);

    FrameTimer::Advance(0.0f);
    manager->Refresh(AnimationManager::eApply_Skeleton);
    EXPECT_EQ(mInstance->mLastUpdateFrame, FrameTimer::GetFrameNumber());
    EXPECT_EQ(mInstance->mNodes[0].GetNode().mLocalXform.mTrans, Vector3(5, 0, 0));

    manager->RemoveController(controller.Get());
    EXPECT_EQ(Contributions(mInstance->mpPoseMixer), 0);
    EXPECT_EQ(Contributions(mInstance->mpRootMixer), 0);
}

TEST_F(SkeletonAnimationTest, AWholePoseReachesTheJointsItNamesOnTheFullUpdate)
{
    Ptr<PlaybackController> controller = MakePlayingController(1);
    SkeletonPoseValue* pose = HeldPose({"spine", "hand"}, 3.0f);
    pose->mFlags.Set(eAnimValue_OwnedByHolder);
    ASSERT_TRUE(mInstance->AddAnimationValue(controller.Get(), pose, Handle<TransitionMap>(), PoseUnitWeights()));
    mInstance->UpdateForced(false, false);
    const struct
    {
        int32_t joint;
        Vector3 local;
    } expected[] = {{0, Vector3(0, 1, 0)}, {1, Vector3(3, 0, 0)}, {2, Vector3(0, 1, 0)}, {3, Vector3(3, 0, 0)}};
    for (const auto& e : expected)
    {
        const Vector3& t = mInstance->mNodes[e.joint].GetNode().mLocalXform.mTrans;
        EXPECT_NEAR(t.x, e.local.x, 1e-4f) << e.joint;
        EXPECT_NEAR(t.y, e.local.y, 1e-4f) << e.joint;
    }
    mInstance->RemoveController(controller.Get());
}

} // namespace
