#pragma once

// Procedural_LookAt ("look"): turns one joint of an agent (the host joint) towards a target point: a
// node of another agent, that agent's own node, or the scene camera's agent ("cam"), plus an offset.
// Each frame its values measure the target in the host joint's frame, choose and clamp the angles by
// the angle windows (skeleton/LookAtAngles.h), fade with the agent's "Look-at Active"
// (skeleton/LookAtFade.h) and write a yaw and pitch rotation onto the host joint, either directly in
// the whole-skeleton pose or onto a private node inserted above the joint (parent -> private node ->
// host joint, so the joint keeps its own animation).
//
// One look-at object per look resource; what belongs to one playing controller (the host agent, its
// skeleton instance, the host chain, the fade) is a Procedural_LookAt_InstanceData. Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "animation/AnimOrChore.h"
#include "containers/DCArray.h"
#include "core/math/Transform.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/EnumWrapperTables.h"
#include "meta/MetaFwd.h"
#include "skeleton/AnimationDependency.h"
#include "skeleton/LookAtAngles.h"
#include "skeleton/LookAtFade.h"

class Agent;
class ChoreAttachRequest;
class ChoreInst;
class ChoreResource;
class Node;
class PlaybackController;
class PropertySet;
class ResourceConcreteLocation;
class Procedural_AnimatedLookAt_Value;
class Procedural_LookAt_Value;
class SkeletonInstance;
class SklNodeData;

class Procedural_LookAt;
class Procedural_LookAt_InstanceData;

// The look-at's pose dependency on its target: linked into the host's skeleton instance from the
// binding of the host until the instance data dies; it names the target agent while the look-at
// has an axis-chore value (whose pose follows the target), else none.
class Procedural_LookAt_Dependency : public AnimationDependency
{
public:
    explicit Procedural_LookAt_Dependency(Procedural_LookAt_InstanceData& instance) : mpInstance(&instance) {}
    Agent* GetDependentAgent() const override;

    Procedural_LookAt_InstanceData* mpInstance;
};

// What one playing controller of a look-at keeps (object data of the controller, empty name).
class Procedural_LookAt_InstanceData
{
public:
    Procedural_LookAt_InstanceData() = default;
    Procedural_LookAt_InstanceData(const Procedural_LookAt_InstanceData&) = delete;
    Procedural_LookAt_InstanceData& operator=(const Procedural_LookAt_InstanceData&) = delete;
    // Unlinks the dependency, removes the agent key callbacks while the host agent lives and
    // deletes the axis-chore value.
    virtual ~Procedural_LookAt_InstanceData();

    // "Look-at Active": a change restarts the fade.
    void SetLookAtActive(bool active) { mFade.SetActive(active); }
    void SetBufferAngle(float degreesPerSecond) { mBufferAngle = degreesPerSecond; }
    void SetMinBufferAngle(float degreesPerSecond) { mMinBufferAngle = degreesPerSecond; }
    void SetFadeTime(float seconds) { mFade.SetFadeTime(seconds); }
    // Registers the four "Look-at ..." callbacks on the host agent's properties and takes their
    // current values.
    void ListenToHostAgent();

    ChoreInst* mpChoreInst = nullptr; // for agent-name remapping
    // The chore resource that plays the look-at (its priority and no-pose flag go to the axes).
    ChoreResource* mpResource = nullptr;
    PlaybackController* mpController = nullptr;
    WeakPtr<Agent> mpHostAgent;
    WeakPtr<SkeletonInstance> mpSkeletonInstance;
    // The axis-chore value, owned here.
    WeakPtr<Procedural_AnimatedLookAt_Value> mpAnimatedValue;
    // The look-at that plays here (set by attach; the target's owner for the dependency).
    Procedural_LookAt* mpLookAt = nullptr;
    Procedural_LookAt_Dependency mDependency{*this};
    // The host joint's entry index, then its parents' up to the root.
    std::vector<int32_t> mHostChain;
    LookAtFade mFade;
    float mBufferAngle = 0.0f;
    float mMinBufferAngle = 0.0f;
    // The host chain's transforms while the host frame is composed (kept to spare an allocation a
    // frame).
    std::vector<Transform> mHostChainScratch;
};

class Procedural_LookAt
{
public:
    using Constraint = LookAtWindow;
    // From which pose the host joint's frame is taken when the host node is not rotated.
    enum ComputeStage : int32_t
    {
        eComputeStage_Idle = 0,        // the joint records' pose
        eComputeStage_DialogChore = 1, // the walk animator's look-at pose over the records
        eComputeStage_Final = 2,       // the joint node's current global transform
    };
    static constexpr const char* kPrivateNodeSuffix = ":procedural look";
    static constexpr const char* kCameraTargetName = "cam";
    static constexpr const char* kModulePropsName = "module_procedual_look_at.prop";

    // Writes the module's property file into the location (skeleton/LookAtModuleProps.cpp).
    static bool CreateModuleProps(const Ptr<ResourceConcreteLocation>& location);

    Procedural_LookAt();
    // Copies the settings, the last result and the weak pointer to the value; the copy listens to
    // no keys of its own.
    Procedural_LookAt(const Procedural_LookAt& other);
    Procedural_LookAt& operator=(const Procedural_LookAt&) = delete;
    virtual ~Procedural_LookAt();
    virtual MetaClassDescription* GetMetaClassDescription() const;

    // The host joint's name, its symbol and the private node's; renames the procedural value.
    void SetHostNode(const String& name);

