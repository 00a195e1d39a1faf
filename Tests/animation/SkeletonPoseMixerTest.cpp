#include <gtest/gtest.h>

#include <cmath>

#include "MixerTestSupport.h"
#include "animation/MixerValueTypes.h"
#include "animation/SkeletonPoseCompoundValue.h"
#include "animation/SkeletonPoseMixer.h"
#include "animation/TransitionMap.h"
#include "core/memory/ThreadTempAlloc.h"
#include "support/PoseTestSkeleton.h"

namespace
{

// A pose value that writes one transform into every bone of the skeleton with the weight it is
// given as each bone's contribution, and counts its computations.
class FixedPoseValue final : public AnimationValueInterfaceBase
{
public:
    FixedPoseValue(const Transform& value, int32_t* pCalls = nullptr) : mValue(value), mpCalls(pCalls)
    {
        mFlags.Set(eAnimValue_OwnedByHolder);
    }
    MetaClassDescription* GetValueClassDescription() const override
    {
        return ::GetMetaClassDescription<SkeletonPose>();
    }
    void ComputeValue(void* pOutput, PlaybackController*, float, const float* pWeights) override
    {
        if (mpCalls != nullptr)
            ++*mpCalls;
        auto& pose = *static_cast<SkeletonPose*>(pOutput);
        float sum = 0.0f;
        if (mFlags.Test(eAnimValue_Additive))
        {
            for (int32_t b = 0; b < pose.mpSkeleton->GetBoneCount(); ++b)
                SkeletonPose::SetBoneTransform(pose.mpAdditivePose, b, mValue);
            pose.mCoverage = ePoseCoverage_None;
            return;
        }
        for (int32_t b = 0; b < pose.mpSkeleton->GetBoneCount(); ++b)
        {
            pose.SetBoneTransform(b, mValue);
            pose.mpContribution[b] = pWeights[b];
            sum += pWeights[b];
        }
        RaisePoseCoverage(pose.mCoverage, sum, pose.mBoneCapacity);
    }

    Transform mValue;
    int32_t* mpCalls;
};

Transform MovedBy(float x)
{
    return Transform(Quaternion(), Vector3(x, 0, 0));
}

struct MixerRun
{
    explicit MixerRun(const PoseSkeleton& skeleton) : mPose(&skeleton) { EXPECT_TRUE(mPose.Allocate(mScope)); }
    void Compute(AnimationMixer<SkeletonPose>& mixer) { mixer.ComputeValue(&mPose, nullptr, 0.0f, PoseUnitWeights()); }
    Transform Bone(int32_t bone) const
    {
        Transform t;
        mPose.GetBoneTransform(bone, t);
        return t;
    }

    FrameTempScope mScope;
    SkeletonPose mPose;
};

struct PoseMixerFixture : ::testing::Test
{
    AnimationMixer<SkeletonPose> mMixer;
    std::vector<Ptr<PlaybackController>> mControllers;

