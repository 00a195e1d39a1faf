#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "MixerTestSupport.h"
#include "PackedTrackSupport.h"
#include "animation/SkeletonPose.h"
#include "animation/SkeletonPoseValue.h"
#include "animation/compressed/CompressedSkeletonPoseKeys.h"
#include "core/memory/ThreadTempAlloc.h"
#include "support/PoseBlobBuilder.h"
#include "support/PoseTestSkeleton.h"

namespace
{

using PoseBlobBuilder::BoneKey;
using PoseBlobBuilder::Codes;

constexpr uint32_t kAbsX = 1048575u;

// A blob of `bones` joints (bone i named as skeleton joint i) whose absolute translation x over
// [0, 20] takes the given values at keys 0, 1, 2...; rotations identity.
PoseBlobBuilder::Format1 LinearBlob(int32_t bones, const std::vector<float>& xs)
{
    PoseBlobBuilder::Format1 blob;
    blob.mAbsTransRange[0] = 20.0f;
    for (int32_t i = 0; i < bones; ++i)
        blob.mBones.push_back(PoseTestSkeleton::JointName(i));
    BoneKey identity;
    identity.mRot = {PoseBlobBuilder::RotationCode(0, true), PoseBlobBuilder::RotationCode(0, false),
                     PoseBlobBuilder::RotationCode(0, false)};
    for (size_t k = 0; k < xs.size(); ++k)
    {
        blob.mTimes.push_back(static_cast<float>(k));
        std::vector<BoneKey> key(static_cast<size_t>(bones), identity);
        for (BoneKey& bone : key)
            bone.mTrans.x = PoseBlobBuilder::Code(xs[k], 0.0f, 20.0f, kAbsX);
        blob.mAbsolute.push_back(key);
    }
    return blob;
}

// Evaluates a track into a fresh pose of the skeleton.
struct PoseProbe
{
    explicit PoseProbe(const PoseSkeleton& skeleton) : mSkeleton(skeleton), mController(MakePlayingController(0)) {}

    SkeletonPose& Compute(AnimationValueInterfaceBase& track, float time, const float* weights = nullptr)
    {
        mScope.~FrameTempScope();
        new (&mScope) FrameTempScope();
        mPose = SkeletonPose(&mSkeleton);
        EXPECT_TRUE(mPose.Allocate(mScope));
        track.ComputeValue(&mPose, mController.Get(), time, weights != nullptr ? weights : PoseUnitWeights());
        return mPose;
    }
    Transform Bone(int32_t bone) const
    {
        Transform t;
        mPose.GetBoneTransform(bone, t);
        return t;
    }

    const PoseSkeleton& mSkeleton;
    Ptr<PlaybackController> mController;
    FrameTempScope mScope;
    SkeletonPose mPose;
};

TEST(CompressedSkeletonPoseKeysTest, AbsoluteKeysInterpolateAndExtrapolate)
{
    PoseTestSkeleton skeleton(4);
    const auto bytes = LinearBlob(4, {0.0f, 10.0f}).Write();
    CompressedSkeletonPoseKeys track;
    ASSERT_TRUE(track.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));
    PoseProbe probe(skeleton);
    struct Case
    {
        float mTime;
        float mX;
    } const cases[] = {{0.0f, 0.0f}, {0.5f, 5.0f}, {1.0f, 10.0f}, {1.5f, 15.0f}, {-0.5f, -5.0f}};
    for (const Case& c : cases)
    {
        probe.Compute(track, c.mTime);
        EXPECT_NEAR(probe.Bone(2).mTrans.x, c.mX, 1e-3f) << c.mTime;
        EXPECT_NEAR(probe.Bone(2).mRot.w, 1.0f, 1e-5f);
        EXPECT_EQ(probe.mPose.mpContribution[2], 1.0f);
        EXPECT_EQ(probe.mPose.mCoverage, ePoseCoverage_Full);
    }
}

