#include "scene/AgentModules.h"

#include <algorithm>
#include <utility>

#include "scene/Agent.h"

namespace
{
AgentModuleSetup gModuleSetups[kModuleCount] = {};

void RunPass(Agent* pAgent, ModuleSetupPass pass)
{
    PropertySet* agentProps = pAgent ? pAgent->GetAgentProps() : nullptr;
    if (!agentProps)
        return;
    // The table never changes: its order is worked out once per pass.
    static const std::vector<ModuleId> sCoreOrder = GetAgentModuleSetupOrder(ModuleSetupPass::Core);
    static const std::vector<ModuleId> sOtherOrder = GetAgentModuleSetupOrder(ModuleSetupPass::Other);
    for (ModuleId id : pass == ModuleSetupPass::Core ? sCoreOrder : sOtherOrder)
    {
        AgentModuleSetup setup = gModuleSetups[static_cast<size_t>(id)];
        if (setup && AgentHasModule(*agentProps, id))
            setup(pAgent);
    }
}
} // namespace

void SetAgentModuleSetup(ModuleId id, AgentModuleSetup setup)
{
    gModuleSetups[static_cast<size_t>(id)] = setup;
}

std::vector<ModuleId> GetAgentModuleSetupOrder(ModuleSetupPass pass)
{
    size_t count = 0;
    const ModulePropertyFileRow* rows = GetModulePropertyFileRows(count);
    std::vector<std::pair<int32_t, ModuleId>> places;
    for (size_t i = 0; i < count; ++i)
    {
        if (rows[i].mPass != pass)
            continue;
        places.emplace_back(rows[i].mSetupOrder, rows[i].mId);
        if (rows[i].mSecondSetupOrder > 0)
            places.emplace_back(rows[i].mSecondSetupOrder, rows[i].mId);
    }
    std::sort(places.begin(), places.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ModuleId> order;
    for (const auto& place : places)
        order.push_back(place.second);
    return order;
}

bool LoadModulePropertySets()
{
    const bool modules = PointModulePropertyHandles();
    const bool animGroups = PointAnimGroupPropertiesHandle();
    return modules && animGroups;
}

void ReleaseModulePropertySets()
{
    ClearModulePropertyHandles();
}

bool AgentHasModule(Agent* pAgent, ModuleId id)
{
    PropertySet* agentProps = pAgent ? pAgent->GetAgentProps() : nullptr;
    return agentProps && AgentHasModule(*agentProps, id);
}

void SetupAgentModules(Agent* pAgent)
{
    RunPass(pAgent, ModuleSetupPass::Core);
}

void SetupAllAgentModules(Agent* pAgent)
{
    RunPass(pAgent, ModuleSetupPass::Other);
}

void SetupAgentModulesFully(Agent* pAgent)
{
    SetupAgentModules(pAgent);
    AgentSetupState state;
    PrepareRenderObject_Mesh(pAgent, false, state);
    SetupAllAgentModules(pAgent);
}

void PrepareRenderObject_Mesh(Agent*, bool, AgentSetupState& state)
{
    // No mesh object exists yet to collect pending objects: nothing is left to fire.
    state.mPendingObjects.clear();
    state.mNext = 0;
    state.mbPending = false;
}

bool StepRenderableSetup(Agent* pAgent, AgentSetupState& state)
{
    if (!state.mbStarted)
    {
        state.mbStarted = true;
        PrepareRenderObject_Mesh(pAgent, true, state);
        return !state.mbPending;
    }
    if (state.mNext < state.mPendingObjects.size())
    {
        if (PropertySet* agentProps = pAgent->GetAgentProps())
            agentProps->CallAllCallbacks(state.mPendingObjects[state.mNext]);
        ++state.mNext;
    }
    return state.mNext >= state.mPendingObjects.size();
}
