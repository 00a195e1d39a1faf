#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/CellMeshTestUtil.h"
#include "core/geometry/TetrahedralMeshData.h"
#include "core/math/Vector3.h"

namespace
{
using Tet = TetrahedralMeshData::Tetrahedron;

const Vector3 kTetraCorners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const Vector3 kTetraCentre(0.25f, 0.25f, 0.25f);

// Hull faces of the one tetrahedron, ordered so that cross(a - b, b - c) points outward; face f is
// the face opposite corner f of the interior cell and is stored as cell f + 1.
const int kFaces[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};

float Det(const Vector3& a, const Vector3& b, const Vector3& c)
{
    return Dot(a, Cross(b, c));
}

// A tetrahedron with its four hull cells, built the way an offline builder would: hull vectors
// point away from the centre, so each hull cell is the cone from the centre through its face and
// a point X lies on the face scaled by s = 1 + t about the centre, where s = (X - g).S / det(u).
// The extrusion polynomial has the roots t = -1 and t = s - 1; `cubic` stores it as
// (1 + t)^2 (1 + t - m), otherwise as the quadratic (1 + t)(1 + t - m).
void BuildMesh(TetrahedralMeshData& mesh, bool cubic)
{
    mesh.mTetrahedraCount = 5;
    mesh.mVertexCount = 4;
    ASSERT_TRUE(mesh.Allocate());
    ASSERT_EQ(mesh.mBlockSize, 72 * 5 + 24 * 4);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(mesh.mpBlock) % 32, 0u);
    CellMeshTest::PlaceCorners(mesh.mpVertices, mesh.mpHullVectors, kTetraCorners, kTetraCentre);

    // Interior cell: rows of the inverse of the matrix whose columns are v_k - v_3.
    Tet& inner = mesh.mpTetrahedra[0];
    std::memset(&inner, 0, sizeof(inner));
    const Vector3 c0 = kTetraCorners[0] - kTetraCorners[3], c1 = kTetraCorners[1] - kTetraCorners[3],
                  c2 = kTetraCorners[2] - kTetraCorners[3];
    const float det = Det(c0, c1, c2);
    const Vector3 rows[3] = {Cross(c1, c2) / det, Cross(c2, c0) / det, Cross(c0, c1) / det};
    for (int k = 0; k < 3; ++k)
    {
        inner.mRows[k][0] = rows[k].x;
        inner.mRows[k][1] = rows[k].y;
        inner.mRows[k][2] = rows[k].z;
    }
    for (int k = 0; k < 4; ++k)
    {
        inner.mNeighbours[k] = k + 1;
        inner.mCorners[k] = static_cast<uint16_t>(k);
    }

    for (int f = 0; f < 4; ++f)
    {
        Tet& hull = mesh.mpTetrahedra[f + 1];
        std::memset(&hull, 0, sizeof(hull));
        const int* face = kFaces[f];
        const Vector3 ua = kTetraCorners[face[0]] - kTetraCentre, ub = kTetraCorners[face[1]] - kTetraCentre,
                      uc = kTetraCorners[face[2]] - kTetraCentre;
        const Vector3 q = (Cross(ua, ub) + Cross(ub, uc) + Cross(uc, ua)) / Det(ua, ub, uc);
        const float gq = Dot(kTetraCentre, q);
        // m = X.q - g.q; each row holds (a, b, c, d) of a coefficient a.X.x + b.X.y + c.X.z + d.
        auto setRow = [&](int k, float mScale, float constant) {
            hull.mRows[k][0] = -mScale * q.x;
            hull.mRows[k][1] = -mScale * q.y;
            hull.mRows[k][2] = -mScale * q.z;
            hull.mRows[k][3] = constant + mScale * gq;
        };
        if (cubic)
        {
            setRow(0, 1.0f, 3.0f);
            setRow(1, 2.0f, 3.0f);
            setRow(2, 1.0f, 1.0f);
        }
        else
        {
            setRow(0, 0.0f, 1.0f);
            setRow(1, 1.0f, 2.0f);
            setRow(2, 1.0f, 1.0f);
        }
        for (int k = 0; k < 3; ++k)
            hull.mCorners[k] = static_cast<uint16_t>(face[k]);
        hull.mCorners[3] = cubic ? TetrahedralMeshData::kHullCubic : TetrahedralMeshData::kHullQuadratic;
        hull.mNeighbours[3] = 0;
        // Across the side opposite corner k: the hull cell of the other face holding the two
        // remaining corners, which is the face opposite corner face[k] of the interior cell.
        for (int k = 0; k < 3; ++k)
            hull.mNeighbours[k] = face[k] + 1;
    }
    ASSERT_TRUE(mesh.Validate());
}

