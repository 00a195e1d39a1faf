#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MixerTestSupport.h"
#include "PackedTrackSupport.h"
#include "animation/KeyframedValueInterface.h"
#include "animation/SkeletonPose.h"
#include "animation/SkeletonPoseValue.h"
#include "core/memory/ThreadTempAlloc.h"
#include "support/PoseTestSkeleton.h"

namespace
{

struct PoseKey
{
    float mTime;
    std::vector<Transform> mValues;
    int32_t mTangent = eTangentKnot;
};

Transform Moved(float x, float y = 0.0f, float z = 0.0f)
{
    return Transform(Quaternion(), Vector3(x, y, z));
}

// A value over the named joints with one tangent mode per sample.
void FillPoseValue(SkeletonPoseValue& value, const std::vector<int32_t>& joints, const std::vector<PoseKey>& keys)
{
    for (int32_t joint : joints)
        value.mBones.Push(SkeletonPoseValue::BoneEntry{PoseTestSkeleton::JointName(joint), 0});
    for (const PoseKey& key : keys)
    {
        SkeletonPoseValue::Sample* sample = value.mSamples.AddDefault();
        sample->mTime = key.mTime;
        for (const Transform& t : key.mValues)
        {
            sample->mValues.Push(t);
            sample->mTangents.Push(key.mTangent);
        }
    }
    value.FixupSamples();
}

// A pose allocated for the skeleton and computed by the value at the time.
struct ComputedPose
{
    ComputedPose(const PoseSkeleton& skeleton) : mPose(&skeleton) { EXPECT_TRUE(mPose.Allocate(mScope)); }
    Transform Main(int32_t bone) const
    {
        Transform t;
        mPose.GetBoneTransform(bone, t);
        return t;
    }
    Transform Additive(int32_t bone) const
    {
        Transform t;
        SkeletonPose::GetBoneTransform(mPose.mpAdditivePose, bone, t);
        return t;
    }

