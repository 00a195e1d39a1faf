#include <gtest/gtest.h>

#include "MixerTestSupport.h"
#include "animation/SkeletonPose.h"
#include "animation/SkeletonPoseCompoundValue.h"
#include "animation/SkeletonPoseValue.h"
#include "core/memory/ThreadTempAlloc.h"
#include "support/ConsoleCapture.h"
#include "support/PoseTestSkeleton.h"

namespace
{

// A per-bone value of joint `bone` holding a translation, owned by its holder.
SingleValue<Transform>* BoneValue(int32_t bone, float x, bool additive = false, bool homogeneous = true)
{
    auto* value = new SingleValue<Transform>(Transform(Quaternion(), Vector3(x, 1.0f, 0.0f)));
    value->mName = PoseTestSkeleton::JointName(bone);
    value->mFlags.Set(eAnimValue_OwnedByHolder);
    if (homogeneous)
        value->mFlags.Set(SkeletonPoseCompoundValue::eCompound_Homogeneous);
    if (additive)
        value->mFlags.Set(eAnimValue_Additive);
    return value;
}

struct CompoundPose
{
    explicit CompoundPose(const PoseSkeleton& skeleton) : mPose(&skeleton) { EXPECT_TRUE(mPose.Allocate(mScope)); }
    Transform Main(int32_t bone) const
    {
        Transform t;
        mPose.GetBoneTransform(bone, t);
        return t;
    }

    FrameTempScope mScope;
    SkeletonPose mPose;
};

TEST(SkeletonPoseCompoundValueTest, CreatorsRecipeNamesOwnsAndCopiesBits)
{
    SingleValue<Transform>* first = BoneValue(0, 1.0f);
    first->mFlags.Set(0x80000);
    SkeletonPoseCompoundValue* compound = SkeletonPoseCompoundValue::Create(Symbol("SkeletonPose"), first);
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(compound->GetValueKind(), 8);
    EXPECT_TRUE(compound->mFlags.Test(eAnimValue_OwnedByHolder));
    EXPECT_TRUE(compound->mFlags.Test(0x80000));
    EXPECT_TRUE(compound->AddEntry(first, 1.0f));
    EXPECT_TRUE(compound->mFlags.Test(SkeletonPoseCompoundValue::eCompound_Homogeneous));
    EXPECT_EQ(compound->GetValueClassDescription(), GetMetaClassDescription<SkeletonPose>());
    delete compound; // deletes the owned per-bone value too
}

TEST(SkeletonPoseCompoundValueTest, AddEntryRefusesIgnoresAndSortsValues)
{
    SkeletonPoseCompoundValue compound;
    ConsoleCapture console;
    EXPECT_FALSE(compound.AddEntry(nullptr, 1.0f));
    SingleValue<Transform>* plain = BoneValue(0, 1.0f, false, false);
    EXPECT_FALSE(compound.AddEntry(plain, 1.0f));
    delete plain;
    EXPECT_EQ(compound.mFlags.mFlags, 0u);
    EXPECT_TRUE(console.Lines().empty());

    EXPECT_TRUE(compound.AddEntry(BoneValue(1, 1.0f), 1.0f));
    SingleValue<Transform>* same = BoneValue(1, 5.0f);
    EXPECT_TRUE(compound.AddEntry(same, 1.0f)); // the first of a name wins
    delete same;
    SingleValue<Transform>* faint = BoneValue(2, 1.0f);
    EXPECT_TRUE(compound.AddEntry(faint, 1e-5f));
    delete faint;
    EXPECT_EQ(compound.mBlendEntries.GetSize(), 1);
    EXPECT_TRUE(compound.AddEntry(BoneValue(3, 1.0f, true), 1.0f));
    EXPECT_EQ(compound.mAdditiveEntries.GetSize(), 1);
    EXPECT_TRUE(compound.mFlags.Test(eAnimValue_Additive));
    EXPECT_TRUE(compound.HasEntry(PoseTestSkeleton::JointName(3)));
    // The names come from the entries' values, which their homogeneous flag keeps out of gathering.
    Set<Symbol> names;
    compound.AddValueNames(names);
    EXPECT_EQ(names.size(), 0u);
    compound.mAdditiveEntries[0].mpBoneValue->mFlags.Clear(SkeletonPoseCompoundValue::eCompound_Homogeneous);
    compound.AddValueNames(names);
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(names.count(PoseTestSkeleton::JointName(3)), 1u);

    // A compound holding entries without the homogeneous flag refuses and says why.
    compound.mFlags.Clear(SkeletonPoseCompoundValue::eCompound_Homogeneous);
    SingleValue<Transform>* late = BoneValue(4, 1.0f);
    EXPECT_FALSE(compound.AddEntry(late, 1.0f));
    delete late;
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0].text, std::string("Animation : Attempt to mix homogenous and non homogenous data in "
                                                   "skeleton for bone ") +
                                           PoseTestSkeleton::JointName(4).AsString());
}

