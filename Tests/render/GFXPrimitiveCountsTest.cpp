#include "render/GFXPrimitiveCounts.h"

#include <gtest/gtest.h>

namespace
{
TEST(GFXPrimitiveCountsTest, CountsFollowEachKindsRule)
{
    struct CountCase
    {
        uint32_t kind, n, primitives, p, indices;
    };
    const CountCase cases[] = {
        {ePrimitive_None, 9, 0, 9, 0},
        {ePrimitive_PointList, 7, 7, 7, 7},
        {ePrimitive_LineList, 7, 3, 3, 6},
        {ePrimitive_LineStrip, 7, 6, 6, 7},
        {ePrimitive_TriangleList, 7, 2, 2, 6},
        {ePrimitive_TriangleStrip, 7, 5, 5, 7},
        {ePrimitive_TriangleFan, 7, 5, 5, 7},
        {ePrimitive_QuadList, 9, 2, 2, 8},
        {ePrimitive_TriangleListAdjacency, 13, 2, 2, 12},
        {9, 12, 0, 12, 0},
    };
    for (const CountCase& c : cases)
    {
        EXPECT_EQ(GetPrimitiveCount(c.kind, c.n), c.primitives) << c.kind;
        EXPECT_EQ(GetIndexCount(c.kind, c.p), c.indices) << c.kind;
    }
    // The arithmetic is unsigned 32-bit: a strip of no vertices wraps.
    EXPECT_EQ(GetPrimitiveCount(ePrimitive_TriangleStrip, 0), 0xFFFFFFFEu);
}
} // namespace
