#include "skeleton/SkeletonAgentModule.h"

#include "properties/PropertySet.h"
#include "resources/HandleTypeSupport.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/functions/AgentScriptFunctions.h"
#include "skeleton/AnimationConstraintsModule.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
// The skeleton the agent's "Skeleton File" key names: a handle of Skeleton, or of any handle type
// (taken by its record, which must then hold a skeleton).
Handle<Skeleton> SkeletonFileOf(PropertySet& props)
{
    static const Symbol sSkeletonFile("Skeleton File");
    PropertySet::KeyInfo* info = props.FindKeyInfo(sSkeletonFile, PropertySet::eFind_WithParents);
    MetaClassDescription* type = info != nullptr ? info->mValue.GetType() : nullptr;
    if (type == nullptr || (type != GetMetaClassDescription<Handle<Skeleton>>() &&
                            (type->mFlags & MetaClassDescription::eFlag_Handle) == 0))
        return Handle<Skeleton>();
    const auto* handle = static_cast<const HandleBase*>(info->mValue.GetValuePtr());
    HandleObjectInfo* record = handle->GetHandleObjectInfo();
    if (record == nullptr || handle->GetTypeDescription() != GetMetaClassDescription<Skeleton>())
        return Handle<Skeleton>();
    return Handle<Skeleton>(record);
}

Node* FindSkeletonJointNode(Agent* pAgent, const Symbol& joint, bool bExtras)
{
    SkeletonInstance* instance = SkeletonInstance::FindForAgent(pAgent);
    if (instance == nullptr)
        return nullptr;
    SklNodeData* data = bExtras ? instance->FindNodeDataOrExtra(joint) : instance->FindNodeData(joint);
    return data != nullptr ? &data->GetNode() : nullptr;
}
} // namespace

void SetupSkeletonModule(Agent* pAgent)
{
    if (pAgent == nullptr || pAgent->GetNode() == nullptr || !AgentHasModule(pAgent, ModuleId::Skeleton))
        return;
    PropertySet* props = pAgent->GetAgentProps();
    if (props == nullptr)
        return;
    Handle<Skeleton> hSkeleton = SkeletonFileOf(*props);
    Skeleton* skeleton = hSkeleton.GetObject();
    if (skeleton == nullptr)
        return;
    skeleton->ComputeRestData();
    skeleton->CreateInstance(pAgent, pAgent->GetNode(), hSkeleton);
}

bool StartSkeletons()
{
    SetAgentModuleSetup(ModuleId::Skeleton, &SetupSkeletonModule);
    SetAgentModuleSetup(ModuleId::AnimationConstraints, &SetupAnimationConstraintsModule);
    SetAgentJointNodeLookup(&FindSkeletonJointNode);
    return true;
}

void StopSkeletons()
{
    SetAgentJointNodeLookup(nullptr);
    SetAgentModuleSetup(ModuleId::AnimationConstraints, nullptr);
    SetAgentModuleSetup(ModuleId::Skeleton, nullptr);
}