TEST(CompressedSkeletonPoseKeysTest, ACopyOwnsItsBlobAndOutlivesTheSourceBytes)
{
    PoseTestSkeleton skeleton(4);
    auto bytes = std::make_unique<std::vector<uint8_t>>(LinearBlob(4, {0.0f, 10.0f}).Write());
    auto source = std::make_unique<CompressedSkeletonPoseKeys>();
    ASSERT_TRUE(source->Attach(bytes->data(), static_cast<uint32_t>(bytes->size())));
    source->mName = Symbol("pose");

    // Copied by hand and through the description (its CopyConstruct slot).
    CompressedSkeletonPoseKeys copy(*source);
    MetaClassDescription* d = GetMetaClassDescription<CompressedSkeletonPoseKeys>();
    alignas(CompressedSkeletonPoseKeys) unsigned char storage[sizeof(CompressedSkeletonPoseKeys)];
    d->CopyConstruct(storage, source.get());
    auto* described = reinterpret_cast<CompressedSkeletonPoseKeys*>(storage);

    const uint32_t size = static_cast<uint32_t>(bytes->size());
    source.reset();
    std::fill(bytes->begin(), bytes->end(), uint8_t{0xCD});
    bytes.reset();
    PoseProbe probe(skeleton);
    for (CompressedSkeletonPoseKeys* track : {&copy, described})
    {
        EXPECT_EQ(track->mName, Symbol("pose"));
        EXPECT_EQ(track->GetBlobSize(), size);
        EXPECT_EQ(track->GetLayout().mKeys, 2);
        probe.Compute(*track, 0.5f);
        EXPECT_NEAR(probe.Bone(1).mTrans.x, 5.0f, 1e-3f);
    }
    d->Destroy(described);

    // An empty track copies as empty, owning nothing.
    CompressedSkeletonPoseKeys empty;
    CompressedSkeletonPoseKeys emptyCopy(empty);
    EXPECT_TRUE(emptyCopy.IsEmpty());
    EXPECT_EQ(emptyCopy.GetBlobSize(), 0u);
}

TEST(CompressedSkeletonPoseKeysTest, TheDescribedByteCountIsTheBlobSize)
{
    const auto bytes = LinearBlob(4, {1.0f, 2.0f, 3.0f}).Write();
    CompressedSkeletonPoseKeys track;
    ASSERT_TRUE(track.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));
    const MetaMemberDescription* member =
        GetMetaClassDescription<CompressedSkeletonPoseKeys>()->FindMember("mDataSize");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->mpMemberDesc, GetMetaClassDescription<int32_t>());
    int32_t described = 0;
    std::memcpy(&described, reinterpret_cast<const uint8_t*>(&track) + member->mOffset, sizeof(described));
    EXPECT_EQ(described, static_cast<int32_t>(bytes.size()));
}

TEST(CompressedSkeletonPoseKeysTest, OneKeyGivesKeyZeroAtEveryTime)
{
    PoseTestSkeleton skeleton(4);
    const auto bytes = LinearBlob(4, {7.0f}).Write();
    CompressedSkeletonPoseKeys track;
    ASSERT_TRUE(track.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));
    PoseProbe probe(skeleton);
    for (float time : {-3.0f, 0.0f, 0.5f, 10.0f})
    {
        probe.Compute(track, time);
        EXPECT_NEAR(probe.Bone(0).mTrans.x, 7.0f, 1e-3f) << time;
    }
}

TEST(CompressedSkeletonPoseKeysTest, DeltaRunsApplyToThePreviousKey)
{
    // Keys: two deltas on identity (run 0), an absolute key, one delta (run 1), then absolute.
    PoseTestSkeleton skeleton(4);
    PoseBlobBuilder::Format1 blob = LinearBlob(4, {0.0f, 4.0f});
    blob.mDeltaTransMin[0] = -1.0f;
    blob.mDeltaTransRange[0] = 2.0f;
    BoneKey plusOne;
    plusOne.mTrans.x = 1023; // +1.0
    blob.mDeltas = {std::vector<BoneKey>(4, plusOne), std::vector<BoneKey>(4, plusOne),
                    std::vector<BoneKey>(4, plusOne)};
    blob.mRuns = {2, 1};
    blob.mTimes = {0, 1, 2, 3, 4};
    const auto bytes = blob.Write();
    CompressedSkeletonPoseKeys track;
    ASSERT_TRUE(track.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));
    PoseProbe probe(skeleton);
    const float expected[] = {1.0f, 2.0f, 0.0f, 1.0f, 4.0f};
    for (int32_t key = 0; key < 5; ++key)
    {
        probe.Compute(track, static_cast<float>(key));
        EXPECT_NEAR(probe.Bone(1).mTrans.x, expected[key], 1e-3f) << key;
    }
    // Going back resets the decoding and still gives the same keys.
    auto* context = probe.mController->GetObjData<CompressedSkeletonPoseContext>(PoseValueContextName(&track));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->mDecodedKey, 5);
    probe.Compute(track, 1.0f);
    EXPECT_NEAR(probe.Bone(1).mTrans.x, 2.0f, 1e-3f);
    EXPECT_EQ(context->mDecodedKey, 3);
}

