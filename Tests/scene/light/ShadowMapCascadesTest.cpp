// Key-light cascade geometry: the layout per shadow quality, the shadow range, the split scheme
// (t steps of a quarter whatever the count), and the orthographic fits of shadow cameras.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ShadowMapFixture.h"
#include "core/memory/LinearHeap.h"
#include "render/RenderDefaultRecords.h"
#include "scene/camera/Camera.h"
#include "scene/light/ShadowMapCascades.h"

namespace
{
using shadowtest::kInf;
using shadowtest::kNaN;

TEST(ShadowMapCascadesTest, LayoutByShadowQuality)
{
    struct Row
    {
        int32_t quality, count;
        float lambda;
    } rows[] = {{0, 2, 0.3f}, {1, 3, 0.4f}, {2, 4, 0.6f}, {3, 0, 1.0f}, {-1, 0, 1.0f}};
    for (const Row& row : rows)
    {
        const ShadowCascadeLayout layout = GetShadowCascadeLayout(row.quality);
        EXPECT_EQ(layout.mCount, row.count) << row.quality;
        EXPECT_FLOAT_EQ(layout.mLambda, row.lambda) << row.quality;
    }
}

TEST(ShadowMapCascadesTest, QualityZeroSplitsAtAQuarterAndTheCpuPathStopsAtForty)
{
    // A view far of 100 gives the same cascades as one of 40 on the CPU path.
    for (const float viewFar : {40.0f, 100.0f})
    {
        ShadowRange range;
        ASSERT_TRUE(ComputeKeyLightShadowRange(range, 0.1f, viewFar, 0.0f, 0.0f, true));
        EXPECT_FLOAT_EQ(range.mNear, 0.1f);
        EXPECT_FLOAT_EQ(range.mFar, 40.0f);
        const ShadowCascadeLayout layout = GetShadowCascadeLayout(0);
        float starts[kMaxShadowCascades] = {};
        float ends[kMaxShadowCascades] = {};
        ComputeCascadeDistances(starts, ends, range, layout.mCount, layout.mLambda, 1.0f - layout.mLambda);
        EXPECT_NEAR(ComputeCascadeSplit(range, layout.mLambda, 1.0f - layout.mLambda, 1), 7.186664f, 1e-5f);
        EXPECT_FLOAT_EQ(starts[0], 0.1f);
        EXPECT_NEAR(ends[0], 7.222597f, 1e-5f);
        EXPECT_NEAR(starts[1], 7.186664f, 1e-5f);
        EXPECT_FLOAT_EQ(ends[1], 40.0f);
    }
    // The GPU path keeps the view's far distance.
    ShadowRange range;
    ASSERT_TRUE(ComputeKeyLightShadowRange(range, 0.1f, 100.0f, 0.0f, 0.0f, false));
    EXPECT_FLOAT_EQ(range.mFar, 100.0f);
}

TEST(ShadowMapCascadesTest, SplitsStepAQuarterWhateverTheCount)
{
    const ShadowRange range{0.5f, 30.0f};
    for (int32_t quality = 0; quality < 3; ++quality)
    {
        const ShadowCascadeLayout layout = GetShadowCascadeLayout(quality);
        float starts[kMaxShadowCascades] = {};
        float ends[kMaxShadowCascades] = {};
        ComputeCascadeDistances(starts, ends, range, layout.mCount, layout.mLambda, 1.0f - layout.mLambda);
        for (int32_t i = 1; i < layout.mCount; ++i)
        {
            const double t = 0.25 * i;
            const double expected =
                layout.mLambda * 0.5 * std::pow(60.0, t) + (1.0 - layout.mLambda) * (0.5 + 29.5 * t);
            EXPECT_NEAR(starts[i], expected, 1e-4) << quality << " " << i;
            EXPECT_NEAR(ends[i - 1], expected * 1.005, 1e-4) << quality << " " << i;
        }
        EXPECT_FLOAT_EQ(ends[layout.mCount - 1], 30.0f);
    }
    // Three cascades do not spread over thirds: the last one is the widest by far.
    float starts[kMaxShadowCascades] = {};
    float ends[kMaxShadowCascades] = {};
    ComputeCascadeDistances(starts, ends, range, 3, 0.4f, 0.6f);
    EXPECT_LT(starts[2], 0.5f * 30.0f);
}

TEST(ShadowMapCascadesTest, RangeFromStartEndAndHostileDistances)
{
    struct Row
    {
        float viewNear, viewFar, start, end;
        bool ok;
        float nearDistance, farDistance;
    } rows[] = {
        {0.1f, 100.0f, 5.0f, 0.0f, true, 5.0f, 40.0f},    // start raises near
        {0.1f, 100.0f, 80.0f, 0.0f, true, 39.99f, 40.0f}, // kept below far
        {0.1f, 100.0f, 0.0f, 20.0f, true, 0.1f, 20.0f},   // end lowers far
        {0.1f, 100.0f, 0.0f, 0.05f, true, 0.1f, 0.11f},   // kept above near
        {0.1f, 100.0f, kNaN, kNaN, true, 0.1f, 40.0f},    // no number: no change
        {0.0f, 100.0f, 0.0f, 0.0f, false, 0.0f, 0.0f},
        {-1.0f, 100.0f, 0.0f, 0.0f, false, 0.0f, 0.0f},
        {5.0f, 5.0f, 0.0f, 0.0f, false, 0.0f, 0.0f},
        {50.0f, 100.0f, 0.0f, 0.0f, false, 0.0f, 0.0f}, // near beyond the CPU limit
        {kNaN, 100.0f, 0.0f, 0.0f, false, 0.0f, 0.0f},
        {0.1f, kInf, 0.0f, 0.0f, false, 0.0f, 0.0f},
    };
    for (const Row& row : rows)
    {
        ShadowRange range{-7.0f, -7.0f};
        EXPECT_EQ(ComputeKeyLightShadowRange(range, row.viewNear, row.viewFar, row.start, row.end, true), row.ok)
            << row.viewNear << " " << row.viewFar;
        if (!row.ok)
        {
            EXPECT_EQ(range.mNear, -7.0f);
            continue;
        }
        EXPECT_NEAR(range.mNear, row.nearDistance, 1e-5f);
        EXPECT_NEAR(range.mFar, row.farDistance, 1e-5f);
    }
}

TEST(ShadowMapCascadesTest, LightStandsBackAlongItsDirection)
{
    const Vector3 p =
        PlaceShadowLight(Vector3(-1.0f, 0.0f, -1.0f), Vector3(1.0f, 2.0f, 1.0f), Vector3(0.0f, -1.0f, 0.0f));
    const float d = std::sqrt(12.0f);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f + 0.7f * d, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);
}

