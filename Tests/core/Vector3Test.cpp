#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

#include "core/MathTestUtil.h"

#include <cmath>

using mathtest::VecNear;

TEST(Vector3Test, NormalizeScalesToTheRequestedLengthAndReturnsTheOldLength)
{
    struct Case
    {
        Vector3 v;
        float length;
        Vector3 expected;
        float returned;
    };
    const Case cases[] = {
        {Vector3(3, 4, 0), 1.0f, Vector3(0.6f, 0.8f, 0), 5.0f},
        {Vector3(0, 0, -2), 3.0f, Vector3(0, 0, -3), 2.0f},
        {Vector3(1, 1, 1), 0.0f, Vector3(0, 0, 0), std::sqrt(3.0f)},
        // Below the squared-length threshold the vector only gets multiplied by the length.
        {Vector3(1e-11f, 0, 0), 1.0f, Vector3(1e-11f, 0, 0), 1.0f},
        {Vector3(1e-11f, 0, 0), 4.0f, Vector3(4e-11f, 0, 0), 1.0f},
        {Vector3(0, 0, 0), 1.0f, Vector3(0, 0, 0), 1.0f},
    };
    for (const Case& c : cases)
    {
        Vector3 v = c.v;
        EXPECT_FLOAT_EQ(v.Normalize(c.length), c.returned);
        EXPECT_TRUE(VecNear(v, c.expected, 1e-6f));
    }
}

TEST(Vector3Test, SafeNormalizeLeavesTinyVectorsUnchanged)
{
    EXPECT_TRUE(VecNear(SafeNormalize(Vector3(0, 5, 0)), Vector3(0, 1, 0), 0));
    const Vector3 tiny(1e-11f, -1e-11f, 0);
    EXPECT_EQ(SafeNormalize(tiny), tiny);
    EXPECT_EQ(SafeNormalize(Vector3()), Vector3());
    // The threshold is on the squared length: 1e-10 squared is exactly at it.
    EXPECT_NEAR(SafeNormalize(Vector3(1e-10f, 0, 0)).x, 1.0f, 1e-6f);
}

TEST(Vector3Test, ConstantsAndSetFromStatic)
{
    EXPECT_EQ(Vector3::Up, Vector3(0, 1, 0));
    EXPECT_EQ(Vector3::Forward, Vector3(0, 0, 1));
    EXPECT_EQ(Vector3::XAxis, Vector3(1, 0, 0));
    EXPECT_EQ(Vector3::NegXAxis, Vector3(-1, 0, 0));
    Vector3 v(4, 5, 6);
    v.SetFromStatic();
    EXPECT_EQ(v, Vector3(1, 1, 1));
}

TEST(Vector3Test, EqualityIsExact)
{
    EXPECT_EQ(Vector3(1, 2, 3), Vector3(1, 2, 3));
    EXPECT_NE(Vector3(1, 2, 3), Vector3(1, 2, std::nextafter(3.0f, 4.0f)));
    EXPECT_EQ(Vector3(0.0f, 0, 0), Vector3(-0.0f, 0, 0));
    const float nan = std::nanf("");
    EXPECT_NE(Vector3(nan, 0, 0), Vector3(nan, 0, 0));
}

TEST(Vector3Test, CrossFollowsTheRightHandRule)
{
    EXPECT_EQ(Cross(Vector3::XAxis, Vector3::Up), Vector3(0, 0, 1));
    EXPECT_EQ(Cross(Vector3::Up, Vector3::Forward), Vector3(1, 0, 0));
    EXPECT_EQ(Dot(Vector3(1, 2, 3), Vector3(4, -5, 6)), 12.0f);
}

TEST(Vector3Test, DistanceToLine)
{
    struct Case
    {
        Vector3 a, b, p;
        float expected;
    };
    const Case cases[] = {
        {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(5, 3, 4), 5.0f},  // beyond the end: still the line
        {Vector3(0, 0, 0), Vector3(0, 2, 0), Vector3(0, -7, 0), 0.0f}, // on the line
        {Vector3(1, 1, 1), Vector3(1, 1, 3), Vector3(4, 5, 2), 5.0f},
        {Vector3(2, 0, 0), Vector3(2, 0, 0), Vector3(2, 3, 4), 5.0f}, // degenerate line: distance to the point
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Vector3::DistanceToLine(c.a, c.b, c.p), c.expected, 1e-5f);
}

TEST(Vector4Test, Cross3IsPerpendicularToItsThreeInputs)
{
    mathtest::Lcg random(7);
    for (int i = 0; i < 20; ++i)
    {
        const Vector4 a(random.Next(), random.Next(), random.Next(), random.Next());
        const Vector4 b(random.Next(), random.Next(), random.Next(), random.Next());
        const Vector4 c(random.Next(), random.Next(), random.Next(), random.Next());
        const Vector3 xyz = Vector4::Cross3(a, b, c);
        // Completed by the w component det(a.xyz, b.xyz, c.xyz), the result is perpendicular to all three.
        const Vector3 a3(a.x, a.y, a.z), b3(b.x, b.y, b.z), c3(c.x, c.y, c.z);
        const float w = Dot(a3, Cross(b3, c3));
        for (const Vector4* v : {&a, &b, &c})
            EXPECT_NEAR(xyz.x * v->x + xyz.y * v->y + xyz.z * v->z + w * v->w, 0.0f, 1e-5f);
    }
    // Axis inputs give the remaining axis.
    EXPECT_EQ(Vector4::Cross3(Vector4(0, 0, 0, 1), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0)), Vector3(-1, 0, 0));
}

TEST(Vector2Test, Arithmetic)
{
    EXPECT_EQ(Vector2(1, 2) + Vector2(3, 4), Vector2(4, 6));
    EXPECT_EQ(Vector2(1, 2) - Vector2(3, 5), Vector2(-2, -3));
    EXPECT_EQ(Vector2(1, 2) * 2.0f, Vector2(2, 4));
}
