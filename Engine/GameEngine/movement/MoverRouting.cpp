#include "movement/MoverRouting.h"

#include "animation/AnimationRoutingHooks.h"
#include "movement/Mover.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentPlacementHook.h"
#include "scene/agent/Node.h"

namespace
{
// The agent's mover, made on its node when it has none, told its agent and the controller.
Mover* AttachControllerToAgentMover(Agent* agent, PlaybackController* controller)
{
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    if (node == nullptr)
        return nullptr;
    const bool isNew = node->GetObjData<Mover>(Symbol()) == nullptr;
    Mover* mover = node->GetOrCreateObjData<Mover>(Symbol());
    if (mover == nullptr)
        return nullptr;
    // A new mover starts from where the agent stands.
    if (isNew)
        mover->mPlacement = node->mLocalXform;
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
    rotation = mover->CurrentPlacement(*node).mRot;
    return true;
}

// The agent was put somewhere (its location info moved its node): the mover's placement starts
// there, and its next update takes the change into account.
void PlaceAgentMover(Agent* agent)
{
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    Mover* mover = node != nullptr ? node->GetObjData<Mover>(Symbol()) : nullptr;
    if (mover == nullptr)
        return;
    mover->mPlacement = node->mLocalXform;
    mover->mFlags.Set(Mover::eMover_Changed);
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
    SetAgentPlacedHook(&PlaceAgentMover);
    return true;
}

void RemoveMoverRouting()
{
    GetAnimationRoutingHooks().mover = AnimationRoutingMoverHooks();
    SetAgentPlacedHook(nullptr);
}
