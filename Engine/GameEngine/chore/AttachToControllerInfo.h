#pragma once

// The record a chore hands to a resource's attach operation (AttachToController) for one resource
// of one agent instance: who receives the values, the resource and its controller, and the
// resource's control values the receivers need. Built on the stack for one call. As the animation's
// attach request it reads the controller and resource flags, renames agents through the playing
// chore and offers values to the agent instance.

#include "animation/ChoreAttachRequest.h"
#include "chore/ChoreFwd.h"

class AnimationValueInterfaceBase;
class ChoreAgentInst;
class PlaybackController;

class AttachToControllerInfo : public ChoreAttachRequest
{
public:
    PlaybackController* GetController() const override { return mpController; }
    uint32_t GetChoreResourceFlags() const override;
    String RemapAgentName(const String& name) const override;
    bool ApplyResources(AnimationValueInterfaceBase& value, bool created) override;
    Agent* GetAgent() const override;
    PropertySet* GetResourceProperties() const override;

    ChoreAgentInst* mpAgentInst = nullptr;
    // Set when a chore plays as a resource of another chore: the inner chore's agent instance.
    ChoreAgentInst* mpNestedAgentInst = nullptr;
    ChoreResource* mpResource = nullptr;
    PlaybackController* mpController = nullptr;
    AnimationValueInterfaceBase* mpTimeValue = nullptr;
    AnimationValueInterfaceBase* mpAbsoluteNodeValue = nullptr;
    AnimationValueInterfaceBase* mpTargetedBlockingValue = nullptr;
};
