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

struct AnimationRoutingHooks
{
    AnimationRoutingMoverHooks mover;
    AnimationRoutingWalkHooks walk;
};

AnimationRoutingHooks& GetAnimationRoutingHooks();
