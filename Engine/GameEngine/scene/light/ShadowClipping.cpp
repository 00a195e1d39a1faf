// Convex clipping of the shadow grid. A tile's volume is kept as points and the edges between
// them; each plane keeps the points on its inside, cuts every edge that crosses it and closes the
// cut with a cap polygon, so the next plane finds every edge it may cross.

#include "scene/light/ShadowClipping.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/Assert.h"
#include "core/memory/ThreadTempAlloc.h"

const ShadowBoxEdge kShadowBoxEdges[12] = {
    // along x
    {{0, 4}, {2, 4}},
    {{1, 5}, {2, 5}},
    {{2, 6}, {3, 5}},
    {{3, 7}, {3, 4}},
    // along y
    {{0, 3}, {0, 4}},
    {{1, 2}, {0, 5}},
    {{4, 7}, {1, 4}},
    {{5, 6}, {1, 5}},
    // along z
    {{0, 1}, {0, 2}},
    {{3, 2}, {0, 3}},
    {{4, 5}, {1, 2}},
    {{7, 6}, {1, 3}},
};

namespace
{
// Three corners of each face (-x, +x, -y, +y, -z, +z); the normal they span is turned outwards.
constexpr uint8_t kFaceCorners[6][3] = {{0, 1, 2}, {4, 5, 6}, {0, 1, 5}, {2, 3, 7}, {0, 3, 7}, {1, 2, 6}};

constexpr float kLitTolerance = 1e-6f;
// Normals shorter than this come from faces or edges without extent.
constexpr float kMinNormalSquared = 1e-24f;

// The working polytope. Its sizes hold any tile clipped by a full volume (a convex volume of at most
// 6 + 16 planes has at most 40 corners and 60 edges); the bound is checked as the points are made.
constexpr uint32_t kClipMaxPoints = 64;
constexpr uint32_t kClipMaxEdges = 128;

struct ClipPolytope
{
    Vector3 mPoints[kClipMaxPoints];
    uint8_t mEdges[kClipMaxEdges][2];
    uint32_t mPointCount;
    uint32_t mEdgeCount;
};

struct ClipScratch
{
    ClipPolytope mPolytopes[2];
    float mDistances[kClipMaxPoints];
    uint8_t mRemap[kClipMaxPoints];
    uint8_t mCap[kClipMaxPoints];   // points of the cap, in the new polytope
    uint8_t mOnCap[kClipMaxPoints]; // whether a new point is already in mCap
};
static_assert(sizeof(ClipScratch) <= kShadowClipScratchBytes, "the clipping works inside its scratch block");

constexpr uint8_t kClipDropped = 0xFF;

float ClipAxisValue(const Vector3& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Orders the cap points into a polygon: sorted along the axis on which they spread most, the
// points on one side of the line between the two ends go out in that order and the others come
// back in the reverse order (a convex polygon is monotone along any axis).
void OrderCap(const ClipPolytope& poly, uint8_t* cap, uint32_t count, const Vector3& normal)
{
    Vector3 low = poly.mPoints[cap[0]], high = low;
    for (uint32_t i = 1; i < count; ++i)
    {
        const Vector3& p = poly.mPoints[cap[i]];
        low = Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    const Vector3 extent = high - low;
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
    std::sort(cap, cap + count, [&](uint8_t a, uint8_t b) {
        return ClipAxisValue(poly.mPoints[a], axis) < ClipAxisValue(poly.mPoints[b], axis);
    });
    if (count <= 3)
        return; // any order of three points is their triangle
    const Vector3 first = poly.mPoints[cap[0]];
    const Vector3 chord = poly.mPoints[cap[count - 1]] - first;
    uint8_t back[kClipMaxPoints];
    uint32_t out = 1, backCount = 0;
    for (uint32_t i = 1; i + 1 < count; ++i)
    {
        if (Dot(Cross(chord, poly.mPoints[cap[i]] - first), normal) >= 0.0f)
            cap[out++] = cap[i];
        else
            back[backCount++] = cap[i];
    }
    cap[out++] = cap[count - 1];
    while (backCount > 0)
        cap[out++] = back[--backCount];
}

// One plane. False when nothing is left. `next` is untouched (and `clipped` false) when every point
// is inside; `overflow` is set, and `next` left unusable, when the result would not fit.
bool ClipByPlane(ClipScratch& s, const ClipPolytope& poly, ClipPolytope& next, const Vector4& plane, bool& clipped,
                 bool& overflow)
{
    const Vector3 normal(plane.x, plane.y, plane.z);
    uint32_t inside = 0;
    for (uint32_t i = 0; i < poly.mPointCount; ++i)
    {
        s.mDistances[i] = Dot(normal, poly.mPoints[i]) + plane.w;
        // A NaN distance counts as outside.
        inside += s.mDistances[i] >= 0.0f ? 1u : 0u;
    }
    clipped = inside != poly.mPointCount;
    if (inside == 0)
        return false;
    if (!clipped)
        return true;

    next.mPointCount = 0;
    next.mEdgeCount = 0;
    uint32_t capCount = 0;
    for (uint32_t i = 0; i < poly.mPointCount; ++i)
    {
        s.mRemap[i] = kClipDropped;
        if (s.mDistances[i] >= 0.0f)
        {
            s.mRemap[i] = static_cast<uint8_t>(next.mPointCount);
            s.mOnCap[next.mPointCount] = 0;
            next.mPoints[next.mPointCount++] = poly.mPoints[i];
        }
    }
    const auto addCap = [&](uint8_t point) {
        if (!s.mOnCap[point])
        {
            s.mOnCap[point] = 1;
            s.mCap[capCount++] = point;
        }
    };
    for (uint32_t e = 0; e < poly.mEdgeCount; ++e)
    {
        uint8_t a = poly.mEdges[e][0], b = poly.mEdges[e][1];
        if (s.mRemap[a] == kClipDropped && s.mRemap[b] == kClipDropped)
            continue;
        if (next.mEdgeCount == kClipMaxEdges)
        {
            overflow = true;
            return true;
        }
        if (s.mRemap[a] != kClipDropped && s.mRemap[b] != kClipDropped)
        {
            next.mEdges[next.mEdgeCount][0] = s.mRemap[a];
            next.mEdges[next.mEdgeCount++][1] = s.mRemap[b];
            continue;
        }
        if (s.mRemap[a] == kClipDropped)
            std::swap(a, b);
        const float da = s.mDistances[a];
        if (da == 0.0f)
        {
            addCap(s.mRemap[a]); // the kept end lies on the plane: it is the crossing
            continue;
        }
        if (next.mPointCount == kClipMaxPoints)
        {
            overflow = true;
            return true;
        }
        const float t = da / (da - s.mDistances[b]);
        const uint8_t crossing = static_cast<uint8_t>(next.mPointCount);
        s.mOnCap[crossing] = 0;
        next.mPoints[next.mPointCount++] = poly.mPoints[a] + (poly.mPoints[b] - poly.mPoints[a]) * t;
        next.mEdges[next.mEdgeCount][0] = s.mRemap[a];
        next.mEdges[next.mEdgeCount++][1] = crossing;
        addCap(crossing);
    }
    if (capCount >= 2)
    {
        OrderCap(next, s.mCap, capCount, normal);
        const uint32_t links = capCount == 2 ? 1 : capCount;
        if (next.mEdgeCount + links > kClipMaxEdges)
        {
            overflow = true;
            return true;
        }
        for (uint32_t i = 0; i < links; ++i)
        {
            next.mEdges[next.mEdgeCount][0] = s.mCap[i];
            next.mEdges[next.mEdgeCount++][1] = s.mCap[(i + 1) % capCount];
        }
    }
    return true;
}

void OrientFaceOutwards(Vector3& normal, const Vector3& onFace, const Vector3& centre)
{
    if (Dot(normal, onFace - centre) < 0.0f)
        normal = -normal;
}
} // namespace

bool ShadowClipVolume::AddPlane(const Vector3& normal, float offset)
{
    if (mCount >= kMaxPlanes)
        return false;
    mPlanes[mCount++] = Vector4(normal.x, normal.y, normal.z, offset);
    return true;
}

bool BuildShadowVolumePlanes(ShadowClipVolume& volume, const Vector3 (&corners)[8], const Vector3& direction)
{
    volume.mCount = 0;
    Vector3 centre = Vector3::Zero;
    for (const Vector3& c : corners)
        centre += c;
    centre *= 0.125f;

    bool lit[6];
    bool fits = true;
    for (int face = 0; face < 6; ++face)
    {
        const Vector3& a = corners[kFaceCorners[face][0]];
        Vector3 normal = Cross(corners[kFaceCorners[face][1]] - a, corners[kFaceCorners[face][2]] - a);
        const float squared = normal.LengthSquared();
        if (!(squared >= kMinNormalSquared))
        {
            lit[face] = false; // no extent: neither a plane nor an outline
            continue;
        }
        normal = normal / std::sqrt(squared);
        OrientFaceOutwards(normal, a, centre);
        lit[face] = Dot(normal, direction) < kLitTolerance;
        // The face's plane, facing the box (and so the shadow behind it).
        if (lit[face])
            fits = volume.AddPlane(-normal, Dot(normal, a)) && fits;
    }
    for (const ShadowBoxEdge& edge : kShadowBoxEdges)
    {
        if (lit[edge.mFaces[0]] == lit[edge.mFaces[1]])
            continue;
        const Vector3& a = corners[edge.mCorners[0]];
        Vector3 normal = Cross(corners[edge.mCorners[1]] - a, direction);
        const float squared = normal.LengthSquared();
        if (!(squared >= kMinNormalSquared))
            continue;
        normal = normal / std::sqrt(squared);
        if (Dot(normal, centre - a) < 0.0f)
            normal = -normal;
        fits = volume.AddPlane(normal, -Dot(normal, a)) && fits;
    }
    return fits;
}

float ShadowSpotHalfAngle(float coneAngle)
{
    // Just below a quarter turn: the widest half angle a spot light's pyramid takes.
    constexpr float kMaxHalfAngle = 1.5607964f;
    const float half = coneAngle * 0.5f;
    return half > 0.0f ? std::min(half, kMaxHalfAngle) : 0.0f;
}

void BuildSpotVolumePlanes(ShadowClipVolume& volume, const Matrix4& light, float coneAngle)
{
    const float half = ShadowSpotHalfAngle(coneAngle);
    const float c = std::cos(half), s = std::sin(half);
    const Vector3 local[4] = {Vector3(-c, 0.0f, s), Vector3(c, 0.0f, s), Vector3(0.0f, -c, s), Vector3(0.0f, c, s)};
    const Vector3 side(light.m[0][0], light.m[0][1], light.m[0][2]);
    const Vector3 up(light.m[1][0], light.m[1][1], light.m[1][2]);
    const Vector3 forward(light.m[2][0], light.m[2][1], light.m[2][2]);
    const Vector3 apex(light.m[3][0], light.m[3][1], light.m[3][2]);
    volume.mCount = 0;
    for (const Vector3& n : local)
    {
        const Vector3 normal = side * n.x + up * n.y + forward * n.z;
        volume.AddPlane(normal, -Dot(normal, apex));
    }
}

namespace
{
bool ClipInScratch(ClipScratch& s, const ShadowClipVolume& volume, Vector3& boundsMin, Vector3& boundsMax,
                   const Vector3 (&corners)[8])
{
    ClipPolytope* poly = &s.mPolytopes[0];
    ClipPolytope* next = &s.mPolytopes[1];
    for (uint32_t i = 0; i < 8; ++i)
        poly->mPoints[i] = corners[i];
    poly->mPointCount = 8;
    for (uint32_t e = 0; e < 12; ++e)
    {
        poly->mEdges[e][0] = kShadowBoxEdges[e].mCorners[0];
        poly->mEdges[e][1] = kShadowBoxEdges[e].mCorners[1];
    }
    poly->mEdgeCount = 12;

    const uint32_t planeCount = std::min(volume.mCount, ShadowClipVolume::kMaxPlanes);
    for (uint32_t p = 0; p < planeCount; ++p)
    {
        bool clipped = false, overflow = false;
        if (!ClipByPlane(s, *poly, *next, volume.mPlanes[p], clipped, overflow))
            return false;
        if (overflow)
            break; // keep the part clipped so far: it holds the exact one
        if (clipped)
            std::swap(poly, next);
    }
    boundsMin = boundsMax = poly->mPoints[0];
    for (uint32_t i = 1; i < poly->mPointCount; ++i)
    {
        const Vector3& p = poly->mPoints[i];
        boundsMin = Vector3(std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y), std::min(boundsMin.z, p.z));
        boundsMax = Vector3(std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y), std::max(boundsMax.z, p.z));
    }
    return true;
}
} // namespace

bool ClipTileByVolume(const ShadowClipVolume& volume, Vector3& boundsMin, Vector3& boundsMax,
                      const Vector3 (&corners)[8])
{
    ENGINE_ASSERT(volume.mCount <= ShadowClipVolume::kMaxPlanes);
    const ScopedThreadValue mark;
    if (void* block = ThreadTempAlloc(kShadowClipScratchBytes, alignof(ClipScratch)))
        return ClipInScratch(*static_cast<ClipScratch*>(block), volume, boundsMin, boundsMax, corners);
    // A thread without a scratch buffer (or with a full one) clips on its own stack.
    ClipScratch local;
    return ClipInScratch(local, volume, boundsMin, boundsMax, corners);
}
