#include "render/StaticGeometryData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

std::vector<float> Floats(uint32_t slot)
{
    const StaticGeometryLayout layout = GetStaticGeometryLayout(slot);
    std::vector<float> out(layout.mStride * layout.mVertexCount / 4, -99.0f);
    WriteStaticGeometryVertices(slot, out.data());
    return out;
}

std::vector<uint16_t> Indices(uint32_t slot)
{
    std::vector<uint16_t> out(GetStaticGeometryLayout(slot).mIndexCount, 0xFFFF);
    WriteStaticGeometryIndices(slot, out.data());
    return out;
}

uint32_t Word(const std::vector<float>& v, size_t at)
{
    uint32_t w;
    std::memcpy(&w, &v[at], 4);
    return w;
}

TEST(StaticGeometryDataTest, LayoutsAndCounts)
{
    struct Row
    {
        uint32_t slot, stride, vertices, indices;
    } rows[] = {
        {0, 4, 65535, 0},    {1, 4, 65535, 0}, {2, 0, 0, 0},   {3, 8, 4, 0},    {4, 16, 4, 0},      {5, 16, 4, 0},
        {6, 24, 4, 0},       {7, 12, 8, 0},    {8, 0, 0, 16},  {9, 0, 0, 36},   {10, 12, 231, 800}, {11, 12, 247, 1296},
        {12, 12, 432, 2376}, {13, 12, 14, 0},  {14, 16, 6, 0}, {15, 12, 34, 0}, {16, 12, 34, 0},
    };
    for (const Row& row : rows)
    {
        const StaticGeometryLayout layout = GetStaticGeometryLayout(row.slot);
        EXPECT_EQ(layout.mStride, row.stride) << row.slot;
        EXPECT_EQ(layout.mVertexCount, row.vertices) << row.slot;
        EXPECT_EQ(layout.mIndexCount, row.indices) << row.slot;
    }
    EXPECT_EQ(GetStaticGeometryLayout(8).mSharesVertices, 7u);
    EXPECT_EQ(GetStaticGeometryLayout(9).mSharesVertices, 7u);
    EXPECT_EQ(GetStaticGeometryLayout(17).mStride, 0u);
}

TEST(StaticGeometryDataTest, ColourStreamsAndQuads)
{
    const std::vector<float> colours = Floats(0);
    EXPECT_EQ(Word(colours, 0), 0xFF000000u);
    EXPECT_EQ(Word(colours, 65534), 0xFF000000u);
    // Both colour streams hold opaque black in every word (the buffer starts as other bytes).
    for (uint32_t slot : {0u, 1u})
    {
        const std::vector<float> stream = Floats(slot);
        size_t other = 0;
        for (size_t i = 0; i < stream.size(); ++i)
            other += Word(stream, i) != 0xFF000000u ? 1 : 0;
        EXPECT_EQ(stream.size(), 65535u) << slot;
        EXPECT_EQ(other, 0u) << slot;
    }

    const std::vector<float> corners = Floats(3);
    EXPECT_EQ(corners, (std::vector<float>{-1, -1, 1, -1, 1, 1, -1, 1}));
    const std::vector<float> unit = Floats(4);
    EXPECT_EQ(unit, (std::vector<float>{0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1}));
    const std::vector<float> centred = Floats(5);
    EXPECT_EQ(centred,
              (std::vector<float>{-0.5f, 0.5f, 0, 0, -0.5f, -0.5f, 0, 1, 0.5f, 0.5f, 1, 0, 0.5f, -0.5f, 1, 1}));
    const std::vector<float> screen = Floats(6);
    EXPECT_EQ(screen, (std::vector<float>{-1, -1, 0.5f, 0, 1, 0, -1, 1, 0.5f, 0, 0, 1,
                                          1,  -1, 0.5f, 1, 1, 2, 1,  1, 0.5f, 1, 0, 3}));
}

TEST(StaticGeometryDataTest, BoxCornersAndIndices)
{
    const std::vector<float> box = Floats(7);
    EXPECT_EQ(std::vector<float>(box.begin(), box.begin() + 6), (std::vector<float>{-1, -1, -1, -1, -1, 1}));
    EXPECT_EQ(std::vector<float>(box.begin() + 12, box.begin() + 15), (std::vector<float>{1, -1, -1})); // corner 4
    EXPECT_EQ(Indices(8), (std::vector<uint16_t>{7, 6, 2, 3, 6, 4, 0, 2, 4, 5, 1, 0, 5, 7, 3, 1}));
    const std::vector<uint16_t> solid = Indices(9);
    EXPECT_EQ(std::vector<uint16_t>(solid.begin(), solid.begin() + 6), (std::vector<uint16_t>{6, 2, 0, 0, 4, 6}));
    EXPECT_EQ(std::vector<uint16_t>(solid.end() - 3, solid.end()), (std::vector<uint16_t>{7, 6, 4}));
}

