#include "core/geometry/Triangle.h"

#include "core/MathTestUtil.h"
#include "core/geometry/Plane.h"
#include "core/geometry/Triangle2D.h"
#include "core/math/Vector2.h"

using mathtest::VecNear;

namespace
{
const Vector3 kA(0, 0, 0), kB(4, 0, 0), kC(0, 4, 0);
}

TEST(TriangleTest, PlaneFromTriangle)
{
    Plane plane;
    PlaneFromTriangle(plane, Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2));
    EXPECT_EQ(plane.mNormal, Vector3(0, 0, 1));
    EXPECT_EQ(plane.mD, -2.0f);
    EXPECT_EQ(plane.SignedDistance(Vector3(5, 5, 7)), 5.0f);
}

TEST(TriangleTest, PointInTriangle)
{
    struct Case
    {
        Vector3 p;
        bool inside;
    };
    const Case cases[] = {
        {Vector3(1, 1, 0), true},  {Vector3(1, 1, 9), true}, // off the plane still counts
        {Vector3(2, 0, 0), true},  {Vector3(0, 0, 0), true}, // on an edge, on a corner
        {Vector3(3, 3, 0), false}, {Vector3(-0.1f, 1, 0), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PointInTriangle(c.p, kA, kB, kC), c.inside);
        EXPECT_EQ(PointInTriangle(c.p, kA, kC, kB), c.inside); // either winding
    }
    // Zero area: the normal is zero and every point passes.
    EXPECT_TRUE(PointInTriangle(Vector3(50, -3, 8), Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2)));
}

TEST(TriangleTest, ClosestPointOnTriangle)
{
    struct Case
    {
        Vector3 p, expected;
    };
    const Case cases[] = {
        {Vector3(1, 1, 5), Vector3(1, 1, 0)},   // above the inside
        {Vector3(2, -3, 1), Vector3(2, 0, 0)},  // nearest to edge a-b
        {Vector3(4, 4, 0), Vector3(2, 2, 0)},   // nearest to edge b-c
        {Vector3(-2, -2, 0), Vector3(0, 0, 0)}, // nearest to a corner (a tie between edges)
        {Vector3(9, -1, 0), Vector3(4, 0, 0)},
    };
    for (const Case& c : cases)
    {
        Vector3 out;
        ClosestPointOnTriangle(out, c.p, kA, kB, kC);
        EXPECT_TRUE(VecNear(out, c.expected, 1e-5f));
    }
}

TEST(TriangleTest, AreasAndPlaneRays)
{
    EXPECT_EQ(TriangleArea(kA, kB, kC), 8.0f);
    EXPECT_EQ(TriangleArea(kA, kB, kB), 0.0f);
    EXPECT_EQ(SignedArea2D(Vector2(0, 0), Vector2(4, 0), Vector2(0, 4)), 8.0f);
    EXPECT_EQ(SignedArea2D(Vector2(0, 0), Vector2(0, 4), Vector2(4, 0)), -8.0f);
    EXPECT_EQ(HalfCross2D(Vector2(2, 0), Vector2(0, 3)), 3.0f);
    Vector2 out;
    SymmetricTransform2D(out, Vector2(1, 2), Vector3(3, 4, 5));
    EXPECT_EQ(out, Vector2(11, 14));
    // The identity metric keeps the area; a uniform scale by 2 quadruples it.
    EXPECT_EQ(TransformedSignedArea2D(Vector2(1, 1), Vector2(5, 1), Vector2(1, 5), Vector3(1, 0, 1)), 8.0f);
    EXPECT_EQ(TransformedSignedArea2D(Vector2(1, 1), Vector2(5, 1), Vector2(1, 5), Vector3(2, 0, 2)), 32.0f);
}

TEST(TriangleTest, RayPlaneIntersect)
{
    const Plane ground(Vector3(0, 1, 0), 0.0f);
    Vector3 hit(9, 9, 9);
    EXPECT_TRUE(RayPlaneIntersect(Vector3(1, 5, 1), Vector3(1, 4, 2), ground, hit));
    EXPECT_TRUE(VecNear(hit, Vector3(1, 0, 6), 1e-5f));
    EXPECT_FALSE(RayPlaneIntersect(Vector3(1, 5, 1), Vector3(2, 5, 1), ground, hit)); // parallel
    EXPECT_FALSE(RayPlaneIntersect(Vector3(1, 5, 1), Vector3(1, 6, 1), ground, hit)); // plane behind
    const Plane raised(Vector3(0, 1, 0), -2.0f);                                      // y = 2
    EXPECT_TRUE(RayPlaneIntersect(Vector3(0, 5, 0), Vector3(0, 0, 0), raised, hit));
    EXPECT_TRUE(VecNear(hit, Vector3(0, 2, 0), 1e-6f));
}