    // Binds an instance to its host agent: the skeleton instance and the host chain.
    void BindHost(Procedural_LookAt_InstanceData& instance, Agent* pHostAgent) const;
    // Inserts the private node above the host joint (once); false when the host agent, its skeleton
    // instance or the host joint is missing.
    bool LinkPrivateNode(Procedural_LookAt_InstanceData& instance);

    // The target's agent: the remapped "Target Agent" ("cam": the host scene's camera's agent).
    Agent* GetTargetAgent(const Procedural_LookAt_InstanceData& instance) const;
    // The host's joint record (the private node's when rotating it), or null.
    SklNodeData* GetHostNodeRecord(Procedural_LookAt_InstanceData& instance);
    // The angles of this frame (also kept as the last result); false, with nothing changed, without
    // a host or target agent. `timeStep` is the host scene's scaled frame time.
    bool ComputeAngles(Procedural_LookAt_InstanceData& instance, float timeStep, LookAtAngles& out);
    // The rotation of the angles and the host joint's pose translation; identity when the angles
    // cannot be computed.
    Transform ComputeRotation(Procedural_LookAt_InstanceData& instance, float timeStep);

    // The target point in the host frame of the compute stage, given the host record; none for an
    // unknown stage or a stage whose pose is missing.
    std::optional<Vector3> GetTargetInHostSpace(Procedural_LookAt_InstanceData& instance, const Vector3& point);
    // The host joint's global transform composed from the joint records (with the walk animator's
    // look-at pose on top when `withWalkPose`); none without the records.
    std::optional<Transform> ComputeHostFromRecords(Procedural_LookAt_InstanceData& instance, bool withWalkPose);

    // The engine-wide animated-look-at flag (the preferences' "Animated Lookats Active").
    static bool IsAnimatedLookAtOn();
    static void SetAnimatedLookAtOn(bool on);

    // The chore resource's properties the look-at listens to (its keys feed the fields below).
    WeakPtr<PropertySet> mpProps;
    String mHostNode;
    Symbol mHostNodeSymbol;
    Symbol mPrivateNodeSymbol;
    String mTargetAgent;
    String mTargetNode;
    Vector3 mTargetOffset;
    bool mbUsePrivateNode = true;
    Quaternion mSavedHostRotation;
    DCArray<Constraint> mConstraints;
    AnimOrChore mhXAxisChore;
    AnimOrChore mhYAxisChore;
    bool mbRotateHostNode = true;
    // The last result, the start of the rate limit.
    float mLastLRAngle = 0.0f;
    float mLastUDAngle = 0.0f;
    float mLastLRWeight = 0.0f;
    float mLastUDWeight = 0.0f;
    int32_t mLookAtComputeStage = eComputeStage_DialogChore; // a Procedural_LookAt::EnumLookAtComputeStage
    // An index into mConstraints that scripts force (ChoreForceLookAtConstraint); -1 forces none.
    // Only kept: the angle computation does not read it.
    int32_t mForcedConstraintIndex = -1;
    WeakPtr<Procedural_LookAt_Value> mpProceduralValue;

    // Attaching to a chore resource's controller: reads the resource's keys, binds the host agent,
    // makes the procedural value and hands it to the chore agent (skeleton/Procedural_LookAtAttach.cpp).
    void AttachToController(ChoreAttachRequest& request);
    // Listens to the chore resource's keys (once per set) and takes their current values.
    void ListenToProps(PropertySet* pProps);

    // Key callbacks of the chore resource's properties.
    void SetUsePrivateNode(bool value) { mbUsePrivateNode = value; }
    void SetTargetAgent(const String& value) { mTargetAgent = value; }
    void SetTargetNode(const String& value) { mTargetNode = value; }
    void SetTargetOffset(const Vector3& value) { mTargetOffset = value; }
    void SetRotateHostNode(bool value) { mbRotateHostNode = value; }
    void SetXAxisChore(const AnimOrChore& value) { mhXAxisChore = value; }
    void SetYAxisChore(const AnimOrChore& value) { mhYAxisChore = value; }
    void SetConstraints(const DCArray<Constraint>& value) { mConstraints = value; }
    void SetComputeStage(const Procedural_LookAt_EnumLookAtComputeStage& value) { mLookAtComputeStage = value.mVal; }

private:
    // The target point in world space; none without a target agent.
    std::optional<Vector3> TargetPoint(const Procedural_LookAt_InstanceData& instance) const;
    Node* HostNode(Procedural_LookAt_InstanceData& instance, SklNodeData* pRecord) const;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<LookAtWindow>)
{
    return "Procedural_LookAt::Constraint";
}
template <>
MetaClassDescription* GetMetaClassDescription<LookAtWindow>();
constexpr const char* MetaTypeNameOf(MetaTypeTag<Procedural_LookAt>)
{
    return "Procedural_LookAt";
}
template <>
MetaClassDescription* GetMetaClassDescription<Procedural_LookAt>();
constexpr const char* MetaTypeNameOf(MetaTypeTag<Procedural_LookAt_InstanceData>)
{
    return "Procedural_LookAt_InstanceData";
}
template <>
MetaClassDescription* GetMetaClassDescription<Procedural_LookAt_InstanceData>();

// The scaled frame time of the agent's scene: the frame delta times its time scale while it is
// active, else 0.
float LookAtTimeStep(const Agent* pAgent);

// The look-at's rows of the master type registration.
void ContributeLookAtMetaTypes();
