#pragma once

// The argument of an animation's attach operation (AttachToController): what a chore agent
// instance supplies when a chore starts playing an animation on its agent. The chore side derives
// its request from this class; the animation reads the playing controller's and chore resource's
// flags through it, remaps agent names, offers values, and has the skeleton-pose compound made and
// filled by it (pose mixing lives with the skeletons, above what an animation knows).

#include <cstdint>

#include "core/text/String.h"

class AnimationValueInterfaceBase;
class HandleObjectInfo;

class ChoreAttachRequest
{
public:
    // Bit of the controller's flags: constant values take no part.
    static constexpr uint32_t kControllerSkipsConstants = 0x1;
    // Bit of the chore resource's flags: values that move or re-attach the agent take no part.
    static constexpr uint32_t kChoreSkipsPlacement = 0x1;

    virtual ~ChoreAttachRequest() = default;

    virtual uint32_t GetControllerFlags() const = 0;
    virtual uint32_t GetChoreResourceFlags() const = 0;
    // Keeps the animation loaded while the controller lives.
    virtual void AddResourceLock(HandleObjectInfo& record) = 0;
    // The agent name after the playing chore's remaps, followed through chains.
    virtual String RemapAgentName(const String& name) const = 0;
    // Offers a value to the agent; true when it was taken. A value the operation created belongs
    // to the receiver once taken; one that is refused is destroyed by the operation.
    virtual bool ApplyResources(AnimationValueInterfaceBase& value, bool created) = 0;
    // A new, empty skeleton-pose compound value; null when none can be made.
    virtual AnimationValueInterfaceBase* CreatePoseCompound() = 0;
    // Adds a pose value to the compound with a weight; false when the compound refuses it.
    virtual bool AddToPoseCompound(AnimationValueInterfaceBase& compound, AnimationValueInterfaceBase& pose,
                                   float weight) = 0;
    // Destroys a compound that was refused.
    virtual void DestroyPoseCompound(AnimationValueInterfaceBase* compound) = 0;
};
