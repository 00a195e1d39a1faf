#include "core/math/Spherical.h"

#include "core/MathTestUtil.h"
#include "core/math/Vector2.h"

using mathtest::VecNear;

TEST(SphericalTest, VectorToSphericalAndBack)
{
    struct Case
    {
        Vector3 v;
        Vector2 angles;
    };
    const Case cases[] = {
        {Vector3(0, 0, 1), Vector2(0, 0)},
        {Vector3(0, 0, -1), Vector2(0, 3.1415927f)},
        {Vector3(0, 0, 1.5f), Vector2(0, 0)}, // beyond the pole: clamped
        {Vector3(1, 0, 0), Vector2(0, 1.5707964f)},
        {Vector3(0, 1, 0), Vector2(1.5707964f, 1.5707964f)},
        {Vector3(-1, 0, 0), Vector2(3.1415927f, 1.5707964f)},
    };
    for (const Case& c : cases)
    {
        Vector2 angles;
        Vector3ToSpherical(angles, c.v);
        EXPECT_FLOAT_EQ(angles.x, c.angles.x);
        EXPECT_FLOAT_EQ(angles.y, c.angles.y);
    }
    Vector3 v;
    SphericalToVector3(v, Vector2(0, 0));
    EXPECT_EQ(v, Vector3(0, 0, 1));
    mathtest::Lcg random(41);
    for (int i = 0; i < 20; ++i)
    {
        const Vector3 d = SafeNormalize(random.NextVector());
        Vector2 angles;
        Vector3ToSpherical(angles, d);
        SphericalToVector3(v, angles);
        EXPECT_TRUE(VecNear(v, d, 1e-5f));
    }
}
