#pragma once

// The mesh layer's part of the animation manager's routing (animation/AnimationRoutingHooks.h): an
// agent's mesh render object takes the texture channel, texture name and visibility values of the
// animations its agent plays, lets a finished controller's contributions go, and publishes its
// channels at each refresh. Filled at the layer's start, emptied at its stop.

bool InstallMeshAnimationRouting();
void RemoveMeshAnimationRouting();
