// The walk boxes' point queries: the nearest point on them, and where a ray meets them.

#include <algorithm>
#include <cmath>
#include <limits>

#include "scene/WalkBoxes.h"

namespace
{
// The nearest point of triangle (a, b, c) to p, by the region of the triangle p projects into.
Vector3 WalkBoxNearestOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;
    const Vector3 bp = p - b;
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}
// What a snap measures: the squared distance to the nearest point of each usable triangle; a
// triangle too large to measure (its arithmetic overflows) gives no point.
struct WalkBoxSnapSearch
{
    const WalkBoxes* boxes;
    Vector3 position;
    bool includeDisabled;
    float height;
};

float MeasureWalkBoxSnap(const void* context, int32_t tri)
{
    const auto& search = *static_cast<const WalkBoxSnapSearch*>(context);
    constexpr float kNone = std::numeric_limits<float>::infinity();
    if (!search.boxes->IsUsableTriangle(tri, search.includeDisabled))
        return kNone;
    const Vector3 q = search.boxes->ClosestPointOnTriangle(tri, search.position);
    if (!IsFinite(q) || (search.height >= 0.0f && std::fabs(q.y - search.position.y) > search.height))
        return kNone;
    return (q - search.position).LengthSquared();
}
} // namespace

bool WalkBoxes::IsUsableTriangle(int32_t tri, bool includeDisabled) const
{
    if (tri < 0 || tri >= mTris.GetSize())
        return false;
    const Tri& t = mTris[tri];
    if (t.mFlags.Test(eTriFlag_Degenerate) || (!includeDisabled && t.mFlags.Test(eTriFlag_Disabled)))
        return false;
    // Known from the last rebuild unless a vertex has moved since.
    if (!mbEdgeDataStale && static_cast<size_t>(tri) < mTriHasArea.size())
        return mTriHasArea[static_cast<size_t>(tri)] != 0;
    const Vector3 a = mVerts[t.mVerts[0]].mPos;
    const float area2 = Cross(mVerts[t.mVerts[1]].mPos - a, mVerts[t.mVerts[2]].mPos - a).LengthSquared();
    return area2 > 0.0f && std::isfinite(area2);
}

Vector3 WalkBoxes::ClosestPointOnTriangle(int32_t tri, const Vector3& position) const
{
    const Tri& t = mTris[tri];
    return WalkBoxNearestOnTriangle(position, mVerts[t.mVerts[0]].mPos, mVerts[t.mVerts[1]].mPos,
                                    mVerts[t.mVerts[2]].mPos);
}

bool WalkBoxes::PosOnWalkBoxes(const Vector3& position, float radius, Vector3* result, bool includeDisabled,
                               float height, int32_t* triangle)
{
    EnsureEdgeData();
    if (!IsFinite(position))
        return false;
    const WalkBoxSnapSearch search{this, position, includeDisabled, height};
    const int32_t best = mTriangleGrid.FindNearest(*this, position, &MeasureWalkBoxSnap, &search);
    if (best < 0)
        return false;
    Vector3 bestPoint = ClosestPointOnTriangle(best, position);
    if (radius > 0.0f)
    {
        // Push away from each outer edge nearer than the radius (at most the triangle's inscribed
        // radius), then back into the triangle.
        const Tri& tri = mTris[best];
        const float keep = std::min(radius, tri.mMaxRadius);
        const Vector3 normal = Cross(mVerts[tri.mVerts[1]].mPos - mVerts[tri.mVerts[0]].mPos,
                                     mVerts[tri.mVerts[2]].mPos - mVerts[tri.mVerts[0]].mPos);
        for (int l = 0; l < 3; ++l)
        {
            const Edge& edge = tri.mEdgeInfo[l];
            const bool outer =
                !(edge.mFlags & eEdgeFlag_HasNeighbour) || !IsUsableTriangle(edge.mEdgeDest, includeDisabled);
            if (!outer)
                continue;
            const Vector3 v1 = mVerts[edge.mV1].mPos;
            const Vector3 along = mVerts[edge.mV2].mPos - v1;
            // The normal is (b - a) x (c - a), so normal x edge points into the triangle.
            const Vector3 across = Cross(normal, along);
            const float length = across.Length();
            if (!(length > 0.0f))
                continue;
            const Vector3 inward = across / length;
            const float distance = Dot(bestPoint - v1, inward);
            if (distance < keep)
                bestPoint += inward * (keep - distance);
        }
        bestPoint = ClosestPointOnTriangle(best, bestPoint);
        if (!IsFinite(bestPoint))
            return false;
    }
    *result = bestPoint;
    if (triangle)
        *triangle = best;
    return true;
}

bool WalkBoxes::GetClickPos(const Vector3& origin, const Vector3& direction, float radius, Vector3* result,
                            bool includeDisabled, float height)
{
    EnsureEdgeData();
    if (!IsFinite(origin) || !IsFinite(direction))
        return false;
    float bestT = std::numeric_limits<float>::infinity();
    for (int32_t t = 0; t < mTris.GetSize(); ++t)
    {
        if (!IsUsableTriangle(t, includeDisabled))
            continue;
        const Tri& tri = mTris[t];
        const Vector3 a = mVerts[tri.mVerts[0]].mPos;
        const Vector3 e1 = mVerts[tri.mVerts[1]].mPos - a;
        const Vector3 e2 = mVerts[tri.mVerts[2]].mPos - a;
        // Moeller-Trumbore, both faces.
        const Vector3 p = Cross(direction, e2);
        const float det = Dot(e1, p);
        if (det == 0.0f)
            continue;
        const float inv = 1.0f / det;
        const Vector3 s = origin - a;
        const float u = Dot(s, p) * inv;
        if (u < 0.0f || u > 1.0f)
            continue;
        const Vector3 q = Cross(s, e1);
        const float v = Dot(direction, q) * inv;
        if (v < 0.0f || u + v > 1.0f)
            continue;
        const float along = Dot(e2, q) * inv;
        if (along >= 0.0f && along < bestT)
            bestT = along;
    }
    if (!std::isfinite(bestT))
        return false;
    return PosOnWalkBoxes(origin + direction * bestT, radius, result, includeDisabled, height);
}