TEST(ShadowMapCascadesTest, OrthoFitTakesTheSliceRectangleAndTheSceneDepth)
{
    // A light straight above looking down; the "frustum" a 2 x 2 square at y = 0.
    Camera camera;
    const Vector3 corners[8] = {Vector3(-1, 0, -1), Vector3(-1, 0, 1), Vector3(1, 0, 1), Vector3(1, 0, -1),
                                Vector3(-1, 0, -1), Vector3(-1, 0, 1), Vector3(1, 0, 1), Vector3(1, 0, -1)};
    // The scene reaches from y = -1 to y = 3 and much wider than the square.
    ASSERT_TRUE(FitShadowCameraOrtho(camera, corners, Vector3(0, 10, 0), Vector3(0, 0, 0), Vector3(-50, -1, -50),
                                     Vector3(50, 3, 50)));
    ShadowOrthoBox box;
    ASSERT_TRUE(FitShadowOrthoBox(box, camera.GetViewMatrix(), corners, Vector3(-50, -1, -50), Vector3(50, 3, 50)));
    EXPECT_NEAR(box.mRight - box.mLeft, 2.0f, 1e-4f);
    EXPECT_NEAR(box.mTop - box.mBottom, 2.0f, 1e-4f);
    EXPECT_NEAR(box.mNear, 7.0f, 1e-4f); // the scene's top, 3, seen from 10
    EXPECT_NEAR(box.mFar, 11.0f, 1e-4f);

    // A scene beside the rectangle leaves nothing.
    EXPECT_FALSE(FitShadowOrthoBox(box, camera.GetViewMatrix(), corners, Vector3(20, -1, 20), Vector3(30, 3, 30)));
    const Vector3 bad[8] = {Vector3(kNaN, 0, 0), corners[1], corners[2], corners[3],
                            corners[4],          corners[5], corners[6], corners[7]};
    EXPECT_FALSE(FitShadowOrthoBox(box, camera.GetViewMatrix(), bad, Vector3(-50, -1, -50), Vector3(50, 3, 50)));
}

TEST(ShadowMapCascadesTest, CascadeCameraDepthHeldToItsSlice)
{
    LinearHeap heap{0x10000, -1, eMiscAlloc};
    CameraViewValues view;
    view.mView.LookAt(Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0));
    view.mVerticalFov = 1.0f;
    view.mAspect = 1.0f;
    // The light looks along -z too, from behind the camera: depth in light space = 5 + view depth.
    Camera* camera = CreateCascadeShadowCamera(heap, view, Vector3(0, 0, 5), Vector3(0, 0, 0),
                                               Vector3(-100, -100, -100), Vector3(100, 100, 100), 2.0f, 6.0f);
    ASSERT_NE(camera, nullptr);
    Vector3 slice[8];
    GetViewFrustumCornersBetween(view, 2.0f, 6.0f, slice);
    ShadowOrthoBox box;
    ASSERT_TRUE(
        FitShadowOrthoBox(box, camera->GetViewMatrix(), slice, Vector3(-100, -100, -100), Vector3(100, 100, 100)));
    EXPECT_NEAR(box.mNear, -95.0f, 1e-3f); // the scene's own range...
    // ...is cut to the slice: the camera's projection maps depth 7 to 0 and 11 to 1.
    const Matrix4& projection = camera->GetProjectionMatrix();
    auto clipDepth = [&](float depth) { return -depth * projection.m[2][2] + projection.m[3][2]; };
    EXPECT_NEAR(clipDepth(7.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(clipDepth(11.0f), 1.0f, 1e-4f);

    // A slice outside the scene gives no camera.
    EXPECT_EQ(CreateCascadeShadowCamera(heap, view, Vector3(0, 0, 5), Vector3(0, 0, 0), Vector3(50, 50, 50),
                                        Vector3(60, 60, 60), 2.0f, 6.0f),
              nullptr);
}
} // namespace
