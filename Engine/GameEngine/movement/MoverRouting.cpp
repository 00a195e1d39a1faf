#include "movement/MoverRouting.h"

#include "animation/AnimationRoutingHooks.h"
#include "movement/Mover.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"

namespace
{
// The agent's mover, made on its node when it has none, told its agent and the controller.
Mover* AttachControllerToAgentMover(Agent* agent, PlaybackController* controller)
{
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    Mover* mover = node != nullptr ? node->GetOrCreateObjData<Mover>(Symbol()) : nullptr;
    if (mover == nullptr)
        return nullptr;
    mover->SetAgent(agent);
    mover->AddController(controller);
    return mover;
}

bool AddRootMotionValueToMover(Mover* mover, PlaybackController* controller, AnimationValueInterfaceBase* value)
{
    return mover != nullptr && mover->AddAnimationValue(controller, value);
}
} // namespace

bool InstallMoverRouting()
{
    AnimationRoutingMoverHooks& hooks = GetAnimationRoutingHooks().mover;
    hooks.attachController = &AttachControllerToAgentMover;
    hooks.addValue = &AddRootMotionValueToMover;
    return true;
}

void RemoveMoverRouting()
{
    GetAnimationRoutingHooks().mover = AnimationRoutingMoverHooks();
}
