// The walk-animator module: agents that have it get a walk animator on their node when they are
// set up, and the chores' walk slots reach it (a chore moving its agent by an absolute-node track
// asks it for a refresh).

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
    return true;
}

void RemoveWalkAnimatorModule()
{
    SetAgentModuleSetup(ModuleId::WalkAnimator, nullptr);
    GetChoreInstHooks().requestWalkRefresh = nullptr;
    GetAnimationRoutingHooks().walk.requestRefresh = nullptr;
}
