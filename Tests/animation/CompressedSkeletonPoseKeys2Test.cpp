#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "MixerTestSupport.h"
#include "PackedTrackSupport.h"
#include "animation/SkeletonPose.h"
#include "animation/SkeletonPoseValue.h"
#include "animation/compressed/CompressedSkeletonPoseKeys2.h"
#include "core/memory/ThreadTempAlloc.h"
#include "support/PoseBlobBuilder.h"
#include "support/PoseTestSkeleton.h"

namespace
{

using PoseBlobBuilder::Codes;
using PoseBlobBuilder::Format2;

constexpr uint32_t kTransXSteps = 1048575u;

// Bones named as skeleton joints 0..n-1; absolute translation x over [0, 20], duration 2 s.
Format2 ChannelBlob(int32_t bones)
{
    Format2 blob;
    blob.mDuration = 2.0f;
    blob.mAbsTransRange[0] = 20.0f;
    blob.mDeltaTransMin[0] = -1.0f;
    blob.mDeltaTransRange[0] = 2.0f;
    for (int32_t i = 0; i < bones; ++i)
        blob.mBones.push_back(PoseTestSkeleton::JointName(i));
    return blob;
}

Codes TransX(float x)
{
    return Codes{PoseBlobBuilder::Code(x, 0.0f, 20.0f, kTransXSteps), 0, 0};
}

// An absolute rotation of identity (c0 = c1 = c2 = 0, the rebuilt part placed at w).
Codes IdentityRotation()
{
    return Codes{Format2::RotationCode(0, true), Format2::RotationCode(0, false), Format2::RotationCode(0, false)};
}

uint32_t TimeCode(float seconds)
{
    return static_cast<uint32_t>(std::lround(seconds / 2.0f * 65535.0f));
}

struct Pose2Probe
{
    explicit Pose2Probe(const PoseSkeleton& skeleton) : mSkeleton(skeleton), mController(MakePlayingController(0)) {}

    void Compute(AnimationValueInterfaceBase& track, float time)
    {
        mScope.~FrameTempScope();
        new (&mScope) FrameTempScope();
        mPose = SkeletonPose(&mSkeleton);
        EXPECT_TRUE(mPose.Allocate(mScope));
        track.ComputeValue(&mPose, mController.Get(), time, PoseUnitWeights());
    }
    Transform Bone(int32_t bone) const
    {
        Transform t;
        mPose.GetBoneTransform(bone, t);
        return t;
    }
    CSPK2Context* Context(const void* track) const
    {
        return mController->GetObjData<CSPK2Context>(PoseValueContextName(track));
    }

