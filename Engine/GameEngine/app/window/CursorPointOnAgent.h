#pragma once

// Where the line of sight through the cursor first meets an agent's selection box: the camera's
// position, followed along its ray through cursor 0 for 10000 units, clipped against the box in the
// agent's own space. Main thread only.

#include "core/math/Vector3.h"

class Agent;
struct BoundingBox;
struct Transform;

// Where the segment from start to end (world space) enters the box, which stands in the space that
// `boxPlacement` takes to the world; a start inside the box is the point itself. False when the
// segment misses the box.
bool FindSegmentEntryIntoBox(const BoundingBox& box, const Transform& boxPlacement, const Vector3& start,
                             const Vector3& end, Vector3& point);

// The point in world space, or (0, 0, 0) when the agent has no game-selectable box, its scene no
// camera (or a camera without an agent), or the ray misses the box.
Vector3 GetCursorPointOnAgent(Agent* pAgent);
