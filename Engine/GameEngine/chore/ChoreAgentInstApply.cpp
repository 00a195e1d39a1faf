// Taking one animated value of a resource into a chore agent instance: which values the chore agent
// and the resource's groups let through, the mixer of the instance's animation that mixes it, and
// the weights and transition map it is mixed with.
//
// Resource groups weigh joint and pose values by the memberships of the agent's skeleton joints
// (or extra nodes); a joint value of an agent without a skeleton instance is refused, and other
// values pass by the non-skeleton rule.

#include "chore/ChoreAgentInst.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "animation/AnimationMixerBase.h"
#include "animation/MixerValueTypes.h"
#include "animation/TransitionMap.h"
#include "chore/AttachToControllerInfo.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreKeys.h"
#include "chore/ChoreResource.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
constexpr int32_t kControlCurveKind = 7;
constexpr uint32_t kPlacementValueFlag = 0x400000;
constexpr uint32_t kPoseSpaceBits = 0x180000;
constexpr int32_t kMoverKind = 4;

bool IsControlCurveName(const Symbol& name)
{
    static const Symbol sTime("time");
    static const Symbol sContribution("contribution");
    static const Symbol sAdditive("additive");
    return name == sTime || name == sContribution || name == sAdditive;
}

bool NonSkeletonValuesPassGroups()
{
    static const Symbol sKey("Chore Agent Group Filter Includes Nonskeleton");
    PropertySet* prefs = GetGlobalPrefs().GetObject();
    const bool* value = prefs != nullptr ? prefs->GetKeyValue<bool>(sKey) : nullptr;
    return value != nullptr && *value;
}

Handle<TransitionMap> TransitionMapOf(ChoreResource& resource)
{
    static const Symbol sKey("Transition Map- Map");
    const auto* handle = resource.mResourceProperties.GetKeyValue<Handle<TransitionMap>>(sKey);
    return handle != nullptr ? *handle : Handle<TransitionMap>();
}

// The included groups' weights times the memberships (groups the map lacks count 0).
float IncludedGroupSum(const Map<String, float>& include, const Map<String, float>& membership)
{
    float sum = 0.0f;
    for (const auto& group : include)
    {
        const auto found = membership.find(group.first);
        if (found != membership.end())
            sum += group.second * found->second;
    }
    return sum;
}

bool IsJointValueKind(int32_t kind)
{
    return kind == SkeletonInstance::kBoneValueKind || kind == SkeletonInstance::kRootValueKind;
}
} // namespace

const float* ChoreAgentInst::KeepWeights(const float* weights, int32_t count)
{
    const size_t padded = (static_cast<size_t>(count) + 3) & ~static_cast<size_t>(3);
    std::unique_ptr<float[]> kept(new (std::nothrow) float[padded]());
    if (!kept)
        return nullptr;
    std::copy(weights, weights + count, kept.get());
    mResourceGroupWeights.push_back(std::move(kept));
    return mResourceGroupWeights.back().get();
}