    const PoseSkeleton& mSkeleton;
    Ptr<PlaybackController> mController;
    FrameTempScope mScope;
    SkeletonPose mPose;
};

TEST(CompressedSkeletonPoseKeys2Test, NewTrackIsNamedSkeletonPoseOfKindEight)
{
    CompressedSkeletonPoseKeys2 track;
    EXPECT_EQ(track.mName, Symbol("SkeletonPose"));
    EXPECT_EQ(track.GetValueKind(), 8);
    EXPECT_TRUE(track.IsEmpty());
}

TEST(CompressedSkeletonPoseKeys2Test, ChannelsInterpolateByTheirOwnKeyTimes)
{
    PoseTestSkeleton skeleton(4);
    Format2 blob = ChannelBlob(4);
    for (uint32_t bone = 0; bone < 4; ++bone)
        blob.Key(bone, true, false, 0, IdentityRotation());
    // Bone 2 has one translation key only: held at every time.
    blob.Key(2, false, false, TimeCode(0.0f), TransX(4.0f));
    blob.Key(1, false, false, TimeCode(0.0f), TransX(0.0f));
    blob.Key(1, false, false, TimeCode(1.0f), TransX(10.0f));
    // A delta of +1 at 1.5 s.
    blob.Key(1, false, true, TimeCode(1.5f), Codes{1023, 0, 0});
    const auto bytes = blob.Write();
    CompressedSkeletonPoseKeys2 track;
    ASSERT_TRUE(track.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(track.GetDataSize(), bytes.size());
    Pose2Probe probe(skeleton);
    struct Case
    {
        float mTime;
        float mBone1;
    } const cases[] = {{0.0f, 0.0f}, {0.5f, 5.0f}, {1.0f, 10.0f}, {1.25f, 10.5f}, {1.5f, 11.0f}, {1.75f, 11.5f}};
    for (const Case& c : cases)
    {
        probe.Compute(track, c.mTime);
        EXPECT_NEAR(probe.Bone(1).mTrans.x, c.mBone1, 2e-3f) << c.mTime;
        EXPECT_NEAR(probe.Bone(2).mTrans.x, 4.0f, 2e-3f) << c.mTime;
        EXPECT_NEAR(probe.Bone(1).mRot.w, 1.0f, 1e-5f);
        EXPECT_EQ(probe.mPose.mpContribution[3], 1.0f);
    }
}

TEST(CompressedSkeletonPoseKeys2Test, AFutureRecordStopsTheWholeStream)
{
    PoseTestSkeleton skeleton(4);
    Format2 blob = ChannelBlob(4);
    blob.Key(0, false, false, TimeCode(0.0f), TransX(1.0f));
    blob.Key(0, false, false, TimeCode(1.0f), TransX(2.0f));
    blob.Key(0, false, false, TimeCode(2.0f), TransX(3.0f));
    // Bone 1's first key comes after bone 0's third: at 0.5 s it is not read yet.
    blob.Key(1, false, false, TimeCode(0.0f), TransX(9.0f));
    const auto bytes = blob.Write();
    CompressedSkeletonPoseKeys2 track;
    ASSERT_TRUE(track.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));
    Pose2Probe probe(skeleton);
    probe.Compute(track, 0.5f);
    EXPECT_NEAR(probe.Bone(0).mTrans.x, 1.5f, 2e-3f);
    EXPECT_EQ(probe.Bone(1).mTrans.x, 0.0f);
    CSPK2Context* context = probe.Context(&track);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->mNextRecord, track.GetLayout().mRecordsAt + 8);

    probe.Compute(track, 1.5f);
    EXPECT_NEAR(probe.Bone(1).mTrans.x, 9.0f, 2e-3f);
    EXPECT_EQ(context->mNextRecord, track.GetLayout().mRecordsAt + 16);
    // Going back, even a little, replays from the first record.
    probe.Compute(track, 1.49f);
    EXPECT_NEAR(probe.Bone(0).mTrans.x, 2.49f, 2e-3f);
    probe.Compute(track, 0.5f);
    EXPECT_EQ(context->mNextRecord, track.GetLayout().mRecordsAt + 8);
    EXPECT_NEAR(probe.Bone(0).mTrans.x, 1.5f, 2e-3f);
}

TEST(CompressedSkeletonPoseKeys2Test, AbsoluteRotationsPlaceTheRebuiltComponentByTheRecord)
{
    PoseTestSkeleton skeleton(4);
    struct Case
    {
        uint32_t mPlace;
        float mC0;
        Quaternion mExpected;
    };
    // c0 = q x 1.34870038e-6 - 0.707106769 with q the code of 0.6; c1 = c2 = 0 (codes of 0).
    const uint32_t q0 = Format2::RotationCode(0.6f, true);
    const float c0 = static_cast<float>(q0) * 1.34870038e-6f - 0.707106769f;
    const uint32_t q1 = Format2::RotationCode(0.0f, false);
    const float c1 = static_cast<float>(q1) * 3.37174868e-7f - 0.707106769f;
    const float c3 = std::sqrt(1.0f - c0 * c0 - 2 * c1 * c1);
    const Case cases[] = {
        {0, c0, Quaternion(c0, c1, c1, c3)},
        {3, c0, Quaternion(c3, c1, c1, c0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mPlace);
        Format2 blob = ChannelBlob(4);
        blob.Key(0, true, false, 0, Codes{q0, q1, q1}, c.mPlace);
        const auto bytes = blob.Write();
        CompressedSkeletonPoseKeys2 track;
        ASSERT_TRUE(track.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));
        Pose2Probe probe(skeleton);
        probe.Compute(track, 0.0f);
        Quaternion expected = c.mExpected;
        expected.Normalize();
        const Quaternion r = probe.Bone(0).mRot;
        EXPECT_NEAR(r.x, expected.x, 1e-6f);
        EXPECT_NEAR(r.y, expected.y, 1e-6f);
        EXPECT_NEAR(r.z, expected.z, 1e-6f);
        EXPECT_NEAR(r.w, expected.w, 1e-6f);
    }
}

