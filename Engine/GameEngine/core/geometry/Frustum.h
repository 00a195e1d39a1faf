#pragma once

// Tests against a view volume given as six planes (a, b, c, d), each read at a point p as
// a*p.x + b*p.y + c*p.z + d. Pure functions on values: any thread, no allocation.

#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

struct BoundingBox;

// False when some plane has none of the eight points strictly on its inner side (a value of
// exactly 0 fails); true otherwise. Conservative: a volume beside the frustum's corner, outside
// two planes but with points inside each, still passes. Stops at the first passing point of a
// plane and at the first failing plane.
bool TestCornersAgainstFrustum(const Vector4 (&planes)[6], const Vector3 (&corners)[8]);

// The same test on the corners of a box.
bool TestBoxAgainstFrustum(const Vector4 (&planes)[6], const BoundingBox& box);

// True when the point's value is >= 0 for every plane.
bool FrustumContainsPoint(const Vector4 (&planes)[6], const Vector3& p);

inline float PlaneValue(const Vector4& plane, const Vector3& p)
{
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}
