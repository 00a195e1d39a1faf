#include "core/geometry/Segment.h"

#include "core/MathTestUtil.h"

using mathtest::VecNear;

TEST(SegmentTest, ClosestPointOnSegment)
{
    struct Case
    {
        Vector3 a, b, p, expected;
    };
    const Case cases[] = {
        {Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 3, 0), Vector3(0, 0, 0)},  // projects onto a
        {Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(9, 1, 0), Vector3(4, 0, 0)},  // beyond b
        {Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(-1, 1, 0), Vector3(0, 0, 0)}, // before a
        {Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(1, 5, 2), Vector3(1, 0, 0)},
        {Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(5, 5, 5), Vector3(1, 1, 1)}, // zero length: a, not NaN
    };
    for (const Case& c : cases)
    {
        Vector3 out;
        ClosestPointOnSegment(out, c.a, c.b, c.p);
        EXPECT_TRUE(VecNear(out, c.expected, 1e-6f));
    }
}

TEST(SegmentTest, ClosestPointOnRay)
{
    Vector3 out;
    ClosestPointOnRay(out, Vector3(1, 0, 0), Vector3(0, 2, 0), Vector3(5, 10, 0));
    EXPECT_TRUE(VecNear(out, Vector3(1, 10, 0), 1e-6f)); // no far end
    ClosestPointOnRay(out, Vector3(1, 0, 0), Vector3(0, 2, 0), Vector3(5, -10, 0));
    EXPECT_EQ(out, Vector3(1, 0, 0));
    ClosestPointOnRay(out, Vector3(1, 0, 0), Vector3(0, 0, 0), Vector3(5, -10, 0));
    EXPECT_EQ(out, Vector3(1, 0, 0)); // zero direction: the origin
}

TEST(SegmentTest, ClosestPointsBetweenSegments)
{
    struct Case
    {
        Vector3 p0, p1, q0, q1, a, b;
        const char* what;
    };
    const Case cases[] = {
        {Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 1), Vector3(0, 1, 1), Vector3(0, 0, 0), Vector3(0, 0, 1),
         "crossing skew segments"},
        {Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(3, -1, 1), Vector3(3, 1, 1), Vector3(1, 0, 0), Vector3(3, 0, 1),
         "first clamped to its end"},
        {Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, 2, 1), Vector3(0, 3, 1), Vector3(0, 0, 0), Vector3(0, 2, 1),
         "second clamped"},
        {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(1, 1, 0), Vector3(3, 1, 0), Vector3(1, 0, 0), Vector3(1, 1, 0),
         "parallel: nearest to q0, then back"},
        {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(-3, 1, 0), Vector3(-1, 1, 0), Vector3(0, 0, 0), Vector3(-1, 1, 0),
         "parallel, not overlapping"},
    };
    for (const Case& c : cases)
    {
        Vector3 a, b;
        ClosestPointsBetweenSegments(c.p0, c.p1, c.q0, c.q1, a, &b);
        EXPECT_TRUE(VecNear(a, c.a, 1e-6f)) << c.what;
        EXPECT_TRUE(VecNear(b, c.b, 1e-6f)) << c.what;
        Vector3 only;
        ClosestPointsBetweenSegments(c.p0, c.p1, c.q0, c.q1, only, nullptr);
        EXPECT_EQ(only, a);
    }
}

TEST(SegmentTest, CollinearSegmentOverlap)
{
    struct Case
    {
        Vector3 p, a, b, c;
        bool overlaps;
        int overlapCase, kind;
    };
    const Case cases[] = {
        {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(2, 0, 0), Vector3(5, 0, 0), true, 1, 0},  // b-c inside p-a
        {Vector3(2, 0, 0), Vector3(5, 0, 0), Vector3(0, 0, 0), Vector3(10, 0, 0), true, 2, 0},  // p-a inside b-c
        {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(8, 0, 0), Vector3(12, 0, 0), true, 3, 1}, // b inside
        {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(-4, 0, 0), Vector3(3, 0, 0), true, 3, 2}, // c inside
        {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(11, 0, 0), Vector3(12, 0, 0), false, 0, 0},
        {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(2, 1, 0), Vector3(5, 1, 0), false, 0, 0}, // parallel, apart
        {Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 0, 0), false, 0, 0},  // degenerate
    };
    for (const Case& c : cases)
    {
        int kind = -1, overlapCase = -1;
        EXPECT_EQ(CollinearSegmentOverlap(c.p, c.a, c.b, c.c, kind, overlapCase), c.overlaps);
        if (c.overlaps)
        {
            EXPECT_EQ(overlapCase, c.overlapCase);
            EXPECT_EQ(kind, c.kind);
        }
    }
}
