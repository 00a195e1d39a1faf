#pragma once

// The per-bone Transform values that one controller plays, gathered into one whole-skeleton value,
// so that they reach a skeleton's pose mixer as one entry. Computing it computes each per-bone
// value at its bone's weight and writes the result into the pose at the bone its name maps to;
// additive per-bone values go to the additive rows. The name-to-bone binding is redone after every
// added entry and whenever the skeleton or the mirroring changes.

#include "animation/AnimationValueInterfaceBase.h"
#include "containers/DCArray.h"
#include "core/memory/PooledAllocation.h"

class PoseSkeleton;

class SkeletonPoseCompoundValue : public AnimationValueInterfaceBase
{
public:
    // Bits of the compound's own flag word.
    enum : uint32_t
    {
        eCompound_Homogeneous = 0x200,
        eCompound_CopiedBits = 0x180000,
    };
    static constexpr int32_t kValueKind = 8;
    // Made afresh for every pose offered to an agent or a pose mixer: small records from the
    // size-class pools.
    POOLED_ALLOCATION("SkeletonPoseCompoundValue")

    struct Entry
    {
        AnimationValueInterfaceBase* mpBoneValue = nullptr;
        float mEntryWeight = 0.0f;
        int32_t mBoneIndex = -1;
    };

    SkeletonPoseCompoundValue() = default;
    // Shares the entries' values (not cloned) and the binding.
    SkeletonPoseCompoundValue(const SkeletonPoseCompoundValue& other) = default;
    SkeletonPoseCompoundValue& operator=(const SkeletonPoseCompoundValue&) = delete;
    // Releases every entry's value as a mixer entry releases its child: owned values are deleted.
    ~SkeletonPoseCompoundValue() override;

    // A compound by the creators' recipe: named, kind 8, owned by its holder, carrying the first
    // per-bone value's bits 0x180000. Null without memory.
    static SkeletonPoseCompoundValue* Create(const Symbol& name, const AnimationValueInterfaceBase* firstBoneValue);

    MetaClassDescription* GetValueClassDescription() const override;
    MetaClassDescription* GetMetaClassDescription() const override;
    // The entries' values' names (the compound adds none of its own).
    void AddValueNames(Set<Symbol>& names) const override;
    // pOutput is the SkeletonPose to write; pWeights one weight per skeleton bone.
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pWeights) override;

    // Takes a per-bone value with a weight. False when refused: a null value, a value without the
    // homogeneous flag, or a compound that is not homogeneous (which also logs why). A weight of
    // 1e-5 or less, or a name already present, is ignored and reported as taken.
    bool AddEntry(AnimationValueInterfaceBase* value, float weight);
    // The names the pose mixer and older callers use for AddEntry.
    bool CheckHomogeneous(AnimationValueInterfaceBase* value, float weight) { return AddEntry(value, weight); }
    bool AddValue(AnimationValueInterfaceBase* value, float weight) { return AddEntry(value, weight); }
    using AnimationValueInterfaceBase::AddValue;
    bool HasEntry(const Symbol& name) const;

    DCArray<Entry> mBlendEntries;
    DCArray<Entry> mAdditiveEntries;
    uint32_t mBoundSkeletonSerial = 0;
    bool mbBoundMirrored = false;

private:
    void BindEntries(const PoseSkeleton& skeleton, bool mirrored);
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SkeletonPoseCompoundValue>)
{
    return "SkeletonPoseCompoundValue";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<SkeletonPoseCompoundValue::Entry>)
{
    return "SkeletonPoseCompoundValue::Entry";
}
template <>
MetaClassDescription* GetMetaClassDescription<SkeletonPoseCompoundValue>();
template <>
MetaClassDescription* GetMetaClassDescription<SkeletonPoseCompoundValue::Entry>();