TEST(CompressedSkeletonPoseKeysTest, ZeroDeltaRotationKeepsThePreviousRotationExactly)
{
    PoseTestSkeleton skeleton(4);
    PoseBlobBuilder::Format1 blob = LinearBlob(4, {0.0f});
    for (BoneKey& bone : blob.mAbsolute[0])
        bone.mRot = {PoseBlobBuilder::RotationCode(0.3f, true), PoseBlobBuilder::RotationCode(-0.2f, false),
                     PoseBlobBuilder::RotationCode(0.1f, false)};
    blob.mDeltas = {std::vector<BoneKey>(4)};
    blob.mRuns = {0, 1};
    blob.mTimes = {0, 1};
    const auto bytes = blob.Write();
    CompressedSkeletonPoseKeys track;
    ASSERT_TRUE(track.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));
    PoseProbe probe(skeleton);
    probe.Compute(track, 0.0f);
    const Quaternion first = probe.Bone(3).mRot;
    probe.Compute(track, 1.0f);
    EXPECT_EQ(probe.Bone(3).mRot, first);
}

TEST(CompressedSkeletonPoseKeysTest, UnwantedBonesAndGroupsAreNeitherDecodedNorWritten)
{
    // Blob bones 0-7; the skeleton has joints 0-5. Bone 1 is masked out; group 1 keeps bones 4, 5.
    PoseTestSkeleton skeleton(6);
    const auto bytes = LinearBlob(8, {3.0f, 3.0f}).Write();
    CompressedSkeletonPoseKeys track;
    ASSERT_TRUE(track.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));
    PoseProbe probe(skeleton);
    float mask[8] = {1, 0, 1, 1, 1, 1, 1, 1};
    FrameTempScope scope;
    SkeletonPose pose(&skeleton);
    ASSERT_TRUE(pose.Allocate(scope));
    pose.mpBoneWeights = mask;
    track.ComputeValue(&pose, probe.mController.Get(), 0.0f, PoseUnitWeights());
    EXPECT_EQ(pose.mpContribution[1], 0.0f);
    EXPECT_EQ(pose.mpContribution[0], 1.0f);
    EXPECT_EQ(pose.mpContribution[5], 1.0f);
    auto* context = probe.mController->GetObjData<CompressedSkeletonPoseContext>(PoseValueContextName(&track));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->mUsedBones, 8);
    EXPECT_EQ(context->mpTargetBones[1], -1);
    EXPECT_EQ(context->mpTargetBones[6], -1);

    // A skeleton with none of the blob's joints decodes nothing.
    PoseTestSkeleton none(2);
    PoseBlobBuilder::Format1 renamed = LinearBlob(4, {1.0f});
    for (Symbol& name : renamed.mBones)
        name = Symbol("elsewhere");
    const auto renamedBytes = renamed.Write();
    CompressedSkeletonPoseKeys other;
    ASSERT_TRUE(other.Attach(renamedBytes.data(), static_cast<uint32_t>(renamedBytes.size())));
    PoseProbe otherProbe(none);
    otherProbe.Compute(other, 0.0f);
    EXPECT_EQ(otherProbe.mPose.mCoverage, ePoseCoverage_None);
    auto* empty = otherProbe.mController->GetObjData<CompressedSkeletonPoseContext>(PoseValueContextName(&other));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->mUsedBones, 0);
}

TEST(CompressedSkeletonPoseKeysTest, MirroredPlaybackWritesTheMirrorBoneNegated)
{
    PoseTestSkeleton skeleton(4);
    skeleton.PairMirrors(0, 1);
    PoseBlobBuilder::Format1 blob = LinearBlob(4, {2.0f});
    blob.mAbsTransRange[1] = 20.0f;
    blob.mAbsolute[0][0].mTrans.y = PoseBlobBuilder::Code(5.0f, 0.0f, 20.0f, 4194303u);
    blob.mAbsolute[0][0].mRot = {PoseBlobBuilder::RotationCode(0.0f, true), PoseBlobBuilder::RotationCode(0.6f, false),
                                 PoseBlobBuilder::RotationCode(0.0f, false)};
    const auto bytes = blob.Write();
    CompressedSkeletonPoseKeys track;
    ASSERT_TRUE(track.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));
    PoseProbe probe(skeleton);
    probe.mController->mFlags.Set(PlaybackController::eController_Mirrored);
    probe.Compute(track, 0.0f);
    const Transform written = probe.Bone(1);
    EXPECT_NEAR(written.mTrans.x, -2.0f, 1e-3f);
    EXPECT_NEAR(written.mTrans.y, 5.0f, 1e-3f);
    EXPECT_NEAR(written.mRot.y, -0.6f, 1e-5f);
    EXPECT_NEAR(written.mRot.w, 0.8f, 1e-5f);
}