    FrameTempScope mScope;
    SkeletonPose mPose;
};

void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(SkeletonPoseValueTest, NoSamplesLeavesThePoseUntouched)
{
    PoseTestSkeleton skeleton(4);
    SkeletonPoseValue value;
    FillPoseValue(value, {0, 1}, {});
    Ptr<PlaybackController> controller = MakePlayingController(0);
    ComputedPose out(skeleton);
    out.mPose.SetBoneTransform(0, Moved(7));
    value.ComputeValue(&out.mPose, controller.Get(), 0.5f, PoseUnitWeights());
    EXPECT_EQ(out.Main(0), Moved(7));
    EXPECT_EQ(out.mPose.mCoverage, ePoseCoverage_None);
    EXPECT_EQ(controller->GetObjDataCount(), 0);
}

TEST(SkeletonPoseValueTest, SamplesAreChosenAndInterpolatedByTime)
{
    PoseTestSkeleton skeleton(4);
    struct Case
    {
        const char* mName;
        std::vector<PoseKey> mKeys;
        float mTime;
        float mExpectedX;
    };
    const Case cases[] = {
        {"knot blend", {{0, {Moved(0)}}, {1, {Moved(2)}}}, 0.25f, 0.5f},
        {"before the first", {{1, {Moved(3)}, eTangentSmooth}, {2, {Moved(5)}, eTangentSmooth}}, 0.0f, 3.0f},
        {"one sample", {{1, {Moved(3)}, eTangentFlat}}, 9.0f, 3.0f},
        {"at the last", {{0, {Moved(0)}}, {1, {Moved(2)}}}, 1.0f, 2.0f},
        {"past the last", {{0, {Moved(0)}}, {1, {Moved(2)}}}, 4.0f, 2.0f},
        {"stepped holds", {{0, {Moved(1)}, eTangentStepped}, {1, {Moved(2)}}}, 0.99f, 1.0f},
        // Smooth first and last: the points around are the samples themselves, so the cubic is
        // the Catmull-Rom segment with doubled ends: at 0.5 exactly halfway.
        {"smooth ends", {{0, {Moved(0)}, eTangentSmooth}, {1, {Moved(2)}, eTangentSmooth}}, 0.5f, 1.0f},
        // Flat on both: P = B and N = A, the Catmull-Rom of (2, 0, 2, 0) at 0.5.
        {"flat ends", {{0, {Moved(0)}, eTangentFlat}, {1, {Moved(2)}, eTangentFlat}}, 0.5f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        SkeletonPoseValue value;
        FillPoseValue(value, {1}, c.mKeys);
        Ptr<PlaybackController> controller = MakePlayingController(0);
        ComputedPose out(skeleton);
        value.ComputeValue(&out.mPose, controller.Get(), c.mTime, PoseUnitWeights());
        ExpectNear(out.Main(1).mTrans, Vector3(c.mExpectedX, 0, 0));
        EXPECT_EQ(out.mPose.mpContribution[1], 1.0f);
        EXPECT_EQ(out.mPose.mpContribution[0], 0.0f);
    }
}

TEST(SkeletonPoseValueTest, SmoothInteriorSamplesUseTheirNeighbours)
{
    // Four samples on a line x = 2t: the spline through neighbours stays on the line.
    PoseTestSkeleton skeleton(4);
    SkeletonPoseValue value;
    FillPoseValue(value, {0},
                  {{0, {Moved(0)}, eTangentSmooth},
                   {1, {Moved(2)}, eTangentSmooth},
                   {2, {Moved(4)}, eTangentSmooth},
                   {3, {Moved(6)}, eTangentSmooth}});
    Ptr<PlaybackController> controller = MakePlayingController(0);
    ComputedPose out(skeleton);
    value.ComputeValue(&out.mPose, controller.Get(), 1.25f, PoseUnitWeights());
    ExpectNear(out.Main(0).mTrans, Vector3(2.5f, 0, 0));
}

TEST(SkeletonPoseValueTest, MirroredControllerWritesTheMirrorBoneNegated)
{
    PoseTestSkeleton skeleton(4);
    skeleton.PairMirrors(1, 2);
    SkeletonPoseValue value;
    const Quaternion rotation(0.1f, 0.2f, 0.3f, 0.927362f);
    FillPoseValue(value, {1}, {{0, {Transform(rotation, Vector3(1, 2, 3))}}});
    Ptr<PlaybackController> controller = MakePlayingController(0);
    controller->mFlags.Set(PlaybackController::eController_Mirrored);
    ComputedPose out(skeleton);
    value.ComputeValue(&out.mPose, controller.Get(), 0.0f, PoseUnitWeights());
    const Transform written = out.Main(2);
    ExpectNear(written.mTrans, Vector3(-1, 2, 3));
    Quaternion normalised = rotation;
    normalised.Normalize();
    EXPECT_NEAR(written.mRot.x, normalised.x, 1e-6f);
    EXPECT_NEAR(written.mRot.y, -normalised.y, 1e-6f);
    EXPECT_NEAR(written.mRot.z, -normalised.z, 1e-6f);
    EXPECT_NEAR(written.mRot.w, normalised.w, 1e-6f);
    EXPECT_EQ(out.mPose.mpContribution[1], 0.0f);
    EXPECT_EQ(out.mPose.mpContribution[2], 1.0f);
}

TEST(SkeletonPoseValueTest, CoverageCountsTheRoundedCapacity)
{
    for (int32_t bones : {30, 32})
    {
        PoseTestSkeleton skeleton(bones);
        std::vector<int32_t> joints;
        std::vector<Transform> values;
        for (int32_t i = 0; i < bones; ++i)
        {
            joints.push_back(i);
            values.push_back(Moved(static_cast<float>(i)));
        }
        SkeletonPoseValue value;
        FillPoseValue(value, joints, {{0, values}});
        Ptr<PlaybackController> controller = MakePlayingController(0);
        ComputedPose out(skeleton);
        value.ComputeValue(&out.mPose, controller.Get(), 0.0f, PoseUnitWeights());
        EXPECT_EQ(out.mPose.mCoverage, bones == 30 ? ePoseCoverage_Partial : ePoseCoverage_Full) << bones;
    }
}

TEST(SkeletonPoseValueTest, AdditiveValueScalesByBoneWeightAndReportsNoCoverage)
{
    PoseTestSkeleton skeleton(4);
    SkeletonPoseValue value;
    const float angle = 1.0f;
    const Quaternion rotation(0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2));
    FillPoseValue(value, {0}, {{0, {Transform(rotation, Vector3(4, 0, 0))}}});
    value.mFlags.Set(eAnimValue_Additive);
    Ptr<PlaybackController> controller = MakePlayingController(0);
    ComputedPose out(skeleton);
    out.mPose.mCoverage = ePoseCoverage_Full;
    const float weights[4] = {0.5f, 1, 1, 1};
    value.ComputeValue(&out.mPose, controller.Get(), 0.0f, weights);
    const Transform written = out.Additive(0);
    ExpectNear(written.mTrans, Vector3(2, 0, 0));
    EXPECT_NEAR(written.mRot.z, std::sin(angle / 4), 1e-5f);
    EXPECT_NEAR(written.mRot.w, std::cos(angle / 4), 1e-5f);
    EXPECT_EQ(out.mPose.mCoverage, ePoseCoverage_None);
    EXPECT_EQ(out.mPose.mpContribution[0], 0.0f);
    EXPECT_EQ(out.Main(0), Transform(Quaternion(0, 0, 0, 0), Vector3()));
}

TEST(SkeletonPoseValueTest, EachControllerKeepsItsOwnBindingAndRebindsOnChange)
{
    PoseTestSkeleton skeleton(4);
    skeleton.PairMirrors(0, 3);
    SkeletonPoseValue value;
    FillPoseValue(value, {0, 9}, {{0, {Moved(1), Moved(2)}}});
    Ptr<PlaybackController> first = MakePlayingController(0);
    Ptr<PlaybackController> second = MakePlayingController(0);
    {
        ComputedPose out(skeleton);
        value.ComputeValue(&out.mPose, first.Get(), 0.0f, PoseUnitWeights());
        value.ComputeValue(&out.mPose, second.Get(), 0.0f, PoseUnitWeights());
    }
    const Symbol name = PoseValueContextName(&value);
    auto* firstContext = first->GetObjData<SkeletonPoseValueContext>(name);
    auto* secondContext = second->GetObjData<SkeletonPoseValueContext>(name);
    ASSERT_NE(firstContext, nullptr);
    ASSERT_NE(secondContext, nullptr);
    EXPECT_NE(firstContext, secondContext);
    EXPECT_EQ(firstContext->mpBoneIndices[0], 0);
    EXPECT_EQ(firstContext->mpBoneIndices[1], -1); // joint 9 is not in the skeleton

    first->mFlags.Set(PlaybackController::eController_Mirrored);
    {
        ComputedPose out(skeleton);
        value.ComputeValue(&out.mPose, first.Get(), 0.0f, PoseUnitWeights());
        EXPECT_EQ(out.mPose.mpContribution[3], 1.0f);
    }
    EXPECT_EQ(first->GetObjData<SkeletonPoseValueContext>(name), firstContext); // rebuilt in place
    EXPECT_EQ(firstContext->mpBoneIndices[0], 3);
    EXPECT_TRUE(firstContext->mbMirrored);
    EXPECT_EQ(secondContext->mpBoneIndices[0], 0);
    EXPECT_FALSE(secondContext->mbMirrored);

    skeleton.Renew();
    EXPECT_NE(secondContext->mSkeletonSerial, skeleton.GetSerial());
    {
        ComputedPose out(skeleton);
        value.ComputeValue(&out.mPose, second.Get(), 0.0f, PoseUnitWeights());
    }
    EXPECT_EQ(secondContext->mSkeletonSerial, skeleton.GetSerial());
    EXPECT_EQ(first->GetObjDataCount(), 1);
}

TEST(SkeletonPoseValueTest, DescriptionListsMembersAndNamesAreGathered)
{
    SkeletonPoseValue value;
    FillPoseValue(value, {0, 1}, {});
    value.mBones[1].mFlags = SkeletonPoseValue::eBoneEntry_SkipName;
    Set<Symbol> names;
    value.AddValueNames(names);
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(names.count(PoseTestSkeleton::JointName(0)), 1u);

    MetaClassDescription* d = value.GetMetaClassDescription();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->GetName().c_str(), "SkeletonPoseValue");
    std::vector<std::string> members;
    for (MetaMemberDescription* m = d->mpFirstMember; m != nullptr; m = m->mpNextMember)
        members.push_back(m->mpName);
    EXPECT_EQ(members, (std::vector<std::string>{"Baseclass_AnimationValueInterfaceBase", "mBones", "mSamples"}));
    EXPECT_EQ(value.GetValueClassDescription(), GetMetaClassDescription<SkeletonPose>());
    EXPECT_EQ(value.Clone(), nullptr);
}

