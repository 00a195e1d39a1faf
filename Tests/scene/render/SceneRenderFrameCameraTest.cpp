// What the end of a rendered frame does to the scene's active camera, and automatic focus asked of
// a camera rather than of its extracted view.

#include <gtest/gtest.h>

#include <memory>

#include "../SceneTestSupport.h"
#include "../camera/CameraTestSupport.h"
#include "scene/camera/Camera.h"
#include "scene/render/SceneRenderRecords.h"
#include "support/SceneTestMesh.h"

using scenetest::SceneHolder;

namespace
{
class SceneRenderFrameCameraTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        Scene::SetLegacyChoreCameraLayers(true);
        mScene = mScenes.Make("frame_camera.scene");
        mScene->FindOrCreateCameraLayer("frame_camera.scene", 0);
    }

    Scene* mScene = nullptr;
};

TEST_F(SceneRenderFrameCameraTest, TheActiveCameraKeepsTheViewOfTheFrameThatEnded)
{
    auto camera = std::make_unique<Camera>(); // free: placed directly
    camera->SetPositionAndTarget(Vector3(0, 0, -5), Vector3(0, 0, 5));
    mScene->ActivateCamera(camera.get());
    ASSERT_EQ(mScene->GetCamera(), camera.get());
    const Matrix4 before = camera->GetPrevViewMatrix();

    // Each row: where the camera stands when the frame ends, and whether a frame ends.
    struct Case
    {
        Vector3 position;
        bool bEndFrame;
    };
    const Case cases[] = {
        {Vector3(0, 0, -5), true},
        {Vector3(3, 1, -5), false}, // moved, no frame ended: the previous view stays
        {Vector3(3, 1, -5), true},
        {Vector3(-2, 4, -8), true},
    };
    Matrix4 expectedPrevious = before;
    for (const Case& c : cases)
    {
        camera->SetPositionAndTarget(c.position, c.position + Vector3(0, 0, 10));
        const Matrix4 current = camera->GetViewMatrix();
        if (c.bEndFrame)
        {
            mScene->MarkRenderObjectsDirty(0x8);
            mScene->EndRenderFrame();
            expectedPrevious = current;
            EXPECT_EQ(mScene->mRenderDirtyDone, 0u);
        }
        EXPECT_TRUE(camera->GetPrevViewMatrix() == expectedPrevious);
    }
    EXPECT_FALSE(expectedPrevious == before);

    // A camera that is gone is not reached; the frame still ends.
    camera.reset();
    mScene->MarkRenderObjectsDirty(0x1);
    mScene->EndRenderFrame();
    EXPECT_EQ(mScene->mRenderDirtyDone, 0u);
}

TEST_F(SceneRenderFrameCameraTest, AnInactiveCameraKeepsItsPreviousView)
{
    auto active = std::make_unique<Camera>();
    auto other = std::make_unique<Camera>();
    mScene->ActivateCamera(active.get());
    ASSERT_EQ(mScene->GetCamera(), active.get());
    other->SetPositionAndTarget(Vector3(7, 0, 0), Vector3(7, 0, 10));
    const Matrix4 otherBefore = other->GetPrevViewMatrix();
    mScene->EndRenderFrame();
    EXPECT_TRUE(other->GetPrevViewMatrix() == otherBefore);
    EXPECT_FALSE(other->GetPrevViewMatrix() == other->GetViewMatrix());
}

// A camera at the origin looking along +z, near 1 and far 100: the focus range covers the meshes in
// front of it by their distance along the view, whatever lies behind or far to the side.
TEST_F(SceneRenderFrameCameraTest, AutoFocusOfACameraCoversTheMeshesItSees)
{
    Camera camera;
    camera.SetFOV(60.0f);
    camera.SetNearClip(1.0f);
    camera.SetFarClip(100.0f);
    camera.SetPositionAndTarget(Vector3(0, 0, 0), Vector3(0, 0, 1));

    float nearDepth = 0.0f;
    float farDepth = 0.0f;
    mScene->GetAutoFocusDepthRange(camera, &nearDepth, &farDepth);
    EXPECT_EQ(nearDepth, camera.GetFarClip());
    EXPECT_EQ(farDepth, -1.0f);

    RenderObject_Mesh close, deep, behind, aside;
    close.mWorldBoundingSphere = Sphere(Vector3(0, 0, 10), 1);
    deep.mWorldBoundingSphere = Sphere(Vector3(0, 0, 30), 2);
    behind.mWorldBoundingSphere = Sphere(Vector3(0, 0, -10), 1);
    aside.mWorldBoundingSphere = Sphere(Vector3(80, 0, 5), 1);
    struct Case
    {
        RenderObject_Mesh* mesh;
        bool bOn;
        float expectedNear;
        float expectedFar;
    };
    const Case cases[] = {
        {&behind, true, 100.0f, -1.0f},
        {&aside, true, 100.0f, -1.0f},
        {&close, true, 10.0f - 1.0f, 10.0f + 1.0f},
        {&deep, true, 10.0f - 1.0f, 30.0f + 2.0f},
        {&close, false, 30.0f - 2.0f, 30.0f + 2.0f},
    };
    for (const Case& c : cases)
    {
        mScene->SetAutoFocusObject(c.mesh, c.bOn);
        mScene->GetAutoFocusDepthRange(camera, &nearDepth, &farDepth);
        EXPECT_NEAR(nearDepth, c.expectedNear, 1e-4f);
        EXPECT_NEAR(farDepth, c.expectedFar, 1e-4f);
    }
    farDepth = 0.0f;
    mScene->GetAutoFocusDepthRange(camera, nullptr, &farDepth); // either output may be left out
    EXPECT_NEAR(farDepth, 32.0f, 1e-4f);
}
} // namespace
