// The camera: module defaults, projection and planes, screen mapping, dirty flags, visibility,
// binding and lifetime, and settings that must not spread non-finite values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "../SceneTestSupport.h"
#include "CameraTestSupport.h"
#include "core/geometry/Frustum.h"
#include "core/geometry/Sphere.h"
#include "core/math/Transform.h"
#include "properties/ModulePropertyFiles.h"
#include "resources/ObjCacheMgr.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraLayer.h"
#include "scene/render/RenderView.h"

using scenetest::SceneHolder;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

RenderViewArea gCameraTestView;
void QueryCameraTestView(RenderViewArea& view)
{
    view = gCameraTestView;
}

bool IsFiniteVector(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

::testing::AssertionResult Near3(const Vector3& a, const Vector3& b, float tolerance)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

struct DirtyFlags
{
    bool world, view, frustum, projection;
    bool operator==(const DirtyFlags&) const = default;
};

DirtyFlags FlagsOf(const Camera& camera)
{
    return {camera.mbWorldDirty, camera.mbViewDirty, camera.mbFrustumDirty, camera.mbProjectionDirty};
}

// Requests every cached value so that all flags are clear.
void Refresh(Camera& camera)
{
    camera.GetViewMatrix();
    camera.GetProjectionMatrix();
    camera.GetFrustumPlanes();
}

class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gCameraTestView = RenderViewArea{1280, 720, 0, 0, true};
        SetRenderViewQuery(&QueryCameraTestView);
        mModule = scenetest::MakeClassSet("camera_test_module.prop");
        WriteCameraModuleDefaults(*mModule.GetObject());
        mScene = mScenes.Make("camera_test.scene");
        mScene->FindOrCreateCameraLayer("camera_test.scene", 0);
    }
    void TearDown() override { SetRenderViewQuery(nullptr); }

    // A camera owned by a new agent's node and bound to it; the agent stands at the origin facing +Z.
    Camera* AddBoundCamera(const char* agentName) { return scenetest::AddBoundCamera(mScene, agentName, mModule); }

    template <class T>
    static void SetKey(Camera* camera, const char* key, const T& value)
    {
        PropertySet* props = camera->GetAgent()->GetAgentProps();
        props->SetKeyValue(Symbol(key), value);
        props->CallPendingKeyCallbacks(true);
    }

    SceneHolder mScenes;
    Scene* mScene = nullptr;
    Handle<PropertySet> mModule;
};
} // namespace

