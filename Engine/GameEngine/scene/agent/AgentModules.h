#pragma once

// The set-up of an agent's modules (the module files and their handles are
// properties/ModulePropertyFiles.h): the core modules, the renderable module, then all other
// modules, each pass in the order the module table gives. A module's step creates the module's
// object on the agent's root node when the agent has the module; the subsystems that own the
// module objects install their steps as they land, and until then a step creates nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "properties/ModulePropertyFiles.h"

class Agent;

// The set-up step of one module for an agent that has it.
using AgentModuleSetup = void (*)(Agent* pAgent);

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

// Installs (or, with null, removes) the set-up step of a module.
void SetAgentModuleSetup(ModuleId id, AgentModuleSetup setup);
// The modules of a pass in set-up order (a module that sets up twice is listed twice).
std::vector<ModuleId> GetAgentModuleSetupOrder(ModuleSetupPass pass);

// Engine initialisation and shutdown: the module handles and "anim_group_properties.prop".
bool LoadModulePropertySets();
void ReleaseModulePropertySets();

bool AgentHasModule(Agent* pAgent, ModuleId id);

void SetupAgentModules(Agent* pAgent);
void SetupAllAgentModules(Agent* pAgent);
// The core modules, the renderable set-up to completion, then all other modules.
void SetupAgentModulesFully(Agent* pAgent);

// The renderable module's preparation of a new agent, right after its core modules: the mesh
// layer fills the slot. Unbudgeted it runs without a state; budgeted it leaves the state pending
// with the objects whose key callbacks are still to be fired. Without the slot (or the module) a
// given state is left not pending.
using RenderablePreparation = void (*)(Agent* pAgent, bool bBudgeted, AgentSetupState* pState);
// Installs (or, with null, removes) the preparation.
void SetRenderablePreparation(RenderablePreparation prepare);

// The renderable module's set-up, whole or spread over steps: the first step runs the preparation,
// and is done when nothing is left pending; each later step fires the key callbacks of one
// collected object, and is done once none is left. True when finished.
void PrepareRenderableSetup(Agent* pAgent, bool bIncremental, AgentSetupState& state);
bool StepRenderableSetup(Agent* pAgent, AgentSetupState& state);
