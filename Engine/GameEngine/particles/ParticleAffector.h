#pragma once

// ParticleAffector: the agent module of "module_particleaffector.prop". It keeps the affector's
// settings (ParticleAffectorSettings.h) in step with its agent's keys and node and belongs to the
// affector groups its "Affector - Groups" names, in its scene's affector registry
// (ParticleAffectorRegistry.h): leaving the groups it no longer names, joining the new ones at
// their end. Each setter ignores a value equal to the one held; any other change, and a move of
// the agent, marks the affector changed, and its next Update marks every group it belongs to for a
// rebuild. Lives in its agent's node's objects, which destroy it with the agent. Main thread only.

#include "containers/Set.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "particles/ParticleAffectorSettings.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "scene/agent/NodeListener.h"

class Agent;
class ParticleAffectorRegistry;
class ResourceConcreteLocation;

class ParticleAffector : public NodeListener
{
public:
    ParticleAffector() = default;
    ParticleAffector(const ParticleAffector&) = delete;
    ParticleAffector& operator=(const ParticleAffector&) = delete;
    // Removes its key callbacks, leaves its groups (marking them) and its registry.
    ~ParticleAffector() override;

    // When the module's set is a parent of the agent's property set: an affector bound to the
    // agent's keys (each fired once), following its node, registered with the scene's particle
    // registry and added to the node's objects. The affector, or null.
    static ParticleAffector* SetupModule(Agent* pAgent, const Handle<PropertySet>& moduleProps);

    // Joins a registry (or, with null, none) without agent: the groups named so far are joined.
    void SetRegistry(ParticleAffectorRegistry* pRegistry);
    // The registry is going away with its groups: forget both without touching them.
    void ForgetRegistry();

    // Key setters.
    void SetGroups(const Set<Symbol>& groups);
    void SetEnabled(bool bEnabled);
    // The 32-bit value of "Affector - Type".
    void SetType(int32_t type);
    void SetForceStrength(float value);
    void SetAttractorStrength(float value);
    void SetAttractorLifeDrain(float value);
    void SetAttractorMaxDistance(float value);
    void SetKillExtents(const Vector3& value);
    void SetKillInside(bool bInside);
    void SetColliderBounce(float value);
    void SetColliderLifeDrain(float value);
    void SetColliderSize(const Vector3& value);

    // Where the agent stands, as the groups place the affector: its world position, forward axis
    // and world matrix (rotation and translation). Changed only when it differs.
    void SetPlacement(const ParticleAffectorPlacement& placement);

    void OnNodeInvalidated(Node* pSource) override;
    void OnNodeParentChanged() override;

    // Per frame, before the groups update: re-reads the agent's placement when its node moved (and
    // once after set-up), then, when anything changed, marks every group it belongs to.
    void Update();

    const ParticleAffectorSettings& GetSettings() const { return mSettings; }
    const Set<Symbol>& GetGroups() const { return mGroups; }
    bool IsChanged() const { return mbChanged; }

    Agent* mpAgent = nullptr;

private:
    void Changed() { mbChanged = true; }
    // Stores a float setting unless it equals the one held (NaN never does).
    void SetFloat(float& field, float held);
    void JoinGroup(const Symbol& name);
    void LeaveGroup(const Symbol& name);

    ParticleAffectorSettings mSettings;
    Set<Symbol> mGroups;
    ParticleAffectorRegistry* mpRegistry = nullptr;
    bool mbChanged = true;
    bool mbPlacementStale = true;
    bool mbBoundToKeys = false;
};

// Fills the set with the module's keys at their defaults.
void WriteParticleAffectorModuleDefaults(PropertySet& props);
// Writes "module_particleaffector.prop" into the location, merged with a file already there.
bool RegisterParticleAffectorModule(const Ptr<ResourceConcreteLocation>& location);

// The module's set-up step during agent-module set-up, installed and removed by the particle
// layer's start-up.
bool InstallParticleAffectorModule();
void RemoveParticleAffectorModule();

constexpr const char* MetaTypeNameOf(MetaTypeTag<ParticleAffector>)
{
    return "ParticleAffector";
}
template <>
MetaClassDescription* GetMetaClassDescription<ParticleAffector>();
