#pragma once

#include "core/math/Vector3.h"

// Unit normal n and offset d: p lies on the plane when n.p + d = 0.
struct Plane
{
    Vector3 mNormal;
    float mD = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(const Vector3& normal, float d) : mNormal(normal), mD(d) {}

    constexpr float SignedDistance(const Vector3& p) const { return Dot(mNormal, p) + mD; }
};

// Plane through a, b, c with normal safe-normalised cross(b - a, c - a).
void PlaneFromTriangle(Plane& out, const Vector3& a, const Vector3& b, const Vector3& c);

// Intersection of the ray from `origin` through `through` with the plane; false when the ray is
// parallel to it or the plane lies behind the origin.
bool RayPlaneIntersect(const Vector3& origin, const Vector3& through, const Plane& plane, Vector3& hit);