TEST(CompressedSkeletonPoseKeys2Test, KindsTakeValuesFromTheirOwnBuffers)
{
    // Absolute and delta translations interleave: each kind reads its own block of four.
    PoseTestSkeleton skeleton(4);
    Format2 blob = ChannelBlob(4);
    blob.Key(0, false, false, 0, TransX(2.0f));
    blob.Key(1, false, false, 0, TransX(3.0f));
    blob.Key(0, false, true, TimeCode(1.0f), Codes{1023, 0, 0});
    blob.Key(2, false, false, 0, TransX(5.0f));
    blob.Key(1, false, true, TimeCode(1.0f), Codes{0, 0, 0});
    const auto bytes = blob.Write();
    ASSERT_EQ(blob.mValues.size(), 48u); // one absolute block, one delta block
    CompressedSkeletonPoseKeys2 track;
    ASSERT_TRUE(track.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));
    Pose2Probe probe(skeleton);
    probe.Compute(track, 1.0f);
    EXPECT_NEAR(probe.Bone(0).mTrans.x, 3.0f, 2e-3f);
    EXPECT_NEAR(probe.Bone(1).mTrans.x, 2.0f, 2e-3f);
    EXPECT_NEAR(probe.Bone(2).mTrans.x, 5.0f, 2e-3f);
}

TEST(CompressedSkeletonPoseKeys2Test, EqualKeyTimesGiveTheLaterKey)
{
    PoseTestSkeleton skeleton(4);
    Format2 blob = ChannelBlob(4);
    blob.Key(0, false, false, TimeCode(0.5f), TransX(1.0f));
    blob.Key(0, false, false, TimeCode(0.5f), TransX(6.0f));
    const auto bytes = blob.Write();
    CompressedSkeletonPoseKeys2 track;
    ASSERT_TRUE(track.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));
    Pose2Probe probe(skeleton);
    probe.Compute(track, 1.0f);
    EXPECT_NEAR(probe.Bone(0).mTrans.x, 6.0f, 2e-3f);
    // A bone without records holds the reset keys: zero translation, identity rotation.
    EXPECT_EQ(probe.Bone(3), Transform());
}

TEST(CompressedSkeletonPoseKeys2Test, MirroredPlaybackWritesTheMirrorBoneNegated)
{
    PoseTestSkeleton skeleton(4);
    skeleton.PairMirrors(0, 2);
    Format2 blob = ChannelBlob(4);
    blob.Key(0, false, false, 0, TransX(3.0f));
    blob.Key(0, true, false, 0,
             Codes{Format2::RotationCode(0.0f, true), Format2::RotationCode(0.6f, false),
                   Format2::RotationCode(0.0f, false)});
    const auto bytes = blob.Write();
    CompressedSkeletonPoseKeys2 track;
    ASSERT_TRUE(track.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));
    Pose2Probe probe(skeleton);
    probe.mController->mFlags.Set(PlaybackController::eController_Mirrored);
    probe.Compute(track, 0.0f);
    EXPECT_NEAR(probe.Bone(2).mTrans.x, -3.0f, 2e-3f);
    EXPECT_NEAR(probe.Bone(2).mRot.y, -0.6f, 1e-5f);
    EXPECT_EQ(probe.mPose.mpContribution[0], 1.0f); // bone 2's blob bone maps onto bone 0
}

