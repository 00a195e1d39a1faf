#pragma once

// The agent state module ("module_agent_state.prop"): two keys for scripts, "Current State"
// (String) and "States" (Map<String,PropertySet>), both empty by default. No module object is made
// for agents that have it.

#include "core/object/Ptr.h"

class PropertySet;
class ResourceConcreteLocation;

// Fills the set with the module's keys and defaults, in the file's order.
void WriteStateModuleDefaults(PropertySet& props);
// Writes "module_agent_state.prop" into the location.
bool RegisterStateModule(const Ptr<ResourceConcreteLocation>& location);
