// What a skeleton instance does with the IK modules attached to it and its IK skeleton: modules mark
// their joints, a stopped controller ends its modules (the rest mark theirs again), the last one
// takes the IK skeleton with it, and the solve runs on full updates with animation constraints on.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SkeletonTestSupport.h"
#include "animation/MixerTestSupport.h"
#include "skeleton/IKSkeleton.h"
#include "skeleton/InverseKinematicsBase.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
// A module that drives one joint and records its detach.
class JointModule final : public InverseKinematicsBase
{
public:
    JointModule(PlaybackController* controller, int32_t joint) : mpController(controller), mJoint(joint) {}
    void MarkJoints(SkeletonInstance& instance) override
    {
        instance.mNodes[mJoint].mFlags |= SklNodeData::eFlag_DrivenByIK;
    }
    void Detach() override { mbDetached = true; }
    PlaybackController* GetController() const override { return mpController; }

    PlaybackController* mpController;
    int32_t mJoint;
    bool mbDetached = false;
};

// Counts its solves; tells the test when it is destroyed.
class CountingIKSkeleton final : public IKSkeleton
{
public:
    explicit CountingIKSkeleton(bool* pDestroyed) : mpDestroyed(pDestroyed) {}
    ~CountingIKSkeleton() override { *mpDestroyed = true; }
    void BeginSolve(SkeletonInstance&) override { ++mBegun; }
    void Solve(SkeletonInstance&) override { ++mSolved; }

    bool* mpDestroyed;
    int mBegun = 0;
    int mSolved = 0;
};

class SkeletonIKModulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* skeleton = new Skeleton();
        skeletontest::AddChain(*skeleton);
        mhSkeleton = skeletontest::HeldSkeleton("ik.skl", skeleton);
        mInstance.reset(skeleton->CreateInstance(nullptr, nullptr, mhSkeleton));
    }

    bool Driven(int32_t joint) const { return (mInstance->mNodes[joint].mFlags & SklNodeData::eFlag_DrivenByIK) != 0; }

    Handle<Skeleton> mhSkeleton;
    std::unique_ptr<SkeletonInstance> mInstance;
};

TEST_F(SkeletonIKModulesTest, AStoppedControllerEndsItsModulesAndTheLastTakesTheIKSkeleton)
{
    bool destroyed = false;
    auto* ik = new CountingIKSkeleton(&destroyed);
    mInstance->SetIKSkeleton(std::unique_ptr<IKSkeleton>(ik));
    Ptr<PlaybackController> first = MakePlayingController(1);
    Ptr<PlaybackController> second = MakePlayingController(1);
    JointModule arm(first.Get(), 2);
    JointModule hand(second.Get(), 3);
    mInstance->AddIKModule(&arm);
    mInstance->AddIKModule(&hand);
    EXPECT_TRUE(Driven(2));
    EXPECT_TRUE(Driven(3));

    mInstance->UpdateFull();
    EXPECT_EQ(ik->mSolved, 0) << "animation constraints are off";
    mInstance->mbUseAnimationConstraints = true;
    mInstance->UpdateFull();
    EXPECT_EQ(ik->mBegun, 1);
    EXPECT_EQ(ik->mSolved, 1);

    first->Complete();
    EXPECT_TRUE(arm.mbDetached);
    EXPECT_FALSE(hand.mbDetached);
    EXPECT_FALSE(Driven(2));
    EXPECT_TRUE(Driven(3));
    EXPECT_FALSE(destroyed);

    second->Complete();
    EXPECT_TRUE(hand.mbDetached);
    EXPECT_FALSE(Driven(3));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(mInstance->GetIKSkeleton(), nullptr);
    EXPECT_TRUE(mInstance->mIKModules.empty());
}

TEST_F(SkeletonIKModulesTest, ADyingInstanceDetachesItsModulesAndLeavesTheControllerAlone)
{
    Ptr<PlaybackController> controller = MakePlayingController(1);
    JointModule module(controller.Get(), 1);
    mInstance->AddIKModule(&module);
    mInstance.reset();
    EXPECT_TRUE(module.mbDetached);
    controller->Complete(); // the stopped callbacks no longer name the instance
}

} // namespace
