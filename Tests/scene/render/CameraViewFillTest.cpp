// What a frame's camera view takes from its camera and scene: the transforms and angles of the
// camera block's input (flipped or not), the scene's post-effect and brush values, and the depth-of-
// field terms from the camera's or the scene's depth of field at both blur qualities.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "../SceneTestSupport.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/frame/BufferPostFill.h"
#include "render/frame/ViewUniformBlocks.h"
#include "scene/camera/Camera.h"
#include "scene/render/CameraViewFill.h"

#include <vector>

namespace
{
class CameraViewFillTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        mScene = mScenes.Make("camera_view_fill.scene");
        RenderDevice::GetRenderViewSize(mSavedWidth, mSavedHeight);
        RenderDevice::SetRenderViewSize(1600, 800);
        mCamera.SetFOV(60.0f);
        mCamera.SetAspectRatio(2.0f);
        mCamera.SetNearClip(0.5f);
        mCamera.SetFarClip(200.0f);
        mCamera.SetPositionAndTarget(Vector3(1.0f, 2.0f, -5.0f), Vector3(1.0f, 2.0f, 5.0f));
    }
    void TearDown() override
    {
        RenderDevice::SetRenderViewSize(mSavedWidth, mSavedHeight);
        if (mbMadeFeatures)
            RenderFeatures::Destroy();
        scenetest::SceneHolderTest::TearDown();
    }

    CameraViewPostValues Gather(const CameraViewPostInputs& inputs = CameraViewPostInputs{640, 360, 0.5f, 0, 0.75f})
    {
        CameraViewPostValues values;
        GatherCameraViewPostValues(values, *mScene, mCamera, inputs);
        return values;
    }

    Scene* mScene = nullptr;
    Camera mCamera;
    int32_t mSavedWidth = 0;
    int32_t mSavedHeight = 0;
    bool mbMadeFeatures = false;
};

