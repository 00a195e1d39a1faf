#include "core/math/Quaternion.h"

#include "core/MathTestUtil.h"
#include "core/math/Matrix4.h"

#include <cmath>
#include <limits>

using mathtest::kPi;
using mathtest::QuatNear;
using mathtest::SameRotation;
using mathtest::VecNear;

namespace
{
Quaternion AxisAngle(const Vector3& axis, float angle)
{
    const float s = std::sin(angle / 2);
    return Quaternion(axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2));
}
} // namespace

TEST(QuaternionTest, NormalizeAndTheIdentityFallback)
{
    Quaternion q(0, 3, 0, 4);
    EXPECT_FLOAT_EQ(q.Normalize(), 5.0f);
    EXPECT_TRUE(QuatNear(q, Quaternion(0, 0.6f, 0, 0.8f), 1e-7f));

    Quaternion tiny(1e-11f, 0, 0, 0);
    tiny.Normalize();
    EXPECT_EQ(tiny, Quaternion());
    Quaternion zero(0, 0, 0, 0);
    zero.Normalize();
    EXPECT_EQ(zero, Quaternion());
}

TEST(QuaternionTest, RotateVectorTurnsAboutTheAxisByTheRightHandRule)
{
    struct Case
    {
        Vector3 axis;
        float angle;
        Vector3 v, expected;
    };
    const Case cases[] = {
        {Vector3::Up, kPi / 2, Vector3::Forward, Vector3(1, 0, 0)},
        {Vector3::XAxis, kPi / 2, Vector3::Up, Vector3(0, 0, 1)},
        {Vector3::Forward, kPi / 2, Vector3::XAxis, Vector3(0, 1, 0)},
        {Vector3::Up, kPi, Vector3(1, 2, 3), Vector3(-1, 2, -3)},
        {Vector3::Forward, 0.0f, Vector3(4, 5, 6), Vector3(4, 5, 6)},
    };
    for (const Case& c : cases)
    {
        Vector3 out;
        RotateVector(out, c.v, AxisAngle(c.axis, c.angle));
        EXPECT_TRUE(VecNear(out, c.expected, 1e-6f));
    }
}

TEST(QuaternionTest, HamiltonProductAppliesTheRightFactorFirst)
{
    mathtest::Lcg random(5);
    for (int i = 0; i < 10; ++i)
    {
        const Quaternion a = random.NextRotation(), b = random.NextRotation();
        const Vector3 v = random.NextVector();
        EXPECT_TRUE(VecNear(RotateVector(v, a * b), RotateVector(RotateVector(v, b), a), 1e-5f));
        EXPECT_TRUE(QuatNear(a * a.Conjugate(), Quaternion(), 1e-6f));
    }
    // i * j = k
    EXPECT_EQ(Quaternion(1, 0, 0, 0) * Quaternion(0, 1, 0, 0), Quaternion(0, 0, 1, 0));
}

TEST(QuaternionTest, EulerHeadingAttitudeBank)
{
    // Turned about x first, then z, then y.
    const float angles[][3] = {{0.3f, 0.0f, 0.0f},  {0.0f, 1.1f, 0.0f},  {0.0f, 0.0f, -0.7f},
                               {0.4f, -1.3f, 0.5f}, {-2.0f, 2.5f, 1.2f}, {1.0f, 0.2f, -1.4f}};
    for (const auto& a : angles)
    {
        Quaternion q;
        QuaternionFromEuler(q, a[0], a[1], a[2]);
        const Quaternion expected =
            AxisAngle(Vector3::Up, a[1]) * AxisAngle(Vector3::Forward, a[2]) * AxisAngle(Vector3::XAxis, a[0]);
        EXPECT_TRUE(SameRotation(q, expected, 1e-6f));
        float ax, ay, az;
        q.GetEuler(ax, ay, az);
        Quaternion back;
        QuaternionFromEuler(back, ax, ay, az);
        EXPECT_TRUE(SameRotation(back, q, 1e-5f));
    }
}

TEST(QuaternionTest, GetEulerAtTheSingularities)
{
    const float s = std::sin(-kPi / 4), c = std::cos(-kPi / 4);
    float ax = 9, ay = 9, az = 9;
    Quaternion(0, 0, s, c).GetEuler(ax, ay, az);
    EXPECT_EQ(az, -1.5707964f);
    EXPECT_EQ(ax, 0.0f);
    EXPECT_NEAR(ay, 0.0f, 1e-7f);

    Quaternion(0, 0, -s, c).GetEuler(ax, ay, az);
    EXPECT_EQ(az, 1.5707964f);
    EXPECT_EQ(ax, 0.0f);
}

