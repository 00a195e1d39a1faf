#include "core/TetrahedralMeshData.h"

#include <cstring>

#include "core/MainHeap.h"
#include "core/Polynomial.h"
#include "core/Vector3.h"

static_assert(sizeof(Vector3) == 12, "the block stores vertices as three packed floats");

namespace
{
constexpr float kNoRoot = 3.4028235e38f;
constexpr float kRootTolerance = -1e-6f;
constexpr uint64_t kBlockAlignment = 32;

void Barycentric3(float out[3], const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vector3 e0 = b - a;
    const Vector3 e1 = c - a;
    const Vector3 e2 = p - a;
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

bool IsHull(const TetrahedralMeshData::Tetrahedron& cell)
{
    return cell.mCorners[3] >= TetrahedralMeshData::kHullQuadratic;
}
} // namespace

void BarycentricInTriangle(float outWeights[3], const Vector3& p, const Vector3& a, const Vector3& b,
                           const Vector3& c)
{
    Barycentric3(outWeights, p, a, b, c);
}

TetrahedralMeshData::~TetrahedralMeshData()
{
    Free();
}

int64_t TetrahedralMeshData::BlockSizeFor(int64_t tetrahedraCount, int64_t vertexCount)
{
    if (tetrahedraCount < 0 || vertexCount < 0)
        return -1;
    const int64_t size = 72 * tetrahedraCount + 24 * vertexCount;
    return size > INT32_MAX ? -1 : size;
}

bool TetrahedralMeshData::Allocate()
{
    // A block held before goes; the counts stay, they size the new one.
    if (mpBlock)
        MainHeapFree(mpBlock);
    mpBlock = nullptr;
    mBlockSize = 0;
    mpTetrahedra = nullptr;
    mpVertices = nullptr;
    mpHullVectors = nullptr;
    const int64_t size = BlockSizeFor(mTetrahedraCount, mVertexCount);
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
    mpTetrahedra = reinterpret_cast<Tetrahedron*>(bytes);
    mpVertices = reinterpret_cast<Vector3*>(bytes + 72 * static_cast<size_t>(mTetrahedraCount));
    mpHullVectors = mpVertices + mVertexCount;
    return true;
}

void TetrahedralMeshData::Free()
{
    if (mpBlock)
        MainHeapFree(mpBlock);
    mpBlock = nullptr;
    mBlockSize = 0;
    mTetrahedraCount = 0;
    mVertexCount = 0;
    mpTetrahedra = nullptr;
    mpVertices = nullptr;
    mpHullVectors = nullptr;
}

bool TetrahedralMeshData::Validate() const
{
    if (mTetrahedraCount < 0 || mVertexCount < 0)
        return false;
    if (mTetrahedraCount == 0)
        return true;
    if (!mpTetrahedra || !mpVertices || mVertexCount == 0)
        return false;
    for (int32_t i = 0; i < mTetrahedraCount; ++i)
    {
        const Tetrahedron& cell = mpTetrahedra[i];
        for (int32_t n : cell.mNeighbours)
            if (n < 0 || n >= mTetrahedraCount)
                return false;
        const int corners = IsHull(cell) ? 3 : 4;
        for (int k = 0; k < corners; ++k)
            if (cell.mCorners[k] >= mVertexCount)
                return false;
    }
    return true;
}

MeshLoadResult TetrahedralMeshData::LoadFromBytes(const void* pData, size_t size, size_t* pConsumed)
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
    mTetrahedraCount = counts[0];
    mVertexCount = counts[1];
    if (!Allocate())
    {
        // A mesh without its block must not keep counts that Locate would trust.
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

void TetrahedralMeshData::ComputeWeights(const Tetrahedron& cell, const Vector3& point, float w[4]) const
{
    const Vector3 x = point;
    if (!IsHull(cell))
    {
        const Vector3 d = x - mpVertices[cell.mCorners[3]];
        for (int k = 0; k < 3; ++k)
            w[k] = cell.mRows[k][0] * d.x + cell.mRows[k][1] * d.y + cell.mRows[k][2] * d.z;
        w[3] = 1.0f - w[0] - w[1] - w[2];
        return;
    }

    const Vector3 v0 = mpVertices[cell.mCorners[0]];
    const Vector3 v1 = mpVertices[cell.mCorners[1]];
    const Vector3 v2 = mpVertices[cell.mCorners[2]];
    const Vector3 n = Cross(v0 - v1, v1 - v2);
    if (Dot(x - v0, n) < 0.0f)
    {
        // Inner side of the hull face: steer the walk back through face 3.
        w[0] = 0.0f;
        w[1] = 0.0f;
        w[2] = 0.0f;
        w[3] = -1.0f;
        return;
    }

    float K[3];
    for (int k = 0; k < 3; ++k)
        K[k] = cell.mRows[k][0] * x.x + cell.mRows[k][1] * x.y + cell.mRows[k][2] * x.z + cell.mRows[k][3];

    float t = kNoRoot;
    if (cell.mCorners[3] == kHullQuadratic)
    {
        float r1 = kNoRoot, r2 = kNoRoot;
        SolveQuadratic(K[0], K[1], K[2], r1, r2);
        t = r1 >= kRootTolerance ? r1 : kNoRoot;
        if (r2 >= kRootTolerance && r2 <= t)
            t = r2;
    }
    else
    {
        float roots[3] = {0.0f, 0.0f, 0.0f};
        const int count = SolveCubic(K[2], K[1], K[0], 1.0f, roots[0], roots[1], roots[2]);
        for (int i = 0; i < count && i < 3; ++i)
            if (roots[i] >= kRootTolerance && roots[i] < t)
                t = roots[i];
        if (t < 0.0f)
            t = 0.0f;
    }

    const Vector3 h0 = mpHullVectors[cell.mCorners[0]];
    const Vector3 h1 = mpHullVectors[cell.mCorners[1]];
    const Vector3 h2 = mpHullVectors[cell.mCorners[2]];
    const Vector3 a = v0 + h0 * t;
    const Vector3 b = v1 + h1 * t;
    const Vector3 c = v2 + h2 * t;
    Barycentric3(w, x, a, b, c);
    w[3] = 0.0f;
}

int32_t TetrahedralMeshData::Locate(const Vector3& point, float w[4], int32_t startCell) const
{
    if (startCell < 0 || startCell >= mTetrahedraCount)
        startCell = 0;
    if (mTetrahedraCount <= 0 || !mpTetrahedra)
        return 0;

    int32_t previous = startCell;
    int32_t current = startCell;
    int32_t steps = 0;
    for (;;)
    {
        const Tetrahedron& cell = mpTetrahedra[current];
        ComputeWeights(cell, point, w);
        if (w[0] >= 0.0f && w[1] >= 0.0f && w[2] >= 0.0f && w[3] >= 0.0f)
            return current;

        int face;
        if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
            face = 0;
        else if (w[1] < w[2] && w[1] < w[3])
            face = 1;
        else if (w[2] < w[3])
            face = 2;
        else
            face = 3;
        const int32_t next = cell.mNeighbours[face];
        if (next == previous || next < 0 || next >= mTetrahedraCount)
            return current;
        previous = current;
        current = next;
        if (++steps >= mTetrahedraCount)
            return next;
    }
}