    PlaybackController* Add(int32_t priority, float contribution, AnimationValueInterfaceBase* value)
    {
        mControllers.push_back(MakePlayingController(priority, contribution));
        AnimationValueInterfaceBase* holder = value;
        mMixer.AddValueInfo(mControllers.back().Get(), holder, Handle<TransitionMap>(), PoseUnitWeights());
        return mControllers.back().Get();
    }
};

TEST_F(PoseMixerFixture, NoEntryOrAPausedSoleEntryLeavesTheOutputAlone)
{
    PoseTestSkeleton skeleton(4);
    MixerRun run(skeleton);
    run.mPose.SetBoneTransform(1, MovedBy(3));
    run.Compute(mMixer);
    EXPECT_EQ(run.Bone(1), MovedBy(3));

    PlaybackController* controller = Add(0, 1.0f, new FixedPoseValue(MovedBy(5)));
    controller->mFlags.Set(PlaybackController::eController_Paused);
    mMixer.mFlags.Set(eMixer_SkipPaused);
    run.Compute(mMixer);
    EXPECT_EQ(run.Bone(1), MovedBy(3));
    EXPECT_EQ(run.mPose.mCoverage, ePoseCoverage_None);
}

TEST_F(PoseMixerFixture, OneEntryWritesStraightIntoTheOutput)
{
    PoseTestSkeleton skeleton(4);
    Add(0, 0.5f, new FixedPoseValue(MovedBy(5)));
    MixerRun run(skeleton);
    run.Compute(mMixer);
    EXPECT_EQ(run.Bone(2), MovedBy(5));
    EXPECT_EQ(run.mPose.mpContribution[2], 0.5f);
    EXPECT_EQ(run.mPose.mpBoneWeights, PoseUnitWeights());
    EXPECT_EQ(run.mPose.mCoverage, ePoseCoverage_Partial);
}

TEST_F(PoseMixerFixture, EqualPrioritiesAverageByContribution)
{
    PoseTestSkeleton skeleton(4);
    Add(3, 0.25f, new FixedPoseValue(MovedBy(0)));
    Add(3, 0.75f, new FixedPoseValue(MovedBy(8)));
    MixerRun run(skeleton);
    run.Compute(mMixer);
    EXPECT_FLOAT_EQ(run.Bone(0).mTrans.x, 6.0f);
    EXPECT_FLOAT_EQ(run.mPose.mpContribution[0], 0.75f);
    EXPECT_EQ(run.mPose.mCoverage, ePoseCoverage_Partial);
}

TEST_F(PoseMixerFixture, OppositeRotationsAlignBeforeTheySum)
{
    PoseTestSkeleton skeleton(4);
    const Quaternion q(0.0f, 0.6f, 0.0f, 0.8f);
    Add(3, 0.5f, new FixedPoseValue(Transform(q, Vector3())));
    Add(3, 0.5f, new FixedPoseValue(Transform(-q, Vector3())));
    MixerRun run(skeleton);
    run.Compute(mMixer);
    // The first entry in list order keeps its side; the second is turned to it: the sum is that
    // rotation, not zero.
    const Quaternion first = static_cast<FixedPoseValue*>(mMixer.mActiveValues.mpHead->mpValue)->mValue.mRot;
    const Quaternion r = run.Bone(1).mRot;
    EXPECT_FLOAT_EQ(r.y, first.y);
    EXPECT_FLOAT_EQ(r.w, first.w);
    EXPECT_FLOAT_EQ(std::fabs(r.w), 0.8f);
}

TEST_F(PoseMixerFixture, AFullHigherGroupHidesTheLowerOnes)
{
    PoseTestSkeleton skeleton(4);
    int32_t lowCalls = 0;
    Add(10, 1.0f, new FixedPoseValue(MovedBy(2)));
    Add(5, 1.0f, new FixedPoseValue(MovedBy(9), &lowCalls));
    MixerRun run(skeleton);
    run.Compute(mMixer);
    EXPECT_EQ(lowCalls, 0);
    EXPECT_EQ(run.Bone(3), MovedBy(2));
    EXPECT_EQ(run.mPose.mCoverage, ePoseCoverage_Full);
    EXPECT_EQ(run.mPose.mpContribution[3], 1.0f);
}

TEST_F(PoseMixerFixture, APartialHigherGroupFoldsOverTheLowerOne)
{
    struct Case
    {
        uint32_t mFlags;
        float mX;
        float mContribution;
    } const cases[] = {{0, 4.0f, 1.0f}, {eMixer_Normalised, 8.0f / 3.0f, 1.5f}};
    PoseTestSkeleton skeleton(4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mFlags);
        AnimationMixer<SkeletonPose> mixer;
        mixer.mFlags.Set(c.mFlags);
        Ptr<PlaybackController> high = MakePlayingController(10, 0.5f);
        Ptr<PlaybackController> low = MakePlayingController(5, 1.0f);
        AnimationValueInterfaceBase* a = new FixedPoseValue(MovedBy(8));
        AnimationValueInterfaceBase* b = new FixedPoseValue(MovedBy(0));
        mixer.AddValueInfo(high.Get(), a, Handle<TransitionMap>(), PoseUnitWeights());
        mixer.AddValueInfo(low.Get(), b, Handle<TransitionMap>(), PoseUnitWeights());
        MixerRun run(skeleton);
        run.Compute(mixer);
        EXPECT_NEAR(run.Bone(0).mTrans.x, c.mX, 1e-5f);
        EXPECT_FLOAT_EQ(run.mPose.mpContribution[0], c.mContribution);
        EXPECT_EQ(run.mPose.mCoverage, ePoseCoverage_Full);
        EXPECT_NEAR(run.Bone(0).mRot.w, 1.0f, 1e-6f);
    }
}