TEST(QuaternionTest, EulerXYZ)
{
    const float angles[][3] = {{0.3f, 0.0f, 0.0f},  {0.0f, 1.1f, 0.0f},  {0.0f, 0.0f, -0.7f},
                               {0.4f, -1.3f, 0.5f}, {-2.0f, 0.5f, 1.2f}, {1.0f, 0.2f, -2.4f}};
    for (const auto& a : angles)
    {
        Quaternion q;
        q.SetEuler(a[0], a[1], a[2]);
        // Turned about x first, then y, then z.
        const Quaternion expected =
            AxisAngle(Vector3::Forward, a[2]) * AxisAngle(Vector3::Up, a[1]) * AxisAngle(Vector3::XAxis, a[0]);
        EXPECT_TRUE(SameRotation(q, expected, 1e-6f));
        float ax, ay, az;
        q.GetEulerXYZ(ax, ay, az);
        EXPECT_NEAR(ax, a[0], 1e-5f);
        EXPECT_NEAR(ay, a[1], 1e-5f);
        EXPECT_NEAR(az, a[2], 1e-5f);
    }
    float ax, ay, az;
    AxisAngle(Vector3::Up, kPi / 2).GetEulerXYZ(ax, ay, az);
    EXPECT_EQ(ay, 1.5707964f);
    EXPECT_EQ(az, 0.0f);
}

TEST(QuaternionTest, FromDirection)
{
    Quaternion q(0.1f, 0.2f, 0.3f, 0.4f);
    const Quaternion untouched = q;
    EXPECT_FALSE(QuaternionFromDirection(q, Vector3(0, 0, 2)));
    EXPECT_EQ(q, untouched);
    EXPECT_FALSE(QuaternionFromDirectionXYZ(q, Vector3(0, 0, 0.5f)));
    EXPECT_FALSE(QuaternionFromDirection(q, Vector3(std::nanf(""), 0, 1)));
    EXPECT_EQ(q, untouched);

    EXPECT_TRUE(QuaternionFromDirection(q, Vector3(1, 0, 0)));
    EXPECT_TRUE(SameRotation(q, AxisAngle(Vector3::Up, kPi / 2), 1e-6f));

    mathtest::Lcg random(9);
    for (int i = 0; i < 20; ++i)
    {
        const Vector3 d = SafeNormalize(random.NextVector());
        Quaternion a, b;
        ASSERT_TRUE(QuaternionFromDirection(a, d));
        ASSERT_TRUE(QuaternionFromDirectionXYZ(b, d));
        EXPECT_TRUE(VecNear(RotateVector(Vector3::Forward, a), d, 1e-5f));
        EXPECT_TRUE(VecNear(RotateVector(Vector3::Forward, b), d, 1e-5f));
        // No roll: the turned x axis stays horizontal.
        EXPECT_NEAR(RotateVector(Vector3::XAxis, a).y, 0.0f, 1e-6f);
    }
}

TEST(QuaternionTest, ToAxisAngle)
{
    struct Case
    {
        Quaternion q;
        Vector3 axis;
        float angle;
    };
    const Case cases[] = {
        {Quaternion(), Vector3(1, 0, 0), 0.0f},
        {Quaternion(0, 0, 0, -1), Vector3(1, 0, 0), 2 * kPi}, // a full turn
        {AxisAngle(Vector3::Forward, kPi / 2), Vector3(0, 0, 1), kPi / 2},
        {AxisAngle(SafeNormalize(Vector3(1, -1, 2)), 2.0f), SafeNormalize(Vector3(1, -1, 2)), 2.0f},
    };
    for (const Case& c : cases)
    {
        Vector3 axis;
        float angle = -1;
        c.q.ToAxisAngle(axis, angle);
        EXPECT_NEAR(angle, c.angle, 1e-5f);
        EXPECT_TRUE(VecNear(axis, c.axis, 1e-5f));
    }
}

TEST(QuaternionTest, RotationVectors)
{
    const Vector3 vectors[] = {Vector3(0, 0, 0), Vector3(0.01f, 0.02f, -0.03f), Vector3(0.06f, 0, 0),
                               Vector3(1, 2, -0.5f), Vector3(0, 3, 0)};
    for (const Vector3& v : vectors)
    {
        Quaternion q(5, 5, 5, 5);
        q.FromRotationVector(v);
        const float angle = v.Length();
        const Quaternion expected = angle > 0 ? AxisAngle(v / angle, angle) : Quaternion();
        EXPECT_TRUE(QuatNear(q, expected, 1e-6f));
        Vector3 back;
        q.ToRotationVector(back);
        if (angle * 0.5f >= 0.001f)
        {
            EXPECT_TRUE(VecNear(back, v, 1e-4f));
        }
        else
        {
            EXPECT_EQ(back, Vector3()); // too short a vector part to measure
        }
    }
    // w above 1 is clamped: the angle becomes 0.
    Vector3 v(7, 7, 7);
    Quaternion(0.01f, 0, 0, 1.5f).ToRotationVector(v);
    EXPECT_EQ(v, Vector3());
}

