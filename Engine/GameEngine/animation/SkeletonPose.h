#pragma once

// The buffer in which a whole-skeleton pose is computed, blended and read back: a transform and a
// contribution per bone, and optionally an additive layer with a pass-through per bone. Rows are a
// structure of arrays in groups of four bones (seven rows of four lanes: translation x, y, z,
// rotation x, y, z, w), so that blends handle four bones per vector step. The pose owns none of its
// memory: it takes one block of the calling thread's frame scratch and is abandoned with it.

#include <cstdint>

#include "core/math/Transform.h"
#include "meta/MetaFwd.h"

class FrameTempScope;
class PoseSkeleton;

enum PoseCoverage : int32_t
{
    ePoseCoverage_None = 0,
    ePoseCoverage_Full = 1,
    ePoseCoverage_Partial = 2,
};

// The coverage of per-bone values that sum to `sum`, against the rounded capacity (not the bone
// count: 30 fully weighted bones of a 32-lane pose are partial).
inline PoseCoverage PoseCoverageOf(float sum, int32_t capacity)
{
    if (sum >= static_cast<float>(capacity) - 1e-6f)
        return ePoseCoverage_Full;
    return sum > 1e-6f ? ePoseCoverage_Partial : ePoseCoverage_None;
}

// The writers' rule: full or partial as the sum says; a sum of nothing leaves the state.
inline void RaisePoseCoverage(int32_t& state, float sum, int32_t capacity)
{
    const PoseCoverage coverage = PoseCoverageOf(sum, capacity);
    if (coverage != ePoseCoverage_None)
        state = coverage;
}

class SkeletonPose
{
public:
    static constexpr int32_t kRowCount = 7;
    static constexpr int32_t kGroupFloats = 4 * kRowCount;
    enum Row : int32_t
    {
        eRow_TransX,
        eRow_TransY,
        eRow_TransZ,
        eRow_RotX,
        eRow_RotY,
        eRow_RotZ,
        eRow_RotW,
    };

    // Capacity: the bone count rounded up to four (0 without a skeleton, and 0 for a skeleton past
    // the joint limit, which then receives nothing).
    explicit SkeletonPose(const PoseSkeleton* pSkeleton = nullptr);

    // One scratch block for all four parts (main rows and contributions cleared, additive rows
    // identity, pass-through 1.0). False, with the pose unchanged, when the scratch cannot give it.
    bool Allocate(FrameTempScope& scope);
    // The main rows and contributions only, cleared.
    bool AllocateMain(FrameTempScope& scope);
    // The same, left as the scratch gives them: for a caller that writes every float itself.
    bool AllocateMainUncleared(FrameTempScope& scope);
    // Ready for the next computation: main rows and contributions cleared, coverage none, unit bone
    // weights; the additive part reset to identity when kept (it must exist), else dropped.
    void Reset(bool keepAdditive);

    // The float of `row` of `bone` in a row buffer (main or additive rows).
    static int32_t RowIndex(int32_t bone, int32_t row) { return kGroupFloats * (bone >> 2) + 4 * row + (bone & 3); }
    static void GetBoneTransform(const float* rows, int32_t bone, Transform& out);
    static void SetBoneTransform(float* rows, int32_t bone, const Transform& value);
    // The main rows.
    void GetBoneTransform(int32_t bone, Transform& out) const { GetBoneTransform(mpPose, bone, out); }
    void SetBoneTransform(int32_t bone, const Transform& value) { SetBoneTransform(mpPose, bone, value); }
    // Identity rows over `capacity` bones.
    static void SetIdentityRows(float* rows, int32_t capacity);

    int32_t GroupCount() const { return mBoneCapacity >> 2; }
    bool HasMain() const { return mpPose != nullptr; }

    float* mpPose = nullptr;
    float* mpAdditivePose = nullptr;
    const float* mpBoneWeights;
    float* mpContribution = nullptr;
    float* mpAdditiveMix = nullptr;
    int32_t mBoneCapacity = 0;
    int32_t mCoverage = ePoseCoverage_None;
    int32_t mAdditiveCoverage = ePoseCoverage_Full;
    const PoseSkeleton* mpSkeleton = nullptr;
};

// One weight of 1.0 per bone up to the joint limit.
const float* PoseUnitWeights();

constexpr const char* MetaTypeNameOf(MetaTypeTag<SkeletonPose>)
{
    return "SkeletonPose";
}
template <>
MetaClassDescription* GetMetaClassDescription<SkeletonPose>();
