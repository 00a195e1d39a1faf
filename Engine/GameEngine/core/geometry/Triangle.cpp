#include "core/geometry/Triangle.h"

#include "core/geometry/Plane.h"
#include "core/geometry/Segment.h"
#include "core/math/Vector3.h"

bool PointInTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vector3 n = SafeNormalize(Cross(b - a, c - b));
    return Dot(Cross(b - a, p - a), n) >= 0.0f && Dot(Cross(c - b, p - b), n) >= 0.0f &&
           Dot(Cross(a - c, p - c), n) >= 0.0f;
}

void ClosestPointOnTriangle(Vector3& out, const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c)
{
    Plane plane;
    PlaneFromTriangle(plane, a, b, c);
    const Vector3 projected = p - plane.mNormal * plane.SignedDistance(p);
    if (PointInTriangle(projected, a, b, c))
    {
        out = projected;
        return;
    }
    Vector3 best;
    ClosestPointOnSegment(best, a, b, p);
    float bestDistance = (best - p).LengthSquared();
    const Vector3* edges[2][2] = {{&b, &c}, {&c, &a}};
    for (const auto& edge : edges)
    {
        Vector3 candidate;
        ClosestPointOnSegment(candidate, *edge[0], *edge[1], p);
        const float distance = (candidate - p).LengthSquared();
        if (distance < bestDistance)
        {
            best = candidate;
            bestDistance = distance;
        }
    }
    out = best;
}

float TriangleArea(const Vector3& a, const Vector3& b, const Vector3& c)
{
    return Cross(b - a, c - a).Length() / 2.0f;
}
