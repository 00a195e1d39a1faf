#include "scene/agent/AgentModules.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "scene/agent/Agent.h"

namespace
{
AgentModuleSetup gModuleSetups[kModuleCount] = {};
RenderablePreparation gRenderablePreparation = nullptr;
// Changes with every change of the set-up table.
uint64_t gSetupGeneration = 0;

// A pass's set-up order, and the places in it of the modules that have a set-up, so that the pass
// of every agent visits only those (most modules have none).
struct PassOrder
{
    std::vector<ModuleId> mOrder;
    std::vector<size_t> mWithSetup;
    uint64_t mGeneration = ~uint64_t(0);

    explicit PassOrder(ModuleSetupPass pass) : mOrder(GetAgentModuleSetupOrder(pass)) {}

    const std::vector<size_t>& PlacesWithSetup()
    {
        if (mGeneration != gSetupGeneration)
        {
            mWithSetup.clear();
            for (size_t i = 0; i < mOrder.size(); ++i)
                if (gModuleSetups[static_cast<size_t>(mOrder[i])])
                    mWithSetup.push_back(i);
            mGeneration = gSetupGeneration;
        }
        return mWithSetup;
    }
};

// Calls, in the pass's order, the set-up of every module the agent has. A set-up that changes the
// table sends the rest of the pass back to the whole order, so that it sees the change as a walk
// over the whole order would.
void RunPass(Agent* pAgent, ModuleSetupPass pass)
{
    PropertySet* agentProps = pAgent ? pAgent->GetAgentProps() : nullptr;
    if (!agentProps)
        return;
    // The order never changes: it is worked out once per pass.
    static PassOrder sCore(ModuleSetupPass::Core);
    static PassOrder sOther(ModuleSetupPass::Other);
    PassOrder& order = pass == ModuleSetupPass::Core ? sCore : sOther;
    const uint64_t generation = gSetupGeneration;
    // Not rebuilt under the loop: only a change of the table rebuilds it, and the loop stops at one.
    const std::vector<size_t>& places = order.PlacesWithSetup();
    size_t resumeAt = order.mOrder.size();
    for (size_t place : places)
    {
        const ModuleId id = order.mOrder[place];
        AgentModuleSetup setup = gModuleSetups[static_cast<size_t>(id)];
        if (setup && AgentHasModule(*agentProps, id))
            setup(pAgent);
        if (gSetupGeneration != generation)
        {
            resumeAt = place + 1;
            break;
        }
    }
    for (size_t i = resumeAt; i < order.mOrder.size(); ++i)
    {
        const ModuleId id = order.mOrder[i];
        AgentModuleSetup setup = gModuleSetups[static_cast<size_t>(id)];
        if (setup && AgentHasModule(*agentProps, id))
            setup(pAgent);
    }
}
} // namespace

void SetAgentModuleSetup(ModuleId id, AgentModuleSetup setup)
{
    gModuleSetups[static_cast<size_t>(id)] = setup;
    ++gSetupGeneration;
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
    std::sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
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
    PrepareRenderableSetup(pAgent, false, state);
    SetupAllAgentModules(pAgent);
}

void SetRenderablePreparation(RenderablePreparation prepare)
{
    gRenderablePreparation = prepare;
}

void PrepareRenderableSetup(Agent* pAgent, bool bIncremental, AgentSetupState& state)
{
    if (gRenderablePreparation)
    {
        gRenderablePreparation(pAgent, bIncremental, bIncremental ? &state : nullptr);
        return;
    }
    // No mesh objects to collect pending objects: nothing is left to fire.
    state.mPendingObjects.clear();
    state.mNext = 0;
    state.mbPending = false;
}

bool StepRenderableSetup(Agent* pAgent, AgentSetupState& state)
{
    if (!state.mbStarted)
    {
        state.mbStarted = true;
        PrepareRenderableSetup(pAgent, true, state);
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