TEST_F(PoseMixerFixture, AdditiveEntriesBelowAPartialGroupReachTheAdditiveLayer)
{
    PoseTestSkeleton skeleton(4);
    Add(10, 0.5f, new FixedPoseValue(MovedBy(2)));
    auto* additive = new FixedPoseValue(MovedBy(1));
    additive->mFlags.Set(eAnimValue_Additive);
    Add(5, 1.0f, additive);
    MixerRun run(skeleton);
    run.Compute(mMixer);
    Transform layer;
    SkeletonPose::GetBoneTransform(run.mPose.mpAdditivePose, 1, layer);
    EXPECT_EQ(layer.mTrans, Vector3(1, 0, 0));
    EXPECT_EQ(run.mPose.mpAdditiveMix[1], 1.0f);
    EXPECT_EQ(run.mPose.mAdditiveCoverage, ePoseCoverage_Full);
    EXPECT_EQ(run.Bone(1), MovedBy(2));
    EXPECT_EQ(run.mPose.mpContribution[1], 0.5f);
}

TEST_F(PoseMixerFixture, AHigherEntryWithoutAdditiveMixShutsTheAdditiveLayer)
{
    PoseTestSkeleton skeleton(4);
    int32_t additiveCalls = 0;
    PlaybackController* high = Add(10, 1.0f, new FixedPoseValue(MovedBy(2)));
    high->SetAdditiveMix(0.0f);
    auto* additive = new FixedPoseValue(MovedBy(1), &additiveCalls);
    additive->mFlags.Set(eAnimValue_Additive);
    Add(5, 1.0f, additive);
    MixerRun run(skeleton);
    run.Compute(mMixer);
    EXPECT_EQ(additiveCalls, 0);
    EXPECT_EQ(run.mPose.mpAdditiveMix[0], 0.0f);
    EXPECT_EQ(run.mPose.mAdditiveCoverage, ePoseCoverage_None);
    EXPECT_EQ(run.Bone(0), MovedBy(2));
    EXPECT_EQ(run.mPose.mCoverage, ePoseCoverage_Full);
}

TEST_F(PoseMixerFixture, ChildrenSeeTheAdditivePassOnlyWhileTheyCompute)
{
    PoseTestSkeleton skeleton(4);
    class PassProbe final : public AnimationValueInterfaceBase
    {
    public:
        explicit PassProbe(bool* seen) : mpSeen(seen) { mFlags.Set(eAnimValue_OwnedByHolder); }
        MetaClassDescription* GetValueClassDescription() const override
        {
            return ::GetMetaClassDescription<SkeletonPose>();
        }
        void ComputeValue(void*, PlaybackController* c, float, const float*) override
        {
            *mpSeen = c->mFlags.Test(PlaybackController::eController_AdditivePass);
        }
        bool* mpSeen;
    };
    bool seen = false;
    PlaybackController* controller = Add(0, 1.0f, new PassProbe(&seen));
    MixerRun run(skeleton);
    run.Compute(mMixer);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(controller->mFlags.Test(PlaybackController::eController_AdditivePass));
}

