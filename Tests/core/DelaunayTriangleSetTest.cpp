#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/CellMeshTestUtil.h"
#include "core/geometry/DelaunayTriangleSet.h"
#include "core/math/Vector2.h"

namespace
{
using Tri = DelaunayTriangleSet::Triangle;

const Vector2 kCorners[3] = {{0, 0}, {1, 0}, {0, 1}};
const Vector2 kCentre(1.0f / 3.0f, 1.0f / 3.0f);

// One triangle (cell 0) and a hull cell on each of its edges, taken counter-clockwise: cell 1 on
// edge 0-1, cell 2 on edge 1-2, cell 3 on edge 2-0. Hull vectors point away from the centre.
void BuildSet(DelaunayTriangleSet& set)
{
    set.mTriCount = 4;
    set.mVertexCount = 3;
    ASSERT_TRUE(set.Allocate());
    ASSERT_EQ(set.mBlockSize, 20 * 4 + 16 * 3);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(set.mpBlock) % 32, 0u);
    CellMeshTest::PlaceCorners(set.mpVertices, set.mpHullVectors, kCorners, kCentre);
    Tri& inner = set.mpTriangles[0];
    std::memset(&inner, 0, sizeof(inner));
    // Opposite corner 0 is edge 1-2 (cell 2), opposite 1 is edge 2-0 (cell 3), opposite 2 is edge 0-1.
    inner.mNeighbours[0] = 2;
    inner.mNeighbours[1] = 3;
    inner.mNeighbours[2] = 1;
    for (int k = 0; k < 3; ++k)
        inner.mCorners[k] = static_cast<uint16_t>(k);

    for (int e = 0; e < 3; ++e)
    {
        Tri& hull = set.mpTriangles[e + 1];
        std::memset(&hull, 0, sizeof(hull));
        const int s = e, p = (e + 1) % 3;
        hull.mCorners[0] = static_cast<uint16_t>(s);
        hull.mCorners[1] = static_cast<uint16_t>(p);
        hull.mCorners[2] = DelaunayTriangleSet::kHullMark;
        hull.mNeighbours[2] = 0;
        hull.mNeighbours[0] = (e + 1) % 3 + 1; // across the ray from p: the hull cell of the next edge
        hull.mNeighbours[1] = (e + 2) % 3 + 1; // across the ray from s: the hull cell of the previous edge
    }
    ASSERT_TRUE(set.Validate());
}

std::vector<uint8_t> Pack(const DelaunayTriangleSet& set)
{
    return CellMeshTest::Pack(set.mTriCount, set.mVertexCount, set.mpBlock, set.mBlockSize);
}
} // namespace

TEST(DelaunayTriangleSet, InteriorPointFromEveryStart)
{
    DelaunayTriangleSet set;
    BuildSet(set);
    for (int32_t start : {-1, 0, 1, 2, 3, 4})
    {
        SCOPED_TRACE(start);
        float w[3];
        bool inside = false;
        EXPECT_EQ(set.Locate(Vector2(0.2f, 0.2f), w, start, inside), 0);
        EXPECT_NEAR(w[0], 0.6f, 1e-6f);
        EXPECT_NEAR(w[1], 0.2f, 1e-6f);
        EXPECT_NEAR(w[2], 0.2f, 1e-6f);
        // A walk that passed through a hull cell reports it, even when it ends inside.
        EXPECT_EQ(inside, start == 0 || start < 0 || start >= 4);
    }
}

TEST(DelaunayTriangleSet, OutsidePointBlendsTheHullEdge)
{
    DelaunayTriangleSet set;
    BuildSet(set);
    float w[3];
    bool inside = true;
    // Below edge 0-1: the hull rays from (0,0) and (1,0) meet the line y = -1 at x = -1 and x = 3.
    EXPECT_EQ(set.Locate(Vector2(0.5f, -1.0f), w, 0, inside), 1);
    EXPECT_FALSE(inside);
    EXPECT_FLOAT_EQ(w[0], 0.625f);
    EXPECT_FLOAT_EQ(w[1], 0.375f);
    EXPECT_EQ(w[2], 0.0f);
}

TEST(DelaunayTriangleSet, EveryOutsidePointGetsAHullCell)
{
    DelaunayTriangleSet set;
    BuildSet(set);
    const Vector2 points[] = {{-5, -4}, {3, 3}, {-2, 0.5f}, {0.5f, 8}, {9, -0.1f}, {-0.1f, -9}};
    for (const Vector2& point : points)
    {
        for (int32_t start = 0; start < 4; ++start)
        {
            SCOPED_TRACE(testing::Message() << point.x << "," << point.y << " from " << start);
            float w[3];
            bool inside = true;
            const int32_t cell = set.Locate(point, w, start, inside);
            EXPECT_GE(cell, 1);
            EXPECT_FALSE(inside);
            EXPECT_GE(w[0], 0.0f);
            EXPECT_GE(w[1], 0.0f);
            EXPECT_EQ(w[2], 0.0f);
            EXPECT_NEAR(w[0] + w[1], 1.0f, 1e-6f);
        }
    }
}

