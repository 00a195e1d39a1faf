// The pose mixer's blend of many bones against the same arithmetic written out bone by bone: two
// priority groups of two partial entries each, every bone with its own transform and weight, folded
// plainly and normalised. The results must match to the bit, whatever lane of its block a bone
// sits in.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "MixerTestSupport.h"
#include "animation/SkeletonPoseMixer.h"
#include "core/memory/ThreadTempAlloc.h"
#include "support/PoseTestSkeleton.h"

namespace
{
constexpr int32_t kExactBones = 11; // three blocks, the last one short

// Writes a transform and a weight of its own into every bone and keeps a copy of what it wrote.
class RecordedPoseValue final : public AnimationValueInterfaceBase
{
public:
    explicit RecordedPoseValue(int32_t seed) : mSeed(seed) { mFlags.Set(eAnimValue_OwnedByHolder); }
    MetaClassDescription* GetValueClassDescription() const override
    {
        return ::GetMetaClassDescription<SkeletonPose>();
    }
    void ComputeValue(void* pOutput, PlaybackController*, float, const float* pWeights) override
    {
        auto& pose = *static_cast<SkeletonPose*>(pOutput);
        float sum = 0.0f;
        for (int32_t b = 0; b < kExactBones; ++b)
        {
            const float a = 0.7f * static_cast<float>(mSeed) + 0.37f * static_cast<float>(b);
            Quaternion rot(std::sin(a), 0.5f * std::cos(3.0f * a), 0.3f * std::sin(2.0f * a), std::cos(a));
            rot.Normalize();
            pose.SetBoneTransform(b, Transform(rot, Vector3(std::sin(a), std::cos(a), 0.1f * a)));
            pose.mpContribution[b] = pWeights[b] * (0.15f + 0.07f * static_cast<float>((b + 3 * mSeed) % 11));
            sum += pose.mpContribution[b];
        }
        RaisePoseCoverage(pose.mCoverage, sum, pose.mBoneCapacity);
        mRows.assign(pose.mpPose, pose.mpPose + SkeletonPose::kRowCount * pose.mBoneCapacity);
        mContribution.assign(pose.mpContribution, pose.mpContribution + pose.mBoneCapacity);
    }

