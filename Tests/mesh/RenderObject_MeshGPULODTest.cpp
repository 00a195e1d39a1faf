// The GPU preparation's rules: projected size and level choice, bone rows with missing joints,
// local-transform reciprocal scales and the line-vertex multiplier.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"
#include "mesh/CPUSkinning.h"
#include "mesh/MeshDrawRules.h"
#include "mesh/MeshViewContext.h"
#include "render/QXMeshData.h"

namespace
{
MeshLODProjection Projection(float distance, float fov, float height)
{
    MeshLODProjection p;
    p.mInverseDistance = 1.0f / distance;
    p.mProjectionScale = 1.0f / std::tan(fov * 0.5f);
    p.mScreenSize = height;
    return p;
}

TEST(MeshProjectedSize, SphereOfRadiusOneAtTenUnits)
{
    EXPECT_NEAR(GetMeshProjectedSize(1.0f, Projection(10.0f, 1.0f, 720.0f)), 132.459076f, 1e-4f);
}

TEST(MeshProjectedSize, SphereThatFillsTheViewIsTheScreenSize)
{
    MeshLODProjection p = Projection(1.0f, 1.0f, 720.0f);
    p.mInverseDistance = 0.999f;
    EXPECT_EQ(GetMeshProjectedSize(1.0f, p), 720.0f);
    EXPECT_EQ(GetMeshProjectedSize(5.0f, p), 720.0f);
    p.mInverseDistance = 0.998f;
    // Just below, the projection itself: far larger than the view.
    const float below = std::tan(std::asin(0.998f)) * p.mProjectionScale * 720.0f;
    EXPECT_NEAR(GetMeshProjectedSize(1.0f, p), below, below * 1e-5f);
}

// Three levels: level 1 from 100 pixels down, level 2 from 50 down.
QXMeshData ThreeLevels(float radius)
{
    QXMeshData data;
    data.mBoundingSphere.mRadius = radius;
    const float sizes[3] = {0.0f, 100.0f, 50.0f};
    for (float size : sizes)
    {
        QXMeshLOD lod;
        lod.mPixelSize = size;
        lod.mNumPrimitives = 12;
        data.mLODs.Push(lod);
    }
    return data;
}

TEST(MeshLODChoice, PicksByScaledProjectedSizeBiasAndClamp)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* mName;
        float mRadius;
        float mDistance; // 0: no camera (k = 0)
        float mLODScale;
        float mGlobalScale;
        int32_t mBias;
        int32_t mExpected;
    };
    // At ten units a unit sphere is 132 pixels tall on a 720-pixel view.
    const Case cases[] = {
        {"near: the finest", 1.0f, 10.0f, 1.0f, 1.0f, 0, 0},
        {"object scale halves", 1.0f, 10.0f, 0.5f, 1.0f, 0, 1},
        {"global scale quarters", 1.0f, 10.0f, 1.0f, 0.25f, 0, 2},
        {"bias past the last clamps", 1.0f, 10.0f, 1.0f, 1.0f, 5, 2},
        {"negative bias clamps to 0", 1.0f, 10.0f, 0.25f, 1.0f, -7, 0},
        {"no camera: level 0 plus bias", 1.0f, 0.0f, 1.0f, 1.0f, 1, 1},
        {"below a pixel: not drawn", 0.001f, 1000.0f, 1.0f, 1.0f, 0, -1},
        {"NaN radius: level 0", nan, 10.0f, 1.0f, 1.0f, 0, 0},
        {"NaN scale: level 0", 1.0f, 10.0f, nan, 1.0f, 0, 0},
    };
    for (const Case& c : cases)
    {
        const QXMeshData data = ThreeLevels(c.mRadius);
        MeshLODProjection p = Projection(c.mDistance == 0.0f ? 1.0f : c.mDistance, 1.0f, 720.0f);
        if (c.mDistance == 0.0f)
            p = MeshLODProjection{};
        EXPECT_EQ(ChooseMeshLOD(data, p, c.mLODScale, c.mGlobalScale, c.mBias), c.mExpected) << c.mName;
    }
}

TEST(MeshLODChoice, LevelsWithoutPrimitivesOrUnderAPixelAreNotDrawn)
{
    const MeshLODProjection p = Projection(10.0f, 1.0f, 720.0f);
    QXMeshData data = ThreeLevels(1.0f);
    data.mLODs[0].mNumPrimitives = 0;
    EXPECT_EQ(ChooseMeshLOD(data, p, 1.0f, 1.0f, 0), -1);

    data = ThreeLevels(1.0f);
    data.mLODs[2].mPixelSize = 0.5f;
    EXPECT_EQ(ChooseMeshLOD(data, p, 1.0f, 1.0f, 2), -1);
    // Level 0 is drawn whatever its own pixel size.
    data.mLODs[0].mPixelSize = 0.5f;
    EXPECT_EQ(ChooseMeshLOD(data, p, 1.0f, 1.0f, 0), 0);

    EXPECT_EQ(ChooseMeshLOD(QXMeshData{}, p, 1.0f, 1.0f, 0), -1);
}

TEST(MeshBoneRows, ColumnsWithTranslationInW)
{
    Matrix4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = static_cast<float>(r * 4 + c);
    float rows[12] = {};
    PackBoneMatrix(rows, 0, m);
    const float* flat = &m.m[0][0];
    const int order[12] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(rows[i], flat[order[i]]) << i;
}