TEST(QuaternionTest, SlerpTakesTheShorterArc)
{
    const Quaternion q = AxisAngle(SafeNormalize(Vector3(1, 2, 3)), 0.8f);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 1.5f})
    {
        Quaternion out;
        Slerp(out, q, -q, t);
        EXPECT_TRUE(QuatNear(out, q, 1e-6f)) << t;
        // Equal inputs take the linear weights.
        Slerp(out, q, q, t);
        EXPECT_EQ(out, Quaternion(q.x * (1 - t) + q.x * t, q.y * (1 - t) + q.y * t, q.z * (1 - t) + q.z * t,
                                  q.w * (1 - t) + q.w * t));
    }
    const Quaternion a = AxisAngle(Vector3::Up, 0.2f), b = AxisAngle(Vector3::Up, 1.4f);
    Quaternion mid;
    SlerpInto(a, b, 0.5f, mid);
    EXPECT_TRUE(QuatNear(mid, AxisAngle(Vector3::Up, 0.8f), 1e-6f));
    // Across the sign flip it still takes the short way.
    Slerp(mid, a, -b, 0.25f);
    EXPECT_TRUE(QuatNear(mid, AxisAngle(Vector3::Up, 0.5f), 1e-6f));
}

TEST(QuaternionTest, NlerpAndCatmullRom)
{
    const Quaternion a = AxisAngle(Vector3::Forward, 0.2f), b = AxisAngle(Vector3::Forward, 1.0f);
    Quaternion out;
    Quaternion::Nlerp(out, a, b, 0.0f);
    EXPECT_TRUE(QuatNear(out, a, 1e-6f));
    Quaternion::Nlerp(out, a, -b, 1.0f);
    EXPECT_TRUE(QuatNear(out, -b, 1e-6f)); // the first argument is the one negated
    Quaternion::Nlerp(out, a, b, 0.5f);
    EXPECT_TRUE(QuatNear(out, AxisAngle(Vector3::Forward, 0.6f), 1e-6f));

    const Quaternion keys[4] = {AxisAngle(Vector3::Up, 0.0f), AxisAngle(Vector3::Up, 0.5f),
                                AxisAngle(Vector3::Up, 1.0f), AxisAngle(Vector3::Up, 1.5f)};
    Quaternion::CatmullRom(keys, out, 0.0f);
    EXPECT_TRUE(SameRotation(out, keys[1], 1e-6f));
    Quaternion::CatmullRom(keys, out, 1.0f);
    EXPECT_TRUE(SameRotation(out, keys[2], 1e-6f));
    Quaternion clamped;
    Quaternion::CatmullRom(keys, clamped, -3.0f);
    Quaternion::CatmullRom(keys, out, 0.0f);
    EXPECT_EQ(clamped, out);
    Quaternion::CatmullRom(keys, out, 0.5f);
    EXPECT_TRUE(SameRotation(out, AxisAngle(Vector3::Up, 0.75f), 1e-5f));
}

TEST(QuaternionTest, IsNormalizedIsEquivalentAndAxesAgree)
{
    struct NormCase
    {
        Quaternion q;
        bool expected;
    };
    const NormCase norms[] = {{Quaternion(), true},
                              {Quaternion(0, 0, 0, 1.05f), true},
                              {Quaternion(0, 0, 0, 0.95f), true},
                              {Quaternion(0, 0, 0, 1.06f), false},
                              {Quaternion(0, 0, 0.5f, 0.5f), false}};
    for (const NormCase& c : norms)
        EXPECT_EQ(c.q.IsNormalized(), c.expected);

    const Quaternion q = AxisAngle(Vector3::Up, 0.5f);
    EXPECT_TRUE(q.IsEquivalent(-q, 1.0f));
    EXPECT_TRUE(q.IsEquivalent(AxisAngle(Vector3::Up, 0.5001f), 1.0f));
    EXPECT_FALSE(q.IsEquivalent(AxisAngle(Vector3::Up, 0.51f), 1.0f));
    EXPECT_FALSE(q.IsEquivalent(q, 0.0f)); // strictly greater than the distance

    EXPECT_TRUE(Quaternion::AxesAgree(Quaternion(), AxisAngle(Vector3::Up, 1.5f)));
    EXPECT_FALSE(Quaternion::AxesAgree(Quaternion(), AxisAngle(Vector3::Up, 1.6f)));
    EXPECT_FALSE(Quaternion::AxesAgree(Quaternion(), Quaternion::HalfTurnUp()));
    EXPECT_TRUE(Quaternion::AxesAgree(q, -q));
}
