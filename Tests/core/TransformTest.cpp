#include "core/math/Transform.h"

#include "core/MathTestUtil.h"

using mathtest::QuatNear;
using mathtest::VecNear;

TEST(TransformTest, RelativeExpressesOneTransformInTheFrameOfAnother)
{
    mathtest::Lcg random(31);
    for (int i = 0; i < 20; ++i)
    {
        const Transform a(random.NextRotation(), random.NextVector() * 5.0f);
        const Transform b(random.NextRotation(), random.NextVector() * 5.0f);
        const Transform r = Transform::Relative(a, b);
        // Placing a point by r and then by b is placing it by a.
        const Vector3 p = random.NextVector();
        EXPECT_TRUE(VecNear(b.TransformPoint(r.TransformPoint(p)), a.TransformPoint(p), 1e-5f));
    }
    const Transform t(Quaternion(0, 0.6f, 0, 0.8f), Vector3(1, 2, 3));
    const Transform self = Transform::Relative(t, t);
    EXPECT_TRUE(QuatNear(self.mRot, Quaternion(), 1e-7f));
    EXPECT_EQ(self.mTrans, Vector3());
}

TEST(TransformTest, TransformPointRotatesThenTranslates)
{
    const Transform t(Quaternion(0, 0.70710677f, 0, 0.70710677f), Vector3(10, 0, 0));
    EXPECT_TRUE(VecNear(t.TransformPoint(Vector3(0, 0, 1)), Vector3(11, 0, 0), 1e-6f));
}

TEST(TransformTest, MultiplyComposesChildThenParent)
{
    mathtest::Lcg random(47);
    for (int i = 0; i < 20; ++i)
    {
        const Transform parent(random.NextRotation(), random.NextVector() * 5.0f);
        const Transform child(random.NextRotation(), random.NextVector() * 5.0f);
        const Transform world = Transform::Multiply(parent, child);
        const Vector3 p = random.NextVector();
        EXPECT_TRUE(VecNear(world.TransformPoint(p), parent.TransformPoint(child.TransformPoint(p)), 1e-5f));
        // Relative undoes Multiply, and the inverse composes to the identity.
        const Transform back = Transform::Multiply(child, Transform::Relative(parent, child));
        EXPECT_TRUE(QuatNear(back.mRot, parent.mRot, 1e-5f));
        EXPECT_TRUE(VecNear(back.mTrans, parent.mTrans, 1e-4f));
        const Transform identity = Transform::Multiply(parent, Transform::InverseRotateTranslate(parent));
        EXPECT_TRUE(QuatNear(identity.mRot, Quaternion(), 1e-6f));
        EXPECT_TRUE(VecNear(identity.mTrans, Vector3(), 1e-5f));
    }
    // The identity on either side changes nothing, bit for bit.
    const Transform t(Quaternion(0, 0.6f, 0, 0.8f), Vector3(1, 2, 3));
    EXPECT_EQ(Transform::Multiply(Transform(), t), t);
    EXPECT_EQ(Transform::Multiply(t, Transform()), t);
}

TEST(TransformTest, InverseOfARotationAboutYTurnsBackAndUndoesTheOffset)
{
    // A quarter turn about +y maps +z to +x; the inverse maps the translated point back.
    const Transform t(Quaternion(0, 0.70710677f, 0, 0.70710677f), Vector3(10, 0, 0));
    const Transform inverse = Transform::InverseRotateTranslate(t);
    EXPECT_EQ(inverse.mRot, Quaternion(-0.0f, -0.70710677f, -0.0f, 0.70710677f));
    EXPECT_TRUE(VecNear(inverse.TransformPoint(Vector3(11, 0, 0)), Vector3(0, 0, 1), 1e-6f));
    // The input is left alone.
    EXPECT_EQ(t.mTrans, Vector3(10, 0, 0));
}

TEST(TransformTest, QuaternionMultiplyIsTheHamiltonProduct)
{
    struct Case
    {
        Quaternion a, b, expected;
    };
    // i*j = k, j*i = -k, i*i = -1, and the identity on either side.
    const Case cases[] = {
        {Quaternion(1, 0, 0, 0), Quaternion(0, 1, 0, 0), Quaternion(0, 0, 1, 0)},
        {Quaternion(0, 1, 0, 0), Quaternion(1, 0, 0, 0), Quaternion(0, 0, -1, 0)},
        {Quaternion(1, 0, 0, 0), Quaternion(1, 0, 0, 0), Quaternion(0, 0, 0, -1)},
        {Quaternion(), Quaternion(0.5f, 0.5f, 0.5f, 0.5f), Quaternion(0.5f, 0.5f, 0.5f, 0.5f)},
        {Quaternion(1, 2, 3, 4), Quaternion(5, 6, 7, 8), Quaternion(24, 48, 48, -6)},
    };
    for (const Case& c : cases)
    {
        const Quaternion product = Quaternion::Multiply(c.a, c.b);
        EXPECT_TRUE(QuatNear(product, c.expected, 0.0f));
        // The operator gives the same product.
        EXPECT_TRUE(QuatNear(product, c.a * c.b, 0.0f));
    }
}
