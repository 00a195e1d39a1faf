// Corners, merging and moving of boxes, the box-frustum test, and sphere merging.

#include "core/geometry/BoundingBox.h"
#include "core/geometry/Frustum.h"
#include "core/geometry/Sphere.h"
#include "core/math/Transform.h"

#include "core/MathTestUtil.h"

#include <cmath>
#include <cstdint>
#include <limits>

using mathtest::VecNear;

namespace
{
// The planes of the box -1..1 on every axis, facing inward: x > -1, x < 1, y > -1, y < 1, z > -1,
// z < 1.
const Vector4 kCube[6] = {Vector4(1, 0, 0, 1),  Vector4(-1, 0, 0, 1), Vector4(0, 1, 0, 1),
                          Vector4(0, -1, 0, 1), Vector4(0, 0, 1, 1),  Vector4(0, 0, -1, 1)};
} // namespace

TEST(BoundingVolumeTest, CornersRunMinXHalfThenMaxXHalf)
{
    const BoundingBox box(Vector3(0, 0, 0), Vector3(1, 2, 3));
    Vector3 corners[8];
    box.GetCorners(corners);
    EXPECT_EQ(corners[2], Vector3(0, 2, 3));
    EXPECT_EQ(corners[7], Vector3(1, 2, 0));
    // Every corner is distinct and picks each axis from mMin or mMax.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(corners[i].x, i < 4 ? box.mMin.x : box.mMax.x) << i;
        const int inHalf = i % 4;
        EXPECT_EQ(corners[i].y, inHalf >= 2 ? box.mMax.y : box.mMin.y) << i;
        EXPECT_EQ(corners[i].z, (inHalf == 1 || inHalf == 2) ? box.mMax.z : box.mMin.z) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_NE(corners[i], corners[j]) << i << " " << j;
    }
}

TEST(BoundingVolumeTest, MergeBoxCases)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        BoundingBox own;
        BoundingBox other;
        BoundingBox expected;
    };
    const BoundingBox unit(Vector3(0, 0, 0), Vector3(1, 1, 1));
    const Case cases[] = {
        {unit, unit, unit},
        {unit, BoundingBox(Vector3(-1, 2, 0.5f), Vector3(0.5f, 3, 0.7f)),
         BoundingBox(Vector3(-1, 0, 0), Vector3(1, 3, 1))},
        {BoundingBox(Vector3(-5, -5, -5), Vector3(5, 5, 5)), unit, BoundingBox(Vector3(-5, -5, -5), Vector3(5, 5, 5))},
        // Inverted boxes are merged axis by axis all the same.
        {BoundingBox(Vector3(2, 0, 0), Vector3(-2, 1, 1)), unit, BoundingBox(Vector3(0, 0, 0), Vector3(1, 1, 1))},
    };
    for (const Case& c : cases)
    {
        BoundingBox box = c.own;
        EXPECT_EQ(&box.MergeBox(c.other), &box);
        EXPECT_EQ(box.mMin, c.expected.mMin);
        EXPECT_EQ(box.mMax, c.expected.mMax);
    }

    // A NaN difference keeps the own minimum and takes the other's maximum.
    BoundingBox box = unit;
    box.MergeBox(BoundingBox(Vector3(nan, -1, nan), Vector3(nan, 2, nan)));
    EXPECT_EQ(box.mMin.x, 0.0f);
    EXPECT_EQ(box.mMin.y, -1.0f);
    EXPECT_TRUE(std::isnan(box.mMax.x));
    EXPECT_EQ(box.mMax.y, 2.0f);
    BoundingBox fromNan(Vector3(nan, nan, nan), Vector3(nan, nan, nan));
    fromNan.MergeBox(unit);
    EXPECT_TRUE(std::isnan(fromNan.mMin.x));
    EXPECT_EQ(fromNan.mMax, unit.mMax);
}