TEST_F(CameraViewFillTest, ViewTransformsAndAngles)
{
    mCamera.mExposure = 1.5f;
    CameraViewValues values;
    FillViewTransforms(values, mCamera, false);
    EXPECT_EQ(values.mView, mCamera.GetViewMatrix());
    EXPECT_EQ(values.mProjection, mCamera.GetProjectionMatrix());
    EXPECT_EQ(values.mPrevView, mCamera.GetPrevViewMatrix());
    EXPECT_FLOAT_EQ(values.mPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(values.mPosition.z, -5.0f);
    EXPECT_EQ(values.mNearClip, 0.5f);
    EXPECT_EQ(values.mFarClip, 200.0f);
    EXPECT_EQ(values.mAspect, 2.0f);
    EXPECT_EQ(values.mExposureStops, 1.5f);
    EXPECT_FLOAT_EQ(values.mVerticalFov, 60.0f * 0.01308997f);
    EXPECT_FLOAT_EQ(values.mHorizontalFov, 60.0f * 0.01308997f * 2.0f);

    // Flipped: the view's second column changes sign, the rest stays.
    CameraViewValues flipped;
    FillViewTransforms(flipped, mCamera, true);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(flipped.mView.m[row][column],
                      column == 1 ? -values.mView.m[row][column] : values.mView.m[row][column]);
}

TEST_F(CameraViewFillTest, SceneAndCameraValuesWithoutDepthOfField)
{
    mScene->mFXLevelsWhitePoint = 0.9f;
    mScene->mFXTonemapIntensity = 0.4f;
    mScene->mFXTonemapFarFilmicPivot = 0.3f;
    mScene->mbFXTonemapRGBNegative[2] = true;
    mScene->mFXTonemapRGBFarToes = Vector3(0.1f, 0.2f, 0.3f);
    mScene->mFXBloomIntensity = 2.0f;
    mScene->mFXVignetteTint = Color(0.5f, 0.25f, 1.0f, 0.6f);
    mScene->mFXVignetteCorners = 0.7f;
    mScene->mFXBrushFarPlane = 30.0f;
    mScene->mFXDOFVignetteMax = 0.8f;                           // copied only with a depth of field
    mCamera.mFXRadialBlurTint = Color(0.5f, 1.0f, -0.5f, 1.0f); // a negative channel counts as 0
    mCamera.mFXRadialBlurTintIntensity = 0.3f;
    mCamera.mFXRadialBlurOuterRadius = 0.9f;
    mCamera.mFXMotionBlurIntensity = 0.6f;

    const CameraViewPostValues values = Gather();
    const PostEffectViewValues& post = values.mPost;
    EXPECT_FALSE(values.mbDepthOfField);
    EXPECT_EQ(values.mResolutionFactor, 0.75f);
    EXPECT_EQ(post.mLevelsWhitePoint, 0.9f);
    EXPECT_EQ(post.mTonemapIntensity, 0.4f);
    EXPECT_EQ(post.mFarToneCurve.mPivot, 0.3f);
    EXPECT_TRUE(post.mChannelCurves.mbSigns[2]);
    EXPECT_EQ(post.mFarChannelCurves.mToeIntensities[2], 0.3f);
    EXPECT_EQ(post.mBloomIntensity, 2.0f);
    EXPECT_EQ(post.mRadialBlurOuterRadius, 0.9f);
    EXPECT_EQ(post.mMotionBlurIntensity, 0.6f);
    EXPECT_EQ(post.mFarClip, 200.0f);
    EXPECT_EQ(post.mFieldOfView, mCamera.GetFocalScale());
    EXPECT_EQ(post.mTargetWidth, 640);
    EXPECT_EQ(post.mTargetHeight, 360);
    EXPECT_EQ(post.mVignetteCorners, 0.7f);
    EXPECT_EQ(post.mDOFVignetteMax, 0.0f);
    EXPECT_EQ(post.mDOFNear, 0.0f);
    EXPECT_EQ(post.mBokehBrightnessThreshold, 0.25f);

    // This back end is above level 6: the tints are converted from gamma to linear.
    ASSERT_TRUE(RenderDevice::IsAboveLevel6());
    EXPECT_FLOAT_EQ(post.mRadialBlurTint[0], std::pow(0.5f, 2.2f));
    EXPECT_FLOAT_EQ(post.mRadialBlurTint[1], 1.0f);
    EXPECT_EQ(post.mRadialBlurTint[2], 0.0f);
    EXPECT_EQ(post.mRadialBlurTint[3], 0.3f);
    EXPECT_FLOAT_EQ(post.mVignetteTint.g, std::pow(0.25f, 2.2f));
    EXPECT_EQ(post.mVignetteTint.a, 0.6f);

    EXPECT_EQ(values.mBrush.mFarPlane, 30.0f);
    EXPECT_EQ(values.mBrush.mCameraValue, mCamera.GetFocalScale());
    EXPECT_EQ(values.mBrush.mFlags, 0u);
    EXPECT_EQ(values.mBrushView.mFarDistance, 200.0f);
    EXPECT_EQ(values.mBrushView.mWidth, 640.0f);
    EXPECT_FLOAT_EQ(values.mBrushView.mVerticalFov, 60.0f * 0.01308997f);
}

TEST_F(CameraViewFillTest, SceneDepthOfFieldAtHalfResolution)
{
    mCamera.mUseHQDOF = false;
    mCamera.mBokehMaxSize = 0.05f;
    mScene->mbFXDOFEnabled = true;
    mScene->mFXDOFNear = 3.0f;
    mScene->mFXDOFFar = 0.0f; // none: the far clip
    mScene->mFXDOFNearFalloff = 0.0f;
    mScene->mFXDOFFarFalloff = 5.0f;
    mScene->mFXDOFNearMax = 0.2f;
    mScene->mFXDOFFarMax = 2.0f;
    mScene->mFXDOFCoverageBoost = 1.5f;
    mScene->mFXDOFVignetteMax = 0.8f;
    mScene->mbFXDOFFOVAdjust = true;
    mScene->mbFXDOFAutoFocus = true; // nothing to focus on: the whole depth range

    const CameraViewPostValues values = Gather();
    const PostEffectViewValues& post = values.mPost;
    EXPECT_TRUE(values.mbDepthOfField);
    EXPECT_EQ(values.mResolutionFactor, 1.0f);
    EXPECT_EQ(post.mDOFResolutionFraction, 0.5f);
    EXPECT_EQ(post.mDOFFarResolutionFraction, 1.0f);
    EXPECT_EQ(post.mBokehMaxSize, 0.05f);
    EXPECT_EQ(post.mDOFNear, 3.0f);
    EXPECT_EQ(post.mDOFFar, 200.0f);
    EXPECT_EQ(post.mDOFNearRamp, 0.01f);
    EXPECT_EQ(post.mDOFFarMax, 1.0f);
    EXPECT_EQ(post.mDOFCoverageBoost, 1.0f);
    EXPECT_EQ(post.mDOFFarRadiusRescale, 20.0f); // from the far maximum before its clamp
    EXPECT_EQ(post.mDOFFarBlurRadius, 8.0f);
    EXPECT_EQ(post.mDOFNearBlurRadius, 6.0f);
    EXPECT_EQ(post.mDOFMaxBlurRadius, 8.0f);
    EXPECT_FLOAT_EQ(post.mDOFInvNearBlurRadius, 1.0f / 6.0f);
    EXPECT_EQ(post.mDOFNearBlurryPlane, -3.0f);
    EXPECT_FLOAT_EQ(post.mDOFNearSharpPlane, 0.01f - 3.0f);
    EXPECT_EQ(post.mDOFFarSharpPlane, -200.0f);
    EXPECT_EQ(post.mDOFFarBlurryPlane, -205.0f);
    const float k = 800.0f; // the larger side of the render view at half scale
    EXPECT_FLOAT_EQ(post.mDOFNearScale, k / 8.0f * (6.0f / k) / 0.01f);
    EXPECT_FLOAT_EQ(post.mDOFFarScale, (8.0f / k) / 5.0f * k / 8.0f);
    EXPECT_EQ(post.mNearClip, 0.5f);
    EXPECT_EQ(post.mDepthRange, 199.5f);
    EXPECT_EQ(post.mFocusRangeStart, 0.0f);
    EXPECT_EQ(post.mFocusRangeEnd, 200.0f);
    EXPECT_EQ(post.mDOFVignetteMax, 0.8f);
    EXPECT_TRUE(post.mbFOVAdjust);
    EXPECT_NE(values.mBrush.mFlags & BrushSettings::eFlag_ScaleFarRampByCamera, 0u);
}

TEST_F(CameraViewFillTest, CameraDepthOfFieldAtHighQualityFollowsTheResolutionSetting)
{
    ASSERT_FALSE(RenderFeatures::Exists());
    RenderFeatures::Create();
    mbMadeFeatures = true;
    RenderFeatures::SetQualityLevel(eRenderQuality_High);
    ASSERT_EQ(RenderFeatures::GetQualityLevel(), eRenderQuality_High);
    mCamera.mbDOFEnabled = true;
    mCamera.mUseHQDOF = true;
    mCamera.mDOFNearMax = 0.4f;
    mCamera.mDOFFarMax = 0.3f;
    mScene->mbFXDOFEnabled = true;
    mScene->mFXDOFNear = 99.0f; // the camera's values win

    struct Case
    {
        int32_t setting;
        float scale;
    };
    for (const Case& c : {Case{0, 0.25f}, Case{1, 0.5f}, Case{2, 0.5f}, Case{3, 0.75f}})
    {
        const CameraViewPostValues values = Gather(CameraViewPostInputs{640, 360, 0.75f, c.setting, 1.0f});
        const PostEffectViewValues& post = values.mPost;
        EXPECT_EQ(post.mDOFNear, mCamera.mDOFNear) << c.setting;
        EXPECT_EQ(values.mResolutionFactor, c.scale) << c.setting;
        EXPECT_EQ(post.mDOFResolutionFraction, c.scale) << c.setting;
        const float k = 1600.0f * c.scale;
        EXPECT_FLOAT_EQ(post.mDOFFarBlurRadius, k * 0.05f * 0.6f) << c.setting;
        EXPECT_FLOAT_EQ(post.mDOFNearBlurRadius, k * 0.025f * 0.4f) << c.setting;
        EXPECT_FLOAT_EQ(post.mDOFMaxBlurRadius, std::max(k * 0.03f, k * 0.01f)) << c.setting;
    }
}

TEST_F(CameraViewFillTest, ACameraViewFillsItsCameraBlockAndForSceneViewsItsPostAndBrushBlocks)
{
    mScene->mbFXDOFEnabled = true;
    mScene->mFXDOFFarMax = 0.5f;
    mScene->mFXBrushNearDetail = 0.5f;
    mCamera.mUseHQDOF = false;
    CameraViewRecordValues record;
    record.mViewport = RenderViewport(320, 180, 16, 8, 0.0f, 1.0f);
    record.mClipPlaneCount = 1;
    record.mClipPlanes[0] = Vector4(0.0f, 1.0f, 0.0f, -2.0f);
    record.mPost = CameraViewPostInputs{640, 360, 0.5f, 0, 0.75f};

    // The camera block as the camera fill makes it from the camera and the record.
    CameraViewValues expectedValues;
    FillViewTransforms(expectedValues, mCamera, false);
    expectedValues.mViewport = record.mViewport;
    expectedValues.mClipPlanes[0] = record.mClipPlanes[0];
    expectedValues.mClipPlaneCount = 1;
    expectedValues.mTargetWidth = 640;
    expectedValues.mTargetHeight = 360;
    std::vector<float> expectedCamera(kBufferCameraFloats, 0.0f);
    FillBufferCamera(expectedCamera.data(), expectedValues);
    CameraViewPostValues gathered;
    GatherCameraViewPostValues(gathered, *mScene, mCamera, record.mPost);
    std::vector<float> expectedPost(kBufferPostFloats, 0.0f);
    FillBufferPost(expectedPost.data(), gathered.mPost);
    std::vector<float> expectedBrush(kBufferBrushFloats, 0.0f);
    FillBufferBrush(expectedBrush.data(), gathered.mBrush, gathered.mBrushView);

    struct Case
    {
        int32_t viewKind;
        bool bScene;
        bool bPostFilled;
    };
    for (const Case& c : {Case{0, true, true}, Case{8, true, false}, Case{0, false, false}})
    {
        std::vector<float> camera(kBufferCameraFloats, 0.0f);
        std::vector<float> post(kBufferPostFloats, 0.0f);
        std::vector<float> brush(kBufferBrushFloats, 0.0f);
        record.mViewKind = c.viewKind;
        float factor = -1.0f;
        const bool bFilled = FillCameraViewBlocks(CameraViewBlocks{camera.data(), post.data(), brush.data()},
                                                  c.bScene ? mScene : nullptr, mCamera, record, factor);
        EXPECT_EQ(bFilled, c.bPostFilled) << c.viewKind;
        EXPECT_EQ(camera, expectedCamera) << c.viewKind;
        if (c.bPostFilled)
        {
            EXPECT_EQ(post, expectedPost);
            EXPECT_EQ(brush, expectedBrush);
            EXPECT_EQ(factor, 1.0f); // a depth of field at half resolution
        }
        else
        {
            EXPECT_EQ(post, std::vector<float>(kBufferPostFloats, 0.0f)) << c.viewKind;
            EXPECT_EQ(brush, std::vector<float>(kBufferBrushFloats, 0.0f)) << c.viewKind;
            EXPECT_EQ(factor, 0.75f) << c.viewKind;
        }
    }
}
} // namespace
