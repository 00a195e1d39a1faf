#pragma once

// The movement layer's start-up of movers: the description of Mover, then the slots of the animation
// manager's routing (animation/AnimationRoutingHooks.h) through which an applied animation's
// controller and its root-motion values reach the agent's mover, and the scene's placed-agent hook
// (scene/agent/AgentPlacementHook.h) through which a mover's placement follows where the agent's
// location info puts it; filled at the layer's start and emptied at its stop.

void RegisterMoverType();
bool InstallMoverRouting();
void RemoveMoverRouting();
