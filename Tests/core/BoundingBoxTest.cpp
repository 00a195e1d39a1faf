#include "core/geometry/BoundingBox.h"

#include "core/MathTestUtil.h"
#include "core/geometry/Sphere.h"

#include <cfloat>
#include <cmath>

using mathtest::VecNear;

namespace
{
const BoundingBox kUnit(Vector3(-1, -1, -1), Vector3(1, 1, 1));
}

TEST(BoundingBoxTest, EmptyMergeAndFixInverted)
{
    BoundingBox box;
    box.SetEmpty();
    EXPECT_EQ(box.mMin, Vector3(FLT_MAX, FLT_MAX, FLT_MAX));
    EXPECT_EQ(box.mMax, Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
    box.Merge(Vector3(1, -2, 3));
    EXPECT_EQ(box.mMin, Vector3(1, -2, 3));
    EXPECT_EQ(box.mMax, Vector3(1, -2, 3));
    box.Merge(Vector3(-1, 5, 3));
    EXPECT_EQ(box.mMin, Vector3(-1, -2, 3));
    EXPECT_EQ(box.mMax, Vector3(1, 5, 3));

    BoundingBox empty;
    empty.SetEmpty();
    empty.FixInverted();
    EXPECT_EQ(empty.mMin, Vector3());
    EXPECT_EQ(empty.mMax, Vector3());

    BoundingBox partly(Vector3(0, 5, 0), Vector3(1, 4, 2)); // only y inverted
    partly.FixInverted();
    EXPECT_EQ(partly.mMin, Vector3(0, 0, 0));
    EXPECT_EQ(partly.mMax, Vector3(1, 0, 2));

    box.SetPoint(Vector3(7, 8, 9));
    EXPECT_EQ(box.mMin, box.mMax);
}

TEST(BoundingBoxTest, SphereAndClamp)
{
    Sphere s;
    BoundingBox(Vector3(0, 0, 0), Vector3(2, 4, 4)).GetSphere(s);
    EXPECT_EQ(s.mCenter, Vector3(1, 2, 2));
    EXPECT_FLOAT_EQ(s.mRadius, 3.0f);

    Vector3 clamped;
    kUnit.ClampPoint(clamped, Vector3(5, 0.5f, -9));
    EXPECT_EQ(clamped, Vector3(1, 0.5f, -1));
}

TEST(BoundingBoxTest, Outcodes)
{
    struct Case
    {
        Vector3 p;
        uint32_t code;
    };
    const Case cases[] = {
        {Vector3(0, 0, 0), 0},   {Vector3(1, 1, 1), 0},  {Vector3(-2, 0, 0), 4},
        {Vector3(2, 0, 0), 8},   {Vector3(0, -2, 0), 2}, {Vector3(0, 2, 0), 1},
        {Vector3(0, 0, -2), 16}, {Vector3(0, 0, 2), 32}, {Vector3(2, 2, -2), 8 | 1 | 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kUnit.ComputeOutcode(c.p), c.code);
}

TEST(BoundingBoxTest, IntersectsSphereCountsTouching)
{
    struct Case
    {
        Vector3 c;
        float r;
        bool expected;
    };
    const Case cases[] = {
        {Vector3(0, 0, 0), 0.1f, true},   {Vector3(3, 0, 0), 2.0f, true}, // touching a face
        {Vector3(3, 0, 0), 1.99f, false}, {Vector3(2, 2, 0), 1.5f, true}, // near an edge
        {Vector3(2, 2, 0), 1.4f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kUnit.IntersectsSphere(c.c.x, c.c.y, c.c.z, c.r), c.expected);
}

TEST(BoundingBoxTest, IntersectsTriangle)
{
    struct Case
    {
        Vector3 a, b, c;
        bool expected;
        const char* what;
    };
    const Case cases[] = {
        {Vector3(2, 0, 0), Vector3(3, 1, 0), Vector3(2, 0, 1), false, "beyond x = max"},
        {Vector3(0, 0, 0), Vector3(5, 5, 5), Vector3(5, 0, 5), true, "a corner inside"},
        {Vector3(-3, 0, 0), Vector3(3, 0, 0), Vector3(0, 5, 5), true, "an edge through the box"},
        {Vector3(-10, -10, 0), Vector3(10, -10, 0), Vector3(0, 10, 0), true, "large triangle through the middle"},
        {Vector3(-10, -10, 2), Vector3(10, -10, 2), Vector3(0, 10, 2), false, "large triangle above"},
        {Vector3(2, 3, 0), Vector3(3, 2, 0), Vector3(3, 3, 0), false, "beside a corner, no single face"},
        {Vector3(-5, 0, 0), Vector3(5, 0, 0), Vector3(0, 0, 0.5f), true, "one corner inside"},
        {Vector3(3, 0, 0), Vector3(6, 0, 0), Vector3(9, 0, 0), false, "degenerate outside"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kUnit.IntersectsTriangle(c.a, c.b, c.c), c.expected) << c.what;
}

TEST(BoundingBoxTest, SegmentFaceTests)
{
    // Enters through -x and leaves through +y: the -x entry is reported.
    const Vector3 p0(-2, -0.5f, 0), p1(1, 2.5f, 0);
    const uint32_t mask = kUnit.ComputeOutcode(p0) ^ kUnit.ComputeOutcode(p1);
    EXPECT_EQ(mask, 4u | 1u);
    Vector3 hit(9, 9, 9);
    float t = -1;
    ASSERT_TRUE(kUnit.IntersectSegment(p0, p1, mask, hit, t));
    EXPECT_TRUE(VecNear(hit, Vector3(-1, 0.5f, 0), 1e-6f));
    EXPECT_FLOAT_EQ(t, 1.0f / 3.0f);
    EXPECT_TRUE(kUnit.SegmentCrossesFaces(p0, p1, mask));

    // Grazing the edge x = -1, y = 1 counts as crossing.
    const Vector3 g0(-2, 0, 0), g1(0, 2, 0);
    const uint32_t gm = kUnit.ComputeOutcode(g0) ^ kUnit.ComputeOutcode(g1);
    EXPECT_TRUE(kUnit.SegmentCrossesFaces(g0, g1, gm));
    ASSERT_TRUE(kUnit.IntersectSegment(g0, g1, gm, hit, t));
    EXPECT_TRUE(VecNear(hit, Vector3(-1, 1, 0), 1e-6f));

    // Passing beside the box: no face is crossed, and hit/t stay unwritten.
    const Vector3 m0(-3, 0, 0), m1(0, 5, 0);
    const uint32_t mm = kUnit.ComputeOutcode(m0) ^ kUnit.ComputeOutcode(m1);
    EXPECT_FALSE(kUnit.SegmentCrossesFaces(m0, m1, mm));
    hit = Vector3(9, 9, 9);
    t = -1;
    EXPECT_FALSE(kUnit.IntersectSegment(m0, m1, mm, hit, t));
    EXPECT_EQ(hit, Vector3(9, 9, 9));
    EXPECT_EQ(t, -1.0f);

    // Only the faces in the mask are tried.
    EXPECT_FALSE(kUnit.SegmentCrossesFaces(p0, p1, 0));
}

TEST(BoundingBoxTest, FaceOperations)
{
    BoundingBox box = kUnit;
    box.OffsetFace(1, Vector3(5, 2, 5));
    box.OffsetFace(8, Vector3(-1, 5, 5));
    box.OffsetFace(64, Vector3(9, 9, 9));
    EXPECT_EQ(box.mMax, Vector3(1, 3, 1));
    EXPECT_EQ(box.mMin, Vector3(-2, -1, -1));

    struct FaceCase
    {
        uint32_t face;
        Vector3 centre;
    };
    const FaceCase centres[] = {{1, Vector3(0, 1, 0)},  {2, Vector3(0, -1, 0)}, {4, Vector3(1, 0, 0)},
                                {8, Vector3(-1, 0, 0)}, {16, Vector3(0, 0, 1)}, {32, Vector3(0, 0, -1)},
                                {0, Vector3(0, 0, 1)}};
    for (const FaceCase& c : centres)
    {
        Vector3 centre;
        kUnit.FaceCenter(centre, c.face);
        EXPECT_EQ(centre, c.centre) << c.face;
        if (c.face != 0)
        {
            EXPECT_EQ(kUnit.FaceOfPoint(c.centre), c.face);
        }
    }
    EXPECT_EQ(kUnit.FaceOfPoint(Vector3(0, 0, 0)), 2u); // anything else

    Vector3 hit;
    EXPECT_EQ(kUnit.IntersectRayFace(Vector3(0, 0, -5), Vector3(0, 0, 1), &hit), 32u);
    EXPECT_TRUE(VecNear(hit, Vector3(0, 0, -1), 1e-5f));
    EXPECT_EQ(kUnit.IntersectRayFace(Vector3(5, 0.5f, 0), Vector3(-1, 0, 0), nullptr), 4u);
    EXPECT_EQ(kUnit.IntersectRayFace(Vector3(5, 0, 0), Vector3(1, 0, 0), &hit), 0u);  // pointing away
    EXPECT_EQ(kUnit.IntersectRayFace(Vector3(5, 5, 0), Vector3(0, -1, 1), &hit), 0u); // passing by

    const uint32_t forward[] = {1, 16, 8, 32, 4, 2};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(BoundingBox::NextFace(forward[i], true), forward[(i + 1) % 6]);
        EXPECT_EQ(BoundingBox::NextFace(forward[(i + 1) % 6], false), forward[i]);
    }
    EXPECT_EQ(BoundingBox::NextFace(3, true), 0u);
    EXPECT_EQ(BoundingBox::NextFace(64, false), 0u);
}
