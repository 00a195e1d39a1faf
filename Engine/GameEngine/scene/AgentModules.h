#pragma once

// Agent modules: behaviours switched on for an agent by data alone. Each module has a property file
// ("module_<name>.prop"); an agent has the module when that file is among the parents of its agent
// property set, directly or through its class files. The registry holds one handle per module file
// from engine initialisation to shutdown; an agent's set-up runs the core modules, the renderable
// module, then all other modules, each in a fixed order.
//
// A module's step creates the module's object on the agent's root node when the agent has the
// module. The subsystems that own the module objects fill their steps as they land; until then a
// step creates nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "properties/PropertySet.h"
#include "resources/Handle.h"

class Agent;

// The set-up step of one module for one agent that has it.
using AgentModuleSetup = void (*)(Agent* pAgent, const Handle<PropertySet>& hModule);

struct AgentModuleRow
{
    const char* mpFile;
    AgentModuleSetup mpSetup; // null: the module's object is not built yet
};

// Progress of the incremental renderable set-up of the agent a scene is adding.
struct AgentSetupState
{
    bool mbStarted = false;
    bool mbPending = false;
    std::vector<const void*> mPendingObjects; // objects whose key callbacks are still to be fired
    size_t mNext = 0;

    void Reset()
    {
        mbStarted = false;
        mbPending = false;
        mPendingObjects.clear();
        mNext = 0;
    }
};

// The module tables, in set-up order.
const AgentModuleRow* GetCoreAgentModules(size_t& count);
const AgentModuleRow* GetOtherAgentModules(size_t& count);

// Fills and clears the registry (engine initialisation and shutdown).
bool LoadModulePropertySets();
void ReleaseModulePropertySets();
// The registry's handle of a module file (an empty handle before loading or for an unknown file).
Handle<PropertySet> GetModulePropertySet(const char* pFile);

// Whether the agent's property set has the module's set among its parents, searching the chain.
bool AgentHasModule(Agent* pAgent, const Handle<PropertySet>& hModule);

void SetupAgentModules(Agent* pAgent);
void SetupAllAgentModules(Agent* pAgent);
// The core modules, the renderable set-up to completion, then all other modules.
void SetupAgentModulesFully(Agent* pAgent);

// The renderable module's set-up, whole or spread over steps: with the module, the mesh object's
// update collects the objects whose key callbacks are still to be fired (none until render objects
// land), and each step fires those of one object. True when nothing is pending.
void PrepareRenderObject_Mesh(Agent* pAgent, bool bIncremental, AgentSetupState& state);
bool StepRenderableSetup(Agent* pAgent, AgentSetupState& state);
