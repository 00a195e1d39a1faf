#pragma once

// The cinematic light and light rig agent modules: "module_cin_light.prop" and
// "module_cin_lightrig.prop" with their keys and defaults, the key bindings of their objects, and
// the set-up steps that give an agent inheriting one of them its CinematicLight or
// CinematicLightRig, owned by the agent's node.

#include "core/object/Ptr.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

class Agent;
class CinematicLight;
class CinematicLightRig;
class ResourceConcreteLocation;

// Fill the set with the module's keys and defaults, in the module's order.
void WriteCinematicLightModuleDefaults(PropertySet& props);
void WriteCinematicLightRigModuleDefaults(PropertySet& props);
// Write "module_cin_light.prop" and "module_cin_lightrig.prop" into the location.
bool RegisterCinematicLightModule(const Ptr<ResourceConcreteLocation>& location);
bool RegisterCinematicLightRigModule(const Ptr<ResourceConcreteLocation>& location);

// Bind one callback per key of the module, in the module's order, to the object.
void BindCinematicLightKeys(PropertySet& props, CinematicLight* pLight);
void BindCinematicLightRigKeys(PropertySet& props, CinematicLightRig* pRig);

// When the module's set is among the agent's property parents (searched through theirs): a new
// object, set up and added to the agent's node's objects. The object, or null (no module, no node,
// no memory); nothing is reported for an agent without the module.
CinematicLight* AttachCinematicLight(Agent* pAgent, const Handle<PropertySet>& moduleProps);
CinematicLightRig* AttachCinematicLightRig(Agent* pAgent, const Handle<PropertySet>& moduleProps);

// The two modules' set-up steps (with the modules' global handles), installed and removed by the
// scene layer's start-up.
bool InstallCinematicLightModules();
void RemoveCinematicLightModules();

// Start-up: the descriptions of both module classes and of the light's rig list.
void RegisterCinematicLightTypes();
