// Whole-skeleton poses against hand-written code doing the same work, on 100 generated joints and
// two 5 s clips at 30 keys a second:
// - the keyframed pose value (knot and smooth keys, times in order and at random) against a sampler
//   with the same cursor search, lerped translations, exact Slerp, spline and four-lane rows;
// - both compressed pose key formats played forward against a bare loop decoding the same records
//   (fields, dequantisation, rotation rebuild) into the same rows, and the second format also
//   against the floor its per-channel keys impose (the same loop keeping channel keys);
// - the pose mixer with 2 entries at one and at two priorities against a hand-written blend of the
//   same poses (bone weights, sign-aligned normalised rotations, contributions).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "animation/KeyframedValueInterface.h"
#include "animation/SkeletonPose.h"
#include "animation/SkeletonPoseMixer.h"
#include "animation/SkeletonPoseValue.h"
#include "animation/TransformSpline.h"
#include "animation/compressed/CompressedSkeletonPoseKeys.h"
#include "animation/compressed/CompressedSkeletonPoseKeys2.h"
#include "animation/compressed/SkeletonPoseKeyFields.h"
#include "chore/ChoreStartUp.h"
#include "core/memory/ThreadTempAlloc.h"
#include "support/PoseBlobBuilder.h"
#include "support/PoseTestSkeleton.h"

namespace
{
constexpr int32_t kPoseBenchJoints = 100;
constexpr int32_t kPoseBenchKeys = 151; // 5 s at 30 keys a second, both ends
constexpr float kPoseBenchStep = 1.0f / 30.0f;
constexpr int32_t kPoseBenchTimes = 1024;

Transform GeneratedJoint(int32_t joint, int32_t key, int32_t clip)
{
    const float a = 0.05f * static_cast<float>(key) + 0.3f * static_cast<float>(joint) + static_cast<float>(clip);
    Quaternion rot(0.3f * std::sin(a), 0.2f * std::cos(a), 0.1f * std::sin(2 * a), 1.0f);
    rot.Normalize();
    return Transform(rot, Vector3(std::sin(a), 0.5f * std::cos(a), 0.01f * static_cast<float>(joint)));
}

// Times across the clip: in order, one key step apart, or scattered.
std::vector<float> BenchTimes(bool random)
{
    std::vector<float> times(kPoseBenchTimes);
    uint32_t seed = 12345;
    for (int32_t i = 0; i < kPoseBenchTimes; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        times[static_cast<size_t>(i)] =
            random ? static_cast<float>(seed >> 8) / 16777216.0f * 5.0f
                   : static_cast<float>(i % (kPoseBenchKeys - 1)) * kPoseBenchStep + 0.5f * kPoseBenchStep;
    }
    return times;
}

struct PoseBenchWorld
{
    PoseTestSkeleton mSkeleton{kPoseBenchJoints};
    Ptr<PlaybackController> mController;