std::vector<uint8_t> Pack(const TetrahedralMeshData& mesh)
{
    return CellMeshTest::Pack(mesh.mTetrahedraCount, mesh.mVertexCount, mesh.mpBlock, mesh.mBlockSize);
}

void ExpectHullWeights(const float w[4])
{
    EXPECT_EQ(w[3], 0.0f);
    for (int k = 0; k < 3; ++k)
        EXPECT_GE(w[k], 0.0f) << k;
    EXPECT_NEAR(w[0] + w[1] + w[2], 1.0f, 1e-5f);
}
} // namespace

TEST(TetrahedralMesh, EmptyMeshAnswersCellZero)
{
    TetrahedralMeshData mesh;
    EXPECT_EQ(mesh.mBlockSize, 0);
    EXPECT_EQ(mesh.mpBlock, nullptr);
    float w[4] = {5, 5, 5, 5};
    EXPECT_EQ(mesh.Locate(Vector3(1, 2, 3), w, 7), 0);
}

TEST(TetrahedralMesh, InteriorPointFromEveryStart)
{
    TetrahedralMeshData mesh;
    BuildMesh(mesh, false);
    for (int32_t start : {-1, 0, 1, 2, 3, 4, 5, 1000})
    {
        SCOPED_TRACE(start);
        float w[4];
        EXPECT_EQ(mesh.Locate(Vector3(0.1f, 0.2f, 0.3f), w, start), 0);
        EXPECT_NEAR(w[0], 0.4f, 1e-6f);
        EXPECT_NEAR(w[1], 0.1f, 1e-6f);
        EXPECT_NEAR(w[2], 0.2f, 1e-6f);
        EXPECT_NEAR(w[3], 0.3f, 1e-6f);
    }
}

TEST(TetrahedralMesh, OutsidePointsEndInTheHullCellOfTheirFace)
{
    struct Case
    {
        Vector3 point;
        int32_t cell;
    };
    const Case cases[] = {
        {{2, 2, 2}, 1}, {{-1, 0.2f, 0.2f}, 2}, {{0.2f, -3, 0.1f}, 3}, {{0.3f, 0.1f, -0.5f}, 4}, {{5, -0.2f, 0.1f}, 1},
    };
    for (bool cubic : {false, true})
    {
        TetrahedralMeshData mesh;
        BuildMesh(mesh, cubic);
        for (const Case& tc : cases)
        {
            for (int32_t start = 0; start < 5; ++start)
            {
                SCOPED_TRACE(testing::Message() << "cubic " << cubic << " point " << tc.point.x << "," << tc.point.y
                                                << "," << tc.point.z << " start " << start);
                float w[4];
                EXPECT_EQ(mesh.Locate(tc.point, w, start), tc.cell);
                ExpectHullWeights(w);
            }
        }
    }
}

