#include "chore/IdleAgentRemap.h"

#include "animation/AnimationRoutingHooks.h"
#include "scene/agent/Agent.h"

Map<String, String> DefaultIdleAgentRemap(const Agent* pAgent)
{
    Map<String, String> remap;
    if (pAgent != nullptr)
        for (const char* name : {"default", "Default", "DEFAULT"})
            remap[String(name)] = pAgent->mName;
    return remap;
}

Map<String, String> WalkAwareIdleAgentRemap(Agent* pAgent)
{
    const AnimationRoutingWalkHooks& walk = GetAnimationRoutingHooks().walk;
    Map<String, String> remap;
    if (pAgent != nullptr && walk.agentRemap != nullptr && walk.agentRemap(pAgent, remap))
        return remap;
    return DefaultIdleAgentRemap(pAgent);
}
