#include "scene/agent/AgentPlacementHook.h"

#include "core/object/HookSlot.h"

namespace
{
HookSlot<AgentPlacedHook> gAgentPlacedHook;
} // namespace

void SetAgentPlacedHook(AgentPlacedHook hook)
{
    gAgentPlacedHook.Set(hook);
}

void CallAgentPlacedHook(Agent* agent)
{
    if (AgentPlacedHook hook = gAgentPlacedHook.Get())
        hook(agent);
}
