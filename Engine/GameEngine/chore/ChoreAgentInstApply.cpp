// Taking one animated value of a resource into a chore agent instance: which values the chore agent
// and the resource's groups let through, the mixer of the instance's animation that mixes it, and
// the weights and transition map it is mixed with.
//
// Skeletons are not built yet: no agent has one, so joint and pose values are weighed like any
// other value of an agent without skeleton (the non-skeleton rule of resource groups).

#include "chore/ChoreAgentInst.h"

#include <memory>

#include "animation/AnimationMixerBase.h"
#include "animation/MixerValueTypes.h"
#include "animation/TransitionMap.h"
#include "chore/AttachToControllerInfo.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreKeys.h"
#include "chore/ChoreResource.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"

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
} // namespace

const float* ChoreAgentInst::WeightsFor(const ChoreResource& resource, const AnimationValueInterfaceBase&)
{
    if (resource.mResourceGroupInclude.empty())
        return Animation::sUnitWeights.data();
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
