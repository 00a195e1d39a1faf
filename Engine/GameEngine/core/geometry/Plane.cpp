#include "core/geometry/Plane.h"

void PlaneFromTriangle(Plane& out, const Vector3& a, const Vector3& b, const Vector3& c)
{
    out.mNormal = SafeNormalize(Cross(b - a, c - a));
    out.mD = -Dot(out.mNormal, a);
}

bool RayPlaneIntersect(const Vector3& origin, const Vector3& through, const Plane& plane, Vector3& hit)
{
    const Vector3 direction = SafeNormalize(through - origin);
    const Vector3& n = plane.mNormal;
    const float den = Dot(n, direction);
    if (den == 0.0f)
        return false;
    const float t = (-plane.mD * Dot(n, n) - Dot(n, origin)) / den;
    if (!(t >= 0.0f))
        return false;
    hit = origin + direction * t;
    return true;
}