TEST(SkeletonPoseValueTest, LoadRefusesSamplesThatDisagreeWithTheBoneEntries)
{
    SkeletonPoseValue good;
    FillPoseValue(good, {0, 1}, {{0, {Moved(1), Moved(2)}}, {1, {Moved(3), Moved(4)}}});
    {
        PackedLoad load(DefaultSection(WriteObject(good)));
        SkeletonPoseValue loaded;
        ASSERT_EQ(loaded.SerializeInAnimation(load.mContext, 0), eMetaOp_Succeed);
        ASSERT_EQ(loaded.mSamples.GetSize(), 2);
        EXPECT_EQ(loaded.mSamples[1].mValues[1], Moved(4));
        EXPECT_EQ(loaded.mBones[1].mName, PoseTestSkeleton::JointName(1));
    }
    SkeletonPoseValue bad;
    FillPoseValue(bad, {0, 1}, {{0, {Moved(1), Moved(2)}}, {1, {Moved(3)}}});
    PackedLoad load(DefaultSection(WriteObject(bad)));
    SkeletonPoseValue loaded;
    EXPECT_EQ(loaded.SerializeInAnimation(load.mContext, 0), eMetaOp_Fail);
}

TEST(SkeletonPoseValueTest, SerializeKeysWritesAndReadsTheWholeValue)
{
    SkeletonPoseValue original;
    FillPoseValue(original, {0, 1}, {{0, {Moved(1), Moved(2)}}, {1, {Moved(3), Moved(4)}}});
    original.mBones[1].mFlags = SkeletonPoseValue::eBoneEntry_SkipName;
    original.mSamples[1].mTangents[0] = 2;
    int32_t written = 0;
    const Bytes stream = WriteStreamWith([&](MetaStream& s) { return original.SerializeKeys(s); }, &written);
    ASSERT_EQ(written, eMetaOp_Succeed);
    // The same bytes as the member-wise serialisation of the value's description.
    EXPECT_EQ(DefaultSection(stream), DefaultSection(WriteObject(original)));

    SkeletonPoseValue loaded;
    ASSERT_EQ(ReadStreamWith(stream, [&](MetaStream& s) { return loaded.SerializeKeys(s); }), eMetaOp_Succeed);
    ASSERT_EQ(loaded.mBones.GetSize(), 2);
    for (int32_t b = 0; b < 2; ++b)
    {
        EXPECT_EQ(loaded.mBones[b].mName, original.mBones[b].mName);
        EXPECT_EQ(loaded.mBones[b].mFlags, original.mBones[b].mFlags);
    }
    ASSERT_EQ(loaded.mSamples.GetSize(), 2);
    for (int32_t k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(loaded.mSamples[k].mTime, original.mSamples[k].mTime);
        EXPECT_EQ(loaded.mSamples[k].mRecipTimeToNextSample, original.mSamples[k].mRecipTimeToNextSample);
        for (int32_t b = 0; b < 2; ++b)
        {
            EXPECT_EQ(loaded.mSamples[k].mValues[b], original.mSamples[k].mValues[b]);
            EXPECT_EQ(loaded.mSamples[k].mTangents[b], original.mSamples[k].mTangents[b]);
        }
    }

    // Samples that disagree with the bone entries are refused when read back.
    SkeletonPoseValue bad;
    FillPoseValue(bad, {0, 1}, {{0, {Moved(1), Moved(2)}}, {1, {Moved(3)}}});
    const Bytes badStream = WriteObject(bad);
    SkeletonPoseValue refused;
    EXPECT_EQ(ReadStreamWith(badStream, [&](MetaStream& s) { return refused.SerializeKeys(s); }), eMetaOp_Fail);
}

} // namespace
