// What a chore agent instance does when its chore starts or stops playing: the walk animator of an
// agent moved by an absolute-node track is asked to refresh, and an agent whose chore agent asks to
// be attached is attached to its target for as long as the chore plays ("Scene: Location Info" of
// its runtime property set), then left detached where it stands or put back.

#include "chore/ChoreAgentInst.h"

#include "chore/ChoreAgent.h"
#include "chore/ChoreInst.h"
#include "chore/ChoreInstHooks.h"
#include "chore/ChoreKeys.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"
#include "scene/agent/LocationInfo.h"
#include "scene/agent/Node.h"

namespace
{
const Symbol& LocationInfoKey()
{
    static const Symbol sKey("Scene: Location Info");
    return sKey;
}

bool NamesNothing(const String& name)
{
    return name.EqualsNoCase(String("nothing"));
}

void AttachWhilePlaying(Agent& agent, const ChoreAgent::Attachment& attachment, const ChoreInst* inst)
{
    PropertySet* runtime = agent.mhRuntimeProps.GetObject();
    const LocationInfo* current = runtime != nullptr ? runtime->GetKeyValue<LocationInfo>(LocationInfoKey()) : nullptr;
    if (current == nullptr)
        return;
    LocationInfo location = *current;
    if (NamesNothing(attachment.mAttachTo))
    {
        location.mAttachmentAgent = String();
        location.mAttachmentNode = Symbol();
    }
    else
    {
        const String target = inst != nullptr ? inst->RemapAgentName(attachment.mAttachTo, true) : attachment.mAttachTo;
        if (Agent* other = FindAgentInScene(Symbol(target.c_str()), agent.GetScene(), false))
        {
            location.mAttachmentAgent = other->GetName();
            location.mAttachmentNode = Symbol(attachment.mAttachToNode.c_str());
            if (!attachment.mbAttachPreserveWorldPos)
                location.mInitialLocalTransform = Transform(attachment.mAttachQuat, attachment.mAttachPos);
            else if (Node* node = location.GetAttachedNode(agent.GetScene()))
                location.mInitialLocalTransform =
                    Transform::Relative(agent.GetWorldTransform(), node->GetGlobalTransform());
        }
    }
    runtime->SetKeyValue<LocationInfo>(LocationInfoKey(), location);
}

void DetachAfterPlaying(Agent& agent)
{
    PropertySet* runtime = agent.mhRuntimeProps.GetObject();
    if (runtime == nullptr)
        return;
    const Transform world = agent.GetWorldTransform();
    PropertySet* agentProps = agent.mhAgentProps.GetObject();
    const LocationInfo* below =
        agentProps != nullptr ? agentProps->GetKeyValue<LocationInfo>(LocationInfoKey()) : nullptr;
    if (runtime->FindLocalKeyInfo(LocationInfoKey()) != nullptr && below != nullptr &&
        below->mAttachmentAgent.empty() && below->mAttachmentNode == Symbol())
    {
        // Back to the agent's own placement, at the world transform it has now.
        runtime->RemoveKey(LocationInfoKey());
        agentProps->CallAllCallbacks(&agent);
        if (Node* node = agent.GetNode())
            node->SetWorldTransform(world);
        return;
    }
    LocationInfo detached;
    detached.mInitialLocalTransform = world;
    runtime->SetKeyValue<LocationInfo>(LocationInfoKey(), detached);
}
} // namespace

void ChoreAgentInst::OnControllerPlayStateChanged(PlaybackController* controller)
{
    Agent* agent = mpAgent.Get();
    if (agent == nullptr || controller == nullptr)
        return;
    const bool playing = controller->IsPlaying();
    if (playing && mAnimation.FindValue(ChoreKeys::kAbsoluteNode, nullptr, 0, 0) != nullptr)
        if (const auto refresh = GetChoreInstHooks().requestWalkRefresh)
            refresh(agent);
    const ChoreAgent* choreAgent = mpChoreAgent.Get();
    if (choreAgent == nullptr || !choreAgent->mAttachment.mbDoAttach)
        return;
    if (playing)
        AttachWhilePlaying(*agent, choreAgent->mAttachment, mpChoreInst);
    else if (!choreAgent->mAttachment.mbLeaveAttachedWhenComplete)
        DetachAfterPlaying(*agent);
}