TEST(CompressedSkeletonPoseKeys2Test, BlobsThatBreakTheirLayoutAreRefusedAndWriteNothing)
{
    PoseTestSkeleton skeleton(4);
    struct Case
    {
        const char* mName;
        int64_t mValueBytes;
        uint32_t mBone;
        size_t mKeep;
    };
    const Case cases[] = {
        {"record names a bone past the names", -1, 5, 0}, {"value area smaller than the records read", 16, 0, 0},
        {"value area past the end", 4096, 0, 0},          {"names past the end", -1, 0, 100},
        {"shorter than the header", -1, 0, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Format2 blob = ChannelBlob(4);
        blob.Key(c.mBone, false, false, 0, TransX(1.0f));
        auto bytes = blob.Write(c.mValueBytes);
        if (c.mKeep > 0)
            bytes.resize(c.mKeep);
        CompressedSkeletonPoseKeys2 track;
        EXPECT_FALSE(track.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));
        Pose2Probe probe(skeleton);
        probe.Compute(track, 0.0f);
        EXPECT_EQ(probe.mPose.mCoverage, ePoseCoverage_None);
        EXPECT_EQ(probe.mController->GetObjDataCount(), 0);
    }
}

TEST(CompressedSkeletonPoseKeys2Test, LoadsItsBlobAndAContextCopyStartsEmpty)
{
    Format2 blob = ChannelBlob(4);
    blob.Key(0, false, false, 0, TransX(1.0f));
    const auto bytes = blob.Write();
    ByteWriter stored;
    stored.U32(static_cast<uint32_t>(bytes.size())).Append(Bytes(bytes.begin(), bytes.end()));
    PackedLoad load(stored.mBytes);
    CompressedSkeletonPoseKeys2 track;
    ASSERT_EQ(track.SerializeInAnimation(load.mContext, 0), eMetaOp_Succeed);
    EXPECT_EQ(track.GetLayout().mRecordCount, 1u);

    PoseTestSkeleton skeleton(4);
    Pose2Probe probe(skeleton);
    probe.Compute(track, 0.0f);
    CSPK2Context* context = probe.Context(&track);
    ASSERT_NE(context, nullptr);
    ASSERT_NE(context->mpChannels, nullptr);
    MetaClassDescription* d = GetMetaClassDescription<CSPK2Context>();
    EXPECT_STREQ(d->GetName().c_str(), "CSPK2Context");
    CSPK2Context copy(*context);
    EXPECT_EQ(copy.mpChannels, nullptr);
    EXPECT_EQ(copy.mpBoneMap, nullptr);
}

TEST(CompressedSkeletonPoseKeys2Test, ACopyOwnsItsBlobWhicheverGoesFirst)
{
    PoseTestSkeleton skeleton(4);
    Format2 blob = ChannelBlob(4);
    for (uint32_t bone = 0; bone < 4; ++bone)
        blob.Key(bone, true, false, 0, IdentityRotation());
    blob.Key(1, false, false, TimeCode(0.0f), TransX(0.0f));
    blob.Key(1, false, false, TimeCode(1.0f), TransX(10.0f));
    for (bool sourceFirst : {true, false})
    {
        SCOPED_TRACE(sourceFirst ? "source destroyed first" : "copy destroyed first");
        auto bytes = std::make_unique<std::vector<uint8_t>>(blob.Write());
        auto source = std::make_unique<CompressedSkeletonPoseKeys2>();
        ASSERT_TRUE(source->Attach(bytes->data(), static_cast<uint32_t>(bytes->size())));
        source->mName = Symbol("pose");
        auto copy = std::make_unique<DescribedTrackCopy<CompressedSkeletonPoseKeys2>>(*source);
        EXPECT_EQ((*copy)->mName, Symbol("pose"));
        EXPECT_EQ((*copy)->GetValueKind(), 8);
        EXPECT_EQ((*copy)->GetDataSize(), bytes->size());
        EXPECT_EQ((*copy)->GetLayout().mRecordCount, source->GetLayout().mRecordCount);
        CompressedSkeletonPoseKeys2* survivor = sourceFirst ? copy->Get() : source.get();
        if (sourceFirst)
        {
            source.reset();
            std::fill(bytes->begin(), bytes->end(), uint8_t{0xCD});
            bytes.reset();
        }
        else
            copy.reset();
        Pose2Probe probe(skeleton);
        probe.Compute(*survivor, 0.5f);
        EXPECT_NEAR(probe.Bone(1).mTrans.x, 5.0f, 2e-3f);
    }
    // An empty track copies as empty, owning nothing.
    CompressedSkeletonPoseKeys2 empty;
    CompressedSkeletonPoseKeys2 emptyCopy(empty);
    EXPECT_TRUE(emptyCopy.IsEmpty());
    EXPECT_EQ(emptyCopy.GetDataSize(), 0u);
}