TEST(TetrahedralMesh, HullWeightsBlendTheFaceCorners)
{
    TetrahedralMeshData mesh;
    BuildMesh(mesh, false);
    float w[4];
    ASSERT_EQ(mesh.Locate(Vector3(2, 2, 2), w, 0), 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(w[k], 1.0f / 3.0f, 1e-5f);
}

TEST(TetrahedralMesh, PointOnASharedFaceIsFoundInTheFirstCellReached)
{
    TetrahedralMeshData mesh;
    BuildMesh(mesh, false);
    const Vector3 onFace(0.25f, 0.25f, 0.5f); // on x + y + z = 1, the face of cells 0 and 1
    float w[4];
    EXPECT_EQ(mesh.Locate(onFace, w, 0), 0);
    EXPECT_EQ(mesh.Locate(onFace, w, 1), 1);
}

TEST(TetrahedralMesh, ACellNamingAVertexOutsideTheMeshEndsTheWalkWithZeroWeights)
{
    // Filled by hand, never validated: the interior cell's corner 3 and a hull cell's corner 1 name
    // vertices the mesh does not hold.
    for (int cell : {0, 1})
    {
        SCOPED_TRACE(cell);
        TetrahedralMeshData mesh;
        BuildMesh(mesh, false);
        mesh.mpTetrahedra[cell].mCorners[cell == 0 ? 3 : 1] = 60000;
        float w[4] = {7, 7, 7, 7};
        EXPECT_EQ(mesh.Locate(cell == 0 ? kTetraCentre : Vector3(2, 2, 2), w, cell), cell);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(w[k], 0.0f) << k;
    }
}

TEST(TetrahedralMesh, BarycentricInTriangleProjectsOntoThePlane)
{
    float w[3];
    BarycentricInTriangle(w, Vector3(0.25f, 0.5f, 9.0f), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(w[0], 0.25f);
    EXPECT_FLOAT_EQ(w[1], 0.25f);
    EXPECT_FLOAT_EQ(w[2], 0.5f);
}

TEST(TetrahedralMesh, LoadsItsPackedForm)
{
    TetrahedralMeshData built;
    BuildMesh(built, true);
    std::vector<uint8_t> bytes = Pack(built);
    bytes.push_back(0xAB); // whatever follows is not read

    TetrahedralMeshData loaded;
    size_t consumed = 0;
    ASSERT_EQ(loaded.LoadFromBytes(bytes.data(), bytes.size(), &consumed), eMeshLoad_OK);
    EXPECT_EQ(consumed, bytes.size() - 1);
    EXPECT_EQ(loaded.mTetrahedraCount, 5);
    EXPECT_EQ(loaded.mVertexCount, 4);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(loaded.mpBlock) % 32, 0u);
    EXPECT_EQ(std::memcmp(loaded.mpBlock, built.mpBlock, built.mBlockSize), 0);
    float w[4];
    EXPECT_EQ(loaded.Locate(Vector3(2, 2, 2), w, 0), 1);

    loaded.Free();
    EXPECT_EQ(loaded.mpBlock, nullptr);
    EXPECT_EQ(loaded.mTetrahedraCount, 0);
    EXPECT_EQ(loaded.mpVertices, nullptr);
}

TEST(TetrahedralMesh, BadDataIsRefusedAndLeavesTheMeshEmpty)
{
    TetrahedralMeshData built;
    BuildMesh(built, false);
    const std::vector<uint8_t> good = Pack(built);
    const size_t cellOffset = 8;
    const size_t neighbourOffset = 48, cornerOffset = 64;

    struct Case
    {
        const char* name;
        void (*corrupt)(std::vector<uint8_t>&);
        MeshLoadResult expected;
    };
    const Case cases[] = {
        {"no header", [](std::vector<uint8_t>& b) { b.resize(6); }, eMeshLoad_Truncated},
        {"short block", [](std::vector<uint8_t>& b) { b.pop_back(); }, eMeshLoad_Truncated},
        {"negative cell count",
         [](std::vector<uint8_t>& b) {
             const int32_t v = -1;
             std::memcpy(b.data(), &v, 4);
         },
         eMeshLoad_BadCounts},
        {"negative vertex count",
         [](std::vector<uint8_t>& b) {
             const int32_t v = -4;
             std::memcpy(b.data() + 4, &v, 4);
         },
         eMeshLoad_BadCounts},
        {"block beyond 32 bits",
         [](std::vector<uint8_t>& b) {
             const int32_t v = 0x7FFFFFFF;
             std::memcpy(b.data(), &v, 4);
         },
         eMeshLoad_BadCounts},
        {"huge count, few bytes",
         [](std::vector<uint8_t>& b) {
             const int32_t v = 1000000;
             std::memcpy(b.data(), &v, 4);
         },
         eMeshLoad_Truncated},
        {"neighbour past the cells",
         [](std::vector<uint8_t>& b) {
             const int32_t v = 5;
             std::memcpy(b.data() + cellOffset + 72 * 2 + neighbourOffset + 4, &v, 4);
         },
         eMeshLoad_BadIndex},
        {"negative neighbour",
         [](std::vector<uint8_t>& b) {
             const int32_t v = -1;
             std::memcpy(b.data() + cellOffset + neighbourOffset, &v, 4);
         },
         eMeshLoad_BadIndex},
        {"interior corner 3 past the vertices",
         [](std::vector<uint8_t>& b) {
             const uint16_t v = 4;
             std::memcpy(b.data() + cellOffset + cornerOffset + 6, &v, 2);
         },
         eMeshLoad_BadIndex},
        {"hull corner past the vertices",
         [](std::vector<uint8_t>& b) {
             const uint16_t v = 0xFFFD;
             std::memcpy(b.data() + cellOffset + 72 * 3 + cornerOffset + 2, &v, 2);
         },
         eMeshLoad_BadIndex},
        {"cells without vertices",
         [](std::vector<uint8_t>& b) {
             const int32_t v = 0;
             std::memcpy(b.data() + 4, &v, 4);
         },
         eMeshLoad_BadIndex},
    };
    for (const Case& tc : cases)
    {
        SCOPED_TRACE(tc.name);
        std::vector<uint8_t> bytes = good;
        tc.corrupt(bytes);
        TetrahedralMeshData mesh;
        size_t consumed = 99;
        EXPECT_EQ(mesh.LoadFromBytes(bytes.data(), bytes.size(), &consumed), tc.expected);
        EXPECT_EQ(consumed, 0u);
        EXPECT_EQ(mesh.mpBlock, nullptr);
        EXPECT_EQ(mesh.mTetrahedraCount, 0);
        EXPECT_EQ(mesh.mVertexCount, 0);
        float w[4];
        EXPECT_EQ(mesh.Locate(Vector3(2, 2, 2), w, 3), 0);
    }
    TetrahedralMeshData mesh;
    EXPECT_EQ(mesh.LoadFromBytes(nullptr, 100), eMeshLoad_Truncated);
    EXPECT_STRNE(MeshLoadResultName(eMeshLoad_BadIndex), MeshLoadResultName(eMeshLoad_OK));
}

TEST(TetrahedralMesh, ReloadingReplacesThePreviousBlock)
{
    TetrahedralMeshData built;
    BuildMesh(built, false);
    const std::vector<uint8_t> bytes = Pack(built);
    TetrahedralMeshData mesh;
    ASSERT_EQ(mesh.LoadFromBytes(bytes.data(), bytes.size()), eMeshLoad_OK);
    ASSERT_EQ(mesh.LoadFromBytes(bytes.data(), bytes.size()), eMeshLoad_OK);
    EXPECT_EQ(mesh.mTetrahedraCount, 5);
    const uint8_t empty[8] = {};
    EXPECT_EQ(mesh.LoadFromBytes(empty, sizeof(empty)), eMeshLoad_OK);
    EXPECT_EQ(mesh.mTetrahedraCount, 0);
    EXPECT_EQ(mesh.mpBlock, nullptr);
}