TEST(DelaunayTriangleSet, GeometryHelpers)
{
    float w[3];
    BarycentricInTriangle2D(w, Vector2(0.5f, 0.25f), Vector2(0, 0), Vector2(1, 0), Vector2(0, 1));
    EXPECT_FLOAT_EQ(w[0], 0.25f);
    EXPECT_FLOAT_EQ(w[1], 0.5f);
    EXPECT_FLOAT_EQ(w[2], 0.25f);

    struct Case
    {
        Vector2 p, d, q, e;
        bool hit;
        Vector2 at;
    };
    const Case cases[] = {
        {{0, 0}, {1, 0}, {2, -1}, {0, 1}, true, {2, 0}}, // crossing ahead of both
        {{0, 0}, {1, 0}, {-2, -1}, {0, 1}, false, {}},   // behind the first start
        {{0, 0}, {1, 0}, {2, 1}, {0, 1}, false, {}},     // behind the second start
        {{0, 0}, {1, 0}, {0, 1}, {2, 0}, false, {}},     // parallel
        {{0, 0}, {1, 1}, {2, 0}, {-1, 1}, true, {1, 1}},
    };
    for (const Case& tc : cases)
    {
        Vector2 hit(-7, -7);
        EXPECT_EQ(RaysIntersect2D(tc.p, tc.d, tc.q, tc.e, hit), tc.hit);
        if (tc.hit)
            EXPECT_EQ(hit, tc.at);
        else
            EXPECT_EQ(hit, Vector2(-7, -7));
    }
}

TEST(DelaunayTriangleSet, LoadsAndRefusesBadData)
{
    DelaunayTriangleSet built;
    BuildSet(built);
    const std::vector<uint8_t> good = Pack(built);

    DelaunayTriangleSet loaded;
    size_t consumed = 0;
    ASSERT_EQ(loaded.LoadFromBytes(good.data(), good.size(), &consumed), eMeshLoad_OK);
    EXPECT_EQ(consumed, good.size());
    float w[3];
    bool inside = true;
    EXPECT_EQ(loaded.Locate(Vector2(0.5f, -1.0f), w, 0, inside), 1);

    struct Case
    {
        const char* name;
        size_t offset; // where to write
        int32_t value;
        int width; // 4: int32, 2: uint16, 0: truncate to offset
        MeshLoadResult expected;
    };
    const Case cases[] = {
        {"truncated header", 3, 0, 0, eMeshLoad_Truncated},
        {"truncated block", 8 + 20 * 4 + 16 * 3 - 1, 0, 0, eMeshLoad_Truncated},
        {"negative count", 0, -2, 4, eMeshLoad_BadCounts},
        {"count beyond 32-bit block", 4, 0x7FFFFFF0, 4, eMeshLoad_BadCounts},
        {"neighbour past the cells", 8 + 20 * 2 + 4, 4, 4, eMeshLoad_BadIndex},
        {"negative neighbour", 8 + 20 * 0 + 8, -3, 4, eMeshLoad_BadIndex},
        {"interior corner past the vertices", 8 + 12 + 4, 3, 2, eMeshLoad_BadIndex},
        {"hull edge corner past the vertices", 8 + 20 * 3 + 12 + 2, 0xFFFE, 2, eMeshLoad_BadIndex},
    };
    for (const Case& tc : cases)
    {
        SCOPED_TRACE(tc.name);
        std::vector<uint8_t> bytes = good;
        if (tc.width == 0)
            bytes.resize(tc.offset);
        else if (tc.width == 4)
            std::memcpy(bytes.data() + tc.offset, &tc.value, 4);
        else
        {
            const uint16_t v = static_cast<uint16_t>(tc.value);
            std::memcpy(bytes.data() + tc.offset, &v, 2);
        }
        DelaunayTriangleSet set;
        EXPECT_EQ(set.LoadFromBytes(bytes.data(), bytes.size()), tc.expected);
        EXPECT_EQ(set.mpBlock, nullptr);
        EXPECT_EQ(set.mTriCount, 0);
        EXPECT_EQ(set.Locate(Vector2(0.5f, -1.0f), w, 2, inside), 0);
    }
}
