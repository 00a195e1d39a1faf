#pragma once

// The argument of an animation's attach operation (AttachToController): what a chore agent
// instance supplies when a chore starts playing an animation on its agent. The chore side derives
// its request from this class; the animation reads the resource's controller (its flags, its
// resource locks) and the chore resource's flags through it, remaps agent names and offers values.

#include <cstdint>

#include "core/text/String.h"

class Agent;
class AnimationValueInterfaceBase;
class PlaybackController;
class PropertySet;

class ChoreAttachRequest
{
public:
    // Bit of the controller's flags: constant values take no part.
    static constexpr uint32_t kControllerSkipsConstants = 0x1;
    // Bit of the chore resource's flags: values that move or re-attach the agent take no part.
    static constexpr uint32_t kChoreSkipsPlacement = 0x1;

    virtual ~ChoreAttachRequest() = default;

    // The resource's own controller (null: no flags, no locks).
    virtual PlaybackController* GetController() const = 0;
    virtual uint32_t GetChoreResourceFlags() const = 0;
    // The agent name after the playing chore's remaps, followed through chains.
    virtual String RemapAgentName(const String& name) const = 0;
    // Offers a value to the agent; true when it was taken. A value the operation created belongs
    // to the receiver once taken; one that is refused is destroyed by the operation.
    virtual bool ApplyResources(AnimationValueInterfaceBase& value, bool created) = 0;
    // The agent the chore plays the resource on, and the chore resource's own properties, which
    // resources that drive a skeleton read; null when the request has none.
    virtual Agent* GetAgent() const { return nullptr; }
    virtual PropertySet* GetResourceProperties() const { return nullptr; }
};