TEST(BoundingVolumeTest, TransformCornersMovesOnlyTheStoredCorners)
{
    const float s = std::sqrt(0.5f);
    const Quaternion halfTurnY(0, 1, 0, 0);
    const Quaternion quarterTurnY(0, s, 0, s);
    const BoundingBox box(Vector3(1, 2, 3), Vector3(4, 5, 6));

    BoundingBox out;
    box.TransformCorners(Transform(halfTurnY, Vector3()), out);
    EXPECT_TRUE(VecNear(out.mMin, Vector3(-1, 2, -3), 1e-5f));
    EXPECT_TRUE(VecNear(out.mMax, Vector3(-4, 5, -6), 1e-5f));
    EXPECT_GT(out.mMin.x, out.mMax.x); // not re-sorted

    // In place, with a translation: each stored corner follows Transform::TransformPoint.
    const Transform moved(quarterTurnY, Vector3(10, 0, -1));
    BoundingBox inPlace = box;
    inPlace.TransformCorners(moved, inPlace);
    EXPECT_TRUE(VecNear(inPlace.mMin, moved.TransformPoint(box.mMin), 1e-5f));
    EXPECT_TRUE(VecNear(inPlace.mMax, moved.TransformPoint(box.mMax), 1e-5f));
}

TEST(BoundingVolumeTest, BoxAgainstFrustumCases)
{
    struct Case
    {
        const char* what;
        BoundingBox box;
        bool visible;
    };
    const Case cases[] = {
        {"inside", BoundingBox(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f)), true},
        {"around the whole volume", BoundingBox(Vector3(-9, -9, -9), Vector3(9, 9, 9)), true},
        {"straddling one face", BoundingBox(Vector3(0.5f, 0, 0), Vector3(3, 0.5f, 0.5f)), true},
        {"behind +x", BoundingBox(Vector3(2, 0, 0), Vector3(3, 0.5f, 0.5f)), false},
        {"behind -z", BoundingBox(Vector3(0, 0, -4), Vector3(0.5f, 0.5f, -2)), false},
        {"lying on the +y plane", BoundingBox(Vector3(-0.5f, 1, -0.5f), Vector3(0.5f, 1, 0.5f)), false},
        {"flat inside", BoundingBox(Vector3(-0.5f, 0, -0.5f), Vector3(0.5f, 0, 0.5f)), true},
        {"outside +y, across +x", BoundingBox(Vector3(0.5f, 1.5f, 0), Vector3(3, 4, 0.5f)), false},
        {"inverted, inside", BoundingBox(Vector3(0.5f, 0.5f, 0.5f), Vector3(-0.5f, -0.5f, -0.5f)), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TestBoxAgainstFrustum(kCube, c.box), c.visible) << c.what;

    // Conservative: the half-spaces x > y and y > x + 1 share no point, yet a box with one corner
    // in each passes every plane.
    const Vector4 disjoint[6] = {Vector4(1, -1, 0, 0), Vector4(-1, 1, 0, -1), Vector4(0, 0, 1, 1),
                                 Vector4(0, 0, 1, 1),  Vector4(0, 0, 1, 1),   Vector4(0, 0, 1, 1)};
    const BoundingBox acrossEdge(Vector3(0, 0, 0), Vector3(3, 3, 1));
    EXPECT_TRUE(TestBoxAgainstFrustum(disjoint, acrossEdge));
}

TEST(BoundingVolumeTest, BoxAgainstFrustumAgreesWithEveryCornerTested)
{
    // Pseudo-random planes and boxes; the answer must be "some corner is strictly inside each
    // plane", found here corner by corner.
    uint64_t state = 0x243F6A8885A308D3ull;
    auto next = [&state](float lo, float hi) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return lo + (hi - lo) * static_cast<float>(state >> 40) / static_cast<float>(1ull << 24);
    };
    int visible = 0;
    for (int round = 0; round < 2000; ++round)
    {
        Vector4 planes[6];
        for (Vector4& plane : planes)
            plane = Vector4(next(-1, 1), next(-1, 1), next(-1, 1), next(-2, 6));
        const Vector3 a(next(-5, 5), next(-5, 5), next(-5, 5));
        const Vector3 b(next(-5, 5), next(-5, 5), next(-5, 5));
        const BoundingBox box(a, b); // not sorted: the test must not care
        Vector3 corners[8];
        box.GetCorners(corners);
        bool expected = true;
        for (const Vector4& plane : planes)
        {
            bool anyInside = false;
            for (const Vector3& corner : corners)
                anyInside = anyInside || PlaneValue(plane, corner) > 0.0f;
            expected = expected && anyInside;
        }
        EXPECT_EQ(TestBoxAgainstFrustum(planes, box), expected) << round;
        visible += expected ? 1 : 0;
    }
    // Both answers occur often enough for the comparison to mean something.
    EXPECT_GT(visible, 100);
    EXPECT_LT(visible, 1900);
}

