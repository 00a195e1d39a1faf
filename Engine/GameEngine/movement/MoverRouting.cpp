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

bool GetAgentMoverRotation(Agent* agent, Quaternion& rotation)
{
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    const Mover* mover = node != nullptr ? node->GetObjData<Mover>(Symbol()) : nullptr;
    if (mover == nullptr)
        return false;
    rotation = mover->mPlacement.mRot;
    return true;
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
    hooks.rotation = &GetAgentMoverRotation;
    return true;
}

void RemoveMoverRouting()
{
    GetAnimationRoutingHooks().mover = AnimationRoutingMoverHooks();
}