TEST(CompressedSkeletonPoseKeys2Test, SerializeDataWritesTheCountAndBlobAndReadsAnOwnedCopy)
{
    Format2 blob = ChannelBlob(4);
    blob.Key(0, false, false, 0, TransX(2.0f));
    const auto bytes = blob.Write();
    CompressedSkeletonPoseKeys2 original;
    ASSERT_TRUE(original.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));

    int32_t written = 0;
    const Bytes stream = WriteStreamWith([&](MetaStream& s) { return original.SerializeData(s); }, &written);
    EXPECT_EQ(written, eMetaOp_Succeed);
    const Bytes section = DefaultSection(stream);
    ASSERT_EQ(section.size(), 4 + bytes.size());
    EXPECT_EQ(ReadU32(section, 0), bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), section.begin() + 4));

    auto loaded = std::make_unique<CompressedSkeletonPoseKeys2>();
    ASSERT_EQ(ReadStreamWith(stream, [&](MetaStream& s) { return loaded->SerializeData(s); }), eMetaOp_Succeed);
    EXPECT_EQ(loaded->GetDataSize(), bytes.size());
    EXPECT_EQ(loaded->GetLayout().mRecordCount, original.GetLayout().mRecordCount);
    PoseTestSkeleton skeleton(4);
    Pose2Probe fromOriginal(skeleton);
    fromOriginal.Compute(original, 0.0f);
    Pose2Probe fromLoaded(skeleton);
    fromLoaded.Compute(*loaded, 0.0f);
    EXPECT_EQ(fromLoaded.Bone(0), fromOriginal.Bone(0));
    EXPECT_NEAR(fromLoaded.Bone(0).mTrans.x, 2.0f, 1e-3f); // quantised
    // The copy belongs to the track: reading again over it, and the destructor, free it (the
    // sanitizer build would report a leak or a double free).
    ASSERT_EQ(ReadStreamWith(stream, [&](MetaStream& s) { return loaded->SerializeData(s); }), eMetaOp_Succeed);
    loaded.reset();
}

TEST(CompressedSkeletonPoseKeys2Test, SerializeDataRefusesABrokenOrTruncatedBlob)
{
    Format2 blob = ChannelBlob(4);
    blob.Key(0, false, false, 0, TransX(1.0f));
    auto bytes = blob.Write();
    struct Case
    {
        const char* mName;
        Bytes mSection;
    };
    ByteWriter broken;
    broken.U32(8).U32(0).U32(0); // too short to hold a header
    ByteWriter truncated;
    truncated.U32(static_cast<uint32_t>(bytes.size()) + 64).Append(Bytes(bytes.begin(), bytes.end()));
    ByteWriter empty;
    empty.U32(0);
    const Case cases[] = {
        {"a blob that breaks its layout", broken.mBytes},
        {"a count beyond the section", truncated.mBytes},
        {"no blob at all", empty.mBytes},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        CompressedSkeletonPoseKeys2 track;
        ASSERT_TRUE(track.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));
        EXPECT_EQ(ReadStreamWith(MakeStream(c.mSection), [&](MetaStream& s) { return track.SerializeData(s); }),
                  eMetaOp_Fail);
        EXPECT_TRUE(track.IsEmpty());
        EXPECT_EQ(track.GetDataSize(), 0u);
    }
}

} // namespace
