#include "animation/SkeletonPose.h"

#include <cstring>

#include "animation/Animation.h"
#include "animation/PoseSkeleton.h"
#include "core/Assert.h"
#include "core/memory/ThreadTempAlloc.h"
#include "meta/MetaDescriptionTables.h"

static_assert(kAnimationUnitWeightCount == PoseSkeleton::kMaxBones, "one unit weight per bone up to the joint limit");

const float* PoseUnitWeights()
{
    return Animation::sUnitWeights.data();
}

SkeletonPose::SkeletonPose(const PoseSkeleton* pSkeleton) : mpBoneWeights(PoseUnitWeights()), mpSkeleton(pSkeleton)
{
    if (pSkeleton == nullptr)
        return;
    const int32_t bones = pSkeleton->GetBoneCount();
    ENGINE_ASSERT(bones <= PoseSkeleton::kMaxBones);
    if (bones > 0 && bones <= PoseSkeleton::kMaxBones)
        mBoneCapacity = (bones + 3) & ~3;
}

void SkeletonPose::SetIdentityRows(float* rows, int32_t capacity)
{
    std::memset(rows, 0, sizeof(float) * kGroupFloats * (capacity >> 2));
    for (int32_t group = 0; group < (capacity >> 2); ++group)
        for (int32_t lane = 0; lane < 4; ++lane)
            rows[kGroupFloats * group + 4 * eRow_RotW + lane] = 1.0f;
}

static void FillPoseFloats(float* values, int32_t count, float value)
{
    for (int32_t i = 0; i < count; ++i)
        values[i] = value;
}

bool SkeletonPose::Allocate(FrameTempScope& scope)
{
    const size_t capacity = static_cast<size_t>(mBoneCapacity);
    auto* block = static_cast<float*>(scope.Allocate(capacity * 64 + (capacity == 0 ? 16 : 0), 16));
    if (block == nullptr)
        return false;
    mpPose = block;
    mpContribution = block + capacity * kRowCount;
    mpAdditivePose = mpContribution + capacity;
    mpAdditiveMix = mpAdditivePose + capacity * kRowCount;
    std::memset(block, 0, capacity * 32);
    SetIdentityRows(mpAdditivePose, mBoneCapacity);
    FillPoseFloats(mpAdditiveMix, mBoneCapacity, 1.0f);
    return true;
}

bool SkeletonPose::AllocateMain(FrameTempScope& scope)
{
    if (!AllocateMainUncleared(scope))
        return false;
    std::memset(mpPose, 0, static_cast<size_t>(mBoneCapacity) * 32);
    return true;
}

bool SkeletonPose::AllocateMainUncleared(FrameTempScope& scope)
{
    const size_t capacity = static_cast<size_t>(mBoneCapacity);
    auto* block = static_cast<float*>(scope.Allocate(capacity * 32 + (capacity == 0 ? 16 : 0), 16));
    if (block == nullptr)
        return false;
    mpPose = block;
    mpContribution = block + capacity * kRowCount;
    return true;
}

void SkeletonPose::Reset(bool keepAdditive)
{
    mAdditiveCoverage = ePoseCoverage_Full;
    mpBoneWeights = PoseUnitWeights();
    mCoverage = ePoseCoverage_None;
    std::memset(mpPose, 0, sizeof(float) * kRowCount * mBoneCapacity);
    std::memset(mpContribution, 0, sizeof(float) * mBoneCapacity);
    if (keepAdditive)
    {
        ENGINE_ASSERT(mpAdditivePose != nullptr && mpAdditiveMix != nullptr);
        SetIdentityRows(mpAdditivePose, mBoneCapacity);
        FillPoseFloats(mpAdditiveMix, mBoneCapacity, 1.0f);
    }
    else
    {
        mpAdditivePose = nullptr;
        mpAdditiveMix = nullptr;
    }
}

void SkeletonPose::GetBoneTransform(const float* rows, int32_t bone, Transform& out)
{
    const float* r = rows + RowIndex(bone, 0);
    out.mTrans = Vector3(r[0], r[4], r[8]);
    out.mRot = Quaternion(r[12], r[16], r[20], r[24]);
}

void SkeletonPose::SetBoneTransform(float* rows, int32_t bone, const Transform& value)
{
    float* r = rows + RowIndex(bone, 0);
    r[0] = value.mTrans.x;
    r[4] = value.mTrans.y;
    r[8] = value.mTrans.z;
    r[12] = value.mRot.x;
    r[16] = value.mRot.y;
    r[20] = value.mRot.z;
    r[24] = value.mRot.w;
}

// The pose is a value class only: no pose record is ever made through its description.
static void DescribeSkeletonPose(MetaClassDescription* d)
{
    BeginDescription<SkeletonPose>(d, "SkeletonPose");
}

META_DESCRIPTION_GETTER(SkeletonPose, &DescribeSkeletonPose)
