// The path-to module's keys as read from its agent, its description and its set-up step.

#include "movement/PathTo.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "meta/MetaDescriptionTables.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"

namespace
{
// The key's value in the agent's property set or its parents, null when it has none of that type.
template <class T>
const T* PathToKeyValue(const Agent* agent, const Symbol& key)
{
    PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr;
    return props != nullptr ? props->GetKeyValue<T>(key) : nullptr;
}

void DescribePathTo(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<PathTo>(d, "PathTo");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mpAgent", offsetof(PathTo, mpAgent), &GetMetaClassDescription<Ptr<PtrBase>>},
                  });
#pragma GCC diagnostic pop
}
} // namespace

META_DESCRIPTION_GETTER(PathTo, &DescribePathTo)

float PathTo::GetWalkRadius() const
{
    const float* radius = PathToKeyValue<float>(mpAgent, PropertyKeys::WalkRadius);
    if (radius == nullptr)
        return kDefaultWalkRadius;
    return std::isfinite(*radius) && *radius > 0.0f ? *radius : 0.0f;
}

Vector3 PathTo::GetUseDirection() const
{
    const Vector3* direction = PathToKeyValue<Vector3>(mpAgent, PropertyKeys::UseDirection);
    return direction != nullptr ? *direction : Vector3(0.0f, 0.0f, 1.0f);
}

bool PathTo::IsPathingEnabled() const
{
    const bool* enabled = PathToKeyValue<bool>(mpAgent, PropertyKeys::EnablePathing);
    return enabled == nullptr || *enabled;
}

float PathTo::GetMaxPathLength() const
{
    return AgentMaxPathLength(mpAgent);
}

float AgentMaxPathLength(Agent* pAgent)
{
    const float* length = PathToKeyValue<float>(pAgent, PropertyKeys::MaxPathLength);
    return length != nullptr && std::isfinite(*length) && *length > 0.0f ? *length : PathTo::kDefaultMaxPathLength;
}

PathTo* GetAgentPathTo(Agent* pAgent)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    return node != nullptr ? node->GetObjData<PathTo>(Symbol()) : nullptr;
}

void SetupPathToModule(Agent* pAgent)
{
    if (pAgent == nullptr || pAgent->GetNode() == nullptr || !AgentHasModule(pAgent, ModuleId::PathTo) ||
        GetAgentPathTo(pAgent) != nullptr)
        return;
    PathTo* module = new (std::nothrow) PathTo();
    if (module == nullptr)
        return;
    module->SetAgent(pAgent);
    if (!pAgent->GetNode()->AddObjData(Symbol(), module))
        delete module;
}

void RegisterPathToType()
{
    GetMetaClassDescription<PathTo>();
}

bool InstallPathToModule()
{
    SetAgentModuleSetup(ModuleId::PathTo, &SetupPathToModule);
    return true;
}

void RemovePathToModule()
{
    SetAgentModuleSetup(ModuleId::PathTo, nullptr);
}