TEST(BoundingVolumeTest, PointContainmentTakesTheSurfaceAsInside)
{
    EXPECT_TRUE(FrustumContainsPoint(kCube, Vector3(0, 0, 0)));
    EXPECT_TRUE(FrustumContainsPoint(kCube, Vector3(1, -1, 1)));
    EXPECT_FALSE(FrustumContainsPoint(kCube, Vector3(0, 1.001f, 0)));
    EXPECT_FALSE(FrustumContainsPoint(kCube, Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0)));
}

TEST(BoundingVolumeTest, SphereMergeCases)
{
    struct Case
    {
        const char* what;
        Sphere a;
        Sphere b;
        Sphere expected;
    };
    const Case cases[] = {
        {"into empty", Sphere(Vector3(), 0), Sphere(Vector3(1, 2, 3), 4), Sphere(Vector3(1, 2, 3), 4)},
        {"empty into empty", Sphere(Vector3(5, 5, 5), 0), Sphere(Vector3(1, 1, 1), 0), Sphere(Vector3(1, 1, 1), 0)},
        {"empty into sphere", Sphere(Vector3(1, 0, 0), 2), Sphere(Vector3(9, 9, 9), 0), Sphere(Vector3(1, 0, 0), 2)},
        {"apart", Sphere(Vector3(), 1), Sphere(Vector3(3, 0, 0), 1), Sphere(Vector3(1.5f, 0, 0), 2.5f)},
        {"inside within tolerance", Sphere(Vector3(), 1), Sphere(Vector3(), 1.00005f), Sphere(Vector3(), 1.00005f)},
        {"other inside", Sphere(Vector3(), 2), Sphere(Vector3(0.5f, 0, 0), 1), Sphere(Vector3(), 2)},
        {"same centre, larger other", Sphere(Vector3(1, 1, 1), 1), Sphere(Vector3(1, 1, 1), 3),
         Sphere(Vector3(1, 1, 1), 3)},
        {"same centre, smaller other", Sphere(Vector3(1, 1, 1), 3), Sphere(Vector3(1, 1, 1), 1),
         Sphere(Vector3(1, 1, 1), 3)},
        {"own inside other", Sphere(Vector3(0, 1, 0), 1), Sphere(Vector3(), 3), Sphere(Vector3(), 3)},
    };
    for (const Case& c : cases)
    {
        Sphere a = c.a;
        EXPECT_EQ(&a.Merge(c.b), &a);
        EXPECT_TRUE(VecNear(a.mCenter, c.expected.mCenter, 1e-6f)) << c.what;
        EXPECT_FLOAT_EQ(a.mRadius, c.expected.mRadius) << c.what;
    }
}

TEST(BoundingVolumeTest, MergedSphereHoldsBothAndTouchesTheirFarSides)
{
    const Sphere pairs[][2] = {
        {Sphere(Vector3(1, 2, 3), 0.5f), Sphere(Vector3(-4, 0, 2), 2)},
        {Sphere(Vector3(0, 0, 0), 3), Sphere(Vector3(0, 5, 5), 1)},
        {Sphere(Vector3(-1, -1, -1), 0.25f), Sphere(Vector3(1, 1, 1), 0.25f)},
    };
    for (const auto& pair : pairs)
    {
        Sphere merged = pair[0];
        merged.Merge(pair[1]);
        for (const Sphere& part : pair)
        {
            const float reach = (part.mCenter - merged.mCenter).Length() + part.mRadius;
            EXPECT_NEAR(reach, merged.mRadius, 1e-4f);
        }
    }
}
