#pragma once

// The environment light module: "module_env_light.prop" with its 29 keys and their defaults, the
// key table the light binds its callbacks from, and the set-up step that gives an agent inheriting
// the module one EnvironmentLight, unless the scene bakes its lighting and the light is baked away.

#include <cstddef>
#include <cstdint>

#include "core/object/Ptr.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

class Agent;
class EnvironmentLight;
class FunctionBase;
class ResourceConcreteLocation;
class Scene;

// One module key: its name, the light's callback for it and the default the module file holds.
struct EnvironmentLightKeyRow
{
    const Symbol* mpKey;
    FunctionBase* (*mpMakeDelegate)(EnvironmentLight* pLight);
    void (*mpWriteDefault)(PropertySet& props, const Symbol& key);
};
// The keys in the module file's order, which is also the order the callbacks are bound in.
const EnvironmentLightKeyRow* GetEnvironmentLightKeyRows(size_t& count);

// Fills the set with the module's keys and defaults, in the file's order.
void WriteEnvironmentLightModuleDefaults(PropertySet& props);
// Writes "module_env_light.prop" into the location (an existing file gets the missing keys).
bool RegisterEnvironmentLightModule(const Ptr<ResourceConcreteLocation>& location);

// Whether the scene bakes its lighting: a render quality level other than 0, or the scene's
// "LightEnv Bake Enabled" with the render feature "bakelit" on.
bool SceneUsesBakedLighting(const Scene& scene);
// Whether the agent keys describe a light that baking takes away: a point or spot light that is
// Static, or whose "EnvLight - LOD Active" has the bit of the render quality level (0: 0x10000,
// 1: 0x20000, any other: 0x40000).
bool IsEnvironmentLightBakedAway(PropertySet& agentProps, int32_t quality);

// When the module's set is among the agent's property parents, and the light is not baked away in
// a scene that bakes: a new light, bound to the agent and added to its node's objects. The light,
// or null.
EnvironmentLight* AttachEnvironmentLight(Agent* pAgent, const Handle<PropertySet>& moduleProps);

// The module's set-up step, installed and removed by the scene layer's start-up.
bool InstallEnvironmentLightModule();
void RemoveEnvironmentLightModule();
