#pragma once

// Path search on walk boxes: A* over the triangles (each crossing at the middle of the shared
// edge, the straight distance to the goal as the estimate), then string pulling through the
// corridor of edges crossed, each narrowed by the walk radius at a corner that bounds the walkable
// area. See docs/WALKING.md, "Path search".

#include <cstdint>
#include <vector>

#include "core/math/Vector3.h"

class WalkBoxes;
class WalkPath;

// An element of the search: the triangle reached, the point where the path enters it, the cost so
// far and the estimate of the rest.
struct SearchElement
{
    int32_t mTri = -1;
    int32_t mParent = -1;     // the element it was reached from, -1 for the first
    int32_t mParentEdge = -1; // the edge of the parent's triangle crossed into it
    Vector3 mEntry;
    float mCost = 0.0f;
    float mEstimate = 0.0f;

    // Orders by the sum of the two costs: the element to take next is the least.
    struct Compare
    {
        bool operator()(const SearchElement* a, const SearchElement* b) const
        {
            return a->mCost + a->mEstimate < b->mCost + b->mEstimate;
        }
    };
};

struct WalkBoxPathRequest
{
    static constexpr float kDefaultMaxLength = 1000.0f;

    Vector3 mStart;
    Vector3 mGoal;
    float mWalkRadius = 0.0f;
    float mMaxLength = kDefaultMaxLength;
};

enum class WalkBoxPathResult
{
    NoPath,  // no start on the walk boxes, not finite, or too long
    Partial, // to the reachable point nearest the goal
    Complete,
};

// A left and a right point of an edge crossed, seen from the walking direction in the x-z plane.
struct WalkBoxPortal
{
    Vector3 mLeft;
    Vector3 mRight;
};

// Plans a path from the request's start to its goal and fills `path` with its straight segments,
// the triangles it crosses and the destination asked for (its walk-box handle is the caller's).
// The path is cleared first; with NoPath it is left empty.
WalkBoxPathResult FindWalkBoxPath(WalkBoxes& boxes, const WalkBoxPathRequest& request, WalkPath* path);

// The fewest points from the first portal's point to the last's that stay inside the corridor
// (the first and last portals are the start and the goal, left equal to right). Appends to `points`.
// The portals' points must be finite: the funnel cannot tell the sides of a point that is not.
void PullWalkBoxString(const std::vector<WalkBoxPortal>& portals, std::vector<Vector3>* points);
