#include "render/LightProjection.h"
#include "render/RenderViewport.h"
#include "render/config/ReversedDepth.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace
{

Vector4 ApplyToPoint(const Vector4& p, const Matrix4& m)
{
    return Vector4(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + p.w * m.m[3][0],
                   p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + p.w * m.m[3][1],
                   p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + p.w * m.m[3][2],
                   p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + p.w * m.m[3][3]);
}

void ExpectNear(const Matrix4& a, const Matrix4& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-6f) << r << " " << c;
}

// The eight corners of an axis-aligned box, corner i taking bits 2, 1, 0 for x, y, z.
void BoxCorners(Vector3 (&out)[8], const Vector3& lo, const Vector3& hi)
{
    for (int i = 0; i < 8; ++i)
        out[i] = Vector3((i & 4) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 1) ? hi.z : lo.z);
}

TEST(LightProjectionTest, EulerRotationRowsFollowTheirFormula)
{
    Matrix4 m;
    MatrixFromEuler(m, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(m.IsIdentity(1e-6f));
    // A quarter yaw alone turns +z onto +x: row 2 = (sin a cos b, -sin b, cos a cos b).
    MatrixFromEuler(m, 1.5707964f, 0.0f, 0.0f);
    EXPECT_NEAR(m.m[2][0], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[2][2], 0.0f, 1e-6f);
    EXPECT_NEAR(m.m[0][2], -1.0f, 1e-6f);
    // Pitch alone: row 2 = (0, -sin b, cos b), row 1 = (0, cos b, sin b).
    MatrixFromEuler(m, 0.0f, 0.5f, 0.0f);
    EXPECT_NEAR(m.m[2][1], -std::sin(0.5f), 1e-6f);
    EXPECT_NEAR(m.m[1][2], std::sin(0.5f), 1e-6f);
    // Every result is a rotation.
    MatrixFromEuler(m, 0.3f, -0.7f, 1.1f);
    EXPECT_NEAR(m.Determinant(), 1.0f, 1e-5f);
}

TEST(LightProjectionTest, ShadowTextureMatrixMapsClipSpaceToTexels)
{
    SetReversedDepthInUse(false);
    const Matrix4 identity;
    Matrix4 out;
    MakeShadowTextureMatrix(out, identity, 0.01f, 0.0f, 0.0f);
    // Clip (-1, 1) is the top-left texel corner (0, 0); (1, -1) the bottom-right (1, 1).
    Vector4 p = ApplyToPoint(Vector4(-1, 1, 0.5f, 1), out);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_FLOAT_EQ(p.z, 0.49f);
    p = ApplyToPoint(Vector4(1, -1, 0.5f, 1), out);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 1.0f);

    // Reversed depth: z scaled by -1 and offset by bias + 1.
    SetReversedDepthInUse(true);
    MakeShadowTextureMatrix(out, identity, 0.01f, 0.0f, 0.0f);
    p = ApplyToPoint(Vector4(0, 0, 0.25f, 1), out);
    EXPECT_FLOAT_EQ(p.z, 1.01f - 0.25f);
    SetReversedDepthInUse(false);

    // A border of 2 texels in a 64-texel tile keeps the edges 2 texels inside.
    MakeShadowTextureMatrix(out, identity, 0.0f, 64.0f, 2.0f);
    p = ApplyToPoint(Vector4(-1, 1, 0, 1), out);
    EXPECT_FLOAT_EQ(p.x, 2.0f / 64.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f / 64.0f);
    p = ApplyToPoint(Vector4(1, -1, 0, 1), out);
    EXPECT_FLOAT_EQ(p.x, 62.0f / 64.0f);

    // No border with b = 0, whatever the atlas size.
    Matrix4 plain;
    MakeShadowTextureMatrix(plain, identity, 0.0f, 64.0f, 0.0f);
    Matrix4 noAtlas;
    MakeShadowTextureMatrix(noAtlas, identity, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(plain, noAtlas);

    // The camera form is view x projection, then the same.
    Matrix4 view;
    view.FromTranslation(Vector3(1, 2, 3));
    Matrix4 projection;
    projection.Perspective(1.0f, 1.5f, 1.0f, 50.0f);
    Matrix4 viaCamera;
    SetupShadowProjection(viaCamera, view, projection, 0.0f);
    Matrix4 direct;
    MakeShadowTextureMatrix(direct, view * projection, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(viaCamera, direct);
}

TEST(LightProjectionTest, TetraFaceCamerasAndRects)
{
    InitTetrahedralTables();
    GetTetraShadowSwitches() = TetraShadowSwitches();
    TetraFaceCamera camera;
    SetupTetraFaceCamera(camera, 0, Vector3(1, 2, 3), 40.0f, 0.5f);
    EXPECT_EQ(camera.mNearClip, 0.5f);
    EXPECT_EQ(camera.mFarClip, 40.0f);
    EXPECT_FLOAT_EQ(camera.mVerticalFovDegrees, 128.05035f);
    EXPECT_FLOAT_EQ(camera.mFOV, 128.05035f * 800.0f / 600.0f);
    const float wide = std::tan(72.98922f * 0.017453292f);
    const float narrow = std::tan(64.025175f * 0.017453292f);
    EXPECT_NEAR(camera.mAspect, wide / narrow, 1e-4f);
    EXPECT_EQ(camera.mWorld.m[3][0], 1.0f);
    EXPECT_EQ(camera.mWorld.m[3][2], 3.0f);
    // Rotation part: table entry 4 (packed).
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(camera.mWorld.m[r][c], GetTetrahedralMatrix(4).m[r][c]);

    // Faces 2 and 3 of the packed layout are the wide ones.
    SetupTetraFaceCamera(camera, 2, Vector3::Zero, 100.0f, 1.0f);
    EXPECT_FLOAT_EQ(camera.mVerticalFovDegrees, 145.97844f);
    EXPECT_NEAR(camera.mAspect, narrow / wide, 1e-4f);

    struct RectCase
    {
        bool packed;
        uint32_t face;
        Vector4 rect;
    } cases[] = {
        {true, 0, {1, 0.5f, 0, 0.5f}},     {true, 1, {1, 0.5f, 0, 0}},           {true, 2, {0.5f, 1, 0.5f, 0}},
        {true, 3, {0.5f, 1, 0, 0}},        {false, 0, {0.5f, 0.5f, 0, 0}},       {false, 1, {0.5f, 0.5f, 0.5f, 0}},
        {false, 2, {0.5f, 0.5f, 0, 0.5f}}, {false, 3, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const RectCase& c : cases)
    {
        GetTetraShadowSwitches().mbPackedLayout = c.packed;
        EXPECT_EQ(GetTetraFaceRect(c.face), c.rect) << c.packed << " " << c.face;
    }
    // Quadrants: the camera takes the roll-free rotations 8..11 and the narrow angle everywhere.
    SetupTetraFaceCamera(camera, 2, Vector3::Zero, 100.0f, 1.0f);
    EXPECT_FLOAT_EQ(camera.mVerticalFovDegrees, 128.05035f);
    EXPECT_EQ(camera.mWorld.m[0][0], GetTetrahedralMatrix(10).m[0][0]);
    GetTetraShadowSwitches() = TetraShadowSwitches();
}

TEST(LightProjectionTest, TetraFaceViewParamsFitTheRectAndSetClipPlanes)
{
    GetTetraShadowSwitches() = TetraShadowSwitches();
    NormalizedViewport viewport;
    viewport.mWidth = 0.5f;
    viewport.mHeight = 0.5f;
    viewport.mX = 0.5f;
    viewport.mY = 0.0f;
    Vector4 planes[4];
    uint32_t count = 0;
    const Vector3 position(1, 2, 3);
    SetupTetraFaceViewParams(viewport, planes, count, 0, position); // {1, 0.5, 0, 0.5}
    EXPECT_FLOAT_EQ(viewport.mWidth, 0.5f);
    EXPECT_FLOAT_EQ(viewport.mX, 0.5f);
    EXPECT_FLOAT_EQ(viewport.mHeight, 0.25f);
    EXPECT_FLOAT_EQ(viewport.mY, 0.25f);
    ASSERT_EQ(count, 3u);
    const Vector3 n = GetTetraFaceClipNormals(0)[1];
    EXPECT_FLOAT_EQ(planes[1].x, -0.4751095f);
    EXPECT_FLOAT_EQ(planes[1].w, -(n.x * 1 + n.y * 2 + n.z * 3));

    GetTetraShadowSwitches().mbFaceClipPlanes = false;
    uint32_t untouched = 7;
    SetupTetraFaceViewParams(viewport, planes, untouched, 1, position);
    EXPECT_EQ(untouched, 7u);
    GetTetraShadowSwitches() = TetraShadowSwitches();
}

TEST(LightProjectionTest, TetrahedralTableHoldsFaceTextureMatrices)
{
    GetTetraShadowSwitches() = TetraShadowSwitches();
    SetReversedDepthInUse(false);
    InitTetrahedralTables();
    // Entry 8 + i has no roll; entry 4 + i has roll equal to yaw.
    Matrix4 expected;
    MatrixFromEuler(expected, 3.14159265f, 0.4776583f, 0.0f);
    ExpectNear(GetTetrahedralMatrix(9), expected);
    MatrixFromEuler(expected, -1.5707963f, -0.4776583f, -1.5707963f);
    ExpectNear(GetTetrahedralMatrix(6), expected);
    // Entry 0: a point straight ahead of face 0's camera at depth 10 lands inside the texture.
    TetraFaceCamera camera;
    SetupTetraFaceCamera(camera, 0, Vector3::Zero, 100.0f, 1.0f);
    const Vector3 ahead(camera.mWorld.m[2][0] * 10, camera.mWorld.m[2][1] * 10, camera.mWorld.m[2][2] * 10);
    const Vector4 t = ApplyToPoint(Vector4(ahead.x, ahead.y, ahead.z, 1), GetTetrahedralMatrix(0));
    EXPECT_NEAR(t.x / t.w, 0.5f, 1e-4f);
    EXPECT_NEAR(t.y / t.w, 0.5f, 1e-4f);
    EXPECT_GT(t.z / t.w, 0.0f);
    EXPECT_LT(t.z / t.w, 1.0f);
}

TEST(LightProjectionTest, BoxDepthRangeClipsToTheRectangle)
{
    Vector3 corners[8];
    float nearZ = 0.0f, farZ = 0.0f;
    // A box from z -10 to -2 inside the rectangle: near 2, far 10.
    BoxCorners(corners, Vector3(-1, -1, -10), Vector3(1, 1, -2));
    EXPECT_TRUE(ComputeBoxDepthRange(nearZ, farZ, Vector3(-5, -5, 0), Vector3(5, 5, 0), corners));
    EXPECT_FLOAT_EQ(nearZ, 2.0f);
    EXPECT_FLOAT_EQ(farZ, 10.0f);

    // Entirely outside: false with the untouched extremes.
    BoxCorners(corners, Vector3(10, 10, -10), Vector3(11, 11, -2));
    EXPECT_FALSE(ComputeBoxDepthRange(nearZ, farZ, Vector3(-5, -5, 0), Vector3(5, 5, 0), corners));
    EXPECT_EQ(nearZ, FLT_MAX);
    EXPECT_EQ(farZ, -FLT_MAX);

    // A slanted slab: z = -x - 10 over x in [-4, 4]; the rectangle keeps x in [0, 2] -> z -12 to -10.
    for (int i = 0; i < 8; ++i)
    {
        const float x = (i & 4) ? 4.0f : -4.0f;
        const float y = (i & 2) ? 1.0f : -1.0f;
        const float dz = (i & 1) ? 0.0f : -0.001f;
        corners[i] = Vector3(x, y, -x - 10.0f + dz);
    }
    EXPECT_TRUE(ComputeBoxDepthRange(nearZ, farZ, Vector3(0, -5, 0), Vector3(2, 5, 0), corners));
    EXPECT_NEAR(nearZ, 10.0f, 1e-4f);
    EXPECT_NEAR(farZ, 12.001f, 1e-4f);
}

TEST(LightProjectionTest, SnapBoundsToGrid)
{
    // Extent 8 over 4 cells: half a cell (1) each side -> [-1, 9], cell 2.5, snapped down.
    Vector3 lo(0, 0, 0), hi(8, 8, 8);
    SnapBoundsToGrid(lo, hi, 4);
    EXPECT_FLOAT_EQ(lo.x, -2.5f);
    EXPECT_FLOAT_EQ(hi.x, 7.5f);

    // An axis without extent stays as it is (no NaN); the others snap.
    Vector3 flatLo(1, 3, 0), flatHi(9, 3, 8);
    SnapBoundsToGrid(flatLo, flatHi, 4);
    EXPECT_EQ(flatLo.y, 3.0f);
    EXPECT_EQ(flatHi.y, 3.0f);
    EXPECT_FALSE(std::isnan(flatLo.y) || std::isnan(flatHi.y));
    EXPECT_FLOAT_EQ(flatLo.z, -2.5f);

    // Quotients beyond the integer range are left unrounded.
    Vector3 fineLo(1000, 0, 0), fineHi(1001, 1, 1);
    SnapBoundsToGrid(fineLo, fineHi, 4000000000u);
    EXPECT_FLOAT_EQ(fineLo.x, 1000.0f);
    EXPECT_FLOAT_EQ(fineHi.x, 1001.0f);

    // No cells: nothing changes.
    Vector3 keepLo(0, 0, 0), keepHi(1, 1, 1);
    SnapBoundsToGrid(keepLo, keepHi, 0);
    EXPECT_EQ(keepHi.x, 1.0f);
}

TEST(LightProjectionTest, LightConeRecord)
{
    LightConeInput input;
    EXPECT_EQ(input.mColor.r, 1.0f);
    EXPECT_EQ(input.mColor.a, 1.0f);
    input.mPosition = Vector4(1, 2, 3, 1);
    input.mDirection = Vector4(0, 0, 1, 0);
    input.mExtra[1] = 9.0f;
    input.mValueA = 11;
    input.mValueB = 12;
    input.mValueC = 13;
    input.mValueD = 14;
    input.mValueE = 15.0f;
    struct Case
    {
        uint32_t sides;
        float angle;
        float factor;
        float halfAngle;
    } cases[] = {
        {8, 1.0f, 1.0f / std::cos(3.14159265f / 8.0f), 0.5f},
        {4, 4.0f, 1.0f / std::cos(3.14159265f / 4.0f), 1.5707954f}, // above pi: clamped below a quarter turn
        {3, -1.0f, 2.0f, 0.0f},
        {2, 1.0f, 1.0f, 0.5f}, // fewer than three sides: round
        {0, 1.0f, 1.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        input.mSides = c.sides;
        input.mAngle = c.angle;
        LightConeRecord out;
        SetupLightProjection(out, input);
        EXPECT_NEAR(out.mSideFactor, c.factor, 1e-5f) << c.sides;
        EXPECT_FLOAT_EQ(out.mSinHalfAngle, std::sin(c.halfAngle));
        EXPECT_FLOAT_EQ(out.mCosHalfAngle, std::cos(c.halfAngle));
        EXPECT_GT(out.mCosHalfAngle, 0.0f);
        EXPECT_EQ(out.mPosition, input.mPosition);
        EXPECT_EQ(out.mExtra[1], 9.0f);
        EXPECT_EQ(out.mValueA, 11u);
        EXPECT_EQ(out.mValueB, 12u);
        EXPECT_EQ(out.mValueC, 13u);
        EXPECT_EQ(out.mValueD, 14u);
        EXPECT_EQ(out.mValueE, 15.0f);
    }
    LightConeRecord def;
    SetupDefaultLightProjection(def, Vector4(4, 5, 6, 1), Vector4(0, -1, 0, 0));
    EXPECT_EQ(def.mColor.r, 1.0f);
    EXPECT_EQ(def.mColor.g, 0.0f);
    EXPECT_EQ(def.mDirection.y, -1.0f);
    EXPECT_EQ(def.mSideFactor, 1.0f);
    EXPECT_EQ(def.mValueC, 0u);
}

TEST(LightProjectionTest, SmallHelpers)
{
    EXPECT_FLOAT_EQ(ShadowFilterRadius(4.0f, 16.0f, 3.0f), 4.0f * 0.5f * 3.0f / 4.0f);

    float out[6];
    const float lo[2] = {1, 2}, hi[2] = {5, 10}, scale[2] = {0.5f, 2}, offset[2] = {0.25f, -1};
    MakeRectTransform2D(out, lo, hi, scale, offset);
    const float expected[6] = {2, 0, 0, 16, 0.75f, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;

    // The identity record gives the identity; a move shows on the translation row.
    float record[17] = {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
    MakeTextureTransform2D(out, record);
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(out[i], identity[i]) << i;
    record[0] = 0.25f;
    record[1] = 0.5f;
    record[2] = 2.0f; // scale u about origin (1, 0): translation -1 x 2 + 1 = -1
    record[4] = 1.0f;
    MakeTextureTransform2D(out, record);
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    EXPECT_FLOAT_EQ(out[4], -1.0f + 0.25f);
    EXPECT_FLOAT_EQ(out[5], 0.5f);
    // A quarter rotation about the origin.
    float turn[17] = {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1.5707964f, 0, 0, 0, 0, 1, 1};
    MakeTextureTransform2D(out, turn);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out[1], 1.0f, 1e-6f);
    EXPECT_NEAR(out[2], -1.0f, 1e-6f);
}

} // namespace
