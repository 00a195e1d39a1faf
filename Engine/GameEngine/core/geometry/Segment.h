#pragma once

struct Vector3;

// Nearest point to p on the segment a-b (a when a == b).
void ClosestPointOnSegment(Vector3& out, const Vector3& a, const Vector3& b, const Vector3& p);

// Nearest point to p on the ray from origin along direction (the origin for a zero direction).
void ClosestPointOnRay(Vector3& out, const Vector3& origin, const Vector3& direction, const Vector3& p);

// Nearest points a on p0-p1 and b on q0-q1 (b may be null). Parallel segments give the point of
// the first segment nearest to q0 and the point of the second nearest to that.
void ClosestPointsBetweenSegments(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1,
                                  Vector3& a, Vector3* b);

// How the collinear segments p-a and b-c overlap. `overlapCase`: 1 when b-c lies within p-a,
// 2 when p-a lies within b-c, 3 for a partial overlap. `kind`: 0 for cases 1 and 2; in case 3,
// 1 when b is the end inside p-a, 2 when c is. False when the segments are not collinear or do
// not overlap (kind and case are then not written).
bool CollinearSegmentOverlap(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c, int& kind,
                             int& overlapCase);
