#pragma once

// What the animation manager asks of the subsystems above the animation layer that consume an
// animation's values, grouped by the subsystem that fills them: each owner fills its own group when
// it starts and empties it when it stops (a new consumer adds a group of its own). An empty slot
// routes nothing, so a consumer that has not started simply receives no values.
//
// Main thread only (the animation manager's thread).

#include <functional>

class Agent;
class AnimationValueInterfaceBase;
class Mover;
class PlaybackController;
class RenderObject_Mesh;
struct Quaternion;
class String;
template <class K, class V, class Compare>
class Map;

// Filled by the movement layer (movement/MoverRouting.cpp).
struct AnimationRoutingMoverHooks
{
    // ApplyAnimation with the mover bit: the agent's mover, made and attached to its node under the
    // empty name when it has none, told its agent and the controller. Null (and empty: null) clears
    // the mover bit for the call.
    Mover* (*attachController)(Agent* agent, PlaybackController* controller) = nullptr;
    // ApplyAnimation, for each root-motion value while the mover bit holds: the value joins one of
    // the mover's mixers; false when the mover keeps nothing of it. Empty: the value is not routed.
    bool (*addValue)(Mover* mover, PlaybackController* controller, AnimationValueInterfaceBase* value) = nullptr;
    // The path blocking value: the current rotation of the agent's mover (not made when missing);
    // false when the agent has none. Empty: false, so the value writes nothing.
    bool (*rotation)(Agent* agent, Quaternion& rotation) = nullptr;
};

// Filled by walking's walk animator (the agent node's WalkAnimator, empty name).
struct AnimationRoutingWalkHooks
{
    // A chore played for an agent: the agent-name map of the agent's walk animator, copied into
    // `remap`; false when the agent has no walk animator. Empty: false (the chore maps the default
    // agent names to the agent instead).
    bool (*agentRemap)(Agent* agent, Map<String, String, std::less<String>>& remap) = nullptr;
    // A chore agent's effectively playing controller that drives "absoluteNode": the agent's walk
    // animator is marked for a refresh. Empty: nothing.
    void (*requestRefresh)(Agent* agent) = nullptr;
};

// Filled by the mesh layer (mesh/MeshAnimationRouting.cpp).
struct AnimationRoutingMeshHooks
{
    // The agent's mesh render object (its node's object data, empty name), or null. Empty: null, so
    // the mesh bit is cleared for the call.
    RenderObject_Mesh* (*find)(Agent* agent) = nullptr;
    // ApplyAnimation with the mesh bit, for a value of a texture kind (16 to 31): the value joins the
    // mesh's texture channels; false when the mesh keeps nothing of it.
    bool (*addValue)(RenderObject_Mesh* mesh, PlaybackController* controller,
                     AnimationValueInterfaceBase* value) = nullptr;
    // ApplyAnimation with the mesh bit, for a vertex animation value (kinds 64 to 96): offered to the
    // mesh, which keeps nothing of it.
    void (*offerVertexValue)(RenderObject_Mesh* mesh, PlaybackController* controller) = nullptr;
    // A property value whose key the agent's set lacks: the mesh brings itself up to date, which may
    // add the keys its meshes carry.
    void (*update)(RenderObject_Mesh* mesh) = nullptr;
    // RemoveController: the controller's contributions leave every mixer of the mesh.
    void (*removeController)(RenderObject_Mesh* mesh, PlaybackController* controller) = nullptr;
    // Refresh with the mesh bit: the mesh publishes its animated texture channels.
    void (*refresh)(RenderObject_Mesh* mesh) = nullptr;
};

struct AnimationRoutingHooks
{
    AnimationRoutingMoverHooks mover;
    AnimationRoutingWalkHooks walk;
    AnimationRoutingMeshHooks mesh;
};

AnimationRoutingHooks& GetAnimationRoutingHooks();