TEST(CompressedSkeletonPoseKeysTest, AdditiveTracksScaleIntoTheAdditiveRows)
{
    PoseTestSkeleton skeleton(4);
    const auto bytes = LinearBlob(4, {8.0f}).Write();
    CompressedSkeletonPoseKeys track;
    ASSERT_TRUE(track.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));
    track.mFlags.Set(eAnimValue_Additive);
    PoseProbe probe(skeleton);
    const float weights[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    probe.Compute(track, 0.0f, weights);
    Transform additive;
    SkeletonPose::GetBoneTransform(probe.mPose.mpAdditivePose, 0, additive);
    EXPECT_NEAR(additive.mTrans.x, 4.0f, 1e-3f);
    EXPECT_EQ(probe.mPose.mCoverage, ePoseCoverage_None);
    EXPECT_EQ(probe.mPose.mpContribution[0], 0.0f);
}

TEST(CompressedSkeletonPoseKeysTest, BlobsThatBreakTheirLayoutAreRefusedAndWriteNothing)
{
    struct Case
    {
        const char* mName;
        void (*mDamage)(PoseBlobBuilder::Format1&);
        size_t mCut;
    };
    const Case cases[] = {
        {"bone count not a multiple of 4", [](PoseBlobBuilder::Format1& b) { b.mBoneCountOverride = 6; }, 0},
        {"more absolute keys than keys", [](PoseBlobBuilder::Format1& b) { b.mAbsoluteCountOverride = 3; }, 0},
        {"no run", [](PoseBlobBuilder::Format1& b) { b.mRunCountOverride = 0; }, 0},
        {"negative run", [](PoseBlobBuilder::Format1& b) { b.mRuns = {-1}; }, 0},
        {"runs read missing delta keys", [](PoseBlobBuilder::Format1& b) { b.mRuns = {1}; }, 0},
        {"cut short", [](PoseBlobBuilder::Format1&) {}, 8},
        {"header only", [](PoseBlobBuilder::Format1&) {}, 1000},
    };
    PoseTestSkeleton skeleton(4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        PoseBlobBuilder::Format1 blob = LinearBlob(4, {1.0f, 2.0f});
        c.mDamage(blob);
        auto bytes = blob.Write();
        bytes.resize(c.mCut >= bytes.size() ? 100 : bytes.size() - c.mCut);
        CompressedSkeletonPoseKeys track;
        EXPECT_FALSE(track.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())));
        PoseProbe probe(skeleton);
        probe.Compute(track, 0.5f);
        EXPECT_EQ(probe.mPose.mpContribution[0], 0.0f);
        EXPECT_EQ(probe.mController->GetObjDataCount(), 0);
    }
    // A track that never read a blob writes nothing either.
    CompressedSkeletonPoseKeys unread;
    PoseProbe probe(skeleton);
    probe.Compute(unread, 0.0f);
    EXPECT_EQ(probe.mPose.mCoverage, ePoseCoverage_None);
}

TEST(CompressedSkeletonPoseKeysTest, LoadsItsBlobIntoTheKeyBuffer)
{
    const auto blob = LinearBlob(4, {1.0f, 2.0f}).Write();
    ByteWriter stored;
    stored.U32(static_cast<uint32_t>(blob.size())).Append(Bytes(blob.begin(), blob.end()));
    PackedLoad load(stored.mBytes);
    CompressedSkeletonPoseKeys track;
    ASSERT_EQ(track.SerializeInAnimation(load.mContext, 0), eMetaOp_Succeed);
    EXPECT_EQ(track.GetLayout().mKeys, 2);
    EXPECT_EQ(load.mContext.mKeyBufferUsed, static_cast<int64_t>((blob.size() + 31) / 32 * 32));
    EXPECT_EQ(track.GetValueClassDescription(), GetMetaClassDescription<SkeletonPose>());

    auto damaged = blob;
    damaged[96] = 6;
    ByteWriter bad;
    bad.U32(static_cast<uint32_t>(damaged.size())).Append(Bytes(damaged.begin(), damaged.end()));
    PackedLoad badLoad(bad.mBytes);
    CompressedSkeletonPoseKeys refused;
    EXPECT_EQ(refused.SerializeInAnimation(badLoad.mContext, 0), eMetaOp_Fail);
    EXPECT_TRUE(refused.IsEmpty());
}

} // namespace
