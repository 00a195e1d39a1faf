#pragma once

// InverseKinematicsBase: the part every IK resource shares. It embeds an Animation holding one
// IKAnimatedValue per joint it drives; attaching to a chore's controller binds those values to the
// agent's joints as an animation's values are bound, reads the module's keys from the chore
// resource's properties and registers the module with the agent's skeleton instance, which flags
// the driven joints and keeps the module until its controller stops (or the instance dies), when
// it detaches it.
//
// A copy is a new, unattached module with the source's settings: no values, no instance, no
// controller, no chain solver (two modules never share what one of them owns or is registered as).

#include <cstdint>

#include "animation/Animation.h"
#include "core/object/Ptr.h"
#include "playback/PlaybackController.h"

class Agent;
class ChoreAttachRequest;
class PropertySet;
class SkeletonInstance;

class InverseKinematicsBase
{
public:
    InverseKinematicsBase() = default;
    InverseKinematicsBase(const InverseKinematicsBase& other);
    InverseKinematicsBase& operator=(const InverseKinematicsBase&) = delete;
    virtual ~InverseKinematicsBase();

    // The description of the whole module and its address: what its description's cast answers for
    // a module held by its InverseKinematicsBase part.
    virtual MetaClassDescription* GetMetaClassDescription() const;
    virtual void* GetObjectPointer() { return this; }

    // Sets the IK flag (SklNodeData::eFlag_DrivenByIK) on the joint each value names.
    virtual void MarkJoints(SkeletonInstance& instance);
    // The instance lets the module go: key callbacks removed, instance, controller and properties
    // released.
    virtual void Detach();
    // The controller whose stop ends the module.
    virtual PlaybackController* GetController() const { return mpController.Get(); }
    // One step of the module, the copy of a solution into its values, and weights back to 0. No
    // code of the engine calls these three yet (the values keep weight 0 and pass lower values on).
    virtual void Update() {}
    virtual void ApplySolution() {}
    virtual void ResetWeights();
    // Registers and fires the module's key callbacks on the resource's properties, then builds.
    virtual void SetupKeys() {}

    // The chore's attach: the request's agent instance, resource and controller.
    virtual bool AttachToController(ChoreAttachRequest& record);
    // The same with the parts given (no request: values are not bound); true when nothing refuses.
    bool Attach(Agent* pAgent, PropertySet* pResourceProps, PlaybackController* pController,
                ChoreAttachRequest* pRequest);

    // What a module lets go of before each attach (the derived modules: values and solver).
    virtual void ReleaseAttachment() {}

    bool IsAttached() const { return mpSkeletonInstance != nullptr; }
    // Appends a value for the joint to the module's animation.
    void AddJointValue(const Symbol& joint);

    Animation mAnimation;
    SkeletonInstance* mpSkeletonInstance = nullptr;
    Ptr<PlaybackController> mpController;
    PropertySet* mpProps = nullptr; // the chore resource's properties while attached

protected:
    void RemoveKeyCallbacks();
};
