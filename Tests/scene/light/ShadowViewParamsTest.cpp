// "BufferShadow" filled from a shadow view record: every member at its offset, the clamps and the
// fade over the last tenth of the shadow distance, and the default block.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"
#include "scene/light/ShadowViewParams.h"

namespace
{

// A lit view turned and moved away from the world origin, so that rotating, transforming and
// inverting all show.
Matrix4 MakeViewMatrix()
{
    Matrix4 view;
    view.LookAt(Vector3(3.0f, 2.0f, -5.0f), Vector3(-1.0f, 0.5f, 4.0f), Vector3(0.0f, 1.0f, 0.0f));
    return view;
}

Vector3 RotateRows(const Vector3& v, const Matrix4& m)
{
    return Vector3(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                   v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                   v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

Vector3 Read3(const float* block, uint32_t at)
{
    return Vector3(block[at], block[at + 1], block[at + 2]);
}

void ExpectNear3(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

ShadowViewParams MakeRecord()
{
    ShadowViewParams p;
    p.mViewFarClip = 50.0f;
    p.mViewMatrix = MakeViewMatrix();
    for (int i = 0; i < 4; ++i)
    {
        p.mShadowMatrices[i].Perspective(0.5f + 0.1f * static_cast<float>(i), 1.0f, 0.5f, 40.0f);
        Matrix4 look;
        look.LookAt(Vector3(10.0f, 10.0f + static_cast<float>(i), 0.0f), Vector3::Zero, Vector3(0.0f, 1.0f, 0.0f));
        p.mShadowMatrices[i] = look * p.mShadowMatrices[i];
    }
    p.mShadowViewMatrix.LookAt(Vector3(1.0f, 8.0f, 1.0f), Vector3::Zero, Vector3(0.0f, 0.0f, 1.0f));
    const float viewport[4] = {0.25f, 0.5f, 0.125f, 0.25f};
    std::memcpy(p.mViewport, viewport, sizeof(viewport));
    const float t0[4] = {2.0f, 0.5f, -0.5f, 3.0f}, t1[2] = {0.75f, -0.25f};
    std::memcpy(p.mTextureMatrix0, t0, sizeof(t0));
    std::memcpy(p.mTextureMatrix1, t1, sizeof(t1));
    p.mLightPosition = Vector3(4.0f, 6.0f, -2.0f);
    p.mLightDirection = SafeNormalize(Vector3(0.3f, -1.0f, 0.2f));
    p.mLightColor = Color(0.9f, 0.8f, 0.7f, 0.6f);
    p.mLightIntensity = 2.5f;
    p.mGutterColor = Color(0.1f, 0.2f, 0.3f, 0.4f);
    p.mLightRadius = 8.0f;
    p.mSceneMin = Vector3(-10.0f, -1.0f, -12.0f);
    p.mSceneMax = Vector3(11.0f, 9.0f, 13.0f);
    p.mShadowMapResolution = 1024;
    p.mShadowDistance = 20.0f;
    p.mFilterRadius = 1.5f;
    p.mSoftness = 2.7f;
    p.mCascadeSplitLambda = 0.6f;
    p.mMinDepth = 0.1f;
    p.mMaxDepth = 40.0f;
    p.mCascadeCount = 3.0f;
    return p;
}

} // namespace

TEST(ShadowViewParamsTest, EveryMemberLandsAtItsOffset)
{
    const ShadowViewParams p = MakeRecord();
    float block[kBufferShadowFloats];
    std::fill(block, block + kBufferShadowFloats, 77.0f);
    FillBufferShadow(block, p);

    ExpectNear3(Read3(block, eShadowDirection), RotateRows(-p.mLightDirection, p.mViewMatrix));
    EXPECT_EQ(block[eShadowLightIntensity], 2.5f);
    ExpectNear3(Read3(block, eShadowPosition), p.mLightPosition * p.mViewMatrix);
    EXPECT_EQ(block[eShadowFilterRadius], 1.5f);

    // The face directions, turned with the view, keep their unit length and their angles (the
    // tetrahedron's faces meet at acos(-1/3)).
    Vector3 faces[4];
    for (uint32_t f = 0; f < 4; ++f)
    {
        faces[f] = Vector3(block[eShadowFaceVectorX + f], block[eShadowFaceVectorY + f], block[eShadowFaceVectorZ + f]);
        EXPECT_NEAR(faces[f].Length(), 1.0f, 1e-5f) << f;
    }
    for (uint32_t a = 0; a < 4; ++a)
        for (uint32_t b = a + 1; b < 4; ++b)
            EXPECT_NEAR(Dot(faces[a], faces[b]), -1.0f / 3.0f, 1e-5f) << a << b;
    // Face 0 is (0, -1/sqrt 3, sqrt(2/3)) turned by the view's rotation.
    ExpectNear3(faces[0], RotateRows(Vector3(0.0f, -0.57735026f, 0.8164966f), p.mViewMatrix));

    const float* colors[2] = {block + eShadowLightColor, block + eShadowGutterColor};
    const Color expected[2] = {p.mLightColor, p.mGutterColor};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(colors[i][0], expected[i].r);
        EXPECT_EQ(colors[i][1], expected[i].g);
        EXPECT_EQ(colors[i][2], expected[i].b);
        EXPECT_EQ(colors[i][3], expected[i].a);
    }

    // Each shadow matrix takes a view-space point where the world point goes.
    const Vector3 world(1.5f, -0.5f, 2.0f);
    const Vector3 viewPoint = world * p.mViewMatrix;
    for (uint32_t i = 0; i < 4; ++i)
    {
        Matrix4 m;
        std::memcpy(m.m, block + eShadowMatrix0 + 16 * i, sizeof(m.m));
        const auto clip = [](const Vector3& v, const Matrix4& x) {
            float out[4];
            for (int c = 0; c < 4; ++c)
                out[c] = v.x * x.m[0][c] + v.y * x.m[1][c] + v.z * x.m[2][c] + x.m[3][c];
            return Vector3(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
        };
        ExpectNear3(clip(viewPoint, m), clip(world, p.mShadowMatrices[i]), 1e-4f);
    }
    EXPECT_EQ(std::memcmp(block + eShadowViewMatrix, p.mShadowViewMatrix.m, 64), 0);
    EXPECT_EQ(std::memcmp(block + eShadowViewport, p.mViewport, 16), 0);
    EXPECT_EQ(std::memcmp(block + eShadowTextureMatrix0, p.mTextureMatrix0, 16), 0);
    EXPECT_EQ(std::memcmp(block + eShadowTextureMatrix1, p.mTextureMatrix1, 8), 0);

    ExpectNear3(Read3(block, eShadowSceneMin), p.mSceneMin, 0.0f);
    ExpectNear3(Read3(block, eShadowSceneMax), p.mSceneMax, 0.0f);
    EXPECT_EQ(block[eShadowCascadeSplitLambda], 0.6f);
    EXPECT_EQ(block[eShadowCascadeCount], 3.0f);
    EXPECT_EQ(block[eShadowMinDepth], 0.1f);
    EXPECT_EQ(block[eShadowMaxDepth], 40.0f);
    EXPECT_EQ(block[eShadowSoftness], 2.7f);
    EXPECT_FLOAT_EQ(block[eShadowInvRadius2], 1.0f / 64.0f);
    int32_t resolution = 0;
    std::memcpy(&resolution, block + eShadowMapResolution, sizeof(resolution));
    EXPECT_EQ(resolution, 1024) << "an int member holds the integer's bits";
    for (uint32_t i = eShadowMapResolution + 1; i < kBufferShadowFloats; ++i)
        EXPECT_EQ(block[i], 77.0f) << "float " << i << " is not a member";
}

TEST(ShadowViewParamsTest, ALightAlreadyInViewSpaceIsOnlyNegated)
{
    ShadowViewParams p = MakeRecord();
    p.mbLightInViewSpace = true;
    float block[kBufferShadowFloats] = {};
    FillBufferShadow(block, p);
    ExpectNear3(Read3(block, eShadowDirection), -p.mLightDirection, 0.0f);
    ExpectNear3(Read3(block, eShadowPosition), p.mLightPosition, 0.0f);
}

TEST(ShadowViewParamsTest, FilterRadiusAndInverseRadiusStayInRange)
{
    struct Case
    {
        float filter;
        float radius;
        float expectedFilter;
        float expectedInvRadius2;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {10.0f, 0.0f, 4.5f, 0.0f},  {-1.0f, -2.0f, 0.0f, 0.0f}, {4.5f, 2.0f, 4.5f, 0.25f},
        {0.25f, 0.5f, 0.25f, 4.0f}, {nan, nan, 0.0f, 0.0f},     {1.0f, 1e-25f, 1.0f, 0.0f}, // too small to square
    };
    for (const Case& c : cases)
    {
        ShadowViewParams p = MakeRecord();
        p.mFilterRadius = c.filter;
        p.mLightRadius = c.radius;
        float block[kBufferShadowFloats] = {};
        FillBufferShadow(block, p);
        EXPECT_EQ(block[eShadowFilterRadius], c.expectedFilter) << c.filter;
        EXPECT_EQ(block[eShadowInvRadius2], c.expectedInvRadius2) << c.radius;
    }
}

// scale x (depth / far) + bias is 0 at 0.9 x the shadow distance and 1 at the distance.
TEST(ShadowViewParamsTest, ShadowFadesOverTheLastTenthOfItsDistance)
{
    struct Case
    {
        float distance;
        float far;
    };
    for (const Case c : {Case{50.0f, 50.0f}, Case{20.0f, 100.0f}, Case{7.5f, 40.0f}})
    {
        ShadowViewParams p = MakeRecord();
        p.mShadowDistance = c.distance;
        p.mViewFarClip = c.far;
        float block[kBufferShadowFloats] = {};
        FillBufferShadow(block, p);
        const auto fade = [&](float depth) {
            return block[eShadowDistanceScale] * (depth / c.far) + block[eShadowDistanceBias];
        };
        EXPECT_NEAR(fade(0.9f * c.distance), 0.0f, 1e-4f) << c.distance << " " << c.far;
        EXPECT_NEAR(fade(c.distance), 1.0f, 1e-4f) << c.distance << " " << c.far;
    }
    // No distance or no far distance (or a distance too small to invert): no fade, and nothing that
    // is not finite.
    for (const Case c : {Case{0.0f, 50.0f}, Case{20.0f, 0.0f}, Case{-5.0f, 50.0f}, Case{1e-38f, 50.0f}})
    {
        ShadowViewParams p = MakeRecord();
        p.mShadowDistance = c.distance;
        p.mViewFarClip = c.far;
        float block[kBufferShadowFloats] = {};
        FillBufferShadow(block, p);
        EXPECT_EQ(block[eShadowDistanceScale], 0.0f) << c.distance << " " << c.far;
        EXPECT_EQ(block[eShadowDistanceBias], 0.0f) << c.distance << " " << c.far;
    }
}

TEST(ShadowViewParamsTest, PCFKernelTurnsAQuarterPerSampleAndGrows)
{
    float block[kBufferShadowFloats];
    std::fill(block, block + kBufferShadowFloats, 5.0f);
    FillBufferShadow(block, MakeRecord());
    const float* kernel = block + eShadowPCFKernel;
    for (uint32_t k = 0; k < 4; ++k)
    {
        const float u = kernel[(k / 2) * 4 + 2 * (k % 2)], v = kernel[(k / 2) * 4 + 2 * (k % 2) + 1];
        const float radius = 0.375f * static_cast<float>(k + 1) / 1024.0f;
        const float angle = 1.5707964f * static_cast<float>(k);
        EXPECT_NEAR(u, -std::sin(angle) * radius, 1e-9f) << k;
        EXPECT_NEAR(v, std::cos(angle) * radius, 1e-9f) << k;
        EXPECT_NEAR(std::sqrt(u * u + v * v), radius, 1e-9f) << k;
    }
    for (uint32_t i = 8; i < 16; ++i)
        EXPECT_EQ(kernel[i], 0.0f) << "rows 2 and 3 are zero";
}

TEST(ShadowViewParamsTest, DefaultBlockIsZeroButForTheAlphasAndTheViewMatrix)
{
    const float(&block)[kBufferShadowFloats] = GetDefaultBufferShadow();
    EXPECT_EQ(&block, &GetDefaultBufferShadow()) << "made once";
    const Matrix4 identity;
    for (uint32_t i = 0; i < kBufferShadowFloats; ++i)
    {
        float expected = 0.0f;
        if (i == eShadowLightColor + 3 || i == eShadowGutterColor + 3)
            expected = 1.0f;
        if (i >= eShadowViewMatrix && i < eShadowViewMatrix + 16)
            expected = identity.m[(i - eShadowViewMatrix) / 4][(i - eShadowViewMatrix) % 4];
        EXPECT_EQ(block[i], expected) << i;
    }
}
