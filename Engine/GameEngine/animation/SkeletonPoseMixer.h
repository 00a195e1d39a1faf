#pragma once

// The mixer of whole-skeleton poses: each contribution is a controller with a pose value (a
// keyframed pose, a compound of per-bone values, compressed pose keys or another pose mixer), and
// ComputeValue blends them bone by bone into a SkeletonPose by priority group and weight, with an
// additive layer of composed transforms. Per-bone weights are the caller's, times each entry's bone
// weights, times the controller's contribution remapped per bone by the entry's transition map.
// Per-bone Transform values offered to it are gathered into one compound value per controller.

#include "animation/AnimationMixer.h"
#include "animation/SkeletonPose.h"

class PoseSkeleton;

template <>
class AnimationMixer<SkeletonPose> final : public AnimationMixerBase
{
public:
    using ValueType = SkeletonPose;

    AnimationMixer() = default;
    AnimationMixer(const AnimationMixer& other) = default;

    MetaClassDescription* GetValueClassDescription() const override;
    MetaClassDescription* GetMetaClassDescription() const override;
    // The children of the active entries, then of the inactive ones.
    void AddValueNames(Set<Symbol>& names) const override;
    // A per-bone Transform value joins the compound of its controller (made on the first one); any
    // other pose value becomes a contribution of its own.
    void AddValue(PlaybackController* pController, std::unique_ptr<AnimationValueInterfaceBase> value,
                  const HandleBase& hTransitionMap, const float* pWeights) override;
    // pOutput is the SkeletonPose to write, allocated by the caller (with its additive part when the
    // walk can start at an additive priority); pContribution the incoming per-bone weights.
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pContribution) override;
};

template <>
MetaClassDescription* GetMetaClassDescription<AnimationMixer<SkeletonPose>>();

// The entry's bone weights in the skeleton's bone order: the unit table as it is; weights of the
// base skeleton remapped through the skeleton's base index list (cached in the entry until the
// skeleton changes). Null only when the remapped array cannot be had.
const float* GetPoseEntryBoneWeights(AnimationMixerValueInfo& entry, const PoseSkeleton& skeleton, int32_t capacity);

// A bone's share of a transition at u: the curve of the highest-priority group of the map that the
// bone belongs to (membership at least 0.5); u for a bone of no listed group.
float RemapBoneContribution(const PoseSkeleton& skeleton, int32_t bone, float u, const TransitionMap& map);
