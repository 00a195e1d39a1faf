// A skeleton's pose update as the skeleton instance runs it: a pose mixer made by operation 7 of
// the pose type, whole-skeleton values and per-bone transforms added to it, one pose allocated from
// the frame scratch and computed with unit weights, every bone read back with its contribution.

#include <gtest/gtest.h>

#include "MixerTestSupport.h"
#include "animation/MixerValueTypes.h"
#include "animation/SkeletonPoseCompoundValue.h"
#include "animation/SkeletonPoseMixer.h"
#include "animation/SkeletonPoseValue.h"
#include "animation/compressed/CompressedSkeletonPoseKeys.h"
#include "core/memory/ThreadTempAlloc.h"
#include "support/PoseBlobBuilder.h"
#include "support/PoseTestSkeleton.h"

namespace
{

// A keyframed pose value holding every joint at translation x = `x`, owned by its holder.
SkeletonPoseValue* HeldPose(int32_t joints, float x)
{
    auto* value = new SkeletonPoseValue();
    value->mFlags.Set(eAnimValue_OwnedByHolder);
    SkeletonPoseValue::Sample* sample = value->mSamples.AddDefault();
    for (int32_t j = 0; j < joints; ++j)
    {
        value->mBones.Push(SkeletonPoseValue::BoneEntry{PoseTestSkeleton::JointName(j), 0});
        sample->mValues.Push(Transform(Quaternion(), Vector3(x, 0, 0)));
        sample->mTangents.Push(2);
    }
    value->FixupSamples();
    return value;
}

TEST(SkeletonPoseUpdateTest, AnUpdateReadsEveryBoneBackFromTheMixedPose)
{
    PoseTestSkeleton skeleton(8);
    std::unique_ptr<AnimationMixerBase> mixer(CreateAnimationMixer(GetMetaClassDescription<SkeletonPose>()));
    ASSERT_NE(mixer, nullptr);

    // A compressed clip at priority 1 over all bones, a keyframed pose at priority 5 at half weight.
    PoseBlobBuilder::Format1 blob;
    blob.mAbsTransRange[0] = 20.0f;
    for (int32_t j = 0; j < 8; ++j)
        blob.mBones.push_back(PoseTestSkeleton::JointName(j));
    blob.mTimes = {0.0f};
    PoseBlobBuilder::BoneKey key;
    key.mTrans.x = PoseBlobBuilder::Code(4.0f, 0.0f, 20.0f, 1048575u);
    key.mRot = {PoseBlobBuilder::RotationCode(0, true), PoseBlobBuilder::RotationCode(0, false),
                PoseBlobBuilder::RotationCode(0, false)};
    blob.mAbsolute = {std::vector<PoseBlobBuilder::BoneKey>(8, key)};
    const auto bytes = blob.Write();
    auto* clip = new CompressedSkeletonPoseKeys();
    ASSERT_TRUE(clip->Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));
    clip->mFlags.Set(eAnimValue_OwnedByHolder);
    Ptr<PlaybackController> low = MakePlayingController(1);
    Ptr<PlaybackController> high = MakePlayingController(5, 0.5f);
    mixer->AddValue(low.Get(), std::unique_ptr<AnimationValueInterfaceBase>(clip), HandleBase(), PoseUnitWeights());
    mixer->AddValue(high.Get(), std::unique_ptr<AnimationValueInterfaceBase>(HeldPose(8, 8.0f)), HandleBase(),
                    PoseUnitWeights());

    // A per-bone transform for the controller that already drives a whole pose gets a compound of
    // its own: only a compound takes further bones.
    auto* bone = new SingleValue<Transform>(Transform(Quaternion(), Vector3(1, 0, 0)));
    bone->mName = PoseTestSkeleton::JointName(0);
    bone->mFlags.Set(eAnimValue_OwnedByHolder);
    bone->mFlags.Set(SkeletonPoseCompoundValue::eCompound_Homogeneous);
    mixer->AddValue(high.Get(), std::unique_ptr<AnimationValueInterfaceBase>(bone), HandleBase(), nullptr);
    mixer->SortValues();
    EXPECT_EQ(mixer->mActiveValues.mCount, 3);

    FrameTempScope scope;
    SkeletonPose pose(&skeleton);
    ASSERT_TRUE(pose.Allocate(scope));
    mixer->ComputeValue(&pose, nullptr, 0.0f, PoseUnitWeights());
    EXPECT_EQ(pose.mCoverage, ePoseCoverage_Full);
    for (int32_t b = 0; b < skeleton.GetBoneCount(); ++b)
    {
        Transform t;
        SkeletonPose::GetBoneTransform(pose.mpPose, b, t);
        // The half-weight group moves the clip's 4 half way toward its own value.
        const float expected = b == 0 ? 4.0f + (4.5f - 4.0f) * 0.5f : 6.0f;
        EXPECT_NEAR(t.mTrans.x, expected, 1e-3f) << b;
        EXPECT_NEAR(t.mRot.w, 1.0f, 1e-5f) << b;
        EXPECT_FLOAT_EQ(pose.mpContribution[b], 1.0f) << b;
    }
}

} // namespace
