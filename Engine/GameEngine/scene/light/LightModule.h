#pragma once

// The light agent module: "module_light.prop" with its 46 keys and their defaults, and the set-up
// step that gives an agent inheriting it one LightInstance (pool "LightInstance"), bound to every
// key, in its scene's light list and listening to its node.

#include "core/object/Ptr.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

class Agent;
class LightInstance;
class ResourceConcreteLocation;

// Fills the set with the module's keys and defaults, in the default file's order.
void WriteLightModuleDefaults(PropertySet& props);
// Writes "module_light.prop" into the location.
bool RegisterLightProperties(const Ptr<ResourceConcreteLocation>& location);

// When the module's set is among the agent's property parents (searched through theirs): a new
// light bound to the agent's keys (each delivered once), added to its scene and node. The light,
// or null (no module, no node or scene, no memory); nothing is reported for an agent without it.
LightInstance* AttachLightInstance(Agent* pAgent, const Handle<PropertySet>& moduleProps);

// The module's set-up step (with the module's global handle), installed and removed by the scene
// layer's start-up.
bool InstallLightModule();
void RemoveLightModule();
