// A tetrahedral mesh in a meta stream: two counts, then one raw run of cells, vertices and hull
// vectors; counts from outside are checked in 64 bits against the bytes left.

#include <gtest/gtest.h>

#include <cstring>

#include "core/geometry/TetrahedralMeshData.h"
#include "core/math/Vector3.h"
#include "scene/SceneSerialize.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
// A valid mesh: every cell names cells and vertices of the mesh.
void MakeMesh(TetrahedralMeshData& mesh, int32_t cells, int32_t vertices)
{
    mesh.mTetrahedraCount = cells;
    mesh.mVertexCount = vertices;
    ASSERT_TRUE(mesh.Allocate());
    for (int32_t i = 0; i < cells; ++i)
    {
        TetrahedralMeshData::Tetrahedron& cell = mesh.mpTetrahedra[i];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k)
                cell.mRows[r][k] = static_cast<float>(i * 12 + r * 4 + k) * 0.5f;
        for (int k = 0; k < 4; ++k)
        {
            cell.mNeighbours[k] = (i + k) % cells;
            cell.mCorners[k] = static_cast<uint16_t>((i + k) % vertices);
        }
    }
    for (int32_t v = 0; v < vertices; ++v)
    {
        mesh.mpVertices[v] = Vector3(static_cast<float>(v), 1.0f, -2.0f);
        mesh.mpHullVectors[v] = Vector3(0.0f, static_cast<float>(v), 3.0f);
    }
}

Bytes MeshBlockBytes(const TetrahedralMeshData& mesh)
{
    const auto* begin = static_cast<const uint8_t*>(mesh.mpBlock);
    return Bytes(begin, begin + mesh.mBlockSize);
}

TEST(TetrahedralMeshStoredFormTest, CountsThenTheRawBlockRoundTrip)
{
    struct Case
    {
        int32_t cells;
        int32_t vertices;
    };
    for (const Case& c : {Case{2, 5}, Case{0, 0}, Case{1, 4}, Case{3, 3}})
    {
        SCOPED_TRACE(c.cells * 100 + c.vertices);
        TetrahedralMeshData mesh;
        MakeMesh(mesh, c.cells, c.vertices);
        int32_t result = 0;
        const Bytes written = WriteObject(mesh, &result);
        ASSERT_EQ(result, eMetaOp_Succeed);
        ByteWriter expected;
        expected.U32(static_cast<uint32_t>(c.cells)).U32(static_cast<uint32_t>(c.vertices));
        expected.Append(MeshBlockBytes(mesh));
        const Bytes section = DefaultSection(written);
        EXPECT_EQ(section, expected.mBytes);
        EXPECT_EQ(section.size(), 8u + 72u * c.cells + 24u * c.vertices);

        TetrahedralMeshData back;
        ASSERT_EQ(ReadObject(written, back), eMetaOp_Succeed);
        EXPECT_EQ(back.mTetrahedraCount, c.cells);
        EXPECT_EQ(back.mVertexCount, c.vertices);
        EXPECT_EQ(MeshBlockBytes(back), MeshBlockBytes(mesh));
    }
}

TEST(TetrahedralMeshStoredFormTest, BadCountsAndCutBlocksLeaveTheMeshEmpty)
{
    TetrahedralMeshData mesh;
    MakeMesh(mesh, 2, 5);
    const Bytes section = DefaultSection(WriteObject(mesh));
    struct Damage
    {
        const char* label;
        int32_t cells;
        int32_t vertices;
        size_t cut;
        int corruptCorner;
    };
    const Damage kDamages[] = {
        {"negative cells", -1, 5, 0, -1},
        {"negative vertices", 2, -3, 0, -1},
        // 72 x 0x7FFFFFFF wraps in 32 bits; in 64 bits it is far past the bytes left.
        {"cells whose size overflows 32 bits", 0x7FFFFFFF, 5, 0, -1},
        {"vertices whose size overflows 32 bits", 2, 0x0AAAAAAB, 0, -1},
        {"more cells than stored", 3, 5, 0, -1},
        {"block cut short", 2, 5, 10, -1},
        {"corner past the vertices", 2, 5, 0, 0},
    };
    for (const Damage& d : kDamages)
    {
        SCOPED_TRACE(d.label);
        ByteWriter bad;
        bad.U32(static_cast<uint32_t>(d.cells)).U32(static_cast<uint32_t>(d.vertices));
        Bytes block(section.begin() + 8, section.end() - static_cast<long>(d.cut));
        if (d.corruptCorner >= 0)
        {
            const size_t corner = offsetof(TetrahedralMeshData::Tetrahedron, mCorners);
            block[corner] = 0xFF;
            block[corner + 1] = 0x00;
        }
        bad.Append(block);
        TetrahedralMeshData back;
        MakeMesh(back, 1, 4);
        EXPECT_NE(ReadObject(MakeStream(bad.mBytes), back), eMetaOp_Succeed);
        EXPECT_EQ(back.mTetrahedraCount, 0);
        EXPECT_EQ(back.mVertexCount, 0);
        EXPECT_EQ(back.mpBlock, nullptr);
    }
}
} // namespace
