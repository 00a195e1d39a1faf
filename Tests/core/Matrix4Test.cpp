#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"

#include "core/MathTestUtil.h"

#include <cmath>
#include <limits>

using mathtest::kPi;
using mathtest::MatNear;
using mathtest::VecNear;

namespace
{
Matrix4 FromRows(const float (&rows)[4][4])
{
    Matrix4 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = rows[i][j];
    return m;
}

// A few well-conditioned matrices: affine transforms and a general projective one.
Matrix4 TestMatrix(int which)
{
    Matrix4 m;
    switch (which)
    {
    case 0:
        return m.FromScaleRotationTranslation(Vector3(2, 3, 0.5f), Quaternion(0.2f, -0.4f, 0.1f, 0.887f),
                                              Vector3(5, -6, 7));
    case 1: return m.FromTranslationScale(1, 2, 3, -1, 4, 2);
    case 2: return FromRows({{2, 1, 0, 0.5f}, {1, 3, 1, 0}, {0, 1, 4, 1}, {0.5f, 0, 1, 5}});
    default: return m.RotationX(0.7f) * Matrix4().RotationY(-1.1f) * Matrix4().FromTranslation(Vector3(9, 8, 7));
    }
}
} // namespace

TEST(Matrix4Test, DefaultIsIdentityAndBasicArithmetic)
{
    Matrix4 identity;
    EXPECT_TRUE(identity.IsIdentity(1e-7f));
    Matrix4 z;
    z.SetZero();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(z.m[i][j], 0.0f);

    const Matrix4 a = TestMatrix(2);
    Matrix4 sum, difference, scaled, transposed;
    a.Add(sum, a);
    sum.Subtract(difference, a);
    EXPECT_EQ(difference, a);
    a.ScaledBy(scaled, 2.0f);
    EXPECT_EQ(scaled, sum);
    a.Transpose(transposed);
    EXPECT_EQ(transposed.m[0][3], a.m[3][0]);
    EXPECT_EQ(transposed.m[2][1], a.m[1][2]);
    Matrix4 inPlace = a;
    inPlace += a;
    EXPECT_EQ(inPlace, sum);
    inPlace -= a;
    EXPECT_EQ(inPlace, a);
    inPlace.ScaleInPlace(2.0f);
    EXPECT_EQ(inPlace, sum);
    // Transposing in place through an aliased output.
    Matrix4 t = a;
    t.Transpose(t);
    EXPECT_EQ(t, transposed);
}

TEST(Matrix4Test, ProductAppliesTheLeftMatrixFirst)
{
    Matrix4 translate, scale;
    translate.FromTranslation(Vector3(1, 2, 3));
    scale.FromUniformScale(2.0f);
    const Vector3 p(1, 1, 1);
    EXPECT_EQ(p * (translate * scale), Vector3(4, 6, 8)); // (p + t) * 2
    EXPECT_EQ(p * (scale * translate), Vector3(3, 4, 5)); // p * 2 + t
    Matrix4 product = translate;
    product *= scale;
    EXPECT_EQ(product, translate * scale);
    // Output aliasing the right operand.
    Matrix4 right = scale;
    translate.Multiply(right, right);
    EXPECT_EQ(right, translate * scale);
}

