#include "chore/AttachToControllerInfo.h"

#include "chore/ChoreAgentInst.h"
#include "chore/ChoreInst.h"
#include "chore/ChoreResource.h"

uint32_t AttachToControllerInfo::GetChoreResourceFlags() const
{
    return mpResource != nullptr ? mpResource->GetFlags() : 0;
}

String AttachToControllerInfo::RemapAgentName(const String& name) const
{
    const ChoreInst* inst = mpAgentInst != nullptr ? mpAgentInst->GetChoreInst() : nullptr;
    return inst != nullptr ? inst->RemapAgentName(name, true) : name;
}

Agent* AttachToControllerInfo::GetAgent() const
{
    return mpAgentInst != nullptr ? mpAgentInst->GetAgent() : nullptr;
}

PropertySet* AttachToControllerInfo::GetResourceProperties() const
{
    return mpResource != nullptr ? &mpResource->GetResourceProperties() : nullptr;
}

bool AttachToControllerInfo::ApplyResources(AnimationValueInterfaceBase& value, bool)
{
    return mpAgentInst != nullptr && mpAgentInst->ApplyResources(*this, value);
}
