#pragma once

// The mesh agent module ("module_renderable.prop", parent "module_chorecorder.prop"): its default
// file with 57 keys, the set-up step that gives an agent inheriting it a RenderObject_Mesh (pool
// "RenderObject_Mesh") under the empty name of its node's object data, and the preparation the
// scene runs for a new agent, whole or spread over budgeted steps (scene/agent/AgentModules.h).

#include <cstddef>

#include "core/object/Ptr.h"
#include "resources/Handle.h"

class Agent;
class PropertySet;
class RenderObject_Mesh;
class ResourceConcreteLocation;
struct AgentSetupState;

// The module's keys in the default file's order.
inline constexpr size_t kMeshModuleKeyCount = 57;
const char* const* GetMeshModuleKeyNames();

// Sets the parent, then every key with its default, in the default file's order.
void WriteMeshModuleDefaults(PropertySet& props);
// Writes "module_renderable.prop" into the location (merged into a stored file, saved only when
// that changed it).
bool RegisterMeshModuleProperties(const Ptr<ResourceConcreteLocation>& location);

// When the module's set is among the agent's property parents: a new mesh object of the agent's
// scene, attached to the agent (keys bound and fired) and owned by its node. The object, or null
// (no module, no node or scene, no memory); nothing is reported for an agent without the module.
RenderObject_Mesh* AttachRenderObject_Mesh(Agent* pAgent, const Handle<PropertySet>& moduleProps);

// The preparation of a new agent's mesh object: its update, unbudgeted without a state; budgeted,
// the state pending with the objects whose key callbacks are still to be fired (the scene's
// StepRenderableSetup fires them, one object per step). An agent without the module or without a
// mesh object leaves a given state not pending.
void PrepareRenderObject_Mesh(Agent* pAgent, const Handle<PropertySet>& moduleProps, bool bBudgeted,
                              AgentSetupState* pState);

// Returns a block to the pool "RenderObject_Mesh" (the object's deleting destructor frees through it).
void FreeRenderObject_Mesh(void* pBlock);

// Start-up row of the mesh layer: the module's set-up and preparation slots, filled and emptied.
bool InstallMeshModule();
void RemoveMeshModule();
