#include "core/geometry/DelaunayTriangleSet.h"

#include <cmath>

#include "core/memory/StdAllocator.h"

#include "core/geometry/BarycentricWeights.h"
#include "core/geometry/CellMeshBlock.h"
#include "core/math/Vector2.h"
#include <set>

static_assert(sizeof(Vector2) == 8, "the block stores vertices as two packed floats");

namespace
{
constexpr float kParallelLimit = 1e-6f;
constexpr float kBehindTolerance = -1e-6f;

inline float Dot(const Vector2& a, const Vector2& b)
{
    return a.x * b.x + a.y * b.y;
}
inline float Length(const Vector2& a)
{
    return std::sqrt(a.x * a.x + a.y * a.y);
}

void Barycentric2(float out[3], const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c)
{
    BarycentricWeights(out, p, a, b, c, [](const Vector2& u, const Vector2& v) { return Dot(u, v); });
}

bool Rays2(const Vector2& p, const Vector2& d, const Vector2& q, const Vector2& e, Vector2& hit)
{
    const float den = e.x * d.y - d.x * e.y;
    if (std::fabs(den) <= kParallelLimit)
        return false;
    const float s = ((p.x - q.x) * e.y + (q.y - p.y) * e.x) / den;
    const float u = ((q.y - p.y) * d.x + (p.x - q.x) * d.y) / den;
    if (s < kBehindTolerance || u < kBehindTolerance)
        return false;
    hit = Vector2(p.x + s * d.x, p.y + s * d.y);
    return true;
}

bool IsHull(const DelaunayTriangleSet::Triangle& cell)
{
    return cell.mCorners[2] >= DelaunayTriangleSet::kHullMark;
}

// A hull cell names only the two ends of its hull edge.
int UsedTriangleCorners(const DelaunayTriangleSet::Triangle& cell)
{
    return IsHull(cell) ? 2 : 3;
}

CellMeshBlock<DelaunayTriangleSet::Triangle, Vector2> Storage(DelaunayTriangleSet& set)
{
    return {set.mTriCount,     set.mVertexCount, set.mpTriangles, set.mpVertices,
            set.mpHullVectors, set.mpBlock,      set.mBlockSize};
}
} // namespace

void BarycentricInTriangle2D(float outWeights[3], const Vector2& p, const Vector2& a, const Vector2& b,
                             const Vector2& c)
{
    Barycentric2(outWeights, p, a, b, c);
}

bool RaysIntersect2D(const Vector2& p, const Vector2& d, const Vector2& q, const Vector2& e, Vector2& outHit)
{
    return Rays2(p, d, q, e, outHit);
}

DelaunayTriangleSet::~DelaunayTriangleSet()
{
    Free();
}

int64_t DelaunayTriangleSet::BlockSizeFor(int64_t triCount, int64_t vertexCount)
{
    return CellMeshBlock<Triangle, Vector2>::SizeFor(triCount, vertexCount);
}

bool DelaunayTriangleSet::Allocate()
{
    return Storage(*this).Allocate();
}

void DelaunayTriangleSet::Free()
{
    Storage(*this).Free();
}

bool DelaunayTriangleSet::Validate() const
{
    return CellMeshBlock<Triangle, Vector2>::Validate(mpTriangles, mTriCount, mpVertices, mVertexCount,
                                                      UsedTriangleCorners);
}

MeshLoadResult DelaunayTriangleSet::LoadFromBytes(const void* pData, size_t size, size_t* pConsumed)
{
    return Storage(*this).Load(pData, size, pConsumed, [this] { return Validate(); });
}

void DelaunayTriangleSet::ComputeWeights(const Triangle& cell, const Vector2& point, float w[3]) const
{
    const Vector2 x = point;
    if (!IsHull(cell))
    {
        Barycentric2(w, x, mpVertices[cell.mCorners[0]], mpVertices[cell.mCorners[1]], mpVertices[cell.mCorners[2]]);
        return;
    }

    // Outside (or off) the hull edge s-p: slide along the hull vectors of its two ends.
    const Vector2 s = mpVertices[cell.mCorners[0]];
    const Vector2 p = mpVertices[cell.mCorners[1]];
    w[0] = 0.0f;
    w[1] = 0.0f;
    w[2] = -1.0f;
    if ((x.x - s.x) * (p.y - s.y) + (x.y - s.y) * (s.x - p.x) < 0.0f)
        return;
    Vector2 q1, q2;
    if (!Rays2(s, mpHullVectors[cell.mCorners[0]], x, s - p, q1))
        return;
    if (!Rays2(p, mpHullVectors[cell.mCorners[1]], x, p - s, q2))
        return;
    w[0] = Length(x - q2) / Length(q1 - q2);
    w[1] = 1.0f - w[0];
    w[2] = 0.0f;
}

int32_t DelaunayTriangleSet::Locate(const Vector2& point, float w[3], int32_t startCell, bool& outInside) const
{
    outInside = true;
    if (startCell < 0 || startCell >= mTriCount)
        startCell = 0;
    if (mTriCount <= 0 || !mpTriangles)
        return 0;

    std::set<int, std::less<int>, StdAllocator<int>> visited;
    int32_t previous = startCell;
    int32_t current = startCell;
    int32_t steps = 0;
    for (;;)
    {
        const Triangle& cell = mpTriangles[current];
        if (IsHull(cell))
            outInside = false;
        visited.insert(current);
        ComputeWeights(cell, point, w);
        if (w[0] >= 0.0f && w[1] >= 0.0f && w[2] >= 0.0f)
            return current;

        int edge;
        if (w[0] < w[1] && w[0] < w[2])
            edge = 0;
        else if (w[1] < w[2])
            edge = 1;
        else
            edge = 2;
        // Prefer an edge leading to a cell not seen yet: try the next two in cyclic order,
        // taking the last one without a test.
        if (visited.find(cell.mNeighbours[edge]) != visited.end())
        {
            edge = (edge + 1) % 3;
            if (visited.find(cell.mNeighbours[edge]) != visited.end())
                edge = (edge + 1) % 3;
        }
        const int32_t next = cell.mNeighbours[edge];
        if (next == previous || next < 0 || next >= mTriCount)
            return current;
        previous = current;
        current = next;
        if (++steps >= mTriCount)
            return next;
    }
}
