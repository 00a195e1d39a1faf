#pragma once

// Tests against a view volume given as six planes (a, b, c, d), each read at a point p as
// a*p.x + b*p.y + c*p.z + d. Pure functions on values: any thread, no allocation.

#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

struct BoundingBox;

// The eight corners of a (possibly moved, turned and scaled) box as sums: corner (i, j, k) is
// x[i] + y[j] + z[k], each term the image of one axis bound (any translation folded into z).
struct BoxCornerTerms
{
    Vector3 x[2];
    Vector3 y[2];
    Vector3 z[2];
};

// The six planes by component, padded to eight with planes that every point passes, so that the
// value of one term is computed for all planes in one pass.
struct FrustumPlaneSet
{
    float a[8] = {};
    float b[8] = {};
    float c[8] = {};
    float d[8] = {};

    FrustumPlaneSet() = default; // all zero: no point is strictly inside
    explicit FrustumPlaneSet(const Vector4 (&planes)[6]);
};

// False when some plane has none of the eight corners strictly on its inner side (a value of
// exactly 0 fails); true otherwise. A plane's best corner is found term by term (the value at
// corner (i, j, k) is the sum of the plane's values at its three terms), so no corner is built,
// and all planes are read at once rather than stopping at the first failing one.
// Conservative: a box beside the frustum's corner region, outside two planes but with corners
// inside each, still passes.
bool TestCornersAgainstFrustum(const FrustumPlaneSet& planes, const BoxCornerTerms& corners);

// The same test on the corners of a box.
bool TestBoxAgainstFrustum(const Vector4 (&planes)[6], const BoundingBox& box);

// True when the point's value is >= 0 for every plane.
bool FrustumContainsPoint(const Vector4 (&planes)[6], const Vector3& p);

inline float PlaneValue(const Vector4& plane, const Vector3& p)
{
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}
