#include "core/math/TangentFrame.h"

#include "core/MathTestUtil.h"
#include "core/math/Vector2.h"

using mathtest::VecNear;

TEST(TangentFrameTest, TangentsFollowTheTextureAxes)
{
    struct Case
    {
        Vector3 p0, p1, p2;
        Vector2 t0, t1, t2;
        Vector3 tangent, bitangent;
    };
    const Case cases[] = {
        {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 3, 0), Vector2(0, 0), Vector2(1, 0), Vector2(0, 1),
         Vector3(1, 0, 0), Vector3(0, 1, 0)},
        // u runs along -z, v along +x.
        {Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(1, 0, 0), Vector2(0, 0), Vector2(1, 0), Vector2(0, 1),
         Vector3(0, 0, -1), Vector3(1, 0, 0)},
        // A sheared mapping: the frame is not orthogonal.
        {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector2(0, 0), Vector2(1, 0), Vector2(0, 1),
         Vector3(1, 0, 0), Vector3(0.70710677f, 0.70710677f, 0)},
    };
    for (const Case& c : cases)
    {
        Vector3 tangent, bitangent, t, b;
        ComputeTangentFrame(c.p0, c.p1, c.p2, c.t0, c.t1, c.t2, tangent, bitangent);
        EXPECT_TRUE(VecNear(tangent, c.tangent, 1e-6f));
        EXPECT_TRUE(VecNear(bitangent, c.bitangent, 1e-6f));
        ComputeTangent(t, c.p0, c.p1, c.p2, c.t0, c.t1, c.t2);
        ComputeBitangent(b, c.p0, c.p1, c.p2, c.t0, c.t1, c.t2);
        EXPECT_TRUE(VecNear(t, c.tangent, 1e-6f));
        EXPECT_TRUE(VecNear(b, c.bitangent, 1e-6f));
    }
}

TEST(TangentFrameTest, DegenerateMappingGivesZeroVectors)
{
    Vector3 tangent(1, 1, 1), bitangent(1, 1, 1), t(1, 1, 1), b(1, 1, 1);
    // All three texture coordinates on one line.
    const Vector2 t0(0, 0), t1(1, 1), t2(2, 2);
    ComputeTangentFrame(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), t0, t1, t2, tangent, bitangent);
    ComputeTangent(t, Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), t0, t1, t2);
    ComputeBitangent(b, Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), t0, t1, t2);
    EXPECT_EQ(tangent, Vector3());
    EXPECT_EQ(bitangent, Vector3());
    EXPECT_EQ(t, Vector3());
    EXPECT_EQ(b, Vector3());
}