    PoseBenchWorld()
    {
        StartUpToChore();
        mController = PlaybackController::New();
        mController->Play();
    }
    ~PoseBenchWorld()
    {
        mController = nullptr;
        PlaybackController::FlushDeleted();
    }
};

void FillBenchPoseValue(SkeletonPoseValue& value, int32_t clip, int32_t tangent)
{
    for (int32_t j = 0; j < kPoseBenchJoints; ++j)
        value.mBones.Push(SkeletonPoseValue::BoneEntry{PoseTestSkeleton::JointName(j), 0});
    for (int32_t k = 0; k < kPoseBenchKeys; ++k)
    {
        SkeletonPoseValue::Sample* sample = value.mSamples.AddDefault();
        sample->mTime = static_cast<float>(k) * kPoseBenchStep;
        for (int32_t j = 0; j < kPoseBenchJoints; ++j)
        {
            sample->mValues.Push(GeneratedJoint(j, k, clip));
            sample->mTangents.Push(tangent);
        }
    }
    value.FixupSamples();
}

// --- The keyframed pose value -------------------------------------------------------------------

void BM_PoseValueSample_Engine(benchmark::State& state)
{
    PoseBenchWorld world;
    SkeletonPoseValue clips[2];
    for (int32_t c = 0; c < 2; ++c)
        FillBenchPoseValue(clips[c], c, static_cast<int32_t>(state.range(0)));
    const std::vector<float> times = BenchTimes(state.range(1) != 0);
    size_t at = 0;
    for (auto _ : state)
    {
        FrameTempScope scope;
        SkeletonPose pose(&world.mSkeleton);
        pose.AllocateMain(scope);
        const float t = times[at++ % times.size()];
        for (SkeletonPoseValue& clip : clips)
            clip.ComputeValue(&pose, world.mController.Get(), t, PoseUnitWeights());
        benchmark::DoNotOptimize(pose.mpPose);
    }
}

// The same sampling written out: cursor search, per-bone blend, normalised rows.
void HandSampleClip(const SkeletonPoseValue& value, float time, SkeletonPose& pose, Transform* scratch)
{
    const int32_t n = value.mSamples.GetSize();
    int32_t lo = 0;
    int32_t hi = n - 1;
    while (hi - lo > 1)
    {
        const int32_t mid = (lo + hi) / 2;
        (time >= value.mSamples[mid].mTime ? lo : hi) = mid;
    }
    const SkeletonPoseValue::Sample& a = value.mSamples[lo];
    const SkeletonPoseValue::Sample& b = value.mSamples[hi];
    const float f = (time - a.mTime) * a.mRecipTimeToNextSample;
    for (int32_t i = 0; i < kPoseBenchJoints; ++i)
    {
        const Transform& A = a.mValues[i];
        const Transform& B = b.mValues[i];
        if (a.mTangents[i] == eTangentKnot && b.mTangents[i] == eTangentKnot)
        {
            Slerp(scratch[i].mRot, A.mRot, B.mRot, f);
            scratch[i].mTrans = A.mTrans + (B.mTrans - A.mTrans) * f;
        }
        else
        {
            const Transform& P = lo >= 1 ? value.mSamples[lo - 1].mValues[i] : A;
            const Transform& N = hi + 1 < n ? value.mSamples[hi + 1].mValues[i] : B;
            scratch[i] = TransformSpline(P, A, B, N).Evaluate(f);
        }
    }
    float sum = 0.0f;
    for (int32_t i = 0; i < kPoseBenchJoints; ++i)
    {
        scratch[i].mRot.Normalize();
        SkeletonPose::SetBoneTransform(pose.mpPose, i, scratch[i]);
        pose.mpContribution[i] = 1.0f;
        sum += 1.0f;
    }
    RaisePoseCoverage(pose.mCoverage, sum, pose.mBoneCapacity);
}

void BM_PoseValueSample_HandWritten(benchmark::State& state)
{
    PoseBenchWorld world;
    SkeletonPoseValue clips[2];
    for (int32_t c = 0; c < 2; ++c)
        FillBenchPoseValue(clips[c], c, static_cast<int32_t>(state.range(0)));
    const std::vector<float> times = BenchTimes(state.range(1) != 0);
    std::vector<Transform> scratch(kPoseBenchJoints);
    size_t at = 0;
    for (auto _ : state)
    {
        FrameTempScope scope;
        SkeletonPose pose(&world.mSkeleton);
        pose.AllocateMain(scope);
        const float t = times[at++ % times.size()];
        for (const SkeletonPoseValue& clip : clips)
            HandSampleClip(clip, t, pose, scratch.data());
        benchmark::DoNotOptimize(pose.mpPose);
    }
}

// --- Compressed pose keys, first format ------------------------------------------------------------

PoseBlobBuilder::Blob FirstFormatBlob(int32_t clip)
{
    PoseBlobBuilder::Format1 blob;
    for (int i = 0; i < 3; ++i)
    {
        blob.mAbsTransMin[i] = -2.0f;
        blob.mAbsTransRange[i] = 4.0f;
    }
    for (int32_t j = 0; j < kPoseBenchJoints; ++j)
        blob.mBones.push_back(PoseTestSkeleton::JointName(j));
    for (int32_t k = 0; k < kPoseBenchKeys; ++k)
    {
        blob.mTimes.push_back(static_cast<float>(k) * kPoseBenchStep);
        std::vector<PoseBlobBuilder::BoneKey> key(kPoseBenchJoints);
        for (int32_t j = 0; j < kPoseBenchJoints; ++j)
        {
            const Transform t = GeneratedJoint(j, k, clip);
            PoseBlobBuilder::BoneKey& bone = key[static_cast<size_t>(j)];
            bone.mTrans = {PoseBlobBuilder::Code(t.mTrans.x, -2, 4, 1048575u),
                           PoseBlobBuilder::Code(t.mTrans.y, -2, 4, 4194303u),
                           PoseBlobBuilder::Code(t.mTrans.z, -2, 4, 4194303u)};
            bone.mRot = {PoseBlobBuilder::RotationCode(t.mRot.x, true), PoseBlobBuilder::RotationCode(t.mRot.y, false),
                         PoseBlobBuilder::RotationCode(t.mRot.z, false)};
        }
        blob.mAbsolute.push_back(key);
    }
    return blob.Write();
}

// One absolute key of every group decoded into rows.
void DecodeFirstFormatKey(const uint8_t* blob, const PoseBlobLayout& layout, int32_t key, float* rows)
{
    PoseKeyScale trans;
    float header[24];
    std::memcpy(header, blob, sizeof(header));
    trans.Set(header + 16, header + 20, kPoseAbsoluteXSteps, kPoseAbsoluteYZSteps);
    const uint8_t* record = blob + layout.mAbsoluteAt + int64_t{16} * layout.mBones * key;
    for (int32_t g = 0; g < layout.mBones / 4; ++g)
    {
        const uint8_t* w = record + 64 * g;
        float* r = rows + 28 * g;
        for (int32_t lane = 0; lane < 4; ++lane)
        {
            float t[3];
            trans.Apply(UnpackAbsoluteCodes(LoadPoseBlobU32(w + 4 * lane), LoadPoseBlobU32(w + 16 + 4 * lane)), t);
            const PoseKeyCodes q =
                UnpackAbsoluteCodes(LoadPoseBlobU32(w + 32 + 4 * lane), LoadPoseBlobU32(w + 48 + 4 * lane));
            const float x = static_cast<float>(q.x) * 2.0f / kPoseAbsoluteXSteps - 1.0f;
            const float y = static_cast<float>(q.y) * 2.0f / kPoseAbsoluteYZSteps - 1.0f;
            const float z = static_cast<float>(q.z) * 2.0f / kPoseAbsoluteYZSteps - 1.0f;
            const float values[7] = {t[0], t[1], t[2], x, y, z, RebuildQuaternionPart(x, y, z)};
            for (int32_t row = 0; row < 7; ++row)
                r[4 * row + lane] = values[row];
        }
    }
}

// Two rows of keys blended at u into the pose: lerped translations, sign-aligned normalised
// rotations, unit contributions.
void BlendRowsIntoPose(const float* a, const float* b, float u, int32_t groups, SkeletonPose& pose)
{
    for (int32_t g = 0; g < groups; ++g)
        for (int32_t lane = 0; lane < 4; ++lane)
        {
            const float* ra = a + 28 * g;
            const float* rb = b + 28 * g;
            float* o = pose.mpPose + 28 * g;
            for (int32_t c = 0; c < 3; ++c)
                o[4 * c + lane] = ra[4 * c + lane] + u * (rb[4 * c + lane] - ra[4 * c + lane]);
            float dot = 0.0f;
            for (int32_t c = 3; c < 7; ++c)
                dot += ra[4 * c + lane] * rb[4 * c + lane];
            const float s = dot >= 0.0f ? u : -u;
            float len = 0.0f;
            for (int32_t c = 3; c < 7; ++c)
            {
                o[4 * c + lane] = ra[4 * c + lane] * (1.0f - u) + rb[4 * c + lane] * s;
                len += o[4 * c + lane] * o[4 * c + lane];
            }
            const float n = 1.0f / std::sqrt(len);
            for (int32_t c = 3; c < 7; ++c)
                o[4 * c + lane] *= n;
            pose.mpContribution[4 * g + lane] = 1.0f;
        }
}

// Both clips of a track class played forward into one pose per frame.
template <class Track, PoseBlobBuilder::Blob (*kMakeBlob)(int32_t)>
void RunPoseTrackForward(benchmark::State& state)
{
    PoseBenchWorld world;
    const PoseBlobBuilder::Blob blobs[2] = {kMakeBlob(0), kMakeBlob(1)};
    Track tracks[2];
    for (int32_t c = 0; c < 2; ++c)
        tracks[c].Attach(blobs[c].data(), static_cast<uint32_t>(blobs[c].size()));
    const std::vector<float> times = BenchTimes(false);
    size_t at = 0;
    for (auto _ : state)
    {
        FrameTempScope scope;
        SkeletonPose pose(&world.mSkeleton);
        pose.AllocateMain(scope);
        const float t = times[at++ % times.size()];
        for (Track& track : tracks)
            track.ComputeValue(&pose, world.mController.Get(), t, PoseUnitWeights());
        benchmark::DoNotOptimize(pose.mpPose);
    }
}

// The same frames by a bare loop: the key of the frame decoded and blended with the one before.
template <class Layout, bool (*kReadLayout)(const uint8_t*, uint32_t, Layout&),
          void (*kDecodeKey)(const uint8_t*, const Layout&, int32_t, float*),
          PoseBlobBuilder::Blob (*kMakeBlob)(int32_t)>
void RunPoseBareLoop(benchmark::State& state)
{
    PoseBenchWorld world;
    const PoseBlobBuilder::Blob blobs[2] = {kMakeBlob(0), kMakeBlob(1)};
    Layout layouts[2];
    for (int32_t c = 0; c < 2; ++c)
        kReadLayout(blobs[c].data(), static_cast<uint32_t>(blobs[c].size()), layouts[c]);
    const int32_t groups = kPoseBenchJoints / 4;
    std::vector<float> keys[2] = {std::vector<float>(2 * 28 * groups), std::vector<float>(2 * 28 * groups)};
    const std::vector<float> times = BenchTimes(false);
    size_t at = 0;
    int32_t key = 0;
    for (auto _ : state)
    {
        FrameTempScope scope;
        SkeletonPose pose(&world.mSkeleton);
        pose.AllocateMain(scope);
        const float t = times[at++ % times.size()];
        key = key + 1 < kPoseBenchKeys ? key + 1 : 1;
        for (int32_t c = 0; c < 2; ++c)
        {
            float* previous = keys[c].data() + 28 * groups * ((key + 1) & 1);
            float* next = keys[c].data() + 28 * groups * (key & 1);
            kDecodeKey(blobs[c].data(), layouts[c], key, next);
            BlendRowsIntoPose(previous, next, t * 30.0f - std::floor(t * 30.0f), groups, pose);
        }
        benchmark::DoNotOptimize(pose.mpPose);
    }
}

// --- Compressed pose keys, second format ------------------------------------------------------------

PoseBlobBuilder::Blob SecondFormatBlob(int32_t clip)
{
    PoseBlobBuilder::Format2 blob;
    blob.mDuration = 5.0f;
    for (int i = 0; i < 3; ++i)
    {
        blob.mAbsTransMin[i] = -2.0f;
        blob.mAbsTransRange[i] = 4.0f;
    }
    for (int32_t j = 0; j < kPoseBenchJoints; ++j)
        blob.mBones.push_back(PoseTestSkeleton::JointName(j));
    for (int32_t k = 0; k < kPoseBenchKeys; ++k)
    {
        const uint32_t time = static_cast<uint32_t>(std::lround(static_cast<float>(k) / 150.0f * 65535.0f));
        for (int32_t j = 0; j < kPoseBenchJoints; ++j)
        {
            const Transform t = GeneratedJoint(j, k, clip);
            blob.Key(static_cast<uint32_t>(j), false, false, time,
                     {PoseBlobBuilder::Code(t.mTrans.x, -2, 4, 1048575u),
                      PoseBlobBuilder::Code(t.mTrans.y, -2, 4, 4194303u),
                      PoseBlobBuilder::Code(t.mTrans.z, -2, 4, 4194303u)});
            blob.Key(static_cast<uint32_t>(j), true, false, time,
                     {PoseBlobBuilder::Format2::RotationCode(t.mRot.x, true),
                      PoseBlobBuilder::Format2::RotationCode(t.mRot.y, false),
                      PoseBlobBuilder::Format2::RotationCode(t.mRot.z, false)});
        }
    }
    return blob.Write();
}

// The records of one key time: every bone's absolute translation and rotation, decoded into rows,
// and each record's key time (kept per bone, as a channel needs it).
float gSecondFormatKeyTimes[kPoseBenchJoints];

void DecodeSecondFormatKey(const uint8_t* blob, const PoseBlob2Layout& layout, int32_t key, float* rows)
{
    PoseKeyScale trans;
    float header[18];
    std::memcpy(header, blob, sizeof(header));
    trans.Set(header + 12, header + 15, kPoseAbsoluteXSteps, kPoseAbsoluteYZSteps);
    const int32_t perKey = 2 * layout.mBones;
    const uint8_t* records = blob + layout.mRecordsAt + 4 * perKey * key;
    // Both kinds fill a 32-byte block every four records, alternating.
    const uint8_t* values = blob + PoseBlob2Layout::kHeaderBytes + 32 * (perKey / 4) * key;
    for (int32_t i = 0; i < perKey; ++i)
    {
        const uint32_t record = LoadPoseBlobU32(records + 4 * i);
        const uint32_t bone = (record >> 16) & 0xFFF;
        gSecondFormatKeyTimes[bone] = static_cast<float>(record & 0xFFFF) / 65535.0f * layout.mDuration;
        const int32_t ordinal = i / 2;
        const uint8_t* block = values + 64 * (ordinal / 4) + ((record & ePoseRecord_Rotation) ? 32 : 0);
        const int32_t lane = ordinal & 3;
        const PoseKeyCodes q =
            UnpackAbsoluteCodes(LoadPoseBlobU32(block + 4 * lane), LoadPoseBlobU32(block + 16 + 4 * lane));
        float* r = rows + 28 * (bone >> 2) + (bone & 3);
        if ((record & ePoseRecord_Rotation) == 0)
        {
            float t[3];
            trans.Apply(q, t);
            r[0] = t[0];
            r[4] = t[1];
            r[8] = t[2];
            continue;
        }
        float c[4];
        c[0] = static_cast<float>(q.x) * 1.34870038e-6f - 0.707106769f;
        c[1] = static_cast<float>(q.y) * 3.37174868e-7f - 0.707106769f;
        c[2] = static_cast<float>(q.z) * 3.37174868e-7f - 0.707106769f;
        c[3] = RebuildQuaternionPart(c[0], c[1], c[2]);
        const uint32_t place = (record >> 28) & 3;
        for (uint32_t k = 0; k < 4; ++k)
            r[12 + 4 * k] = c[place ^ k];
    }
}

void BM_PoseKeys1Forward_Engine(benchmark::State& state)
{
    RunPoseTrackForward<CompressedSkeletonPoseKeys, &FirstFormatBlob>(state);
}

void BM_PoseKeys1Forward_BareLoop(benchmark::State& state)
{
    RunPoseBareLoop<PoseBlobLayout, &ReadPoseBlobLayout, &DecodeFirstFormatKey, &FirstFormatBlob>(state);
}

void BM_PoseKeys2Forward_Engine(benchmark::State& state)
{
    RunPoseTrackForward<CompressedSkeletonPoseKeys2, &SecondFormatBlob>(state);
}

void BM_PoseKeys2Forward_BareLoop(benchmark::State& state)
{
    RunPoseBareLoop<PoseBlob2Layout, &ReadPoseBlob2Layout, &DecodeSecondFormatKey, &SecondFormatBlob>(state);
}

// The floor the second format imposes on any decoder: the same records and values, but each one
// shifts its channel's previous key from the next (time and value) as the format's per-channel keys
// require, and every lane blends by its own channel fractions (two reciprocals per bone).
void BM_PoseKeys2Forward_ChannelFloor(benchmark::State& state)
{
    PoseBenchWorld world;
    const PoseBlobBuilder::Blob blob = SecondFormatBlob(0);
    PoseBlob2Layout layout;
    ReadPoseBlob2Layout(blob.data(), static_cast<uint32_t>(blob.size()), layout);
    const int32_t groups = kPoseBenchJoints / 4;
    std::vector<float> decoded(28 * groups);
    std::vector<PoseChannelGroup> channels(static_cast<size_t>(groups));
    const std::vector<float> times = BenchTimes(false);
    size_t at = 0;
    int32_t key = 0;
    for (auto _ : state)
    {
        FrameTempScope scope;
        SkeletonPose pose(&world.mSkeleton);
        pose.AllocateMain(scope);
        const float t = times[at++ % times.size()];
        key = key + 1 < kPoseBenchKeys ? key + 1 : 1;
        for (int32_t clip = 0; clip < 2; ++clip)
        {
            DecodeSecondFormatKey(blob.data(), layout, key, decoded.data());
            for (int32_t g = 0; g < groups; ++g)
            {
                PoseChannelGroup& c = channels[static_cast<size_t>(g)];
                const float* d = decoded.data() + 28 * g;
                for (int32_t lane = 0; lane < 4; ++lane)
                {
                    c.mPrevTransTime[lane] = c.mNextTransTime[lane];
                    c.mPrevRotTime[lane] = c.mNextRotTime[lane];
                    c.mNextTransTime[lane] = c.mNextRotTime[lane] = gSecondFormatKeyTimes[4 * g + lane];
                    for (int32_t i = 0; i < 3; ++i)
                    {
                        c.mPrevTrans[i][lane] = c.mNextTrans[i][lane];
                        c.mNextTrans[i][lane] = d[4 * i + lane];
                    }
                    for (int32_t i = 0; i < 4; ++i)
                    {
                        c.mPrevRot[i][lane] = c.mNextRot[i][lane];
                        c.mNextRot[i][lane] = d[12 + 4 * i + lane];
                    }
                }
                float ut[4];
                float ur[4];
                for (int32_t lane = 0; lane < 4; ++lane)
                {
                    ut[lane] =
                        (t - c.mPrevTransTime[lane]) * (1.0f / (c.mNextTransTime[lane] - c.mPrevTransTime[lane]));
                    ur[lane] = (t - c.mPrevRotTime[lane]) * (1.0f / (c.mNextRotTime[lane] - c.mPrevRotTime[lane]));
                }
                BlendPoseGroup4(&c.mPrevTrans[0][0], &c.mNextTrans[0][0], ut, &c.mPrevRot[0][0], &c.mNextRot[0][0], ur,
                                false, pose.mpPose + 28 * g);
                for (int32_t lane = 0; lane < 4; ++lane)
                    pose.mpContribution[4 * g + lane] = 1.0f;
            }
        }
        benchmark::DoNotOptimize(pose.mpPose);
    }
}

// --- The pose mixer ------------------------------------------------------------------------------

// A pose child: its rows copied in, the entry weights as contributions.
class BenchPoseChild final : public AnimationValueInterfaceBase
{
public:
    BenchPoseChild(int32_t clip, int32_t capacity) : mRows(static_cast<size_t>(capacity) * 7)
    {
        mFlags.Set(eAnimValue_OwnedByHolder);
        for (int32_t j = 0; j < kPoseBenchJoints; ++j)
            SkeletonPose::SetBoneTransform(mRows.data(), j, GeneratedJoint(j, 0, clip));
    }
    MetaClassDescription* GetValueClassDescription() const override
    {
        return ::GetMetaClassDescription<SkeletonPose>();
    }
    void ComputeValue(void* pOutput, PlaybackController*, float, const float* pWeights) override
    {
        Fill(*static_cast<SkeletonPose*>(pOutput), pWeights);
    }
    void Fill(SkeletonPose& pose, const float* weights) const
    {
        std::memcpy(pose.mpPose, mRows.data(), sizeof(float) * mRows.size());
        float sum = 0.0f;
        for (int32_t b = 0; b < pose.mBoneCapacity; ++b)
        {
            pose.mpContribution[b] = weights[b];
            sum += weights[b];
        }
        RaisePoseCoverage(pose.mCoverage, sum, pose.mBoneCapacity);
    }

private:
    std::vector<float> mRows;
};

struct PoseMixerBench
{
    PoseBenchWorld mWorld;
    AnimationMixer<SkeletonPose> mMixer;
    std::vector<Ptr<PlaybackController>> mControllers;
    std::vector<BenchPoseChild*> mChildren;

