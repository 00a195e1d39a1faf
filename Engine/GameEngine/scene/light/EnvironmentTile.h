#pragma once

// EnvironmentTile: the agent module ("module_env_tile.prop", no keys) that makes its agent's node
// the root of a tile, a piece of the scene whose environment lights and render objects are shown
// and hidden together. A light or render object below the node belongs to the nearest such tile
// (FindEnvironmentTile from the parent of its own node) and follows the tile agent's
// "Runtime: Visible" key; the tile itself binds no key. Tiles are registered with their scene's
// light manager, which shuts the remaining ones down when the scene goes. Main thread only.

#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "scene/agent/NodeListener.h"

class Agent;
class LightManager;
class Node;
class ResourceConcreteLocation;
class Scene;

class EnvironmentTile : public NodeListener, public ListNode<EnvironmentTile, 0>
{
public:
    EnvironmentTile() = default;
    EnvironmentTile(const EnvironmentTile&) = delete;
    EnvironmentTile& operator=(const EnvironmentTile&) = delete;
    // Shuts the tile down, then forgets the scene.
    ~EnvironmentTile() override;

    // Marks the agent's node as a tile root, listens to it and registers with the scene's light
    // manager; delivers the agent's key values (the tile binds none).
    void Setup(Agent* pAgent);
    // Detaches the children of the node (each becomes a root, so what was below finds its tile
    // again), clears the mark, stops listening, drops the key callbacks bound to the tile and
    // leaves the light manager. Safe to repeat.
    void Shutdown();

    // The node moving changes nothing of the tile.
    void OnNodeInvalidated(Node*) override {}

    Agent* GetAgent() const { return mpAgent; }
    // The agent's property set (loaded on demand), or null.
    PropertySet* GetAgentProps() const;
    // The agent's name, or the empty symbol without an agent.
    Symbol GetAgentName() const;

    Scene* mpScene = nullptr;
    Agent* mpAgent = nullptr;
    LightManager* mpLightManager = nullptr;
};

// Writes the module's empty property set as "module_env_tile.prop" into the location.
bool RegisterEnvironmentTileModule(const Ptr<ResourceConcreteLocation>& location);
// When the module's set is a parent of the agent's property set: a new tile, set up and added to the
// agent's node's objects. The tile, or null.
EnvironmentTile* AttachEnvironmentTile(Agent* pAgent, const Handle<PropertySet>& moduleProps);
// The tile of the first node from `pNode` up through its parents that is a tile root.
EnvironmentTile* FindEnvironmentTile(Node* pNode);

// The module's set-up step during agent-module set-up, installed and removed by the scene layer's
// start-up.
bool InstallEnvironmentTileModule();
void RemoveEnvironmentTileModule();

constexpr const char* MetaTypeNameOf(MetaTypeTag<EnvironmentTile>)
{
    return "EnvironmentTile";
}
// No members; new, delete, construct, copy-construct and destroy.
template <>
MetaClassDescription* GetMetaClassDescription<EnvironmentTile>();
