// The walk-animator module: agents that have it get a walk animator on their node when they are
// set up, and the chores' walk slots reach it (a chore moving its agent by an absolute-node track
// asks it for a refresh; a chore played for the agent takes its agent-name map).

#include "animation/AnimationRoutingHooks.h"
#include "chore/ChoreInstHooks.h"
#include "movement/WalkAnimator.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"

namespace
{
void SetupWalkAnimatorModule(Agent* pAgent)
{
    if (pAgent != nullptr && AgentHasModule(pAgent, ModuleId::WalkAnimator))
        WalkAnimator::GetOrCreateForAgent(pAgent);
}

bool CopyWalkAnimatorRemap(Agent* pAgent, Map<String, String, std::less<String>>& remap)
{
    const WalkAnimator* walk = WalkAnimator::FindForAgent(pAgent);
    if (walk == nullptr)
        return false;
    remap = walk->GetAgentRemap();
    return true;
}

void RequestWalkAnimatorRefresh(Agent* pAgent)
{
    if (WalkAnimator* walk = WalkAnimator::FindForAgent(pAgent))
        walk->RequestRefresh();
}
} // namespace

bool InstallWalkAnimatorModule()
{
    SetAgentModuleSetup(ModuleId::WalkAnimator, &SetupWalkAnimatorModule);
    GetChoreInstHooks().requestWalkRefresh = &RequestWalkAnimatorRefresh;
    GetAnimationRoutingHooks().walk.requestRefresh = &RequestWalkAnimatorRefresh;
    GetAnimationRoutingHooks().walk.agentRemap = &CopyWalkAnimatorRemap;
    return true;
}

void RemoveWalkAnimatorModule()
{
    SetAgentModuleSetup(ModuleId::WalkAnimator, nullptr);
    GetChoreInstHooks().requestWalkRefresh = nullptr;
    GetAnimationRoutingHooks().walk.requestRefresh = nullptr;
    GetAnimationRoutingHooks().walk.agentRemap = nullptr;
}
