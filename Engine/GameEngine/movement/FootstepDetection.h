#pragma once

// What both footstep modules share: when an agent's feet are watched at all this frame, how high a
// foot stands above the agent's root, the touch-down hysteresis of one foot, and the ground
// material under the agent.
//
// A foot is down or up. A down foot lifts when its height rises above the maximum; an up foot
// touches down (a step) when its height falls below the minimum, and also when the height is not a
// number (a broken pose still steps rather than staying silent). Every foot starts down, so the
// first step needs a lift first.
//
// Main thread only.

#include <cmath>
#include <cstdint>

class Agent;
class Node;
struct Vector3;

// Frames whose scaled time is below this are no frame for footsteps (a paused scene).
inline constexpr float kFootstepMinFrameTime = 1e-6f;
// The snapping radius of the ground-material lookup on the scene's footstep walk boxes.
inline constexpr float kFootstepMaterialRadius = 0.1f;

// The agent's scene is active and its time scale times the frame time is at least the minimum.
bool FootstepFrameRuns(Agent* pAgent, float frameDelta);

// The foot's offset from the root, turned into the root's frame: its height along the root's up
// axis.
float FootHeightAboveRoot(Node& foot, Node& root);

// One frame of a foot's hysteresis; true when the foot touched down this frame.
inline bool FootTouchesDown(bool& down, float height, float minHeight, float maxHeight)
{
    if (down)
    {
        if (height > maxHeight)
            down = false;
        return false;
    }
    if (height < minHeight || std::isnan(height))
    {
        down = true;
        return true;
    }
    return false;
}

// The material of the footstep walk-box triangle under the position (the nearest point of the
// usable triangles of the agent's scene's "Footstep Walk Boxes"); 1 ("Default") without walk
// boxes, a point or a triangle.
int32_t FindFootstepMaterial(Agent* pAgent, const Vector3& position);
