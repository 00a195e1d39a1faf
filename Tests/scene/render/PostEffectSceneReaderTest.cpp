// What the post-effect passes read of a view's scene and its active camera, through the reader slot
// that the scene layer's start-up fills: the scene's switches and strengths, and the camera's depth
// of field and bokeh values once a camera is active.

#include <gtest/gtest.h>

#include <memory>

#include "../SceneTestSupport.h"
#include "render/frame/PostEffectSceneSettings.h"
#include "scene/camera/Camera.h"

using scenetest::SceneHolder;

namespace
{
TEST(PostEffectSceneReaderTest, TheScenesSwitchesAndItsActiveCameraReachTheSettings)
{
    ASSERT_NE(GetPostEffectSceneHooks().readSettings.Get(), nullptr);
    SceneHolder holder;
    Scene* scene = holder.Make("post_effect_reader.scene");
    scene->mbFXSharpShadows = true;
    scene->mbFXTonemapEnabled = true;
    scene->mFXTonemapType = 2;
    scene->mbFXTonemapDOFEnabled = true;
    scene->mFXTonemapIntensity = 0.5f;
    scene->mbFXTonemapRGBEnabled = true;
    scene->mbFXLevelsEnabled = true;
    scene->mFXLevelsWhitePoint = 0.9f;
    scene->mbFXVignetteTintEnabled = true;
    scene->mbFXDOFEnabled = true;
    scene->mFXDOFNearMax = 0.2f;
    scene->mFXDOFFarMax = 0.7f;

    PostEffectSceneSettings settings;
    settings.mbUseBokeh = true; // replaced whole
    ReadPostEffectSceneSettings(scene, settings);
    EXPECT_TRUE(settings.mbSharpShadows);
    EXPECT_TRUE(settings.mbTonemap);
    EXPECT_EQ(settings.mTonemapType, kTonemapTypeFilmic);
    EXPECT_TRUE(settings.mbTonemapDOF);
    EXPECT_EQ(settings.mTonemapIntensity, 0.5f);
    EXPECT_TRUE(settings.mbTonemapRGB);
    EXPECT_FALSE(settings.mbTonemapRGBDOF);
    EXPECT_TRUE(settings.mbLevels);
    EXPECT_EQ(settings.mLevelsWhitePoint, 0.9f);
    EXPECT_TRUE(settings.mbVignetteTint);
    EXPECT_TRUE(settings.mbDOF);
    EXPECT_EQ(settings.mDOFNearMax, 0.2f);
    EXPECT_EQ(settings.mDOFFarMax, 0.7f);
    EXPECT_FALSE(settings.mbHasCamera);
    EXPECT_FALSE(settings.mbUseBokeh);

    scene->FindOrCreateCameraLayer("post_effect_reader.scene", 0);
    auto camera = std::make_unique<Camera>(SceneHolder::AddAgent(scene, "Lens"));
    camera->mbDOFEnabled = true;
    camera->mDOFNearMax = 0.3f;
    camera->mDOFFarMax = 0.4f;
    camera->mUseBokeh = true;
    camera->SetMaxBokehBufferAmount(0.25f);
    camera->mFXRadialBlurActive = true;
    camera->mBokehFalloff = 0.5f;
    camera->mBokehAberrationOffsetsX = Vector3(1.0f, 0.0f, 0.0f);
    camera->SetFarClip(300.0f);
    scene->ActivateCamera(camera.get());
    ASSERT_EQ(scene->GetCamera(), camera.get());

    ReadPostEffectSceneSettings(scene, settings);
    EXPECT_TRUE(settings.mbHasCamera);
    EXPECT_TRUE(settings.mbCameraDOF);
    EXPECT_EQ(settings.mCameraDOFNearMax, 0.3f);
    EXPECT_EQ(settings.mCameraDOFFarMax, 0.4f);
    EXPECT_TRUE(settings.mbUseBokeh);
    EXPECT_EQ(settings.mMaxBokehBufferAmount, 0.25f);
    EXPECT_TRUE(settings.mbRadialBlur);
    EXPECT_EQ(settings.mBokehFalloff, 0.5f);
    EXPECT_EQ(settings.mBokehAberrationOffsetsX.x, 1.0f);
    EXPECT_EQ(settings.mFarClip, 300.0f);
    float dof[8];
    camera->GetDOFParams(dof);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(settings.mDOFParams[i], dof[i]) << i;
    // The scene's own strengths stay beside the camera's.
    EXPECT_EQ(settings.mDOFFarMax, 0.7f);

    // No scene: the defaults.
    ReadPostEffectSceneSettings(nullptr, settings);
    EXPECT_FALSE(settings.mbHasCamera);
    EXPECT_FALSE(settings.mbTonemap);
}
} // namespace
