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
