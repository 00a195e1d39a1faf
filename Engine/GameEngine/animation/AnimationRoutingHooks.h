#pragma once

// What the animation manager asks of the subsystems above the animation layer that consume an
// animation's values, grouped by the subsystem that fills them: each owner fills its own group when
// it starts and empties it when it stops (a new consumer adds a group of its own). An empty slot
// routes nothing, so a consumer that has not started simply receives no values.
//
// Main thread only (the animation manager's thread).

class Agent;
class AnimationValueInterfaceBase;
class Mover;
class PlaybackController;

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
};

struct AnimationRoutingHooks
{
    AnimationRoutingMoverHooks mover;
};

AnimationRoutingHooks& GetAnimationRoutingHooks();
