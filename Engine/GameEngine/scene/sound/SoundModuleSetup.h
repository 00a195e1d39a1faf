#pragma once

// The set-up step the sound modules share: a new module instance on the agent's node (its object
// list, under the empty name) when the agent's properties inherit the module's set.

#include <new>

#include "properties/ModulePropertyFiles.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"

template <class Module>
Module* AddSoundModuleInstance(Agent* agent, ModuleId id)
{
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    if (node == nullptr || !AgentHasModule(agent, id))
        return nullptr;
    Module* module = new (std::nothrow) Module(agent);
    if (module == nullptr)
        return nullptr;
    if (!node->AddObjData(Symbol(), module))
    {
        delete module;
        return nullptr;
    }
    return module;
}
