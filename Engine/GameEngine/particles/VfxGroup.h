#pragma once

// VfxGroup: the agent module of "module_vfx_group.prop", an effect group over the particle
// emitters attached below its agent (agents whose nodes hang under the group's node and that have
// the emitter module, in depth-first order). It talks to them only through their agents' property
// sets:
//   - overrides: each "Emitters - X" key of the group that holds a value (not -1 for float and
//     int32 keys, not empty for names; vector, rotation and colour keys once they differ from the
//     file's default) is written into the child's "Emitter - X" when the child's set has that key
//     with the same type (an int32 switch into a bool key as value != 0); "Emitters - Trigger
//     Enable" other than Default is written into "Emitter - Trigger Enable";
//   - enabling: the group is on while "Emitters - Enabled" holds and, with "Spawn - Automatic",
//     once "Spawn - Delay" seconds (times 1 + r x "Spawn - Delay Random Scale", r drawn in [0, 1)
//     at set-up) have passed; "Enable Type" All turns every child's "Emitter - Enabled" with the
//     group, Random one child drawn each time the group turns on, Sequential the next child in
//     order each time (the others off).
// The overrides are written again when a group key changes or the children change; the enable
// keys when the group's state, its chosen child or its children change. Lives in its agent's
// node's objects. Main thread only.

#include <cstdint>
#include <vector>

#include "core/math/RandomGenerator.h"
#include "core/object/Ptr.h"
#include "meta/MetaFwd.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

class Agent;
class ParticleAffectorRegistry;
class ResourceConcreteLocation;

// The values of "Enable Type" and "Emitters - Trigger Enable".
enum VfxGroupEnableType : int32_t
{
    eVfxEnable_All = 1,
    eVfxEnable_Random = 2,
    eVfxEnable_Sequential = 3,
};
inline constexpr int32_t kVfxTriggerEnableDefault = 4;

class VfxGroup
{
public:
    VfxGroup() = default;
    VfxGroup(const VfxGroup&) = delete;
    VfxGroup& operator=(const VfxGroup&) = delete;
    // Removes its key callbacks and leaves its registry.
    ~VfxGroup();

    // When the module's set is a parent of the agent's property set: a group bound to the agent's
    // keys, registered with the scene's particle registry and added to the node's objects. The
    // group, or null.
    static VfxGroup* SetupModule(Agent* pAgent, const Handle<PropertySet>& moduleProps);

    void SetRegistry(ParticleAffectorRegistry* pRegistry);
    void ForgetRegistry() { mpRegistry = nullptr; }

    // Any key of the group changed: the overrides are written again at the next update.
    void MarkDirty() { mbOverridesDirty = true; }

    // Per frame, after the affectors and before the emitters.
    void Update(float step);

    // The child emitters as the last update found them.
    const std::vector<Agent*>& GetChildren() const { return mChildren; }
    // The child that Random or Sequential enables (-1 before the first choice).
    int32_t GetChosenChild() const { return miChosen; }
    bool IsOn() const { return mbOn; }

    Agent* mpAgent = nullptr;
    RandomGenerator mRandom;

private:
    void FindChildren(std::vector<Agent*>& out) const;
    void PushOverrides(PropertySet& group, Agent* pChild) const;
    void PushEnables();

    ParticleAffectorRegistry* mpRegistry = nullptr;
    std::vector<Agent*> mChildren;
    float mElapsed = 0.0f;
    float mDelayFactor = -1.0f; // 1 + r x scale, drawn on the first update
    int32_t miChosen = -1;
    int32_t miEnableType = eVfxEnable_All;
    bool mbOn = false;
    bool mbOverridesDirty = true;
    bool mbEnablesDirty = true;
    bool mbBoundToKeys = false;
};

// Fills the set with the module's keys at their defaults.
void WriteVfxGroupModuleDefaults(PropertySet& props);
// Writes "module_vfx_group.prop" into the location, merged with a file already there.
bool RegisterVfxGroupModule(const Ptr<ResourceConcreteLocation>& location);

bool InstallVfxGroupModule();
void RemoveVfxGroupModule();

constexpr const char* MetaTypeNameOf(MetaTypeTag<VfxGroup>)
{
    return "VfxGroup";
}
template <>
MetaClassDescription* GetMetaClassDescription<VfxGroup>();