TEST(SkeletonPoseCompoundValueTest, EntriesWriteTheirBonesWithTheirContributions)
{
    PoseTestSkeleton skeleton(4);
    skeleton.PairMirrors(0, 1);
    SkeletonPoseCompoundValue compound;
    ASSERT_TRUE(compound.AddEntry(BoneValue(0, 3.0f), 0.5f));
    ASSERT_TRUE(compound.AddEntry(BoneValue(2, 4.0f), 1.0f));
    ASSERT_TRUE(compound.AddEntry(BoneValue(7, 4.0f), 1.0f)); // not a joint: skipped
    Ptr<PlaybackController> controller = MakePlayingController(0);
    const float weights[4] = {0.8f, 1.0f, 1e-5f, 1.0f};
    CompoundPose out(skeleton);
    compound.ComputeValue(&out.mPose, controller.Get(), 0.0f, weights);
    EXPECT_FLOAT_EQ(out.mPose.mpContribution[0], 0.4f);
    EXPECT_EQ(out.Main(0).mTrans, Vector3(3.0f, 1.0f, 0.0f));
    EXPECT_EQ(out.mPose.mpContribution[2], 0.0f); // bone weight 1e-5: not computed
    EXPECT_EQ(out.mPose.mCoverage, ePoseCoverage_Partial);

    // Mirrored: the entry of bone 0 writes bone 1, translation x negated.
    controller->mFlags.Set(PlaybackController::eController_Mirrored);
    CompoundPose mirrored(skeleton);
    compound.ComputeValue(&mirrored.mPose, controller.Get(), 0.0f, PoseUnitWeights());
    EXPECT_EQ(mirrored.Main(1).mTrans, Vector3(-3.0f, 1.0f, 0.0f));
    EXPECT_EQ(mirrored.mPose.mpContribution[0], 0.0f);
    EXPECT_EQ(compound.mBlendEntries[0].mBoneIndex, 1);
}

TEST(SkeletonPoseCompoundValueTest, ThirtyBonesAtFullWeightArePartial)
{
    PoseTestSkeleton skeleton(30);
    SkeletonPoseCompoundValue compound;
    for (int32_t bone = 0; bone < 30; ++bone)
        ASSERT_TRUE(compound.AddEntry(BoneValue(bone, 1.0f), 1.0f));
    Ptr<PlaybackController> controller = MakePlayingController(0);
    CompoundPose out(skeleton);
    compound.ComputeValue(&out.mPose, controller.Get(), 0.0f, PoseUnitWeights());
    EXPECT_EQ(out.mPose.mCoverage, ePoseCoverage_Partial);
}

TEST(SkeletonPoseCompoundValueTest, AdditiveEntriesFillTheAdditiveRowsAndZeroTheMainRows)
{
    PoseTestSkeleton skeleton(4);
    SkeletonPoseCompoundValue compound;
    ASSERT_TRUE(compound.AddEntry(BoneValue(2, 6.0f, true), 1.0f));
    Ptr<PlaybackController> controller = MakePlayingController(0);
    CompoundPose out(skeleton);
    out.mPose.SetBoneTransform(2, Transform(Quaternion(), Vector3(9, 9, 9)));
    compound.ComputeValue(&out.mPose, controller.Get(), 0.0f, PoseUnitWeights());
    Transform additive;
    SkeletonPose::GetBoneTransform(out.mPose.mpAdditivePose, 2, additive);
    EXPECT_EQ(additive.mTrans, Vector3(6.0f, 1.0f, 0.0f));
    EXPECT_EQ(out.Main(2), Transform(Quaternion(0, 0, 0, 0), Vector3()));
    EXPECT_EQ(out.mPose.mpContribution[2], 0.0f);
}

} // namespace
