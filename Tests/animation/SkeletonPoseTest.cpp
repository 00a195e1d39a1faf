#include <gtest/gtest.h>

#include "animation/SkeletonPose.h"
#include "core/memory/ThreadTempAlloc.h"
#include "support/PoseTestSkeleton.h"

namespace
{

TEST(SkeletonPoseTest, CapacityRoundsUpToGroupsOfFourBones)
{
    PoseTestSkeleton skeleton(30);
    SkeletonPose pose(&skeleton);
    EXPECT_EQ(pose.mBoneCapacity, 32);
    EXPECT_EQ(pose.GroupCount(), 8);
    // Bone 29: group 7, lane 1.
    for (int32_t row = 0; row < SkeletonPose::kRowCount; ++row)
        EXPECT_EQ(SkeletonPose::RowIndex(29, row), 28 * 7 + 4 * row + 1);
    EXPECT_EQ(SkeletonPose(nullptr).mBoneCapacity, 0);
    EXPECT_EQ(pose.mCoverage, ePoseCoverage_None);
    EXPECT_EQ(pose.mAdditiveCoverage, ePoseCoverage_Full);
    EXPECT_EQ(pose.mpBoneWeights, PoseUnitWeights());
}

TEST(SkeletonPoseTest, CoverageComparesWithTheRoundedCapacity)
{
    struct Case
    {
        float mSum;
        PoseCoverage mExpected;
    } const cases[] = {
        {30.0f, ePoseCoverage_Partial}, {32.0f, ePoseCoverage_Full},    {31.9999995f, ePoseCoverage_Full},
        {1e-6f, ePoseCoverage_None},    {2e-6f, ePoseCoverage_Partial}, {0.0f, ePoseCoverage_None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PoseCoverageOf(c.mSum, 32), c.mExpected) << c.mSum;
    int32_t state = ePoseCoverage_Partial;
    RaisePoseCoverage(state, 0.0f, 32);
    EXPECT_EQ(state, ePoseCoverage_Partial);
    RaisePoseCoverage(state, 32.0f, 32);
    EXPECT_EQ(state, ePoseCoverage_Full);
}

TEST(SkeletonPoseTest, AllocationLaysOutClearedMainAndIdentityAdditiveParts)
{
    PoseTestSkeleton skeleton(6);
    FrameTempScope scope;
    SkeletonPose pose(&skeleton);
    ASSERT_TRUE(pose.Allocate(scope));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pose.mpPose) % 16, 0u);
    EXPECT_EQ(pose.mpContribution, pose.mpPose + 8 * 7);
    EXPECT_EQ(pose.mpAdditivePose, pose.mpContribution + 8);
    EXPECT_EQ(pose.mpAdditiveMix, pose.mpAdditivePose + 8 * 7);
    for (int32_t bone = 0; bone < pose.mBoneCapacity; ++bone)
    {
        Transform main;
        Transform additive;
        pose.GetBoneTransform(bone, main);
        SkeletonPose::GetBoneTransform(pose.mpAdditivePose, bone, additive);
        EXPECT_EQ(main, Transform(Quaternion(0, 0, 0, 0), Vector3()));
        EXPECT_EQ(additive, Transform());
        EXPECT_EQ(pose.mpContribution[bone], 0.0f);
        EXPECT_EQ(pose.mpAdditiveMix[bone], 1.0f);
    }

    SkeletonPose mainOnly(&skeleton);
    ASSERT_TRUE(mainOnly.AllocateMain(scope));
    EXPECT_EQ(mainOnly.mpAdditivePose, nullptr);
    EXPECT_EQ(mainOnly.mpAdditiveMix, nullptr);
}

TEST(SkeletonPoseTest, SetThenGetRoundTripsOneBoneAndLeavesItsNeighbours)
{
    PoseTestSkeleton skeleton(8);
    FrameTempScope scope;
    SkeletonPose pose(&skeleton);
    ASSERT_TRUE(pose.AllocateMain(scope));
    const Transform value(Quaternion(0.1f, 0.2f, 0.3f, 0.9f), Vector3(1, 2, 3));
    pose.SetBoneTransform(5, value);
    Transform back;
    pose.GetBoneTransform(5, back);
    EXPECT_EQ(back, value);
    for (int32_t bone : {4, 6, 7, 1})
    {
        pose.GetBoneTransform(bone, back);
        EXPECT_EQ(back, Transform(Quaternion(0, 0, 0, 0), Vector3())) << bone;
    }
}

TEST(SkeletonPoseTest, ResetClearsTheMainPartAndKeepsOrDropsTheAdditivePart)
{
    PoseTestSkeleton skeleton(4);
    FrameTempScope scope;
    SkeletonPose pose(&skeleton);
    ASSERT_TRUE(pose.Allocate(scope));
    const float weights[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    pose.mpBoneWeights = weights;
    pose.SetBoneTransform(2, Transform(Quaternion(), Vector3(4, 0, 0)));
    SkeletonPose::SetBoneTransform(pose.mpAdditivePose, 2, Transform(Quaternion(), Vector3(1, 0, 0)));
    pose.mpContribution[2] = 1.0f;
    pose.mpAdditiveMix[2] = 0.25f;
    pose.mCoverage = ePoseCoverage_Partial;
    pose.mAdditiveCoverage = ePoseCoverage_None;

    pose.Reset(true);
    Transform t;
    pose.GetBoneTransform(2, t);
    EXPECT_EQ(t, Transform(Quaternion(0, 0, 0, 0), Vector3()));
    SkeletonPose::GetBoneTransform(pose.mpAdditivePose, 2, t);
    EXPECT_EQ(t, Transform());
    EXPECT_EQ(pose.mpContribution[2], 0.0f);
    EXPECT_EQ(pose.mpAdditiveMix[2], 1.0f);
    EXPECT_EQ(pose.mCoverage, ePoseCoverage_None);
    EXPECT_EQ(pose.mAdditiveCoverage, ePoseCoverage_Full);
    EXPECT_EQ(pose.mpBoneWeights, PoseUnitWeights());

    pose.Reset(false);
    EXPECT_EQ(pose.mpAdditivePose, nullptr);
    EXPECT_EQ(pose.mpAdditiveMix, nullptr);
}

TEST(SkeletonPoseTest, ScratchTooSmallRefusesTheAllocation)
{
    PoseTestSkeleton skeleton(512);
    FrameTempScope scope;
    const uint64_t free = ThreadTempGetFree();
    ASSERT_GT(free, 64u);
    // Leave less than one pose of 512 bones.
    const uint64_t leave = 512 * 16;
    ASSERT_NE(scope.Allocate(free - leave, 1), nullptr);
    SkeletonPose pose(&skeleton);
    EXPECT_FALSE(pose.Allocate(scope));
    EXPECT_EQ(pose.mpPose, nullptr);
}

} // namespace
