#pragma once

// LightProbe: the agent module ("module_lightprobe.prop", keys "LightProbe - Extents Min" and
// siblings) of a volume of the scene with probe and reflection capture settings. The module object
// mirrors the keys (stored as they come, telling no one) and registers with the scene's light
// manager; the baked probe data itself is the scene's LightProbeData resource. Lives in its agent's
// node's objects, which destroy it with the agent. Main thread only.

#include "core/math/Vector3.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

class Agent;
class LightManager;
class ResourceConcreteLocation;
class Scene;

class LightProbe : public ListNode<LightProbe, 0>
{
public:
    LightProbe() = default;
    // Takes the settings and the scene, agent and light-manager pointers; the copy is bound to no
    // key and registered nowhere.
    LightProbe(const LightProbe& other);
    LightProbe& operator=(const LightProbe&) = delete;
    // Shuts the probe down, then forgets the scene.
    ~LightProbe();

    // Registers with the scene's light manager, binds one callback per module key and delivers the
    // agent's values.
    void Setup(Agent* pAgent);
    // Removes the key callbacks, forgets the agent and leaves the light manager. Safe to repeat.
    void Shutdown();
    // The agent's name, or the empty symbol without an agent.
    Symbol GetAgentName() const;

    void SetExtentsMin(const Vector3& value) { mExtentsMin = value; }
    void SetExtentsMax(const Vector3& value) { mExtentsMax = value; }
    void SetLightmapResolutionScale(float value) { mLightmapResolutionScale = value; }
    void SetEnableProbes(bool value) { mbEnableProbes = value; }
    void SetExtentsReflection(bool value) { mbExtentsReflection = value; }
    void SetExportReflectionDDS(bool value) { mbExportReflectionDDS = value; }

    Scene* mpScene = nullptr;
    Agent* mpAgent = nullptr;
    LightManager* mpLightManager = nullptr;
    Vector3 mExtentsMin;
    Vector3 mExtentsMax;
    float mLightmapResolutionScale = 0.0f;
    bool mbEnableProbes = false;
    bool mbExtentsReflection = false;
    bool mbExportReflectionDDS = false;

private:
    // Set by Setup: a copy, or a probe shut down, unbinds nothing.
    bool mbBound = false;
};

// Fills the set with the module's keys and defaults, in the file's order.
void WriteLightProbeModuleDefaults(PropertySet& props);
// Writes "module_lightprobe.prop" into the location.
bool RegisterLightProbeModule(const Ptr<ResourceConcreteLocation>& location);
// When the module's set is among the agent's property parents: a new probe, set up and added to
// the agent's node's objects. The probe, or null.
LightProbe* AttachLightProbe(Agent* pAgent, const Handle<PropertySet>& moduleProps);

// The module's set-up step, installed and removed by the scene layer's start-up.
bool InstallLightProbeModule();
void RemoveLightProbeModule();

constexpr const char* MetaTypeNameOf(MetaTypeTag<LightProbe>)
{
    return "LightProbe";
}
// No members; new, delete, construct, copy-construct and destroy.
template <>
MetaClassDescription* GetMetaClassDescription<LightProbe>();
