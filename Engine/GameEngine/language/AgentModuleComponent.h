#pragma once

// The set-up step both lip-sync components share: a new component, bound to the agent, among the
// records of the agent's node, only for an agent whose properties inherit the module's set.

#include "core/object/Ptr.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"

template <class Component>
void AddAgentModuleComponent(Agent* agent, const Handle<PropertySet>& moduleProps,
                             void (Component::*bind)(const Ptr<Agent>&))
{
    PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr;
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    if (props == nullptr || node == nullptr || !props->IsMyParent(moduleProps, true))
        return;
    auto* component = new Component;
    if (component == nullptr)
        return;
    (component->*bind)(Ptr<Agent>(agent));
    if (!node->AddObjData(Symbol(), component))
        delete component;
}
