#include "core/geometry/Segment.h"

#include "core/math/Vector3.h"

#include <cmath>

void ClosestPointOnSegment(Vector3& out, const Vector3& a, const Vector3& b, const Vector3& p)
{
    const Vector3 ab = b - a;
    const float g = Dot(p - a, ab);
    const float squared = ab.LengthSquared();
    // A zero-length segment is its start point (rather than a + 0 * (0 / 0)).
    if (g < 0.0f || squared == 0.0f)
        out = a;
    else if (g > squared)
        out = b;
    else
        out = a + ab * (g / squared);
}

void ClosestPointOnRay(Vector3& out, const Vector3& origin, const Vector3& direction, const Vector3& p)
{
    const float g = Dot(p - origin, direction);
    const float squared = direction.LengthSquared();
    if (g < 0.0f || squared == 0.0f)
        out = origin;
    else
        out = origin + direction * (g / squared);
}

void ClosestPointsBetweenSegments(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1,
                                  Vector3& a, Vector3* b)
{
    const Vector3 d1 = p1 - p0;
    const Vector3 d2 = q1 - q0;
    const Vector3 r = q0 - p0;
    const Vector3 n = Cross(d1, d2);
    const float nn = n.LengthSquared();
    // Parallel segments have no parameters; every test below then fails, as a not-a-number
    // parameter would make it.
    const bool parallel = nn == 0.0f;

    bool sInterior = false;
    const float s = parallel ? 0.0f : Dot(Cross(r, d2), n) / nn;
    if (!parallel && s >= 1.0f)
    {
        a = p1;
    }
    else
    {
        a = p0;
        if (!parallel && s > 0.0f)
        {
            a = p0 + d1 * s;
            sInterior = true;
        }
    }

    const float u = parallel ? 0.0f : Dot(Cross(r, d1), n) / nn;
    Vector3 candidate = (!parallel && u >= 1.0f) ? q1 : q0;
    if (!parallel && u > 0.0f && u < 1.0f)
        candidate = q0 + d2 * u;
    else
        ClosestPointOnSegment(a, p0, p1, candidate);

    if (b)
    {
        if (sInterior)
            *b = candidate;
        else
            ClosestPointOnSegment(*b, q0, q1, a);
    }
}

namespace
{
constexpr float kNearSquared = 0.001f;
constexpr float kCollinearCosine = 0.99999f;

bool OnLine(const Vector3& p, const Vector3& direction, float directionLength, const Vector3& x)
{
    const Vector3 px = x - p;
    const float squared = px.LengthSquared();
    if (squared <= kNearSquared)
        return true;
    const float cosine = Dot(px, direction) / (std::sqrt(squared) * directionLength);
    return std::fabs(cosine) >= kCollinearCosine;
}

// Parameter of x along from-to (from at 0, to at 1).
float Parameter(const Vector3& from, const Vector3& to, const Vector3& x)
{
    const Vector3 d = to - from;
    return Dot(x - from, d) / d.LengthSquared();
}

bool Inside(float t)
{
    return t >= 0.0f && t <= 1.0f;
}
} // namespace

bool CollinearSegmentOverlap(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c, int& kind,
                             int& overlapCase)
{
    const Vector3 direction = a - p;
    const float length = direction.Length();
    if (length == 0.0f || (c - b).LengthSquared() == 0.0f)
        return false;
    if (!OnLine(p, direction, length, b) || !OnLine(p, direction, length, c))
        return false;

    const bool bInside = Inside(Parameter(p, a, b));
    const bool cInside = Inside(Parameter(p, a, c));
    const bool pInside = Inside(Parameter(b, c, p));
    const bool aInside = Inside(Parameter(b, c, a));
    if (bInside && cInside)
    {
        overlapCase = 1;
        kind = 0;
        return true;
    }
    if (pInside && aInside)
    {
        overlapCase = 2;
        kind = 0;
        return true;
    }
    if ((bInside || cInside) && (pInside || aInside))
    {
        overlapCase = 3;
        kind = bInside ? 1 : 2;
        return true;
    }
    return false;
}
