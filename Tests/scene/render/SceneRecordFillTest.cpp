// What a frame's scene record takes from its scene: the scene block's values (fog and colour plane
// only while on, shadow, NPR, HBAO from the camera or the scene, render time, all colours linear on
// this device), and a camera view drawn from a scene camera filled from that camera and the scene.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../SceneTestSupport.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderPrefs.h"
#include "render/frame/BufferPostFill.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/frame/SceneRecordParameters.h"
#include "render/frame/ViewUniformBlocks.h"
#include "scene/camera/Camera.h"
#include "scene/render/CameraViewFill.h"
#include "scene/render/SceneRecordFill.h"

namespace
{
float Linear(float c)
{
    return std::pow(c, 2.2f);
}

class SceneRecordFillTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        mScene = mScenes.Make("scene_record_fill.scene");
        RenderDevice::GetRenderViewSize(mSavedWidth, mSavedHeight);
        RenderDevice::SetRenderViewSize(1280, 720);
        mCamera.SetFOV(60.0f);
        mCamera.SetNearClip(1.0f);
        mCamera.SetFarClip(101.0f);
        mCamera.SetPositionAndTarget(Vector3(0.0f, 1.0f, -5.0f), Vector3(0.0f, 1.0f, 5.0f));
    }
    void TearDown() override
    {
        RenderDevice::SetRenderViewSize(mSavedWidth, mSavedHeight);
        scenetest::SceneHolderTest::TearDown();
    }

    Scene* mScene = nullptr;
    Camera mCamera;
    int32_t mSavedWidth = 0;
    int32_t mSavedHeight = 0;
};

TEST_F(SceneRecordFillTest, TheSceneStartUpFillsTheRecordSlots)
{
    const RenderSceneRecordHooks& hooks = GetRenderSceneRecordHooks();
    EXPECT_EQ(hooks.prepareScene.Get(), &PrepareSceneRecord);
    EXPECT_EQ(hooks.fillCameraView.Get(), &FillSceneCameraView);
}