TEST(StaticGeometryDataTest, SpheresAndConeGridStayOnTheirSurfacesAndIndexInRange)
{
    for (uint32_t slot : {10u, 11u})
    {
        const std::vector<float> v = Floats(slot);
        for (size_t i = 0; i < v.size(); i += 3)
            EXPECT_NEAR(v[i] * v[i] + v[i + 1] * v[i + 1] + v[i + 2] * v[i + 2], 1.0f, 1e-5f) << slot << " " << i;
    }
    // Wire sphere: vertex 21k + l; the first line pair (0, 1), (1, 22).
    const std::vector<uint16_t> wire = Indices(10);
    EXPECT_EQ(std::vector<uint16_t>(wire.begin(), wire.begin() + 4), (std::vector<uint16_t>{0, 1, 1, 22}));
    // Solid sphere: vertex 13S + i at (0, sin, cos) turned about Z by 20 S degrees.
    const std::vector<float> solid = Floats(11);
    const size_t v = (13 * 2 + 6) * 3; // S = 2, i = 6: (0, 1, 0) turned by 40 degrees
    EXPECT_NEAR(solid[v], -std::sin(40.0f * 0.017453292f), 1e-5f);
    EXPECT_NEAR(solid[v + 1], std::cos(40.0f * 0.017453292f), 1e-5f);
    EXPECT_NEAR(solid[v + 2], 0.0f, 1e-5f);
    const std::vector<uint16_t> tris = Indices(11);
    EXPECT_EQ(std::vector<uint16_t>(tris.begin(), tris.begin() + 6), (std::vector<uint16_t>{0, 13, 1, 13, 14, 1}));

    const std::vector<float> cone = Floats(12);
    EXPECT_FLOAT_EQ(cone[(18 * 11) * 3 + 2], 1.0f);       // first grid, last row: z = 11/11
    EXPECT_FLOAT_EQ(cone[(216 + 18 * 11) * 3 + 2], 3.0f); // second grid: 2 added
    const std::vector<uint16_t> coneIndices = Indices(12);
    EXPECT_EQ(std::vector<uint16_t>(coneIndices.begin(), coneIndices.begin() + 6),
              (std::vector<uint16_t>{0, 1, 18, 18, 1, 19}));
    EXPECT_EQ(std::vector<uint16_t>(coneIndices.begin() + 1188, coneIndices.begin() + 1194),
              (std::vector<uint16_t>{216, 234, 217, 217, 234, 235}));
    // The wrap column: c = 17 joins c' = 0.
    EXPECT_EQ(std::vector<uint16_t>(coneIndices.begin() + 17 * 6, coneIndices.begin() + 17 * 6 + 3),
              (std::vector<uint16_t>{17, 0, 35}));
    for (uint32_t slot : {10u, 11u, 12u})
    {
        const uint32_t count = GetStaticGeometryLayout(slot).mVertexCount;
        for (uint16_t index : Indices(slot))
            ASSERT_LT(index, count) << slot;
    }
}

TEST(StaticGeometryDataTest, ArrowTripodCircleAndDisc)
{
    const std::vector<float> arrow = Floats(13);
    EXPECT_EQ(std::vector<float>(arrow.begin(), arrow.begin() + 6), (std::vector<float>{0, 0, 0, 0, 0, 0.75f}));
    EXPECT_EQ(std::vector<float>(arrow.end() - 3, arrow.end()), (std::vector<float>{0, 0, 1}));

    const std::vector<float> tripod = Floats(14);
    EXPECT_EQ(tripod[0], 1.0f);
    EXPECT_EQ(Word(tripod, 3), 0xFF0000FFu);
    EXPECT_EQ(Word(tripod, 7), 0xFF0000FFu);
    EXPECT_EQ(tripod[9], 1.0f);
    EXPECT_EQ(Word(tripod, 11), 0xFF00FF00u);
    EXPECT_EQ(Word(tripod, 23), 0xFFFF0000u);

    const std::vector<float> circle = Floats(15);
    EXPECT_NEAR(circle[0], 0.0f, 1e-6f);
    EXPECT_NEAR(circle[2], 1.0f, 1e-6f);
    // 90 degrees about (0, -1, 0) turns +z onto -x.
    EXPECT_NEAR(circle[8 * 3], -1.0f, 1e-6f);
    EXPECT_NEAR(circle[32 * 3 + 2], 1.0f, 1e-6f); // the 33rd point closes the circle
    // The 34th vertex is zero, not left undefined.
    EXPECT_EQ(circle[33 * 3], 0.0f);
    EXPECT_EQ(circle[33 * 3 + 1], 0.0f);
    EXPECT_EQ(circle[33 * 3 + 2], 0.0f);

    const std::vector<float> disc = Floats(16);
    EXPECT_EQ(std::vector<float>(disc.begin(), disc.begin() + 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(std::vector<float>(disc.begin() + 3, disc.end()), std::vector<float>(circle.begin(), circle.end() - 3));
}

TEST(StaticGeometryDataTest, QuadAndBevelIndexBuffers)
{
    std::vector<uint16_t> quads(kStaticQuadIndexCount);
    WriteQuadIndices(quads.data());
    EXPECT_EQ(quads.size(), 98304u);
    EXPECT_EQ(std::vector<uint16_t>(quads.begin(), quads.begin() + 6), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(std::vector<uint16_t>(quads.end() - 6, quads.end()),
              (std::vector<uint16_t>{65532, 65533, 65534, 65534, 65535, 65532}));
    // Every quad q, not only the ends: 4q, 4q+1, 4q+2, 4q+2, 4q+3, 4q.
    size_t wrong = 0;
    for (uint32_t q = 0; q < kStaticQuadCount; ++q)
    {
        const uint32_t v = 4 * q;
        const uint16_t* quad = quads.data() + 6 * q;
        const uint32_t expected[6] = {v, v + 1, v + 2, v + 2, v + 3, v};
        for (int i = 0; i < 6; ++i)
            wrong += quad[i] != expected[i] ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0u);

    std::vector<uint16_t> bevel(kBevelRectIndexCount);
    WriteBevelRectIndices(bevel.data());
    EXPECT_EQ(bevel, (std::vector<uint16_t>{0, 1, 3, 3, 1, 4,  2, 3,  6,  6, 3, 7, 7, 3, 4, 7, 4, 8,  8,  4, 5,
                                            8, 5, 9, 7, 8, 10, 8, 11, 10, 2, 0, 3, 4, 1, 5, 6, 7, 10, 11, 8, 9}));
}

} // namespace