TEST(Matrix4Test, IsIdentityIsStrict)
{
    const Matrix4 identity;
    EXPECT_FALSE(identity.IsIdentity(0.0f));
    Matrix4 m;
    m.m[2][1] = 0.5f;
    EXPECT_FALSE(m.IsIdentity(0.5f)); // difference equal to the tolerance
    EXPECT_TRUE(m.IsIdentity(0.5001f));
    m.m[2][1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(m.IsIdentity(10.0f));
}

TEST(Matrix4Test, DeterminantByCofactorsOfTheFourthRow)
{
    Matrix4 diagonal;
    diagonal.FromScale(2, 3, 4);
    diagonal.m[3][3] = 5;
    EXPECT_EQ(diagonal.Determinant(), 120.0f);
    Matrix4 swapped = diagonal;
    for (int j = 0; j < 4; ++j)
        std::swap(swapped.m[0][j], swapped.m[3][j]);
    EXPECT_EQ(swapped.Determinant(), -120.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            const Matrix4 a = TestMatrix(i), b = TestMatrix(j);
            const float expected = a.Determinant() * b.Determinant();
            EXPECT_NEAR((a * b).Determinant(), expected, 1e-4f * std::fabs(expected));
        }
}

TEST(Matrix4Test, InversesUndoTheMatrix)
{
    for (int which = 0; which < 4; ++which)
    {
        const Matrix4 a = TestMatrix(which);
        Matrix4 general, gaussJordan, fromStatic;
        a.Inverse(general);
        gaussJordan.InvertGaussJordan(a);
        Matrix4::GetInverse(a, fromStatic);
        EXPECT_EQ(fromStatic, general);
        EXPECT_TRUE((a * general).IsIdentity(1e-5f)) << which;
        EXPECT_TRUE((general * a).IsIdentity(1e-5f)) << which;
        EXPECT_TRUE((a * gaussJordan).IsIdentity(1e-5f)) << which;
        EXPECT_TRUE(MatNear(general, gaussJordan, 1e-5f)) << which;

        Matrix4 quotient;
        a.Divide(quotient, a);
        EXPECT_TRUE(quotient.IsIdentity(1e-5f));
        Matrix4 self = a;
        self /= a;
        EXPECT_EQ(self, quotient);
        // Inverting in place through an aliased output.
        Matrix4 aliased = a;
        aliased.Inverse(aliased);
        EXPECT_EQ(aliased, general);
    }
}

TEST(Matrix4Test, SingularMatricesInvertToTheIdentity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Matrix4 cases[] = {
        FromRows({{1, 2, 3, 4}, {0, 0, 0, 0}, {5, 6, 7, 8}, {1, 0, 0, 1}}),   // zero row
        FromRows({{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 0}, {0, 0, 1, 0}}),   // dependent rows
        FromRows({{nan, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), // not a number
        Matrix4().SetZero(),
    };
    for (const Matrix4& m : cases)
    {
        Matrix4 inverse;
        inverse.SetZero();
        m.Inverse(inverse);
        EXPECT_EQ(inverse, Matrix4());
        Matrix4 gaussJordan;
        gaussJordan.SetZero();
        gaussJordan.InvertGaussJordan(m);
        EXPECT_EQ(gaussJordan, Matrix4());
    }
}

TEST(Matrix4Test, GaussJordanOfAPermutationIsItsTranspose)
{
    const Matrix4 permutation = FromRows({{0, 1, 0, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, 1, 0}});
    Matrix4 inverse, transposed;
    inverse.InvertGaussJordan(permutation);
    permutation.Transpose(transposed);
    EXPECT_EQ(inverse, transposed);
}

TEST(Matrix4Test, InverseRotationScaleMatchesTheGeneralInverseForSimilarities)
{
    mathtest::Lcg random(11);
    for (int i = 0; i < 10; ++i)
    {
        Matrix4 m, fast, general;
        m.FromUniformScaleRotationTranslation(1.5f + random.Next(), random.NextRotation(), random.NextVector() * 10.0f);
        m.InverseRotationScale(fast);
        m.Inverse(general);
        EXPECT_TRUE(MatNear(fast, general, 1e-4f));
        EXPECT_EQ(fast.m[0][3], 0.0f);
        EXPECT_EQ(fast.m[3][3], 1.0f);
    }
}

TEST(Matrix4Test, BuildersPlaceScaleAndTranslation)
{
    Matrix4 a, b;
    a.FromScaleTranslation(Vector3(2, 3, 4), Vector3(5, 6, 7));
    b.FromTranslationScale(5, 6, 7, 2, 3, 4);
    EXPECT_EQ(a, b);
    EXPECT_EQ(Vector3(1, 1, 1) * a, Vector3(7, 9, 11));
    EXPECT_EQ(a.m[0][0], 2.0f);
    EXPECT_EQ(a.m[3][3], 1.0f);
    EXPECT_EQ(a.m[0][3], 0.0f);

    // Scale first, then rotate, then translate.
    const Quaternion q(0.1f, 0.7f, -0.2f, 0.677f);
    Matrix4 srt, s, r, t;
    srt.FromScaleRotationTranslation(Vector3(2, -1, 3), q, Vector3(4, 5, 6));
    s.FromScale(2, -1, 3);
    r.FromQuaternion(q);
    t.FromTranslation(Vector3(4, 5, 6));
    EXPECT_TRUE(MatNear(srt, s * r * t, 1e-6f));
    Matrix4 uniform;
    uniform.FromUniformScaleRotationTranslation(2.0f, q, Vector3(4, 5, 6));
    s.FromUniformScale(2.0f);
    EXPECT_TRUE(MatNear(uniform, s * r * t, 1e-6f));
    Matrix4 rt;
    rt.FromRotationTranslation(q, Vector3(4, 5, 6));
    EXPECT_TRUE(MatNear(rt, r * t, 0.0f));
}

TEST(Matrix4Test, RotationMatrixOfAQuaternionAgreesWithRotateVector)
{
    mathtest::Lcg random(3);
    for (int i = 0; i < 20; ++i)
    {
        const Quaternion q = random.NextRotation();
        const Vector3 v = random.NextVector();
        Matrix4 m;
        m.FromQuaternion(q);
        EXPECT_TRUE(VecNear(v * m, RotateVector(v, q), 1e-5f));
    }
}

TEST(Matrix4Test, AxisRotationsMatchQuaternions)
{
    for (float a : {0.3f, -1.2f, 2.5f})
    {
        const float s = std::sin(a / 2), c = std::cos(a / 2);
        Matrix4 fromQuaternion, axis;
        fromQuaternion.FromQuaternion(Quaternion(0, 0, s, c));
        axis.RotationZ(a);
        EXPECT_TRUE(MatNear(fromQuaternion, axis, 1e-6f));
        fromQuaternion.FromQuaternion(Quaternion(s, 0, 0, c));
        axis.RotationX(a);
        EXPECT_TRUE(MatNear(fromQuaternion, axis, 1e-6f));
        fromQuaternion.FromQuaternion(Quaternion(0, s, 0, c));
        axis.RotationY(a);
        EXPECT_TRUE(MatNear(fromQuaternion, axis, 1e-6f));
    }
    Matrix4 z;
    z.RotationZ(kPi / 2);
    EXPECT_TRUE(VecNear(Vector3(1, 0, 0) * z, Vector3(0, 1, 0), 1e-6f));
}

namespace
{
Vector3 Project(const Vector3& p, const Matrix4& m)
{
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    return (p * m) / w;
}
} // namespace

TEST(Matrix4Test, ProjectionsMapNearAndFarToZeroAndOne)
{
    const float n = 0.5f, f = 100.0f;
    struct Case
    {
        Matrix4 m;
        float nearZ, farZ;
    };
    Case cases[] = {
        {Matrix4().PerspectiveLH(1.0f, 1.5f, n, f), n, f},   {Matrix4().PerspectiveSizeLH(2, 1, n, f), n, f},
        {Matrix4().OrthographicSizeLH(10, 8, n, f), n, f},   {Matrix4().Orthographic(-5, 5, -4, 4, n, f), n, f},
        {Matrix4().Perspective(1.0f, 1.5f, n, f), -n, -f},   {Matrix4().PerspectiveSizeRH(2, 1, n, f), -n, -f},
        {Matrix4().OrthographicSizeRH(10, 8, n, f), -n, -f}, {Matrix4().OrthographicRH(-5, 5, -4, 4, n, f), -n, -f},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(Project(Vector3(0, 0, c.nearZ), c.m).z, 0.0f, 1e-6f);
        EXPECT_NEAR(Project(Vector3(0, 0, c.farZ), c.m).z, 1.0f, 1e-5f);
    }
    // The off-centre orthographic box maps its corners to the unit square.
    Matrix4 ortho;
    ortho.Orthographic(2, 6, 1, 3, n, f);
    EXPECT_TRUE(VecNear(Vector3(2, 1, n) * ortho, Vector3(-1, -1, 0), 1e-6f));
    EXPECT_TRUE(VecNear(Vector3(6, 3, f) * ortho, Vector3(1, 1, 1), 1e-6f));
    // The vertical field of view reaches the top of the view at the near plane.
    Matrix4 perspective;
    perspective.Perspective(kPi / 2, 2.0f, n, f);
    EXPECT_NEAR(Project(Vector3(0, n, -n), perspective).y, 1.0f, 1e-6f);
    EXPECT_NEAR(Project(Vector3(2 * n, 0, -n), perspective).x, 1.0f, 1e-6f);
    EXPECT_EQ(perspective.m[3][3], 0.0f);
    EXPECT_EQ(perspective.m[2][3], -1.0f);
}

TEST(Matrix4Test, LookAtMapsTheEyeToTheOrigin)
{
    Matrix4 view;
    view.LookAt(Vector3(0, 0, 5), Vector3(0, 0, 0), Vector3(0, 1, 0));
    EXPECT_TRUE(VecNear(Vector3(0, 0, 0) * view, Vector3(0, 0, -5), 1e-6f));
    EXPECT_TRUE(VecNear(Vector3(0, 0, 5) * view, Vector3(0, 0, 0), 1e-6f));
    EXPECT_TRUE(VecNear(Vector3(1, 0, 5) * view, Vector3(1, 0, 0), 1e-6f));

    Matrix4 lh;
    lh.LookAtLH(Vector3(0, 0, 5), Vector3(0, 0, 0), Vector3(0, 1, 0));
    EXPECT_TRUE(VecNear(Vector3(0, 0, 0) * lh, Vector3(0, 0, 5), 1e-6f));
    EXPECT_EQ(lh.m[0][3], 0.0f);
    EXPECT_EQ(lh.m[3][3], 1.0f);

    // Looking along the up vector: the cross product is zero and stays zero (no NaN).
    Matrix4 degenerate;
    degenerate.LookAtDirection(Vector3(1, 2, 3), Vector3(0, 1, 0), Vector3(0, 1, 0));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_FALSE(std::isnan(degenerate.m[i][j]));
}

TEST(Matrix4Test, ConstantRotations)
{
    const Quaternion& half = Quaternion::HalfTurnUp();
    EXPECT_EQ(half.y, 1.0f);
    EXPECT_EQ(half.w, std::cos(kPi / 2));
    EXPECT_TRUE(VecNear(Vector3(1, 0, 0) * Matrix4::HalfTurnUp(), Vector3(-1, 0, 0), 1e-6f));
    EXPECT_TRUE(VecNear(Vector3(0, 0, 1) * Matrix4::HalfTurnUp(), Vector3(0, 0, -1), 1e-6f));
    EXPECT_TRUE(VecNear(Vector3(0, 1, 0) * Matrix4::QuarterTurnX(), Vector3(0, 0, 1), 1e-6f));
    EXPECT_TRUE(VecNear(Vector3(0, 1, 0) * Matrix4::QuarterTurnNegX(), Vector3(0, 0, -1), 1e-6f));
    EXPECT_NEAR(Quaternion::QuarterTurnX().LengthSquared(), 1.0f, 1e-6f);
}

TEST(Matrix4Test, CameraFacing)
{
    Matrix4 camera;
    camera.RotationY(0.6f);
    Matrix4 facing;
    Matrix4::CameraFacing(facing, camera);
    EXPECT_EQ(facing, Matrix4::HalfTurnUp() * camera);

    // Up-locked facing of an unrotated camera is the half turn about up.
    Matrix4 locked;
    Matrix4::CameraFacingUpLocked(locked, Matrix4());
    EXPECT_TRUE(MatNear(locked, Matrix4::HalfTurnUp(), 1e-6f));

    // A camera pitched down still gives an upright facing (second row is +y).
    Matrix4 pitched;
    pitched.RotationX(0.8f);
    Matrix4::CameraFacingUpLocked(locked, pitched);
    EXPECT_EQ(locked.m[1][0], 0.0f);
    EXPECT_EQ(locked.m[1][1], 1.0f);
    EXPECT_TRUE(VecNear(Vector3(locked.m[0][0], locked.m[0][1], locked.m[0][2]), Vector3(-1, 0, 0), 1e-6f));
    EXPECT_EQ(locked.m[3][3], 1.0f);

    // Axis-locked with the identity lock is up-locked.
    Matrix4 axisLocked;
    Matrix4::CameraFacingAxisLocked(axisLocked, pitched, Quaternion());
    EXPECT_TRUE(MatNear(axisLocked, locked, 1e-6f));
    // Locked to +x (up turned a quarter about z): the second row is the lock axis.
    Matrix4::CameraFacingAxisLocked(axisLocked, Matrix4(), Quaternion(0, 0, -0.70710677f, 0.70710677f));
    EXPECT_TRUE(VecNear(Vector3(axisLocked.m[1][0], axisLocked.m[1][1], axisLocked.m[1][2]), Vector3(1, 0, 0), 1e-6f));
}
