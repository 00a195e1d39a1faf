#include "core/geometry/VolumeIntersection.h"

#include "core/MathTestUtil.h"
#include "core/geometry/BoundingBox.h"
#include "core/geometry/Sphere.h"
#include "core/math/Transform.h"

#include <cmath>

namespace
{
Transform At(float x, float y, float z, const Quaternion& q = Quaternion())
{
    return Transform(q, Vector3(x, y, z));
}

Quaternion AboutY(float angle)
{
    return Quaternion(0, std::sin(angle / 2), 0, std::cos(angle / 2));
}

const BoundingBox kUnitBox(Vector3(-1, -1, -1), Vector3(1, 1, 1));
} // namespace

TEST(VolumeIntersectionTest, Spheres)
{
    const Sphere one(Vector3(0, 0, 0), 1.0f);
    EXPECT_FALSE(SpheresIntersect(one, At(0, 0, 0), one, At(2, 0, 0))); // touching does not count
    EXPECT_TRUE(SpheresIntersect(one, At(0, 0, 0), one, At(1.99f, 0, 0)));
    // The local centre is turned with the transform: (1, 0, 0) about y by pi lands at (-1, 0, 0).
    const Sphere offset(Vector3(1, 0, 0), 0.5f);
    EXPECT_TRUE(SpheresIntersect(offset, At(0, 0, 0, AboutY(3.1415927f)), one, At(-2.2f, 0, 0)));
    EXPECT_FALSE(SpheresIntersect(offset, At(0, 0, 0), one, At(-2.2f, 0, 0)));

    const Sphere big(Vector3(), 3.0f);
    EXPECT_TRUE(SphereContainsSphere(big, At(0, 0, 0), one, At(1.5f, 0, 0)));
    EXPECT_FALSE(SphereContainsSphere(big, At(0, 0, 0), one, At(2.0f, 0, 0))); // internally touching
    EXPECT_FALSE(SphereContainsSphere(one, At(0, 0, 0), big, At(0, 0, 0)));
}

TEST(VolumeIntersectionTest, BoxesAndSpheres)
{
    struct Case
    {
        Transform boxAt;
        Sphere sphere;
        bool intersects, contains;
    };
    const Case cases[] = {
        {At(0, 0, 0), Sphere(Vector3(0, 0, 0), 0.5f), true, true},
        {At(0, 0, 0), Sphere(Vector3(0.5f, 0, 0), 0.5f), true, true}, // touching the inside of a face
        {At(0, 0, 0), Sphere(Vector3(2, 0, 0), 1.0f), true, false},   // touching the outside of a face
        {At(0, 0, 0), Sphere(Vector3(2.1f, 0, 0), 1.0f), false, false},
        {At(10, 0, 0), Sphere(Vector3(11.5f, 0, 0), 0.6f), true, false},
        // Turned a quarter about y, the box's local x axis points along world -z.
        {At(0, 0, 0, AboutY(1.5707964f)), Sphere(Vector3(0, 0, -1.5f), 0.6f), true, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(BoxIntersectsSphere(kUnitBox, c.boxAt, c.sphere, At(0, 0, 0)), c.intersects);
        EXPECT_EQ(BoxContainsSphere(kUnitBox, c.boxAt, c.sphere, At(0, 0, 0)), c.contains);
    }

    EXPECT_TRUE(SphereContainsBox(Sphere(Vector3(), 1.8f), At(0, 0, 0), kUnitBox, At(0, 0, 0)));
    EXPECT_FALSE(SphereContainsBox(Sphere(Vector3(), std::sqrt(3.0f)), At(0, 0, 0), kUnitBox, At(0, 0, 0)));
    EXPECT_FALSE(SphereContainsBox(Sphere(Vector3(), 1.8f), At(0.5f, 0, 0), kUnitBox, At(0, 0, 0)));
    // The box turned about y keeps its corners at the same distance from its centre.
    EXPECT_TRUE(SphereContainsBox(Sphere(Vector3(), 1.8f), At(5, 0, 0), kUnitBox, At(5, 0, 0, AboutY(0.7f))));
}

TEST(VolumeIntersectionTest, OrientedBoxes)
{
    struct Case
    {
        BoundingBox a;
        Transform ta;
        BoundingBox b;
        Transform tb;
        bool expected;
        const char* what;
    };
    const Case cases[] = {
        {kUnitBox, At(0, 0, 0), kUnitBox, At(2, 0, 0), true, "faces touching"},
        {kUnitBox, At(0, 0, 0), kUnitBox, At(2.01f, 0, 0), false, "a gap along x"},
        {kUnitBox, At(0, 0, 0), kUnitBox, At(2.3f, 0, 0, AboutY(0.785398f)), true, "a turned corner reaching in"},
        {kUnitBox, At(0, 0, 0), kUnitBox, At(2.5f, 0, 0, AboutY(0.785398f)), false, "a turned corner short of it"},
        {kUnitBox, At(0, 0, 0), kUnitBox, At(1.9f, 1.9f, 0, AboutY(0.3f)), true, "corner overlap"},
        {kUnitBox, At(0, 0, 0), kUnitBox, At(2.1f, 2.1f, 0, AboutY(0.3f)), false, "separated diagonally"},
        // Off-centre boxes: the farthest corner (-1, 1, 1) is farther than both mMin and mMax, so
        // the early rejection must use per-axis extremes to keep this overlap.
        {BoundingBox(Vector3(-1, 0, 0), Vector3(0, 1, 1)), At(0, 0, 0),
         BoundingBox(Vector3(0, -1, -1), Vector3(1, 0, 0)), At(-1.9f, 1.9f, 1.9f), true, "off-centre boxes"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(OrientedBoxesIntersect(c.a, c.ta, c.b, c.tb), c.expected) << c.what;
        EXPECT_EQ(OrientedBoxesIntersect(c.b, c.tb, c.a, c.ta), c.expected) << c.what << " (swapped)";
    }
}

TEST(VolumeIntersectionTest, BoxContainsTransformedBox)
{
    const BoundingBox big(Vector3(-4, -4, -4), Vector3(4, 4, 4));
    const BoundingBox small(Vector3(-1, -1, -1), Vector3(1, 2, 1));
    EXPECT_TRUE(BoxContainsTransformedBox(big, At(0, 0, 0), small, At(2, 2, 2)));
    EXPECT_FALSE(BoxContainsTransformedBox(big, At(0, 0, 0), small, At(2, 2.5f, 2)));
    EXPECT_TRUE(BoxContainsTransformedBox(big, At(0, 0, 0), small, At(0, 0, 0)));
    // Containment is inclusive at the faces.
    EXPECT_TRUE(BoxContainsTransformedBox(big, At(0, 0, 0), small, At(3, 2, 3)));
    // A quarter turn maps axes onto axes: exact.
    EXPECT_TRUE(
        BoxContainsTransformedBox(big, At(10, 0, 0, AboutY(1.5707964f)), small, At(13, 0, 0, AboutY(1.5707964f))));
    EXPECT_FALSE(BoxContainsTransformedBox(big, At(10, 0, 0), small, At(0, 0, 0)));
    EXPECT_FALSE(BoxContainsTransformedBox(small, At(0, 0, 0), big, At(0, 0, 0)));
}
