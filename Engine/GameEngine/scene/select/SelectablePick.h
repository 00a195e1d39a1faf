#pragma once

// Picking agents by their selectable boxes and telling whether one is hidden behind another.
//
// A candidate is a selectable whose agent is shown, whose scene is shown, takes input and has a
// camera, and which is not that camera's agent; with a scene filter, only that scene's selectables;
// with game-selectable only, the walk stops at the first entry that is not one. Each candidate is
// tested in its box's local space against the line from the scene camera through the screen
// position; a hit is ordered by the fraction of the line at which the box is entered.
//
// The screen picks walk the flat copy of the list (scene/select/SelectablePickCache.h) and follow a
// selectable to its agent and node only when the line passes within reach of its box; the answers
// are those of the list walk.
//
// The screen pick and the single logical pick keep the hits of the highest "Scene Render Priority"
// only; the multiple logical pick ignores priorities. The camera standing inside a box never picks
// it with a window position, but picks it at fraction 0 with a logical one. Of two hits at exactly
// the same fraction, the one earlier in the selectable list stays.
//
// Main thread only.

#include <cstdint>
#include <map>

#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"

class Agent;
class Scene;
class Selectable;

// Hits keyed by entry fraction, nearest first.
using SelectablePickSet = std::map<float, WeakPtr<Selectable>>;
using AgentPickSet = std::map<float, Ptr<Agent>>;

Selectable* PickSelectableAtScreenPos(int32_t x, int32_t y, bool bGameSelectableOnly, Scene* pSceneFilter);
Selectable* PickGameSelectableAtScreenPos(int32_t x, int32_t y);
// Adds to `out`; with bClearLowerPriorities, a hit in a higher-priority scene empties it first.
void PickSelectablesAtScreenPos(SelectablePickSet& out, int32_t x, int32_t y, bool bGameSelectableOnly,
                                Scene* pSceneFilter, bool bClearLowerPriorities);
Selectable* PickSelectableAtLogicalScreenPos(float x, float y, bool bGameSelectableOnly, Scene* pSceneFilter);
// Empties `out`, then adds every candidate's agent that the line hits.
void PickAgentsAtLogicalScreenPos(AgentPickSet& out, float x, float y, bool bGameSelectableOnly, Scene* pSceneFilter);

// Whether p lies inside the closed outline by the even-odd rule on x and y (the last entry repeats
// the first).
struct ScreenHullPoint;
bool PointInScreenHull(const ScreenHullPoint& p, const ScreenHullPoint* hull, int32_t count);