TEST(MeshBoneRows, MissingJointsPackTheIdentityAndReadNothingOutside)
{
    Matrix4 matrices[2];
    matrices[0].FromUniformScale(2.0f);
    matrices[1].FromUniformScale(3.0f);
    const int32_t joints[4] = {1, -1, 2, 0};
    float out[48];
    for (float& f : out)
        f = -99.0f;
    PackBoneMatrices(out, matrices, 2, joints, 4);

    float expected[4][12];
    const Matrix4 identity;
    PackBoneMatrix(expected[0], 0, matrices[1]);
    PackBoneMatrix(expected[1], 0, identity);
    PackBoneMatrix(expected[2], 0, identity);
    PackBoneMatrix(expected[3], 0, matrices[0]);
    for (int e = 0; e < 4; ++e)
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(out[e * 12 + i], expected[e][i]) << "entry " << e << " value " << i;
}

TEST(MeshLocalTransforms, ZeroAxisScaleGivesZeroNotInfinity)
{
    const Vector3 inverse = GetMeshInverseAxisScale(Vector3(2.0f, 0.0f, -4.0f));
    EXPECT_EQ(inverse.x, 0.5f);
    EXPECT_EQ(inverse.y, 0.0f);
    EXPECT_EQ(inverse.z, -0.25f);
    EXPECT_TRUE(std::isfinite(inverse.y));
}

Vector3 Row(const Matrix4& m, int r)
{
    return Vector3(m.m[r][0], m.m[r][1], m.m[r][2]);
}

TEST(MeshCameraFacing, FullFacingWorldUpAndObjectAxis)
{
    // A camera pitched down 30 degrees about x, then turned 40 degrees about y.
    const float pitch = 0.5235988f;
    const float yaw = 0.6981317f;
    const Quaternion rotation = Quaternion(0.0f, std::sin(yaw / 2), 0.0f, std::cos(yaw / 2)) *
                                Quaternion(std::sin(pitch / 2), 0.0f, 0.0f, std::cos(pitch / 2));
    Matrix4 camera;
    camera.FromScaleRotationTranslation(Vector3(1.0f, 1.0f, 1.0f), rotation, Vector3(3.0f, 4.0f, 5.0f));

    Matrix4 facing[3];
    BuildMeshCameraFacing(camera, Quaternion(), Vector3(1.0f, 1.0f, 1.0f), facing);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(facing[0].m[r][c], camera.m[r][c]) << r << c;
    // About the world up axis: up stays up and the forward row loses its vertical part.
    EXPECT_NEAR(Row(facing[1], 1).y, 1.0f, 1e-6f);
    EXPECT_NEAR(Row(facing[1], 2).y, 0.0f, 1e-6f);
    const Vector3 horizontal = SafeNormalize(Vector3(camera.m[2][0], 0.0f, camera.m[2][2]));
    EXPECT_NEAR(Dot(Row(facing[1], 2), horizontal), 1.0f, 1e-5f);
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            EXPECT_NEAR(Dot(Row(facing[1], a), Row(facing[1], b)), a == b ? 1.0f : 0.0f, 1e-5f) << a << b;
    // An unrotated object's axis is the world up axis.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(facing[2].m[r][c], facing[1].m[r][c], 1e-6f) << r << c;

    // An object lying on its side turns about its own axis (world x), scaled per axis.
    const float half = 0.7853982f;
    Matrix4 scaled[3];
    BuildMeshCameraFacing(camera, Quaternion(0.0f, 0.0f, std::sin(half), std::cos(half)), Vector3(2.0f, 3.0f, 4.0f),
                          scaled);
    const Vector3 axis = SafeNormalize(Row(scaled[2], 1));
    EXPECT_NEAR(std::fabs(axis.x), 1.0f, 1e-5f);
    EXPECT_NEAR(Dot(Row(scaled[2], 2), axis), 0.0f, 1e-5f);
    EXPECT_NEAR(std::sqrt(Dot(Row(scaled[2], 0), Row(scaled[2], 0))), 2.0f, 1e-5f);
    EXPECT_NEAR(std::sqrt(Dot(Row(scaled[2], 1), Row(scaled[2], 1))), 3.0f, 1e-5f);
    EXPECT_NEAR(std::sqrt(Dot(Row(scaled[2], 2), Row(scaled[2], 2))), 4.0f, 1e-5f);
}

TEST(MeshLineMultiplier, SharpAndSmoothKindsOnlyWhenTheMaterialAsksForLines)
{
    struct Case
    {
        uint32_t mInstanceFlags;
        uint32_t mMaterialFlags;
        int32_t mMultiplier;
        uint32_t mKinds;
    };
    const Case cases[] = {
        {0x100 | 0x400, 0x800, 36, 0x200000 | 0x1000000},
        {0x200, 0x800, 18, 0x400000},
        {0x800, 0x800, 18, 0x800000},
        {0x400, 0x800, 12, 0x1000000},
        {0, 0x800, 18, 0},
        {0x100 | 0x400, 0, 18, 0},
        {0xF00, 0x800, 36, 0x1E00000},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetMeshLineVertexMultiplier(c.mInstanceFlags, c.mMaterialFlags), c.mMultiplier) << c.mInstanceFlags;
        EXPECT_EQ(GetMeshLineKindFlags(c.mInstanceFlags, c.mMaterialFlags), c.mKinds) << c.mInstanceFlags;
    }
}
} // namespace
