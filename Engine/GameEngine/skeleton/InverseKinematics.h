#pragma once

// The IK resources a chore plays on one agent:
// - InverseKinematics ("ik"): a chain ending in a target joint, aimed where a target animation puts
//   that joint; values for the first `mChainLength` joints of the chain.
// - InverseKinematicsAttach: the same chain aimed at a node of an agent ("default": the chore's
//   agent, its own node).
// - ParticleInverseKinematics ("ik"): switches on the agent's particle IK skeleton (its constraints
//   built) and copies its solution back into per-joint values.
// The chain modules ask the instance's IK skeleton for a chain solver; none exists yet, so they run
// without one. Each module's settings come from the chore resource's properties, whose parents
// include the module's file ("module_inversekinematics.prop" and the like).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "core/text/Symbol.h"
#include "resources/HandleLock.h"
#include "skeleton/IKSkeleton.h"
#include "skeleton/InverseKinematicsBase.h"
// The descriptions' own getters: a file that asks for one without seeing them would make a second
// description of its own.
#include "skeleton/InverseKinematicsTypes.h"

class Node;
class ResourceConcreteLocation;
class SklNodeData;

class InverseKinematicsDerived : public InverseKinematicsBase
{
public:
    InverseKinematicsDerived() = default;
    // A copy owns no chain solver of its own (the source keeps its).
    InverseKinematicsDerived(const InverseKinematicsDerived& other);
    ~InverseKinematicsDerived() override;
    MetaClassDescription* GetMetaClassDescription() const override;
    void* GetObjectPointer() override { return this; }

    // Before each attach: the previous attachment's values and solver go.
    void ReleaseAttachment() override;
    void Update() override;
    void ApplySolution() override;

    std::unique_ptr<IKChainSolver> mpChainSolver;
    float mLastTime = 0.0f;

protected:
    // Appends a value for each of the first `chainLength` joints from the target up to the root;
    // answers the joints walked (never more than the skeleton has).
    int32_t AddChainValues(const Symbol& targetJoint, int32_t chainLength,
                           std::vector<SklNodeData*>* pWalked = nullptr);
    void CreateChainSolver(const Symbol& targetJoint, int32_t chainLength, bool matchRotation);
    void SetTarget(const Transform& target);
};

class InverseKinematics final : public InverseKinematicsDerived
{
public:
    MetaClassDescription* GetMetaClassDescription() const override;
    void* GetObjectPointer() override { return this; }
    struct ChainEntry
    {
        AnimationValueInterfaceBase* mpTargetValue = nullptr; // of the target animation, or none
        SklNodeData* mpJoint = nullptr;
        Quaternion mRestRot;
        Vector3 mRestTrans;
    };

    InverseKinematics() = default;
    InverseKinematics(const InverseKinematics& other);
    ~InverseKinematics() override;

    void Detach() override;
    void SetupKeys() override;
    void Update() override;
    // The chain from the target joint to the root, values for its first mChainLength joints.
    void BuildChain();

    HandleLock<Animation> mhTargetAnimation;
    Symbol mTargetJointName = Symbol("root");
    int32_t mChainLength = 1;
    bool mbMatchRotation = false;
    std::vector<ChainEntry> mChain;

private:
    void SetTargetJointName(const Symbol& value) { mTargetJointName = value; }
    void SetChainLength(int32_t value) { mChainLength = value; }
    void SetMatchRotation(bool value) { mbMatchRotation = value; }
};

class InverseKinematicsAttach final : public InverseKinematicsDerived
{
public:
    MetaClassDescription* GetMetaClassDescription() const override;
    void* GetObjectPointer() override { return this; }
    void SetupKeys() override;
    void Update() override;
    void BuildValues();
    // The node the chain aims at, or null.
    Node* ResolveAttachNode() const;

    Symbol mTargetJointName = Symbol("root");
    Symbol mAttachAgent = Symbol("default");
    Symbol mAttachNode = Symbol("default");
    int32_t mChainLength = 1;

private:
    void SetTargetJointName(const Symbol& value) { mTargetJointName = value; }
    void SetChainLength(int32_t value) { mChainLength = value; }
    void SetAttachAgent(const Symbol& value) { mAttachAgent = value; }
    void SetAttachNode(const Symbol& value) { mAttachNode = value; }
};

class ParticleInverseKinematics final : public InverseKinematicsBase
{
public:
    MetaClassDescription* GetMetaClassDescription() const override;
    void* GetObjectPointer() override { return this; }
    void SetupKeys() override;
    void ApplySolution() override;
    // With animation constraints on: the instance's particle IK skeleton, bound and constrained.
    void EnableParticleSkeleton();

    Symbol mAttachAgent = Symbol("default");

private:
    void SetAttachAgent(const Symbol& value) { mAttachAgent = value; }
};

// The modules' files with their defaults.
bool RegisterInverseKinematicsModule(const Ptr<ResourceConcreteLocation>& location);
bool RegisterInverseKinematicsAttachModule(const Ptr<ResourceConcreteLocation>& location);
bool RegisterParticleInverseKinematicsModule(const Ptr<ResourceConcreteLocation>& location);