const float* ChoreAgentInst::WeightsFor(const ChoreResource& resource, const AnimationValueInterfaceBase& value)
{
    const Map<String, float>& include = resource.mResourceGroupInclude;
    if (include.empty())
        return Animation::sUnitWeights.data();
    const int32_t kind = value.GetValueKind();
    SkeletonInstance* instance = SkeletonInstance::FindForAgent(mpAgent.Get());
    Skeleton* skeleton = instance != nullptr ? instance->GetSkeleton() : nullptr;
    if (IsJointValueKind(kind))
    {
        if (skeleton == nullptr)
            return nullptr;
        const int32_t joint = skeleton->FindEntryIndex(value.mName);
        const SklExtraNodeData* extra = joint < 0 ? instance->GetOrCreateExtraNode(value.mName, false) : nullptr;
        if (joint < 0 && extra == nullptr)
            return nullptr;
        const float sum = IncludedGroupSum(include, joint >= 0 ? skeleton->GetEntry(joint).mResourceGroupMembership
                                                               : extra->mGroupMembership);
        if (sum <= 0.0f)
            return nullptr;
        return sum >= 1.0f ? Animation::sUnitWeights.data() : KeepWeights(&sum, 1);
    }
    if (kind == SkeletonInstance::kPoseValueKind && skeleton != nullptr)
    {
        const int32_t joints = skeleton->GetEntryCount();
        if (joints == 0)
            return nullptr;
        std::vector<float> weights(static_cast<size_t>(joints), 0.0f);
        if (skeleton->mResourceGroups.empty())
        {
            for (int32_t j = 0; j < joints; ++j)
                weights[static_cast<size_t>(j)] =
                    IncludedGroupSum(include, skeleton->GetEntry(j).mResourceGroupMembership);
        }
        else
        {
            for (const auto& group : include)
            {
                const auto found = skeleton->mResourceGroups.find(Symbol(group.first));
                if (found == skeleton->mResourceGroups.end())
                    continue;
                for (const Skeleton::GroupJoint& member : found->second)
                    if (member.mJoint >= 0 && member.mJoint < joints)
                        weights[static_cast<size_t>(member.mJoint)] += member.mWeight * group.second;
            }
        }
        bool any = false;
        bool all = true;
        for (float& w : weights)
        {
            w = std::clamp(w, 0.0f, 1.0f);
            any = any || w > 0.0f;
            all = all && w >= 1.0f;
        }
        if (!any)
            return nullptr;
        return all ? Animation::sUnitWeights.data() : KeepWeights(weights.data(), joints);
    }
    const bool passes = NonSkeletonValuesPassGroups() ||
                        (mpChoreAgent && (mpChoreAgent->GetFlags() & ChoreAgent::eFlag_NonSkeletonInGroups));
    return passes ? Animation::sUnitWeights.data() : nullptr;
}

bool ChoreAgentInst::ApplyResources(AttachToControllerInfo& record, AnimationValueInterfaceBase& value)
{
    ChoreResource* resource = record.mpResource;
    if (resource == nullptr || !mpChoreAgent)
        return false;
    const int32_t kind = value.GetValueKind();
    if ((mpChoreAgent->GetFlags() & ChoreAgent::eFlag_NoPlacementValues) &&
        (kind == kMoverKind || value.mFlags.Test(kPlacementValueFlag)))
        return false;
    if (IsControlCurveName(value.mName) || kind == kControlCurveKind)
        return false;
    const float* weights = WeightsFor(*resource, value);
    if (weights == nullptr)
        return false;

    const Symbol mixingName =
        value.mName == ChoreKeys::kAbsoluteNode && (resource->GetFlags() & ChoreResource::eFlag_AbsoluteNodeAsRelative)
            ? ChoreKeys::kRelativeNode
            : value.mName;
    MetaClassDescription* valueType = value.GetValueClassDescription();
    const uint32_t poseBits = value.mFlags.mFlags & kPoseSpaceBits;
    AnimationValueInterfaceBase* mixer =
        mAnimation.FindValue(mixingName, valueType, kind, static_cast<int32_t>(poseBits));
    if (mixer == nullptr)
    {
        AnimationMixerBase* created = CreateAnimationMixer(valueType);
        if (created == nullptr)
            return false;
        created->mFlags.Set(value.mFlags.mFlags & ~static_cast<uint32_t>(eAnimValue_OwnedByHolder));
        created->mName = mixingName;
        mAnimation.mValues.Push(Ptr<AnimationValueInterfaceBase>(created));
        mixer = created;
    }
    // A wrapper keeps the value's name, type, kind and pose bits, so it goes to the same mixer; it
    // is made only once the value is sure to be taken, so a refused value is never wrapped.
    AnimationValueInterfaceBase* mixed = kind == kMoverKind ? PrepareMoverValue(record, value) : &value;
    mixer->AddValue(record.mpController, std::unique_ptr<AnimationValueInterfaceBase>(mixed),
                    TransitionMapOf(*resource), weights);
    return true;
}
