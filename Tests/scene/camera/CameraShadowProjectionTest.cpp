#include <gtest/gtest.h>

#include "render/LightProjection.h"
#include "render/config/ReversedDepth.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraShadowProjection.h"

namespace
{

void ExpectMatricesNear(const Matrix4& a, const Matrix4& b, float tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << " " << c;
}

// A face camera set up on a scene camera draws what the tetrahedral table's entry for that face
// maps: the two agree on view, projection and texture scale.
TEST(CameraShadowProjectionTest, FaceCamerasMatchTheTetrahedralTable)
{
    SetReversedDepthInUse(false);
    GetTetraShadowSwitches() = TetraShadowSwitches();
    InitTetrahedralTables();
    for (uint32_t face = 0; face < 4; ++face)
    {
        SCOPED_TRACE(face);
        Camera camera;
        SetupTetraFaceCamera(camera, face, Vector3::Zero, 100.0f, 1.0f);
        EXPECT_EQ(camera.GetNearClip(), 1.0f);
        EXPECT_EQ(camera.GetFarClip(), 100.0f);
        EXPECT_FLOAT_EQ(camera.GetFOV(), (face >= 2 ? 145.97844f : 128.05035f) * 800.0f / 600.0f);
        Matrix4 textureMatrix;
        SetupShadowProjection(textureMatrix, camera, 0.0f);
        ExpectMatricesNear(textureMatrix, GetTetrahedralMatrix(face), 2e-4f);
        // The pose-built view is the camera's own view here.
        Matrix4 fromPose;
        SetupShadowProjectionFromPose(fromPose, camera, 0.0f);
        ExpectMatricesNear(fromPose, textureMatrix, 1e-5f);
    }
}

TEST(CameraShadowProjectionTest, FaceCameraStandsAtThePositionWithABorderedTile)
{
    GetTetraShadowSwitches() = TetraShadowSwitches();
    InitTetrahedralTables();
    Camera camera;
    SetupTetraFaceCamera(camera, 1, Vector3(4, 5, 6), 30.0f, 0.5f);
    const Matrix4& world = camera.GetWorldMatrix();
    EXPECT_EQ(world.m[3][0], 4.0f);
    EXPECT_EQ(world.m[3][1], 5.0f);
    EXPECT_EQ(world.m[3][2], 6.0f);
    EXPECT_EQ(world.m[0][0], GetTetrahedralMatrix(5).m[0][0]);

    Matrix4 plain;
    SetupShadowProjection(plain, camera, 0.0f);
    Matrix4 bordered;
    SetupShadowProjectionEx(bordered, camera, 0.0f, 64.0f, 2.0f);
    // The border scales x by 60/64 and adds 2/64 after the plain matrix.
    EXPECT_NEAR(bordered.m[3][0], plain.m[3][0] * 60.0f / 64.0f + plain.m[3][3] * 2.0f / 64.0f, 1e-5f);
    EXPECT_NEAR(bordered.m[0][0], plain.m[0][0] * 60.0f / 64.0f + plain.m[0][3] * 2.0f / 64.0f, 1e-5f);
}

} // namespace
