#pragma once

// The keyframed whole-skeleton value: bone entries named by joint and timed samples holding one
// transform and one tangent mode per bone entry. Computing it interpolates the two samples around
// the time and writes the result into a SkeletonPose, bone entry by bone entry onto the pose's
// skeleton (mirrored when the controller asks), as a weighted pose or as an additive layer.
//
// The mapping of bone entries to skeleton bones is kept per controller, as a
// SkeletonPoseValueContext among the controller's named objects, and rebuilt when the skeleton or
// the mirroring changes.

#include "animation/AnimationValueInterfaceBase.h"
#include "containers/DCArray.h"
#include "core/math/Transform.h"

class PoseSkeleton;
class SkeletonPose;

// One controller's binding of a value's bone entries to a skeleton: a skeleton bone per bone entry
// (-1 for entries the skeleton lacks). A copy starts unbound, without indices: it is a cache.
struct SkeletonPoseValueContext
{
    SkeletonPoseValueContext() = default;
    SkeletonPoseValueContext(const SkeletonPoseValueContext&) {}
    SkeletonPoseValueContext& operator=(const SkeletonPoseValueContext&) = delete;
    ~SkeletonPoseValueContext() { delete[] mpBoneIndices; }

    uint32_t mSkeletonSerial = 0;
    bool mbMirrored = false;
    int32_t* mpBoneIndices = nullptr;
};

class SkeletonPoseValue : public AnimationValueInterfaceBase
{
public:
    enum : uint32_t
    {
        eBoneEntry_SkipName = 0x200,
    };

    struct BoneEntry
    {
        Symbol mName;
        uint32_t mFlags = 0;
    };

    struct Sample
    {
        float mTime = 0.0f;
        float mRecipTimeToNextSample = 0.0f;
        DCArray<Transform> mValues;
        DCArray<int32_t> mTangents;
    };

    SkeletonPoseValue() = default;

    MetaClassDescription* GetValueClassDescription() const override;
    MetaClassDescription* GetMetaClassDescription() const override;
    void AddValueNames(Set<Symbol>& names) const override;
    // Reads the members, then refuses a value whose samples do not hold one value and one tangent
    // mode per bone entry.
    int32_t SerializeInAnimation(AnimationValueSerializeContext& context, int32_t typeVersion) override;
    // Reads or writes the whole value through its description's serialiser (member by member),
    // refusing samples that do not hold one value and one tangent mode per bone entry.
    int32_t SerializeKeys(MetaStream& stream);
    // pOutput is the SkeletonPose to write; pWeights one weight per skeleton bone. The controller
    // keeps the binding and says whether to mirror; without one nothing is written.
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pWeights) override;

    // Every sample's reciprocal gap to the next (0 for gaps of 1e-4 or less; 1 on the last);
    // answers the sample count.
    int32_t FixupSamples();
    // Whether every sample has as many values and tangent modes as there are bone entries.
    bool SamplesMatchBones() const;

    DCArray<BoneEntry> mBones;
    DCArray<Sample> mSamples;

private:
    SkeletonPoseValueContext* FindOrBindContext(PlaybackController& controller, const PoseSkeleton& skeleton,
                                                bool mirrored);
    void BindBones(SkeletonPoseValueContext& context, const PoseSkeleton& skeleton, bool mirrored) const;
    // Fills transforms with the bone entries' interpolation between samples lo and hi at fraction f;
    // answers how many bone entries it filled.
    int32_t Interpolate(int32_t lo, int32_t hi, float f, Transform* transforms) const;
    void ApplyTransforms(const SkeletonPoseValueContext& context, SkeletonPose& pose, const Transform* transforms,
                         int32_t count, const float* pWeights, bool mirrored);
};

// Negates what a mirrored controller negates: rotation y and z, translation x.
inline void MirrorPoseTransform(Transform& t)
{
    t.mRot.y = -t.mRot.y;
    t.mRot.z = -t.mRot.z;
    t.mTrans.x = -t.mTrans.x;
}

// The binding of a value under a controller is named by the value's address.
inline Symbol PoseValueContextName(const void* value)
{
    return Symbol(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(value)));
}

constexpr const char* MetaTypeNameOf(MetaTypeTag<SkeletonPoseValue>)
{
    return "SkeletonPoseValue";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<SkeletonPoseValue::BoneEntry>)
{
    return "SkeletonPoseValue::BoneEntry";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<SkeletonPoseValue::Sample>)
{
    return "SkeletonPoseValue::Sample";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<SkeletonPoseValueContext>)
{
    return "SkeletonPoseValueContext";
}
template <>
MetaClassDescription* GetMetaClassDescription<SkeletonPoseValue>();
template <>
MetaClassDescription* GetMetaClassDescription<SkeletonPoseValue::BoneEntry>();
template <>
MetaClassDescription* GetMetaClassDescription<SkeletonPoseValue::Sample>();
template <>
MetaClassDescription* GetMetaClassDescription<SkeletonPoseValueContext>();