TEST_F(SceneRecordFillTest, SceneValuesAreTakenOnlyWhileTheirSwitchesAreOn)
{
    ASSERT_TRUE(RenderDevice::IsAboveLevel6()) << "this device takes linear colours";
    mScene->mFogColor = Color(0.5f, 0.25f, 1.0f, 1.0f);
    mScene->mFogAlpha = 0.5f;
    mScene->mFogNear = 2.0f;
    mScene->mFogFar = 10.0f;
    mScene->mFXColorTint = Color(0.2f, 0.4f, 0.6f, 1.0f);
    mScene->mFXColorOpacity = 0.75f;
    mScene->mShadowColor = Color(0.1f, -0.5f, 0.3f, 1.0f);
    mScene->mLightEnvShadowMomentBias = 3.0f;
    mScene->mLightEnvShadowDepthBias = 4.0f;
    mScene->mLightEnvShadowLightBleedReduction = 0.25f;
    mScene->mLightCinShadowMomentBias = 5.0f;
    mScene->mLightCinShadowDepthBias = 6.0f;
    mScene->mLightCinShadowLightBleedReduction = 0.5f;
    mScene->mNPRLinesFalloff = 30.0f;
    mScene->mNPRLinesBias = 11.0f;
    mScene->mNPRLinesAlphaFalloff = 29.0f;
    mScene->mNPRLinesAlphaBias = 10.0f;
    mScene->mWrappedTime = 12.25f;

    SceneShaderParams off;
    off.mFogStart = 99.0f;
    GatherSceneShaderParams(off, *mScene, nullptr);
    EXPECT_EQ(off.mFogColor, Color(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(off.mFogStart, 0.0f);
    EXPECT_EQ(off.mFogEnd, 0.0f);
    EXPECT_EQ(off.mColorPlaneColor, Color(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(off.mShadowColor[0], Linear(0.1f));
    EXPECT_EQ(off.mShadowColor[1], 0.0f) << "a negative channel converts as 0";
    EXPECT_FLOAT_EQ(off.mShadowColor[2], Linear(0.3f));
    EXPECT_EQ(off.mShadowMomentDepthBias[0], 3.0f);
    EXPECT_EQ(off.mShadowMomentDepthBias[1], 4.0f);
    EXPECT_EQ(off.mShadowLightBleedReduction, 0.25f);
    EXPECT_EQ(off.mShadowCinMomentDepthBias[0], 5.0f);
    EXPECT_EQ(off.mShadowCinMomentDepthBias[1], 6.0f);
    EXPECT_EQ(off.mShadowCinLightBleedReduction, 0.5f);
    EXPECT_EQ(off.mNPRLineFalloff, 30.0f);
    EXPECT_EQ(off.mNPRLineBias, 11.0f);
    EXPECT_EQ(off.mNPRLineAlphaFalloff, 29.0f);
    EXPECT_EQ(off.mNPRLineAlphaBias, 10.0f);
    EXPECT_EQ(off.mMaterialSceneTime, 12.25f);

    mScene->mbFogEnabled = true;
    mScene->mbFXColorEnabled = true;
    SceneShaderParams on;
    GatherSceneShaderParams(on, *mScene, nullptr);
    EXPECT_FLOAT_EQ(on.mFogColor.r, Linear(0.5f));
    EXPECT_FLOAT_EQ(on.mFogColor.g, Linear(0.25f));
    EXPECT_FLOAT_EQ(on.mFogColor.b, 1.0f);
    EXPECT_EQ(on.mFogColor.a, 0.5f) << "the fog alpha";
    EXPECT_EQ(on.mFogStart, 2.0f);
    EXPECT_EQ(on.mFogEnd, 10.0f);
    EXPECT_FLOAT_EQ(on.mColorPlaneColor.r, Linear(0.2f));
    EXPECT_FLOAT_EQ(on.mColorPlaneColor.b, Linear(0.6f));
    EXPECT_EQ(on.mColorPlaneColor.a, 0.75f) << "the colour effect's opacity";
}

TEST_F(SceneRecordFillTest, HBAOValuesComeFromTheCameraWhileItsHBAOIsOn)
{
    mScene->mHBAOAmbientColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
    mScene->mHBAOLuminanceScale = 2.0f;
    mCamera.mAmbientHBAOColor = Color(1.0f, 0.0f, 0.25f, 1.0f);
    mCamera.mHBAOLuminanceScale = 3.0f;
    struct Case
    {
        bool bCamera;
        bool bCameraHBAO;
        float luminance;
        float red;
    };
    for (const Case& c :
         {Case{true, true, 3.0f, 1.0f}, Case{true, false, 2.0f, Linear(0.5f)}, Case{false, false, 2.0f, Linear(0.5f)}})
    {
        mCamera.mbHBAOEnabled = c.bCameraHBAO;
        SceneShaderParams params;
        GatherSceneShaderParams(params, *mScene, c.bCamera ? &mCamera : nullptr);
        EXPECT_EQ(params.mHBAOLuminanceScale, c.luminance) << c.bCamera << c.bCameraHBAO;
        EXPECT_FLOAT_EQ(params.mAmbientHBAOColor[0], c.red) << c.bCamera << c.bCameraHBAO;
    }
}

TEST_F(SceneRecordFillTest, ARecordTakesItsScenesValuesAndLeavesTheRest)
{
    mScene->mbFogEnabled = true;
    mScene->mFogNear = 4.0f;
    mScene->mFogFar = 8.0f;
    RenderSceneRecord record;
    record.mpScene = mScene;
    record.mSceneShaderParams.mShadowAtlasResolution = 1024;
    record.mSceneShaderParams.mGlobalLevelWhite = 0.9f;
    SceneRecordTextures textures;
    PrepareSceneRecord(record, textures);
    EXPECT_EQ(record.mSceneShaderParams.mFogStart, 4.0f);
    EXPECT_EQ(record.mSceneShaderParams.mFogEnd, 8.0f);
    EXPECT_EQ(record.mSceneShaderParams.mShadowAtlasResolution, 1024u);
    EXPECT_EQ(record.mSceneShaderParams.mGlobalLevelWhite, 0.9f);
    // The scene names no textures.
    EXPECT_EQ(textures.mpBrushNear, nullptr);
    EXPECT_EQ(textures.mpGobo, nullptr);
    EXPECT_EQ(textures.mpEnvironment, nullptr);
}

TEST_F(SceneRecordFillTest, ACameraViewOfASceneCameraFillsItsThreeBlocks)
{
    mScene->mbFXDOFEnabled = true;
    mScene->mFXDOFFarMax = 0.5f;
    mScene->mFXBrushNearDetail = 0.25f;
    CameraViewValues values;
    FillViewTransforms(values, mCamera, false);
    EXPECT_EQ(values.mpSourceCamera, &mCamera) << "the values remember their camera";

    std::vector<float> camera(kBufferCameraFloats, 0.0f);
    std::vector<float> post(kBufferPostFloats, 0.0f);
    std::vector<float> brush(kBufferBrushFloats, 0.0f);
    RenderSceneRecord record;
    record.mpScene = mScene;
    RenderCameraView view;
    view.mpCamera = &values;
    view.mViewport = RenderViewport(640, 360, 0, 0, 0.0f, 1.0f);
    view.mWidth = 640;
    view.mHeight = 360;
    view.mClipPlaneCount = 1;
    view.mClipPlanes[0] = Vector4(0.0f, 1.0f, 0.0f, -1.0f);
    view.mpCameraBlock = camera.data();
    view.mpPostBlock = post.data();
    view.mpBrushBlock = brush.data();
    ASSERT_TRUE(FillSceneCameraView(record, view));

    // What the camera view fill makes of the same camera, scene and record.
    CameraViewRecordValues expectedRecord;
    expectedRecord.mViewport = view.mViewport;
    expectedRecord.mClipPlanes[0] = view.mClipPlanes[0];
    expectedRecord.mClipPlaneCount = 1;
    expectedRecord.mPost = CameraViewPostInputs{640, 360, 0.5f, RenderPrefs::GetDOFQuality(), 1.0f};
    std::vector<float> expectedCamera(kBufferCameraFloats, 0.0f);
    std::vector<float> expectedPost(kBufferPostFloats, 0.0f);
    std::vector<float> expectedBrush(kBufferBrushFloats, 0.0f);
    float factor = 0.0f;
    ASSERT_TRUE(FillCameraViewBlocks(CameraViewBlocks{expectedCamera.data(), expectedPost.data(), expectedBrush.data()},
                                     mScene, mCamera, expectedRecord, factor));
    EXPECT_EQ(camera, expectedCamera);
    EXPECT_EQ(post, expectedPost);
    EXPECT_EQ(brush, expectedBrush);
    EXPECT_NE(post, std::vector<float>(kBufferPostFloats, 0.0f));
    EXPECT_FLOAT_EQ(camera[136], 1.01f) << "near 1, far 101";

    // Values made without a scene camera are left to the record.
    CameraViewValues made;
    view.mpCamera = &made;
    std::fill(camera.begin(), camera.end(), -1.0f);
    EXPECT_FALSE(FillSceneCameraView(record, view));
    EXPECT_EQ(camera, std::vector<float>(kBufferCameraFloats, -1.0f));
}
} // namespace
