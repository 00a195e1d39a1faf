#pragma once

// What the mesh layer's script functions share: the mesh render object of an agent, and the Symbol
// that names a mesh instance in "Render Lighting Groups".

#include "core/text/Symbol.h"

class Agent;
class RenderObject_Mesh;
struct MeshInstance;

// The agent's mesh render object: the object its node holds under the empty name; null without an
// agent, a node or the object.
RenderObject_Mesh* GetAgentMeshObject(Agent* pAgent);

// "Render Lighting Groups": Map<Symbol,Symbol>, mesh instance or texture to lighting group.
extern const Symbol kRenderLightingGroupsKey;

// A mesh instance is named by the name of its mesh resource.
Symbol MeshInstanceSymbol(const MeshInstance& instance);
