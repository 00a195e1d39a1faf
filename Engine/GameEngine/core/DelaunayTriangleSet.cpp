#include "core/DelaunayTriangleSet.h"

#include <cmath>
#include <cstring>

#include "containers/Set.h"
#include "core/MainHeap.h"
#include "core/Vector2.h"

static_assert(sizeof(Vector2) == 8, "the block stores vertices as two packed floats");

namespace
{
constexpr uint64_t kBlockAlignment = 32;
constexpr float kParallelLimit = 1e-6f;
constexpr float kBehindTolerance = -1e-6f;

inline float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
inline float Length(const Vector2& a) { return std::sqrt(a.x * a.x + a.y * a.y); }

void Barycentric2(float out[3], const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c)
{
    const Vector2 e0 = b - a;
    const Vector2 e1 = c - a;
    const Vector2 e2 = p - a;
    const float d00 = Dot(e0, e0);
    const float d01 = Dot(e0, e1);
    const float d11 = Dot(e1, e1);
    const float d20 = Dot(e2, e0);
    const float d21 = Dot(e2, e1);
    const float k = 1.0f / (d11 * d00 - d01 * d01);
    const float wb = (d20 * d11 - d21 * d01) * k;
    const float wc = (d21 * d00 - d20 * d01) * k;
    out[0] = 1.0f - wb - wc;
    out[1] = wb;
    out[2] = wc;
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
    if (triCount < 0 || vertexCount < 0)
        return -1;
    const int64_t size = 20 * triCount + 16 * vertexCount;
    return size > INT32_MAX ? -1 : size;
}

bool DelaunayTriangleSet::Allocate()
{
    // A block held before goes; the counts stay, they size the new one.
    if (mpBlock)
        MainHeapFree(mpBlock);
    mpBlock = nullptr;
    mBlockSize = 0;
    mpTriangles = nullptr;
    mpVertices = nullptr;
    mpHullVectors = nullptr;
    const int64_t size = BlockSizeFor(mTriCount, mVertexCount);
    if (size < 0)
        return false;
    if (size == 0)
        return true;
    void* block = MainHeapAlloc(static_cast<size_t>(size), AllocParams{-1, kBlockAlignment});
    if (!block)
        return false;
    auto* bytes = static_cast<uint8_t*>(block);
    mpBlock = block;
    mBlockSize = static_cast<int32_t>(size);
    mpTriangles = reinterpret_cast<Triangle*>(bytes);
    mpVertices = reinterpret_cast<Vector2*>(bytes + 20 * static_cast<size_t>(mTriCount));
    mpHullVectors = mpVertices + mVertexCount;
    return true;
}

void DelaunayTriangleSet::Free()
{
    if (mpBlock)
        MainHeapFree(mpBlock);
    mpBlock = nullptr;
    mBlockSize = 0;
    mTriCount = 0;
    mVertexCount = 0;
    mpTriangles = nullptr;
    mpVertices = nullptr;
    mpHullVectors = nullptr;
}

bool DelaunayTriangleSet::Validate() const
{
    if (mTriCount < 0 || mVertexCount < 0)
        return false;
    if (mTriCount == 0)
        return true;
    if (!mpTriangles || !mpVertices || mVertexCount == 0)
        return false;
    for (int32_t i = 0; i < mTriCount; ++i)
    {
        const Triangle& cell = mpTriangles[i];
        for (int32_t n : cell.mNeighbours)
            if (n < 0 || n >= mTriCount)
                return false;
        const int corners = IsHull(cell) ? 2 : 3;
        for (int k = 0; k < corners; ++k)
            if (cell.mCorners[k] >= mVertexCount)
                return false;
    }
    return true;
}

MeshLoadResult DelaunayTriangleSet::LoadFromBytes(const void* pData, size_t size, size_t* pConsumed)
{
    Free();
    if (pConsumed)
        *pConsumed = 0;
    const auto* bytes = static_cast<const uint8_t*>(pData);
    int32_t counts[2];
    if (!bytes || size < sizeof(counts))
        return eMeshLoad_Truncated;
    std::memcpy(counts, bytes, sizeof(counts));
    const int64_t blockSize = BlockSizeFor(counts[0], counts[1]);
    if (blockSize < 0)
        return eMeshLoad_BadCounts;
    if (static_cast<uint64_t>(blockSize) > size - sizeof(counts))
        return eMeshLoad_Truncated;
    mTriCount = counts[0];
    mVertexCount = counts[1];
    if (!Allocate())
    {
        // A set without its block must not keep counts that Locate would trust.
        Free();
        return eMeshLoad_OutOfMemory;
    }
    if (blockSize > 0)
        std::memcpy(mpBlock, bytes + sizeof(counts), static_cast<size_t>(blockSize));
    if (!Validate())
    {
        Free();
        return eMeshLoad_BadIndex;
    }
    if (pConsumed)
        *pConsumed = sizeof(counts) + static_cast<size_t>(blockSize);
    return eMeshLoad_OK;
}

void DelaunayTriangleSet::ComputeWeights(const Triangle& cell, const Vector2& point, float w[3]) const
{
    const Vector2 x = point;
    if (!IsHull(cell))
    {
        Barycentric2(w, x, mpVertices[cell.mCorners[0]], mpVertices[cell.mCorners[1]],
                     mpVertices[cell.mCorners[2]]);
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

    Set<int> visited;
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
