#pragma once

// A walk path: what a chore stores of one (its name) and, at run time, the path itself: the chain
// of segments it owns, the destination that was asked for, the walk boxes it was planned on and the
// triangles it crosses. Walking plans it (movement/WalkBoxPathSearch.h) and movers follow it.
//
// A copy deep-copies the segments into a chain of its own; equality compares the stored name.

#include <cstdint>

#include "containers/DCArray.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"

class PathBase;
class WalkBoxes;

class WalkPath
{
public:
    // How near the path's end must come to the destination for the path to reach it.
    static constexpr float kReachDistance = 0.01f;

    WalkPath() = default;
    WalkPath(const WalkPath& other);
    WalkPath& operator=(const WalkPath& other);
    ~WalkPath();

    // Takes ownership of `segment` (null is refused) and links it after the last one.
    bool AppendSegment(PathBase* segment);
    // Deletes every segment and forgets the triangles.
    void ClearSegments();

    PathBase* GetFirstSegment() const { return mpFirst; }
    int32_t GetSegmentCount() const { return mSegmentCount; }
    float GetLength() const;
    // The point `distance` along the path: the start below 0, the end past the length, the zero
    // vector when there are no segments.
    Vector3 GetPosition(float distance) const;
    // The start direction of the segment `distance` lies in, unnormalised; zero without segments.
    Vector3 GetDirection(float distance) const;
    Vector3 GetEnd() const;
    // True when there are segments and the end lies within kReachDistance of the destination.
    bool ReachesDestination() const;

    String mName;
    Vector3 mDestination;
    Handle<WalkBoxes> mhWalkBoxes;
    DCArray<int32_t> mTriangles; // ascending, each once

    friend bool operator==(const WalkPath& a, const WalkPath& b) { return a.mName == b.mName; }

private:
    // The segment `distance` lies in and the distance left within it.
    PathBase* FindSegment(float distance, float* within) const;
    void CopySegmentsFrom(const WalkPath& other);

    PathBase* mpFirst = nullptr;
    PathBase* mpLast = nullptr;
    int32_t mSegmentCount = 0;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<WalkPath>)
{
    return "WalkPath";
}
template <>
MetaClassDescription* GetMetaClassDescription<WalkPath>();