TEST_F(CameraTest, ModuleDefaultCameraAtSixteenByNine)
{
    Camera* camera = AddBoundCamera("DefaultsCam");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetFOV(), 60.0f);
    EXPECT_EQ(camera->GetFOVScale(), 1.0f);
    EXPECT_EQ(camera->mAspectRatio, 0.0f);
    EXPECT_EQ(camera->GetNearClip(), 0.01f);
    EXPECT_EQ(camera->GetFarClip(), 200.0f);
    EXPECT_TRUE(camera->mbCullObjects);
    EXPECT_FLOAT_EQ(camera->GetVerticalAngle(), 0.785398185f);
    EXPECT_FLOAT_EQ(camera->GetAspectRatio(), 1280.0f / 720.0f);
    float vertical = 0.0f;
    const float horizontal = camera->GetFieldOfView(&vertical);
    EXPECT_FLOAT_EQ(vertical, camera->GetVerticalAngle());
    EXPECT_FLOAT_EQ(horizontal, vertical * camera->GetAspectRatio());

    const Matrix4& p = camera->GetProjectionMatrix();
    EXPECT_FLOAT_EQ(p.m[0][0], 1.35799503f);
    EXPECT_FLOAT_EQ(p.m[1][1], 2.41421342f);
    EXPECT_FLOAT_EQ(p.m[2][2], -1.00004995f);
    EXPECT_FLOAT_EQ(p.m[3][2], -0.0100004999f);
    EXPECT_EQ(p.m[2][3], -1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);

    const Vector4(&planes)[6] = camera->GetFrustumPlanes();
    EXPECT_NEAR(planes[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(planes[0].y, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(planes[0].z, 1.0f);
    EXPECT_FLOAT_EQ(planes[0].w, -0.005000125f);
    // The far plane faces back toward the camera at the far distance.
    EXPECT_FLOAT_EQ(planes[5].z, -1.0f);
    EXPECT_NEAR(planes[5].w, 200.0f, 0.5f);
    // Depth runs from 0 at the near distance to 1 at the far one.
    EXPECT_NEAR(camera->GetProjectedDepth(0.01f), 0.0f, 1e-5f);
    EXPECT_NEAR(camera->GetProjectedDepth(200.0f), 1.0f, 1e-5f);

    // The module's post-effect defaults win over the constructor's.
    EXPECT_FLOAT_EQ(camera->mMaxBokehBufferVertexAmount, 0.125f);
    EXPECT_FLOAT_EQ(camera->mHBAOIntensity, 1.25f);
    EXPECT_FALSE(camera->mbHBAOEnabled);
    EXPECT_FLOAT_EQ(camera->mHBAORadius, 2.0f);
    EXPECT_FLOAT_EQ(camera->mBokehFalloff, 0.75f);
    EXPECT_EQ(camera->mFXColor.r, 1.0f);
    EXPECT_EQ(camera->mFXColor.g, 0.0f);
    EXPECT_EQ(camera->mFXColor.a, 1.0f);
    EXPECT_FALSE(camera->mFXColorActive);
    float dof[8];
    camera->GetDOFParams(dof);
    const float expectedDof[8] = {4, 2, 4, 1, 1, 1, 0, 1.5f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(dof[i], expectedDof[i]) << i;

    // A free camera keeps the constructor's values until set.
    const Camera free;
    EXPECT_TRUE(free.mbHBAOEnabled);
    EXPECT_FLOAT_EQ(free.mHBAORadius, 0.8f);
    EXPECT_FLOAT_EQ(free.mBokehFalloff, 0.7f);
    EXPECT_EQ(free.GetFOV(), -1.0f);
    EXPECT_FALSE(free.mbCullObjects);
}

TEST_F(CameraTest, ScreenMappingOfAPointAPixelAndTheirRoundTrips)
{
    Camera* camera = AddBoundCamera("ScreenCam");
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(Near3(camera->WorldPosToScreenPos(Vector3(1, 0, 10)), Vector3(0.4321002f, 0.5f, 10.0f), 1e-6f));
    EXPECT_TRUE(Near3(camera->WorldPosToScreenPos(Vector3(0, 0, 7)), Vector3(0.5f, 0.5f, 7.0f), 1e-6f));
    // Behind the camera the depth is negative; exactly at its plane it is nudged off zero.
    EXPECT_LT(camera->WorldPosToScreenPos(Vector3(0, 1, -3)).z, 0.0f);
    EXPECT_TRUE(IsFiniteVector(camera->WorldPosToScreenPos(Vector3(1, 1, 0))));

    const Vector3 corner = camera->ScreenPixelToWorldDir(0, 0);
    EXPECT_TRUE(Near3(corner, Vector3(0.5624943f, 0.3164031f, 0.7638646f), 1e-6f));
    EXPECT_TRUE(Near3(camera->ScreenPixelToWorldDir(-40, -900), corner, 0.0f)); // clamped to the edge
    EXPECT_TRUE(Near3(camera->ScreenPixelToWorldDir(640, 360), camera->GetWorldForward(), 1e-6f));
    EXPECT_TRUE(Near3(camera->ScreenPixelToWorldDir(5000, 360), camera->ScreenPixelToWorldDir(1280, 360), 0.0f));

    // Moved and turned, every conversion still agrees with the others.
    const float s = std::sqrt(0.5f);
    camera->SetWorldTransform(Transform(Quaternion(0, s, 0, s), Vector3(3, 1, -2)));
    const Vector3 eye(3, 1, -2);
    const Vector3 points[] = {Vector3(10, 2, -1), Vector3(8, -1, -4), Vector3(4, 1.2f, -2.1f)};
    for (const Vector3& p : points)
    {
        const Vector3 screen = camera->WorldPosToScreenPos(p);
        EXPECT_TRUE(Near3(camera->LogicalScreenPosToWorldPos(screen.x, screen.y, screen.z), p, 1e-4f));
        float px = 0.0f, py = 0.0f;
        Camera::LogicalToPixel(screen.x, screen.y, px, py);
        const Vector3 direction = camera->ScreenPixelToWorldDir(static_cast<int32_t>(px), static_cast<int32_t>(py));
        const Vector3 toPoint = SafeNormalize(
            camera->ScreenPixelToWorldPos(static_cast<int32_t>(px), static_cast<int32_t>(py), 1.0f) - eye);
        EXPECT_TRUE(Near3(direction, toPoint, 1e-5f));
        EXPECT_GT(Dot(direction, SafeNormalize(p - eye)), 0.9999f);
    }
    float px = 0.0f, py = 0.0f;
    Camera::LogicalToPixel(-0.5f, 2.0f, px, py);
    EXPECT_EQ(px, 0.0f);
    EXPECT_EQ(py, 720.0f);

    // The render view's offset comes off back-buffer positions first.
    gCameraTestView.mOffsetX = 100;
    gCameraTestView.mOffsetY = 20;
    EXPECT_TRUE(Near3(camera->ScreenPosToWorldRay(740, 380), camera->ScreenPixelToWorldDir(640, 360), 0.0f));

    // Without a game window the conversions that need one give their empty answers.
    gCameraTestView.mbHasWindow = false;
    EXPECT_EQ(camera->WorldPosToScreenPosIfWindow(Vector3(1, 0, 10)), Vector3());
    EXPECT_EQ(camera->ScreenPixelToWorldPos(10, 10, 3.0f), Vector3());
    EXPECT_EQ(camera->ScreenPixelToWorldDir(10, 10), Vector3(0, 0, 1));
}

TEST_F(CameraTest, DirtyFlagsFollowEachChange)
{
    Camera* camera = AddBoundCamera("FlagsCam");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(FlagsOf(*camera), (DirtyFlags{true, true, true, true})); // binding
    struct Case
    {
        const char* what;
        void (*change)(Camera& camera);
        DirtyFlags expected;
    };
    const Case cases[] = {
        {"same field of view", [](Camera& c) { c.SetFOV(60.0f); }, {false, false, false, false}},
        {"NaN field of view", [](Camera& c) { c.SetFOV(kNaN); }, {false, false, false, false}},
        {"new field of view", [](Camera& c) { c.SetFOV(50.0f); }, {false, false, true, true}},
        {"new near clip", [](Camera& c) { c.SetNearClip(0.5f); }, {false, false, true, true}},
        {"new aspect ratio", [](Camera& c) { c.SetAspectRatio(2.0f); }, {false, false, true, true}},
        {"node moved",
         [](Camera& c) { c.GetAgent()->GetNode()->SetWorldPosition(Vector3(0, 2, 0), true); },
         {true, true, true, false}},
        {"placed by transform",
         [](Camera& c) { c.SetWorldTransform(Transform(Quaternion(), Vector3(1, 0, 0))); },
         {true, true, true, false}},
        {"render view resized", [](Camera&) { Camera::InvalidateAll(); }, {false, false, true, true}},
        {"orthographic", [](Camera& c) { c.SetOrthoProjection(-1, 1, 1, -1, 0, 10); }, {false, false, true, true}},
        {"view matrix set", [](Camera& c) { c.SetViewMatrix(Matrix4()); }, {false, false, false, false}},
    };
    for (const Case& c : cases)
    {
        Refresh(*camera);
        c.change(*camera);
        EXPECT_EQ(FlagsOf(*camera), c.expected) << c.what;
    }

    // The planes are kept until asked for: SetMatrices clears every flag and rebuilds nothing.
    Refresh(*camera);
    Vector4 before[6];
    for (int i = 0; i < 6; ++i)
        before[i] = camera->GetFrustumPlanes()[i];
    Matrix4 projection;
    projection.Perspective(0.3f, 1.0f, 1.0f, 5.0f);
    camera->SetMatrices(projection);
    EXPECT_EQ(FlagsOf(*camera), (DirtyFlags{false, false, false, false}));
    EXPECT_EQ(camera->GetProjectionMatrix(), projection);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(camera->GetFrustumPlanes()[i], before[i]) << i;
}

TEST_F(CameraTest, TheAspectFollowsTheRenderViewAfterAResize)
{
    Camera* camera = AddBoundCamera("ResizeCam");
    ASSERT_NE(camera, nullptr);
    const float wide = camera->GetProjectionMatrix().m[0][0];
    EXPECT_FLOAT_EQ(wide * 1280.0f / 720.0f, camera->GetProjectionMatrix().m[1][1]);
    gCameraTestView.mWidth = 900;
    gCameraTestView.mHeight = 900;
    EXPECT_EQ(camera->GetProjectionMatrix().m[0][0], wide); // cached until told
    Camera::InvalidateAll();
    EXPECT_FLOAT_EQ(camera->GetProjectionMatrix().m[0][0], camera->GetProjectionMatrix().m[1][1]);
    // A ratio of its own wins over the view's.
    SetKey(camera, "Aspect Ratio", 2.0f);
    EXPECT_FLOAT_EQ(camera->GetProjectionMatrix().m[0][0] * 2.0f, camera->GetProjectionMatrix().m[1][1]);

    // The view is never empty, and without a query it is the headless device's.
    gCameraTestView.mWidth = 0;
    gCameraTestView.mHeight = -5;
    EXPECT_EQ(GetRenderView().mWidth, 1);
    EXPECT_EQ(GetRenderView().mHeight, 1);
    SetRenderViewQuery(nullptr);
    const RenderViewArea headless = GetRenderView();
    EXPECT_EQ(headless.mWidth, 1024);
    EXPECT_EQ(headless.mHeight, 576);
    EXPECT_TRUE(headless.mbHasWindow);
}

TEST_F(CameraTest, FreeCameraPlacementAndOrthographicSettings)
{
    Camera camera;
    camera.SetFOV(60.0f);
    camera.SetNearClip(1.0f);
    camera.SetFarClip(100.0f);
    camera.SetPositionAndTarget(Vector3(0, 0, -5), Vector3(0, 0, 5));
    EXPECT_TRUE(Near3(camera.GetWorldForward(), Vector3(0, 0, 1), 1e-6f));
    EXPECT_TRUE(camera.IsPointVisible(Vector3(0, 0, 0)));
    EXPECT_FALSE(camera.IsPointVisible(Vector3(0, 0, -6)));
    // A target on the position leaves the rotation alone (identity), still finite.
    camera.SetPositionAndTarget(Vector3(2, 0, 0), Vector3(2, 0, 0));
    EXPECT_TRUE(Near3(camera.GetWorldForward(), Vector3(0, 0, 1), 0.0f));
    // No agent: the conversions that need one answer zero.
    EXPECT_EQ(camera.WorldPosToScreenPos(Vector3(2, 0, 10)), Vector3());
    EXPECT_EQ(camera.LogicalScreenPosToWorldPos(0.5f, 0.5f, 4.0f), Vector3());
    EXPECT_EQ(camera.GetPixelScale(Vector3(2, 0, 10)), 0.0f);
    EXPECT_EQ(camera.GetScene(), nullptr);

    // Orthographic: third argument top, fourth bottom; the projection uses the orthographic depth
    // range, the view-space corners keep the perspective shape.
    camera.SetOrthoProjection(-4, 4, 3, -1, 2, 12);
    EXPECT_EQ(camera.mOrthoTop, 3.0f);
    EXPECT_EQ(camera.mOrthoBottom, -1.0f);
    const Matrix4& p = camera.GetProjectionMatrix();
    EXPECT_FLOAT_EQ(p.m[1][1], 2.0f / 4.0f);
    EXPECT_FLOAT_EQ(p.m[2][2], 1.0f / (2.0f - 12.0f));
    EXPECT_FLOAT_EQ(p.m[3][1], -(3.0f - 1.0f) / 4.0f);
    Vector3 corners[8];
    camera.GetFrustumCorners(corners, 2.0f, 8.0f);
    EXPECT_FLOAT_EQ(corners[6].y / corners[2].y, 4.0f); // far corners spread with distance
    EXPECT_EQ(corners[2].z, -2.0f);
    EXPECT_EQ(corners[6].z, -8.0f);
}

TEST_F(CameraTest, WorldFrustumCornersLieOnTheirPlanes)
{
    Camera* camera = AddBoundCamera("CornersCam");
    ASSERT_NE(camera, nullptr);
    camera->SetWorldTransform(Transform(Quaternion(0, 0.3826834f, 0, 0.9238795f), Vector3(1, 2, 3)));
    camera->SetNearClip(1.0f);
    camera->SetFarClip(50.0f);
    const Vector4(&planes)[6] = camera->GetFrustumPlanes();
    // The far corners of the camera's own pair sit on its far plane; the side planes pass through
    // the corners of any pair.
    Vector3 corners[8];
    camera->GetWorldFrustumCorners(corners, 1.0f, 50.0f);
    for (int i = 4; i < 8; ++i)
        EXPECT_NEAR(PlaneValue(planes[5], corners[i]), 0.0f, 1e-3f) << i;
    const Vector3 eye(1, 2, 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Dot(corners[i] - eye, camera->GetWorldForward()), 1.0f, 1e-4f) << i;
    camera->GetWorldFrustumCorners(corners, 2.0f, 30.0f);
    // Every corner lies on two side planes and inside the other two.
    for (const Vector3& corner : corners)
    {
        int onPlane = 0;
        for (int plane = 1; plane < 5; ++plane)
        {
            const float value = PlaneValue(planes[plane], corner);
            EXPECT_GT(value, -1e-3f);
            onPlane += std::fabs(value) <= 1e-3f ? 1 : 0;
        }
        EXPECT_EQ(onPlane, 2);
    }
}

TEST_F(CameraTest, VisibilityTests)
{
    Camera* camera = AddBoundCamera("VisibilityCam");
    ASSERT_NE(camera, nullptr);
    const Vector3 unit(1, 1, 1);
    const BoundingBox cube(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    struct Case
    {
        const char* what;
        Vector3 at;
        Vector3 scale;
        bool visible;
        bool inside;
    };
    const Case cases[] = {
        {"ahead", Vector3(0, 0, 20), unit, true, true},
        {"behind", Vector3(0, 0, -20), unit, false, false},
        {"beyond the far plane", Vector3(0, 0, 250), unit, false, false},
        {"straddling the far plane", Vector3(0, 0, 200), unit, true, false},
        {"far off to the left", Vector3(-200, 0, 20), unit, false, false},
        {"scaled up into view from the side", Vector3(-40, 0, 20), Vector3(40, 1, 1), true, false},
    };
    for (const Case& c : cases)
    {
        const Transform placed(Quaternion(), c.at);
        EXPECT_EQ(camera->IsVisible(cube, placed, c.scale), c.visible) << c.what;
        EXPECT_EQ(camera->IsBoxInside(cube, placed, c.scale), c.inside) << c.what;
        EXPECT_EQ(camera->IsSphereVisible(Sphere(Vector3(), 1.0f), placed, c.scale), c.visible) << c.what;
    }
    EXPECT_TRUE(camera->IsPointVisible(Vector3(0, 0, 5)));
    EXPECT_FALSE(camera->IsPointVisible(Vector3(0, 0, -5)));

    // Turned, scaled and moved boxes: the answers are those of the eight corners moved by the
    // scale-rotation-translation matrix and tested plane by plane.
    uint64_t state = 0x13198A2E03707344ull;
    auto next = [&state](float lo, float hi) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return lo + (hi - lo) * static_cast<float>(state >> 40) / static_cast<float>(1ull << 24);
    };
    const Vector4(&planes)[6] = camera->GetFrustumPlanes();
    int visibleCount = 0, insideCount = 0;
    for (int round = 0; round < 1000; ++round)
    {
        const BoundingBox box(Vector3(next(-3, 0), next(-3, 0), next(-3, 0)),
                              Vector3(next(0, 3), next(0, 3), next(0, 3)));
        Quaternion rotation(next(-1, 1), next(-1, 1), next(-1, 1), next(-1, 1));
        rotation.Normalize();
        const Transform placed(rotation, Vector3(next(-60, 60), next(-40, 40), next(-20, 220)));
        const Vector3 scale(next(0.5f, 3), next(0.5f, 3), next(0.5f, 3));
        Matrix4 m;
        m.FromScaleRotationTranslation(scale, rotation, placed.mTrans);
        Vector3 corners[8];
        box.GetCorners(corners);
        bool visible = true, inside = true;
        for (const Vector4& plane : planes)
        {
            bool anyIn = false;
            for (const Vector3& corner : corners)
            {
                const float value = PlaneValue(plane, corner * m);
                anyIn = anyIn || value > 0.0f;
                inside = inside && value >= 0.0f;
            }
            visible = visible && anyIn;
        }
        EXPECT_EQ(camera->IsVisible(box, placed, scale), visible) << round;
        EXPECT_EQ(camera->IsBoxInside(box, placed, scale), inside) << round;
        visibleCount += visible ? 1 : 0;
        insideCount += inside ? 1 : 0;
    }
    EXPECT_GT(visibleCount, 100);
    EXPECT_GT(insideCount, 50);
    EXPECT_LT(visibleCount, 900);

    // Culling off: every box counts as visible, the other tests still test.
    SetKey(camera, "Cull Objects", false);
    EXPECT_TRUE(camera->IsVisible(cube, Transform(Quaternion(), Vector3(0, 0, -20)), unit));
    EXPECT_FALSE(camera->IsBoxInside(cube, Transform(Quaternion(), Vector3(0, 0, -20)), unit));
    EXPECT_FALSE(camera->IsSphereVisible(Sphere(Vector3(), 1.0f), Transform(Quaternion(), Vector3(0, 0, -20)), unit));

    // Excluded agents come from their key.
    Set<Symbol> excluded;
    excluded.insert(Symbol("Ghost"));
    SetKey(camera, "Exclude Agents", excluded);
    EXPECT_TRUE(camera->IsAgentExcluded(Symbol("Ghost")));
    EXPECT_FALSE(camera->IsAgentExcluded(Symbol("Cam")));
}

TEST_F(CameraTest, KeyClampsAndTheRadialBlurRadii)
{
    Camera* camera = AddBoundCamera("ClampsCam");
    ASSERT_NE(camera, nullptr);
    struct Case
    {
        const char* key;
        float value;
        const float Camera::*member;
        float expected;
    };
    const Case cases[] = {
        {"Max Bokeh Buffer Amount", 3.0f, &Camera::mMaxBokehBufferVertexAmount, 1.0f},
        {"Max Bokeh Buffer Amount", -1.0f, &Camera::mMaxBokehBufferVertexAmount, 0.0f},
        {"Max Bokeh Buffer Amount", 0.5f, &Camera::mMaxBokehBufferVertexAmount, 0.5f},
        {"Max Bokeh Buffer Amount", kNaN, &Camera::mMaxBokehBufferVertexAmount, 1.0f},
        {"FX Radial Blur Intensity", 5.0f, &Camera::mFXRadialBlurIntensity, 2.0f},
        {"FX Radial Blur Intensity", kNaN, &Camera::mFXRadialBlurIntensity, 0.0f},
        {"FX Radial Blur Tint Intensity", -3.0f, &Camera::mFXRadialBlurTintIntensity, 0.0f},
        {"FX Radial Blur Tint Intensity", 2.5f, &Camera::mFXRadialBlurTintIntensity, 2.0f},
        {"FX Radial Blur Scale", -2.0f, &Camera::mFXRadialBlurScale, 0.0f},
        {"FX Radial Blur Scale", kNaN, &Camera::mFXRadialBlurScale, 0.0f},
        {"FX Radial Blur Scale", 7.0f, &Camera::mFXRadialBlurScale, 7.0f},
        {"FX Radial Blur In Radius", 0.3f, &Camera::mFXRadialBlurInnerRadius, 0.3f},
        {"FX Radial Blur Out Radius", 0.2f, &Camera::mFXRadialBlurOuterRadius, 1.0f}, // below inner: ignored
        {"FX Radial Blur Out Radius", 0.5f, &Camera::mFXRadialBlurOuterRadius, 0.5f},
        {"FX Radial Blur In Radius", 0.7f, &Camera::mFXRadialBlurInnerRadius, 0.3f}, // above outer: ignored
        {"FX Radial Blur Out Radius", 4.0f, &Camera::mFXRadialBlurOuterRadius, 1.0f},
        {"FX Radial Blur In Radius", -1.0f, &Camera::mFXRadialBlurInnerRadius, 0.0f},
        {"Exposure", 1.5f, &Camera::mExposure, 1.5f},
        {"HBAO Radius", 3.0f, &Camera::mHBAORadius, 3.0f},
    };
    for (const Case& c : cases)
    {
        SetKey(camera, c.key, c.value);
        EXPECT_EQ(camera->*c.member, c.expected) << c.key << " = " << c.value;
    }

    // A delayed motion blur is a one-frame request: clearing it resets the key, and so the member.
    SetKey(camera, "FX Delay Motion Blur", true);
    EXPECT_TRUE(camera->mbFXDelayMotionBlur);
    camera->ClearDelayMotionBlur();
    camera->GetAgent()->GetAgentProps()->CallPendingKeyCallbacks(true);
    EXPECT_FALSE(camera->mbFXDelayMotionBlur);
    EXPECT_FALSE(*camera->GetAgent()->GetAgentProps()->GetKeyValue<bool>(Symbol("FX Delay Motion Blur")));

    // Audio overrides name agents of the camera's scene; an unknown name clears them.
    Agent* listener = SceneHolder::AddAgent(mScene, "ClampsListener");
    SetKey(camera, "Audio Listener Override", String("ClampsListener"));
    EXPECT_EQ(camera->GetAudioListenerOverride(), listener);
    SetKey(camera, "Audio Player Origin Override", String("ClampsListener"));
    EXPECT_EQ(camera->GetAudioPlayerOriginOverride(), listener);
    SetKey(camera, "Audio Listener Override", String("Nobody"));
    EXPECT_EQ(camera->GetAudioListenerOverride(), nullptr);

    // Keys the camera does not follow change nothing on it.
    const float blurBefore = camera->mFXRadialBlurScale;
    SetKey(camera, "Depth Of Field Blur Strength", 9.0f);
    SetKey(camera, "Exclude from Auto Director", true);
    EXPECT_EQ(camera->mFXRadialBlurScale, blurBefore);
}

TEST_F(CameraTest, TheActiveCamerasAudioOverridesChooseTheScenesListenerAndPlayerOrigin)
{
    Camera* camera = AddBoundCamera("EarsCam");
    ASSERT_NE(camera, nullptr);
    mScene->ActivateCamera(camera);
    Agent* keyed = SceneHolder::AddAgent(mScene, "EarsKeyed");
    Agent* own = SceneHolder::AddAgent(mScene, "EarsOwn");
    mScene->mpAudioListenerAgent = keyed;
    mScene->mpAudioPlayerOriginAgent = keyed;
    EXPECT_EQ(mScene->GetAudioListenerAgent(), keyed);
    EXPECT_EQ(mScene->GetAudioPlayerOriginAgent(), keyed);
    SetKey(camera, "Audio Listener Override", String("EarsOwn"));
    SetKey(camera, "Audio Player Origin Override", String("EarsOwn"));
    EXPECT_EQ(mScene->GetAudioListenerAgent(), own);
    EXPECT_EQ(mScene->GetAudioPlayerOriginAgent(), own);
    // Without overrides or keys: the camera's agent listens, and there is no player origin.
    SetKey(camera, "Audio Listener Override", String());
    SetKey(camera, "Audio Player Origin Override", String());
    mScene->mpAudioListenerAgent = nullptr;
    mScene->mpAudioPlayerOriginAgent = nullptr;
    EXPECT_EQ(mScene->GetAudioListenerAgent(), camera->GetAgent());
    EXPECT_EQ(mScene->GetAudioPlayerOriginAgent(), nullptr);
}

TEST_F(CameraTest, PushKeyAndDestructionPopTheCamera)
{
    Camera* base = AddBoundCamera("PushBase");
    Camera* pushed = AddBoundCamera("PushTop");
    ASSERT_NE(pushed, nullptr);
    mScene->ActivateCamera(base);
    SetKey(pushed, "Camera Push", true);
    EXPECT_TRUE(pushed->mbPushed);
    EXPECT_EQ(mScene->GetCamera(), pushed);
    EXPECT_EQ(mScene->GetFirstCameraLayer()->mCameras.size(), 2u);
    // A second push changes nothing (the key keeps its value, the operation compares).
    pushed->SetPushed(true);
    EXPECT_EQ(mScene->GetFirstCameraLayer()->mCameras.size(), 2u);
    SetKey(pushed, "Camera Push", false);
    EXPECT_FALSE(pushed->mbPushed);
    EXPECT_EQ(mScene->GetCamera(), base);

    // Destroying a pushed camera pops it, removes its callbacks and leaves the list.
    SetKey(pushed, "Camera Push", true);
    EXPECT_EQ(mScene->GetCamera(), pushed);
    Agent* agent = pushed->GetAgent();
    PropertySet* props = agent->GetAgentProps();
    const int32_t bound = Camera::GetBoundCameraCount();
    WeakPtr<Camera> weak(pushed);
    const int32_t recordsWithCamera = props->GetKeyCallbackRecordCount();
    EXPECT_GT(recordsWithCamera, 0);
    agent->GetNode()->DeleteAllObjData();
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_EQ(mScene->GetCamera(), base);
    EXPECT_EQ(Camera::GetBoundCameraCount(), bound - 1);
    EXPECT_LT(props->GetKeyCallbackRecordCount(), recordsWithCamera);
    // The property keys no longer reach a camera.
    props->SetKeyValue(Symbol("Field of View"), 10.0f);
    props->CallPendingKeyCallbacks(true);
    EXPECT_EQ(base->GetFOV(), 60.0f);
}

TEST_F(CameraTest, ACopyHasItsOwnIdentity)
{
    Camera* original = AddBoundCamera("CopyCam");
    ASSERT_NE(original, nullptr);
    WeakPtr<Camera> weak(original);
    original->SetFOV(45.0f);
    const int32_t bound = Camera::GetBoundCameraCount();
    {
        Camera copy(*original);
        EXPECT_EQ(copy.GetFOV(), 45.0f);
        EXPECT_EQ(copy.GetAgent(), original->GetAgent());
        EXPECT_EQ(copy.mpWeakPointerSlot, nullptr);
        EXPECT_EQ(copy.GetNode(), nullptr);
        EXPECT_FALSE(copy.IsBound());
        EXPECT_EQ(Camera::GetBoundCameraCount(), bound);
        EXPECT_EQ(weak.Get(), original);
    }
    // The copy's end touched neither the original's weak pointers, its node link nor its keys.
    EXPECT_EQ(weak.Get(), original);
    EXPECT_EQ(original->GetNode(), original->GetAgent()->GetNode());
    EXPECT_TRUE(original->IsBound());
    EXPECT_EQ(Camera::GetBoundCameraCount(), bound);
    SetKey(original, "Field of View", 30.0f);
    EXPECT_EQ(original->GetFOV(), 30.0f);
    original->GetAgent()->GetNode()->SetWorldPosition(Vector3(0, 0, 1), true);
    EXPECT_TRUE(original->mbWorldDirty);
}

TEST_F(CameraTest, BadSettingsKeepTheLastFiniteProjectionPlanesAndMapping)
{
    Camera* camera = AddBoundCamera("SteadyCam");
    ASSERT_NE(camera, nullptr);
    const Matrix4 good = camera->GetProjectionMatrix();
    Vector4 goodPlanes[6];
    for (int i = 0; i < 6; ++i)
        goodPlanes[i] = camera->GetFrustumPlanes()[i];
    struct Case
    {
        const char* key;
        float value;
        bool keepsProjection;
    };
    const Case cases[] = {
        {"Clip Plane - Near", 200.0f, true}, // near = far
        {"Clip Plane - Near", 0.0f, true},   {"Clip Plane - Near", -1.0f, true},
        {"Clip Plane - Far", kNaN, false}, // a NaN is never stored
        {"Field of View", kNaN, false},    // nor here
        {"Field of View", kInf, true},       {"Field of View", 0.0f, true},
        {"Field of View", -kInf, true},      {"Field of View Scale", kInf, true},
        {"Clip Plane - Far", kInf, true},    {"Aspect Ratio", kInf, false},
        {"Aspect Ratio", -3.0f, false},
    };
    for (const Case& c : cases)
    {
        const std::string name = std::string("Hostile") + std::to_string(&c - cases);
        Camera* fresh = AddBoundCamera(name.c_str());
        ASSERT_NE(fresh, nullptr);
        Refresh(*fresh);
        SetKey(fresh, c.key, c.value);
        const Matrix4& p = fresh->GetProjectionMatrix();
        if (c.keepsProjection)
        {
            EXPECT_EQ(p, good) << c.key << " = " << c.value;
        }
        for (const auto& row : p.m)
            for (float v : row)
                EXPECT_TRUE(std::isfinite(v)) << c.key << " = " << c.value;
        const Vector4(&planes)[6] = fresh->GetFrustumPlanes();
        for (const Vector4& plane : planes)
            EXPECT_TRUE(std::isfinite(plane.x) && std::isfinite(plane.y) && std::isfinite(plane.z) &&
                        std::isfinite(plane.w))
                << c.key << " = " << c.value;
        EXPECT_TRUE(IsFiniteVector(fresh->WorldPosToScreenPos(Vector3(1, 2, 10)))) << c.key;
        EXPECT_TRUE(IsFiniteVector(fresh->ScreenPixelToWorldDir(3, 700))) << c.key;
        EXPECT_TRUE(IsFiniteVector(fresh->ScreenPixelToWorldPos(3, 700, 5.0f))) << c.key;
        EXPECT_TRUE(IsFiniteVector(fresh->LogicalScreenPosToWorldPos(0.2f, 0.9f, 5.0f))) << c.key;
        EXPECT_TRUE(std::isfinite(fresh->GetPixelScale(Vector3(1, 2, 10)))) << c.key;
        fresh->GetAgent()->GetNode()->DeleteAllObjData();
    }
    // The original camera, untouched, still has its planes.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(camera->GetFrustumPlanes()[i], goodPlanes[i]);
}

TEST_F(CameraTest, TheModuleSetUpGivesCamerasOnlyToAgentsThatInheritTheModule)
{
    ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol("module_camera.prop"), ResourceAddress::eScheme_Locator),
                                  GetMetaClassDescription<PropertySet>()->New(),
                                  GetMetaClassDescription<PropertySet>());
    ASSERT_TRUE(LoadModulePropertySets());
    Handle<PropertySet>& module = GetModulePropertyHandle(ModuleId::Camera);
    ASSERT_NE(module.GetObject(), nullptr);
    WriteCameraModuleDefaults(*module.GetObject());
    Handle<PropertySet> cameraClass = scenetest::MakeClassSet("camera_test_class.prop");
    cameraClass.GetObject()->AddParent(module, false, false, false, false);

    Agent* withModule = SceneHolder::AddAgent(mScene, "Lens", cameraClass);
    Agent* without = SceneHolder::AddAgent(mScene, "Rock");
    ASSERT_NE(withModule, nullptr);
    const int32_t bound = Camera::GetBoundCameraCount();
    SetupCameraModule(withModule);
    SetupCameraModule(without);
    Camera* camera = withModule->GetNode()->GetObjData<Camera>(Symbol());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(without->GetNode()->GetObjData<Camera>(Symbol()), nullptr);
    EXPECT_EQ(camera->GetAgent(), withModule);
    EXPECT_EQ(camera->GetScene(), mScene);
    EXPECT_EQ(Camera::GetBoundCameraCount(), bound + 1);
    EXPECT_EQ(camera->GetFarClip(), 200.0f);

    // A change of the module's own default reaches the camera through inheritance.
    module.GetObject()->SetKeyValue(Symbol("Clip Plane - Far"), 150.0f);
    withModule->GetAgentProps()->CallPendingKeyCallbacks(true);
    module.GetObject()->CallPendingKeyCallbacks(true);
    EXPECT_EQ(camera->GetFarClip(), 150.0f);
    ReleaseModulePropertySets();
}
