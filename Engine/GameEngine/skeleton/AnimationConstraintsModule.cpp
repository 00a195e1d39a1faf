#include "skeleton/AnimationConstraintsModule.h"

#include <cstddef>

#include "core/object/FunctionBase.h"
#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "scene/agent/AgentModules.h"
#include "skeleton/ParticleIKJoints.h"
#include "skeleton/ParticleIKSkeleton.h"
#include "skeleton/SkeletonInstance.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{
void DescribeAnimationConstraintParameters(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDescription<AnimationConstraintParameters>(d, "AnimationConstraintParameters");
    AddMemberRows(
        d, sMembers,
        {
            {"mbUseAnimationConstraints", offsetof(AnimationConstraintParameters, mbUseAnimationConstraints),
             &GetMetaClassDescription<bool>},
            {"mpAgent", offsetof(AnimationConstraintParameters, mpAgent), &GetMetaClassDescription<Ptr<PtrBase>>},
        });
}
} // namespace

META_DESCRIPTION_GETTER(AnimationConstraintParameters, &DescribeAnimationConstraintParameters)

#pragma GCC diagnostic pop

AnimationConstraintParameters::AnimationConstraintParameters(const AnimationConstraintParameters& other)
    : mbUseAnimationConstraints(other.mbUseAnimationConstraints), mpAgent(other.mpAgent)
{
}

AnimationConstraintParameters::~AnimationConstraintParameters()
{
    Release();
}

void AnimationConstraintParameters::Release()
{
    if (Agent* agent = mpAgent.Get())
        if (PropertySet* props = agent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    mpAgent = nullptr;
}

void AnimationConstraintParameters::SetAgent(Agent* pAgent)
{
    Release();
    mpAgent = pAgent;
    PropertySet* props = pAgent != nullptr ? pAgent->GetAgentProps() : nullptr;
    if (props == nullptr)
        return;
    props->AddKeyCallback(kAnimationConstraintsKey,
                          NewMethodDelegate(this, &AnimationConstraintParameters::SetUseAnimationConstraints));
    props->CallAllCallbacks(static_cast<const void*>(this));
}

void AnimationConstraintParameters::SetUseAnimationConstraints(bool value)
{
    mbUseAnimationConstraints = value;
    if (SkeletonInstance* instance = SkeletonInstance::FindForAgent(mpAgent.Get()))
        instance->mbUseAnimationConstraints = value;
}

void SetupAnimationConstraintsModule(Agent* pAgent)
{
    if (pAgent == nullptr || pAgent->GetNode() == nullptr || !AgentHasModule(pAgent, ModuleId::AnimationConstraints))
        return;
    auto* parameters = new AnimationConstraintParameters();
    if (SkeletonInstance* instance = SkeletonInstance::FindForAgent(pAgent))
        if (ParticleIKSkeleton* ik = GetOrCreateParticleIKSkeleton(*instance))
            ik->SetSkeletonInstance(*instance);
    parameters->SetAgent(pAgent);
    if (!pAgent->GetNode()->AddObjData(Symbol(), parameters))
        delete parameters;
}

bool RegisterAnimationConstraintsModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    AddAnimationConstraintsKeys(module);
    return WritePropertySetToLocation(
        location, String(GetModulePropertyFileRow(ModuleId::AnimationConstraints).mpFileName), module);
}
