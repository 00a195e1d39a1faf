// The walk-animator module: agents that have it get a walk animator on their node when they are
// set up, and the chores' walk slots reach it (a chore moving its agent by an absolute-node track
// asks it for a refresh; a chore played for the agent takes its agent-name map), and a line of an
// agent whose walk animator has a talking idle keeps the first-generation lip sync.

#include "animation/AnimOrChore.h"
#include "animation/AnimationRoutingHooks.h"
#include "chore/ChoreInstHooks.h"
#include "language/AgentTalking.h"
#include "movement/WalkAnimator.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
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

// An agent talks while it has a walk animator and a talking idle that can play.
bool WalkAnimatorAgentTalks(Agent& agent)
{
    if (WalkAnimator::FindForAgent(&agent) == nullptr)
        return false;
    PropertySet* props = agent.GetAgentProps();
    const AnimOrChore* idle = props != nullptr ? props->GetKeyValue<AnimOrChore>(PropertyKeys::TalkingIdle) : nullptr;
    return idle != nullptr && idle->HasObject();
}
} // namespace

bool InstallWalkAnimatorModule()
{
    SetAgentModuleSetup(ModuleId::WalkAnimator, &SetupWalkAnimatorModule);
    GetChoreInstHooks().requestWalkRefresh = &RequestWalkAnimatorRefresh;
    GetAnimationRoutingHooks().walk.requestRefresh = &RequestWalkAnimatorRefresh;
    GetAnimationRoutingHooks().walk.agentRemap = &CopyWalkAnimatorRemap;
    SetAgentTalkingQuery(&WalkAnimatorAgentTalks);
    return true;
}

void RemoveWalkAnimatorModule()
{
    SetAgentModuleSetup(ModuleId::WalkAnimator, nullptr);
    GetChoreInstHooks().requestWalkRefresh = nullptr;
    GetAnimationRoutingHooks().walk.requestRefresh = nullptr;
    GetAnimationRoutingHooks().walk.agentRemap = nullptr;
    SetAgentTalkingQuery(nullptr);
}