    int32_t mSeed;
    std::vector<float> mRows;
    std::vector<float> mContribution;
};

float ExactFloor(float v)
{
    return v > 1e-6f ? v : 1e-6f;
}

// One bone's rows and contribution.
struct ExactBone
{
    float mRow[SkeletonPose::kRowCount];
    float mContribution;
};

ExactBone ExactBoneOf(const RecordedPoseValue& value, int32_t b)
{
    ExactBone bone;
    for (int32_t row = 0; row < SkeletonPose::kRowCount; ++row)
        bone.mRow[row] = value.mRows[static_cast<size_t>(SkeletonPose::RowIndex(b, row))];
    bone.mContribution = value.mContribution[static_cast<size_t>(b)];
    return bone;
}

// A group's weighted average of its entries in list order, rotations sign-aligned.
ExactBone ExactGroup(const std::vector<const RecordedPoseValue*>& members, int32_t b)
{
    float total = 0.0f;
    for (const RecordedPoseValue* m : members)
        total += m->mContribution[static_cast<size_t>(b)];
    ExactBone g{};
    for (size_t i = 0; i < members.size(); ++i)
    {
        const ExactBone e = ExactBoneOf(*members[i], b);
        const float w = e.mContribution * (1.0f / ExactFloor(total));
        if (i == 0)
        {
            for (int32_t row = 0; row < SkeletonPose::kRowCount; ++row)
                g.mRow[row] = e.mRow[row] * w;
            g.mContribution = e.mContribution;
            continue;
        }
        g.mContribution = e.mContribution > g.mContribution ? e.mContribution : g.mContribution;
        for (int32_t row = 0; row < 3; ++row)
            g.mRow[row] += e.mRow[row] * w;
        float term[4];
        float dot = 0.0f;
        for (int32_t c = 0; c < 4; ++c)
        {
            term[c] = e.mRow[3 + c] * w;
            dot += g.mRow[3 + c] * term[c];
        }
        const float sign = dot < 0.0f ? -1.0f : 1.0f;
        for (int32_t c = 0; c < 4; ++c)
            g.mRow[3 + c] += sign * term[c];
    }
    return g;
}

// The higher group folded over the lower one.
ExactBone ExactFold(const ExactBone& high, const ExactBone& low, float outContribution, bool normalised)
{
    ExactBone o = low;
    float r = low.mContribution;
    float x = low.mContribution;
    const float inverse = 1.0f / ExactFloor(outContribution);
    const float a = high.mContribution;
    float t;
    if (normalised)
    {
        r = ExactFloor(r + a);
        t = a / r;
    }
    else
    {
        t = a * inverse;
        x = x > a ? x : a;
    }
    for (int32_t row = 0; row < 3; ++row)
        o.mRow[row] += (high.mRow[row] - o.mRow[row]) * t;
    float dot = 0.0f;
    for (int32_t c = 3; c < 7; ++c)
        dot += o.mRow[c] * high.mRow[c];
    const float e = dot >= 0.0f ? 1.0f : -1.0f;
    float length = 0.0f;
    for (int32_t c = 3; c < 7; ++c)
    {
        o.mRow[c] = e * o.mRow[c] + (high.mRow[c] - e * o.mRow[c]) * t;
        length += o.mRow[c] * o.mRow[c];
    }
    const float n = 1.0f / std::sqrt(ExactFloor(length));
    for (int32_t c = 3; c < 7; ++c)
        o.mRow[c] *= n;
    o.mContribution = normalised ? r : x;
    return o;
}

TEST(SkeletonPoseMixerExactTest, ManyBonesBlendAndFoldExactlyAsBoneByBone)
{
    PoseTestSkeleton skeleton(kExactBones);
    for (const bool normalised : {false, true})
    {
        SCOPED_TRACE(normalised);
        AnimationMixer<SkeletonPose> mixer;
        if (normalised)
            mixer.mFlags.Set(eMixer_Normalised);
        const int32_t priorities[4] = {10, 10, 5, 5};
        const float contributions[4] = {0.6f, 0.35f, 0.9f, 0.45f};
        std::vector<Ptr<PlaybackController>> controllers;
        std::map<const AnimationValueInterfaceBase*, int32_t> priorityOf;
        for (int32_t i = 0; i < 4; ++i)
        {
            controllers.push_back(MakePlayingController(priorities[i], contributions[i]));
            AnimationValueInterfaceBase* value = new RecordedPoseValue(i + 1);
            priorityOf[value] = priorities[i];
            mixer.AddValueInfo(controllers.back().Get(), value, Handle<TransitionMap>(), PoseUnitWeights());
        }

        FrameTempScope scope;
        SkeletonPose out(&skeleton);
        ASSERT_TRUE(out.Allocate(scope));
        const std::vector<float> before(out.mpContribution, out.mpContribution + out.mBoneCapacity);
        mixer.ComputeValue(&out, nullptr, 0.0f, PoseUnitWeights());
        ASSERT_EQ(out.mCoverage, ePoseCoverage_Partial);

        // The groups in the mixer's own list order.
        std::vector<const RecordedPoseValue*> high;
        std::vector<const RecordedPoseValue*> low;
        for (const AnimationMixerValueInfo* e = mixer.mActiveValues.mpHead; e != nullptr; e = e->mpNextInMixer)
            (priorityOf[e->mpValue] == 10 ? high : low).push_back(static_cast<const RecordedPoseValue*>(e->mpValue));
        ASSERT_EQ(high.size(), 2u);
        ASSERT_EQ(low.size(), 2u);

        for (int32_t b = 0; b < kExactBones; ++b)
        {
            SCOPED_TRACE(b);
            const ExactBone h = ExactGroup(high, b);
            const ExactBone l = ExactGroup(low, b);
            float seen = before[static_cast<size_t>(b)];
            seen = h.mContribution > seen ? h.mContribution : seen;
            seen = l.mContribution > seen ? l.mContribution : seen;
            const ExactBone expected = ExactFold(h, l, seen, normalised);
            for (int32_t row = 0; row < SkeletonPose::kRowCount; ++row)
            {
                const float got = out.mpPose[SkeletonPose::RowIndex(b, row)];
                EXPECT_EQ(std::memcmp(&got, &expected.mRow[row], sizeof(float)), 0)
                    << "row " << row << ": " << got << " against " << expected.mRow[row];
            }
            EXPECT_EQ(std::memcmp(&out.mpContribution[b], &expected.mContribution, sizeof(float)), 0);
        }
        for (const Ptr<PlaybackController>& controller : controllers)
            mixer.RemoveValuesOfController(controller.Get());
    }
    PlaybackController::FlushDeleted();
}
} // namespace