    explicit PoseMixerBench(bool twoPriorities)
    {
        const int32_t capacity = SkeletonPose(&mWorld.mSkeleton).mBoneCapacity;
        for (int32_t i = 0; i < 2; ++i)
        {
            Ptr<PlaybackController> controller(PlaybackController::New());
            controller->SetPriority(twoPriorities ? 10 - 5 * i : 0);
            controller->SetContribution(0.5f);
            controller->Play();
            auto* child = new BenchPoseChild(i, capacity);
            AnimationValueInterfaceBase* holder = child;
            mMixer.AddValueInfo(controller.Get(), holder, Handle<TransitionMap>(), PoseUnitWeights());
            mChildren.push_back(child);
            mControllers.push_back(controller);
        }
        mMixer.SortValues();
    }
    ~PoseMixerBench()
    {
        for (const Ptr<PlaybackController>& controller : mControllers)
            mMixer.RemoveValuesOfController(controller.Get());
        mControllers.clear();
        PlaybackController::FlushDeleted();
    }
};

// One blend of either side, kept out of line so that an instruction count sees one blend alone.
[[gnu::noinline]] void EnginePoseMix(PoseMixerBench& bench)
{
    FrameTempScope scope;
    SkeletonPose pose(&bench.mWorld.mSkeleton);
    pose.Allocate(scope);
    bench.mMixer.ComputeValue(&pose, nullptr, 0.0f, PoseUnitWeights());
    benchmark::DoNotOptimize(pose.mpPose);
}

void BM_PoseMixer_Engine(benchmark::State& state)
{
    PoseMixerBench bench(state.range(0) == 2);
    for (auto _ : state)
        EnginePoseMix(bench);
}

// Both children into poses of their own, then per bone: weights of the controller contribution,
// a sign-aligned weighted sum (one priority) or a fold of the higher pose over the lower (two),
// rotations normalised, contributions the larger weight.
[[gnu::noinline]] void HandWrittenPoseMix(PoseMixerBench& bench, bool twoPriorities, int32_t capacity,
                                          std::vector<float>& weights)
{
    FrameTempScope scope;
    SkeletonPose out(&bench.mWorld.mSkeleton);
    out.Allocate(scope);
    SkeletonPose poses[2] = {SkeletonPose(&bench.mWorld.mSkeleton), SkeletonPose(&bench.mWorld.mSkeleton)};
    for (int32_t i = 0; i < 2; ++i)
    {
        poses[i].AllocateMain(scope);
        const float c = bench.mControllers[static_cast<size_t>(i)]->mActiveContribution;
        for (int32_t b = 0; b < capacity; ++b)
            weights[static_cast<size_t>(b)] = c * PoseUnitWeights()[b];
        bench.mChildren[static_cast<size_t>(i)]->Fill(poses[i], weights.data());
    }
    for (int32_t b = 0; b < capacity; ++b)
    {
        const float w0 = poses[0].mpContribution[b];
        const float w1 = poses[1].mpContribution[b];
        float* o = out.mpPose + SkeletonPose::RowIndex(b, 0);
        const float* r0 = poses[0].mpPose + SkeletonPose::RowIndex(b, 0);
        const float* r1 = poses[1].mpPose + SkeletonPose::RowIndex(b, 0);
        // One priority: shares of the total; two: the higher moves the lower by its weight.
        const float a = twoPriorities ? 1.0f - w0 : w0 / (w0 + w1);
        const float d = twoPriorities ? w0 : w1 / (w0 + w1);
        const Vector3 s1 = twoPriorities ? Vector3(r1[0], r1[4], r1[8]) : Vector3(r0[0], r0[4], r0[8]);
        const Vector3 s2 = twoPriorities ? Vector3(r0[0], r0[4], r0[8]) : Vector3(r1[0], r1[4], r1[8]);
        const Vector3 t = s1 * a + s2 * d;
        float dot = 0.0f;
        for (int32_t c = 3; c < 7; ++c)
            dot += r0[4 * c] * r1[4 * c];
        const float sign = dot < 0.0f ? -1.0f : 1.0f;
        float q[4];
        float len = 0.0f;
        for (int32_t c = 0; c < 4; ++c)
        {
            q[c] = (twoPriorities ? r1[4 * (3 + c)] : r0[4 * (3 + c)]) * a +
                   sign * (twoPriorities ? r0[4 * (3 + c)] : r1[4 * (3 + c)]) * d;
            len += q[c] * q[c];
        }
        const float n = 1.0f / std::sqrt(len);
        o[0] = t.x;
        o[4] = t.y;
        o[8] = t.z;
        for (int32_t c = 0; c < 4; ++c)
            o[4 * (3 + c)] = q[c] * n;
        out.mpContribution[b] = w0 > w1 ? w0 : w1;
    }
    benchmark::DoNotOptimize(out.mpPose);
}

void BM_PoseMixer_HandWritten(benchmark::State& state)
{
    const bool twoPriorities = state.range(0) == 2;
    PoseMixerBench bench(twoPriorities);
    const int32_t capacity = SkeletonPose(&bench.mWorld.mSkeleton).mBoneCapacity;
    std::vector<float> weights(static_cast<size_t>(capacity));
    for (auto _ : state)
        HandWrittenPoseMix(bench, twoPriorities, capacity, weights);
}
} // namespace

BENCHMARK(BM_PoseValueSample_Engine)
    ->Args({eTangentKnot, 0})
    ->Args({eTangentKnot, 1})
    ->Args({eTangentSmooth, 0})
    ->Args({eTangentSmooth, 1});
BENCHMARK(BM_PoseValueSample_HandWritten)
    ->Args({eTangentKnot, 0})
    ->Args({eTangentKnot, 1})
    ->Args({eTangentSmooth, 0})
    ->Args({eTangentSmooth, 1});
BENCHMARK(BM_PoseKeys1Forward_Engine);
BENCHMARK(BM_PoseKeys1Forward_BareLoop);
BENCHMARK(BM_PoseKeys2Forward_Engine);
BENCHMARK(BM_PoseKeys2Forward_BareLoop);
BENCHMARK(BM_PoseKeys2Forward_ChannelFloor);
BENCHMARK(BM_PoseMixer_Engine)->Arg(1)->Arg(2);
BENCHMARK(BM_PoseMixer_HandWritten)->Arg(1)->Arg(2);
