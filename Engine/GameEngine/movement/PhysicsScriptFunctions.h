#pragma once

// The physics-move script functions (category 43): moves toward a target by time or speed (with
// gravity, ending by time or at rest, bouncing on the ground plane), moves with a given velocity and
// acceleration, stopping one or every move (with or without the done-moving callbacks), the position
// of a move, and adding done-moving callbacks by function name. Without an agent they do nothing
// (the position is the zero vector).

bool ContributePhysicsScriptFunctions();
void RemovePhysicsScriptFunctions();
