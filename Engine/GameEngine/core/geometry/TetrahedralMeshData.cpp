#include "core/geometry/TetrahedralMeshData.h"

#include "core/geometry/BarycentricWeights.h"
#include "core/geometry/CellMeshBlock.h"
#include "core/math/Polynomial.h"
#include "core/math/Vector3.h"

static_assert(sizeof(Vector3) == 12, "the block stores vertices as three packed floats");

namespace
{
constexpr float kNoRoot = 3.4028235e38f;
constexpr float kRootTolerance = -1e-6f;

void Barycentric3(float out[3], const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c)
{
    BarycentricWeights(out, p, a, b, c, [](const Vector3& u, const Vector3& v) { return Dot(u, v); });
}

bool IsHull(const TetrahedralMeshData::Tetrahedron& cell)
{
    return cell.mCorners[3] >= TetrahedralMeshData::kHullQuadratic;
}

// A hull cell names the three corners of its hull face; c3 holds the hull mark.
int UsedTetrahedronCorners(const TetrahedralMeshData::Tetrahedron& cell)
{
    return IsHull(cell) ? 3 : 4;
}

bool CornersInMesh(const TetrahedralMeshData::Tetrahedron& cell, int32_t vertexCount)
{
    const int corners = UsedTetrahedronCorners(cell);
    for (int k = 0; k < corners; ++k)
        if (cell.mCorners[k] >= vertexCount)
            return false;
    return true;
}

CellMeshBlock<TetrahedralMeshData::Tetrahedron, Vector3> Storage(TetrahedralMeshData& mesh)
{
    return {mesh.mTetrahedraCount, mesh.mVertexCount, mesh.mpTetrahedra, mesh.mpVertices,
            mesh.mpHullVectors,    mesh.mpBlock,      mesh.mBlockSize};
}
} // namespace

void BarycentricInTriangle(float outWeights[3], const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c)
{
    Barycentric3(outWeights, p, a, b, c);
}

TetrahedralMeshData::~TetrahedralMeshData()
{
    Free();
}

int64_t TetrahedralMeshData::BlockSizeFor(int64_t tetrahedraCount, int64_t vertexCount)
{
    return CellMeshBlock<Tetrahedron, Vector3>::SizeFor(tetrahedraCount, vertexCount);
}

bool TetrahedralMeshData::Allocate()
{
    return Storage(*this).Allocate();
}

void TetrahedralMeshData::Free()
{
    Storage(*this).Free();
}

bool TetrahedralMeshData::Validate() const
{
    return CellMeshBlock<Tetrahedron, Vector3>::Validate(mpTetrahedra, mTetrahedraCount, mpVertices, mVertexCount,
                                                         UsedTetrahedronCorners);
}

MeshLoadResult TetrahedralMeshData::LoadFromBytes(const void* pData, size_t size, size_t* pConsumed)
{
    return Storage(*this).Load(pData, size, pConsumed, [this] { return Validate(); });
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
        // A mesh filled by hand or converted from older data may name a vertex it does not hold:
        // the walk stops in that cell with zero weights instead of reading past the vertices.
        if (!CornersInMesh(cell, mVertexCount))
        {
            w[0] = w[1] = w[2] = w[3] = 0.0f;
            return current;
        }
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