TEST_F(PoseMixerFixture, TransformValuesGatherIntoOneCompoundPerController)
{
    Ptr<PlaybackController> controller = MakePlayingController(0);
    for (int32_t bone = 0; bone < 3; ++bone)
    {
        auto* value = new SingleValue<Transform>(MovedBy(static_cast<float>(bone)));
        value->mName = PoseTestSkeleton::JointName(bone);
        value->mFlags.Set(eAnimValue_OwnedByHolder);
        value->mFlags.Set(SkeletonPoseCompoundValue::eCompound_Homogeneous);
        mMixer.AddValue(controller.Get(), std::unique_ptr<AnimationValueInterfaceBase>(value), HandleBase(), nullptr);
    }
    mMixer.SortValues();
    ASSERT_EQ(mMixer.mActiveValues.mCount + mMixer.mInactiveValues.mCount, 1);
    AnimationMixerValueInfo* entry = mMixer.mActiveValues.mpHead;
    ASSERT_NE(entry, nullptr);
    auto* compound = static_cast<SkeletonPoseCompoundValue*>(entry->mpValue);
    EXPECT_EQ(compound->mBlendEntries.GetSize(), 3);
    EXPECT_EQ(entry->mpWeights, PoseUnitWeights());
    EXPECT_EQ(compound->GetValueKind(), 8);

    PoseTestSkeleton skeleton(4);
    MixerRun run(skeleton);
    run.Compute(mMixer);
    EXPECT_EQ(run.Bone(2).mTrans, Vector3(2, 0, 0));
    EXPECT_EQ(run.mPose.mpContribution[3], 0.0f);
}

TEST(SkeletonPoseMixerRemapTest, BonesTakeTheHighestPriorityGroupTheyBelongTo)
{
    PoseTestSkeleton skeleton(4);
    skeleton.SetGroup(0, "A", 1.0f);
    skeleton.SetGroup(0, "B", 1.0f);
    skeleton.SetGroup(1, "B", 0.5f);
    skeleton.SetGroup(3, "A", 0.4f); // below one half: not a member
    TransitionMap map;
    auto setCurve = [&map](const char* group, int32_t priority, float value) {
        TransitionMap::TransitionMapInfo& info = map.mTransitionRemappers[String(group)];
        info.mPriority = priority;
        for (int32_t i = 0; i < info.mRemapper.mRemapKeys.mSamples.GetSize(); ++i)
            info.mRemapper.mRemapKeys.mSamples[i].mValue = value;
    };
    setCurve("A", 2, 0.0f);
    setCurve("B", 1, 1.0f);
    const float u = 0.3f;
    EXPECT_FLOAT_EQ(RemapBoneContribution(skeleton, 0, u, map), 0.0f);
    EXPECT_FLOAT_EQ(RemapBoneContribution(skeleton, 1, u, map), 1.0f);
    EXPECT_FLOAT_EQ(RemapBoneContribution(skeleton, 2, u, map), u);
    EXPECT_FLOAT_EQ(RemapBoneContribution(skeleton, 3, u, map), u);
}

TEST(SkeletonPoseMixerRemapTest, BoneWeightsFollowTheBaseSkeleton)
{
    PoseTestSkeleton skeleton(3);
    skeleton.SetBaseIndices({4, 0, 2});
    const float baseWeights[5] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    AnimationMixerValueInfo entry;
    entry.mpWeights = baseWeights;
    const float* remapped = GetPoseEntryBoneWeights(entry, skeleton, 4);
    ASSERT_NE(remapped, nullptr);
    EXPECT_EQ(remapped[0], 0.5f);
    EXPECT_EQ(remapped[1], 0.1f);
    EXPECT_EQ(remapped[2], 0.3f);
    EXPECT_EQ(remapped[3], 0.0f);
    EXPECT_EQ(GetPoseEntryBoneWeights(entry, skeleton, 4), remapped); // cached for the serial
    entry.mpWeights = PoseUnitWeights();
    EXPECT_EQ(GetPoseEntryBoneWeights(entry, skeleton, 4), PoseUnitWeights());
    delete[] entry.mpRemappedWeights;
    entry.mpRemappedWeights = nullptr;
}

TEST(SkeletonPoseMixerRemapTest, OperationSevenOfThePoseMakesItsMixer)
{
    AnimationMixerBase* mixer = CreateAnimationMixer(GetMetaClassDescription<SkeletonPose>());
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->GetValueClassDescription(), GetMetaClassDescription<SkeletonPose>());
    EXPECT_STREQ(mixer->GetMetaClassDescription()->GetName().c_str(), "AnimationMixer<SkeletonPose>");
    delete mixer;
}

} // namespace
