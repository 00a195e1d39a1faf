// The render settings category from scripts: script quality levels and the renderer's four, the
// feature switches by name (and unknown names refused with a ScriptError line and no result), the
// resolution scale and its target height, the render switch and the delay that only grows, the
// aspect settings, the after-effect switch of an agent, and the names that keep a fixed answer.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../SceneTestSupport.h"
#include "render/RenderThread.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "scene/camera/CameraLayer.h"
#include "scene/render/AfterEffect.h"
#include "scene/render/RenderControl.h"
#include "script/host/ScriptManager.h"
#include "support/ConsoleCapture.h"

using scenetest::FirstScriptResult;

namespace
{
class RenderScriptFunctionsTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        BootScripting(false, false);
        mbMadeFeatures = !RenderFeatures::Exists();
        RenderFeatures::Create();
        mLevel = RenderFeatures::GetQualityLevel();
        RenderDevice::GetRenderViewSize(mViewWidth, mViewHeight);
        mAspect = RenderDevice::GetAspectRatio();
        mbForce = RenderDevice::GetForce16By9AspectRatio();
    }

    void TearDown() override
    {
        ShutdownScripting();
        RenderFeatures::SetQualityLevel(mLevel);
        RenderFeatures::SetResolutionScale(1.0f);
        for (int32_t feature = 0; feature < eRenderFeature_Count; ++feature)
            RenderFeatures::SetFeatureEnabled(feature, feature != eRenderFeature_ShadowsHQ);
        if (mbMadeFeatures)
            RenderFeatures::Destroy();
        RenderDevice::SetRenderViewSize(mViewWidth, mViewHeight);
        RenderDevice::SetAspectRatio(mAspect);
        RenderDevice::SetForce16By9AspectRatio(mbForce);
        RenderDevice::SetDeviceSettingsDirty(false);
        SetRenderEnabled(true);
        ResetRenderDelayFrames();
        scenetest::SceneHolderTest::TearDown();
    }

    // The chunk's first result as text, with the ScriptError lines it logged counted.
    std::string Run(const std::string& chunk)
    {
        ConsoleCapture capture;
        const std::string result = FirstScriptResult(chunk.c_str());
        mScriptErrors += static_cast<int>(capture.TextsOf("ScriptError").size());
        return result;
    }
    float Number(const std::string& chunk) { return std::stof(Run(chunk)); }

    bool mbMadeFeatures = false;
    int32_t mLevel = eRenderQuality_None;
    int32_t mViewWidth = 0;
    int32_t mViewHeight = 0;
    float mAspect = 0.0f;
    bool mbForce = false;
    int mScriptErrors = 0;
};

TEST_F(RenderScriptFunctionsTest, ScriptLevelsChooseTheRenderersLevelAndReadBackOnTheScriptScale)
{
    struct Case
    {
        const char* argument;
        int32_t quality; // the renderer's level
        int32_t scriptLevel;
    };
    const Case cases[] = {
        {"8", eRenderQuality_High, 9},  {"5", eRenderQuality_Mid, 6},    {"1", eRenderQuality_Low, 3},
        {"4", eRenderQuality_Mid2, 4},  {"6.9", eRenderQuality_Mid, 6},  {"7", eRenderQuality_High, 9},
        {"3", eRenderQuality_Low, 3},   {"1e9", eRenderQuality_High, 9}, {"-2", eRenderQuality_Low, 3},
        {"'x'", eRenderQuality_Low, 3}, {"0/0", eRenderQuality_Low, 3},  {"9", eRenderQuality_High, 9},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Run(std::string("return tostring(RenderSetCurQualityLevel(") + c.argument + "))"), "true")
            << c.argument;
        EXPECT_EQ(RenderFeatures::GetQualityLevel(), c.quality) << c.argument;
        EXPECT_EQ(Run("return RenderGetCurQualityLevel()"), std::to_string(c.scriptLevel)) << c.argument;
    }
    // The device offers the nine levels through capability bit 6.
    ASSERT_TRUE(RenderDevice::HasCapability(6));
    EXPECT_EQ(Run("local t = RenderGetQualityLevels() local s = '' for i, v in ipairs(t) do s = s .. v end "
                  "return #t .. ':' .. s"),
              "9:123456789");
    EXPECT_EQ(mScriptErrors, 0);
}

TEST_F(RenderScriptFunctionsTest, WithoutALevelTheScriptLevelIsHigh)
{
    if (!mbMadeFeatures)
        GTEST_SKIP() << "the feature table existed before the test";
    RenderFeatures::Destroy();
    EXPECT_EQ(Run("return RenderGetCurQualityLevel()"), "9");
    // Without the table nothing is switched and the level stays none.
    Run("RenderSetCurQualityLevel(1)");
    EXPECT_EQ(RenderFeatures::GetQualityLevel(), eRenderQuality_None);
    RenderFeatures::Create();
}

TEST_F(RenderScriptFunctionsTest, FeaturesAreNamedInAnyCaseAndUnknownNamesGiveNoResult)
{
    RenderFeatures::SetQualityLevel(eRenderQuality_High);
    const int32_t shadows = eRenderFeature_Shadows;
    ASSERT_TRUE(RenderFeatures::IsSupported(shadows));
    EXPECT_EQ(Run("return tostring(RenderGetFeatureEnabled('SHADOWS'))"), "true");
    Run("RenderSetFeatureEnabled('Shadows', false)");
    EXPECT_FALSE(RenderFeatures::IsEnabled(shadows));
    EXPECT_EQ(Run("return tostring(RenderGetFeatureEnabled('shadows'))"), "false");
    EXPECT_EQ(Run("return tostring(RenderGetFeatureSupported('shadows'))"), "true");
    Run("RenderSetFeatureEnabled('shadows', true)");
    EXPECT_TRUE(RenderFeatures::IsEnabled(shadows));
    // "shadowshq" starts switched off: supported at High, not enabled.
    EXPECT_EQ(Run("return tostring(RenderGetFeatureSupported('shadowshq')) .. tostring(RenderGetFeatureEnabled("
                  "'shadowshq'))"),
              "truefalse");
    EXPECT_EQ(mScriptErrors, 0);

    const uint32_t disabled = RenderFeatures::GetDisabledMask();
    const char* refused[] = {"select('#', RenderGetFeatureEnabled('ssao'))",
                             "select('#', RenderGetFeatureSupported('ssao'))",
                             "select('#', RenderGetFeatureEnabled(nil))", "select('#', RenderGetFeatureEnabled({}))"};
    for (const char* chunk : refused)
    {
        mScriptErrors = 0;
        EXPECT_EQ(Run(std::string("return ") + chunk), "0") << chunk;
        EXPECT_EQ(mScriptErrors, 1) << chunk;
    }
    mScriptErrors = 0;
    Run("RenderSetFeatureEnabled('ssao', false)");
    EXPECT_EQ(mScriptErrors, 1);
    EXPECT_EQ(RenderFeatures::GetDisabledMask(), disabled);
}

TEST_F(RenderScriptFunctionsTest, TheScaleIsHeldBetweenATenthAndOne)
{
    struct Case
    {
        const char* argument;
        float scale;
    };
    const Case cases[] = {{"2", 1.0f},   {"0", 0.1f},   {"0.5", 0.5f},  {"-3", 0.1f},   {"0.05", 0.1f},
                          {"'x'", 0.1f}, {"0/0", 0.1f}, {"1e9", 1.0f},  {"1", 1.0f},    {"0.1", 0.1f},
                          {"nil", 0.1f}, {"1/0", 1.0f}, {"-1/0", 0.1f}, {"0.25", 0.25f}};
    for (const Case& c : cases)
    {
        Run(std::string("RenderSetScale(") + c.argument + ")");
        EXPECT_FLOAT_EQ(RenderFeatures::GetResolutionScale(), c.scale) << c.argument;
        EXPECT_FLOAT_EQ(Number("return RenderGetScale()"), c.scale) << c.argument;
    }
}

TEST_F(RenderScriptFunctionsTest, AResolutionSetsATargetHeightOfAtLeast100)
{
    RenderDevice::SetRenderViewSize(1280, 800);
    struct Case
    {
        const char* argument;
        float scale; // the target height over the view's 800
    };
    const Case cases[] = {{"400", 0.5f},           {"50", 100.0f / 800.0f},
                          {"-7", 100.0f / 800.0f}, {"0/0", 100.0f / 800.0f},
                          {"2000", 1.0f},          {"1e9", 1.0f}};
    for (const Case& c : cases)
    {
        Run(std::string("RenderSetScale(0.3) RenderSetScaleForResolution(") + c.argument + ")");
        EXPECT_TRUE(RenderFeatures::IsResolutionScaled()) << c.argument;
        EXPECT_FLOAT_EQ(Number("return RenderGetScale()"), c.scale) << c.argument;
    }
    // A fixed scale forgets the target again.
    Run("RenderSetScale(0.75)");
    EXPECT_FLOAT_EQ(RenderFeatures::GetResolutionScale(), 0.75f);
}

TEST_F(RenderScriptFunctionsTest, TheDelayKeepsTheLargerCountAndRenderingWaitsForIt)
{
    ResetRenderDelayFrames();
    EXPECT_EQ(Run("return tostring(RenderIsRendering())"), "true");
    Run("RenderDelay(3) RenderDelay(1)");
    EXPECT_EQ(GetRenderDelayFrames(), 3);
    Run("RenderDelay(-5) RenderDelay(0/0) RenderDelay('x') RenderDelay(2.9)");
    EXPECT_EQ(GetRenderDelayFrames(), 3);
    for (int skipped = 0; skipped < 3; ++skipped)
    {
        EXPECT_EQ(Run("return tostring(RenderIsRendering())"), "false") << skipped;
        EXPECT_TRUE(TakeRenderDelayFrame());
    }
    EXPECT_EQ(Run("return tostring(RenderIsRendering())"), "true");
    Run("RenderDelay(4.7)");
    EXPECT_EQ(GetRenderDelayFrames(), 4);
    Run("RenderDelay(1e9)");
    EXPECT_EQ(GetRenderDelayFrames(), 1000000000);
    ResetRenderDelayFrames();

    Run("RenderEnable(false)");
    EXPECT_FALSE(IsRenderEnabled());
    EXPECT_EQ(Run("return tostring(RenderIsRendering())"), "false");
    Run("RenderEnable(true)");
    EXPECT_TRUE(IsRenderEnabled());
    EXPECT_EQ(Run("return tostring(RenderIsRendering())"), "true");
}

bool gPaused = false;
int gRenders = 0;
bool PausedForTest()
{
    return gPaused;
}
bool RenderForTest()
{
    ++gRenders;
    return true;
}

TEST_F(RenderScriptFunctionsTest, RenderRunsTheShellsStepAndAPausedRenderThreadIsNotRendering)
{
    RenderControlSlots& slots = GetRenderControlSlots();
    const RenderControlSlots saved = slots;
    slots.render = &RenderForTest;
    slots.isRenderThreadPaused = &PausedForTest;
    // A camera change of an earlier test may have left frames of render delay.
    ResetRenderDelayFrames();
    gRenders = 0;
    EXPECT_EQ(Run("return table.concat({Render('a', 2)}, ',')"), "a,2");
    EXPECT_EQ(gRenders, 1);
    gPaused = true;
    EXPECT_EQ(Run("return tostring(RenderIsRendering())"), "false");
    gPaused = false;
    EXPECT_EQ(Run("return tostring(RenderIsRendering())"), "true");
    slots = saved;
}

TEST_F(RenderScriptFunctionsTest, SixteenByNineIsForcedWhateverTheArgument)
{
    RenderDevice::SetForce16By9AspectRatio(false);
    RenderDevice::SetAspectRatio(1.25f);
    Run("RenderForce_16_by_9_AspectRatio(false)");
    EXPECT_TRUE(RenderDevice::GetForce16By9AspectRatio());
    EXPECT_FLOAT_EQ(RenderDevice::GetAspectRatio(), 16.0f / 9.0f);
    Run("RenderSetAspectRatio(1.5)");
    EXPECT_FLOAT_EQ(RenderDevice::GetAspectRatio(), 1.5f);
    EXPECT_TRUE(RenderDevice::AreDeviceSettingsDirty());
}

TEST_F(RenderScriptFunctionsTest, ResolutionsAreTheViewsAndTheBackBuffersAsVector2Tables)
{
    RenderDevice::SetRenderViewSize(960, 540);
    int32_t backWidth = 0;
    int32_t backHeight = 0;
    RenderDevice::GetBackBufferSize(backWidth, backHeight);
    EXPECT_EQ(Run("local v = RenderGetScreenResolution() return v.x .. 'x' .. v.y"), "960x540");
    EXPECT_EQ(Run("local v = RenderGetDeviceResolution() return v.x .. 'x' .. v.y"),
              std::to_string(backWidth) + "x" + std::to_string(backHeight));
    EXPECT_FLOAT_EQ(Number("return RenderGetAspectRatio()"), RenderDevice::GetRenderViewAspect());
    // No swap chain: no display modes, so nothing is returned.
    ASSERT_FALSE(RenderDevice::HasSwapChain());
    EXPECT_EQ(Run("return select('#', RenderGetDisplayResolutions())"), "0");
    // Without a game window the sizes are left alone.
    ASSERT_EQ(RenderDevice::GetGameWindow(), 0u);
    const Vector2 window = RenderDevice::GetWindowSize();
    Run("RenderSetScreenSize(1024, 768)");
    EXPECT_EQ(RenderDevice::GetWindowSize().x, window.x);
    EXPECT_EQ(RenderDevice::GetWindowSize().y, window.y);
}

TEST_F(RenderScriptFunctionsTest, TheAgentsAfterEffectTakesTheSelectableSwitch)
{
    Scene* scene = mScenes.Make("render_script.scene");
    Handle<PropertySet> moduleSet = scenetest::MakeClassSet("render_script_after_effect.prop");
    moduleSet.GetObject()->SetKeyValue(Symbol("Selectable"), false);
    Agent* agent = scenetest::SceneHolder::AddAgent(scene, "Lamp", moduleSet);
    ASSERT_NE(agent, nullptr);
    Agent* plain = scenetest::SceneHolder::AddAgent(scene, "Plain");
    ASSERT_NE(plain, nullptr);
    AfterEffect* effect = AttachAfterEffect(agent, moduleSet);
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->mSelectable);
    Run("RenderSetAgentSelectableAE('Lamp', true)");
    EXPECT_TRUE(effect->mSelectable);
    Run("RenderSetAgentSelectableAE('Lamp', false)");
    EXPECT_FALSE(effect->mSelectable);
    // An agent without one, and no agent at all: nothing happens.
    Run("RenderSetAgentSelectableAE('Plain', true) RenderSetAgentSelectableAE('Nobody', true)");
    EXPECT_FALSE(effect->mSelectable);
    moduleSet.GetObject()->ClearKeys(true);
}

TEST_F(RenderScriptFunctionsTest, NamesKeptFromOtherPlatformsAnswerTheirFixedValues)
{
    struct Case
    {
        const char* chunk;
        const char* result;
    };
    const Case cases[] = {
        {"return select('#', ScreenShot('a.png'))", "0"},
        {"RenderSetGamma(2) return RenderGetGamma()", "0.5"},
        {"return tostring(TestResolution(1920, 1080))", "false"},
        {"return RenderGetQualityLevel()", "0"},
        {"return select('#', RenderSetQualityLevel(3))", "0"},
        {"return tostring(RenderFullscreenTexture('x', true))", "false"},
        {"return tostring(RenderFullscreenTexture())", "false"},
        {"return table.concat({RenderReset(1, 'b')}, ',')", "1,b"},
        {"return select('#', RenderReset())", "0"},
        {"return select('#', RenderLightmaps(true))", "0"},
        {"return select('#', RenderPreloadShader('x'))", "0"},
        {"return select('#', RenderAfterEffectsOnOff(true))", "0"},
        {"return select('#', RenderSetFXShadowsRenderingQuality(2))", "0"},
        {"return select('#', RenderSetFXToonRenderingQuality(2))", "0"},
        {"return select('#', RenderSetSelectDimAmountAE(0.5))", "0"},
        {"return select('#', ResetShaderEmulation())", "0"},
        {"return select('#', RenderSetIphoneEmulation(1))", "0"},
        {"return select('#', RenderUseLightsRadiusForDistances(true))", "0"},
        {"return select('#', RenderSetRebootTexture('t'))", "0"},
    };
    const int32_t level = RenderFeatures::GetQualityLevel();
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.chunk), c.result) << c.chunk;
    EXPECT_EQ(RenderFeatures::GetQualityLevel(), level);
    EXPECT_EQ(mScriptErrors, 0);
}

TEST_F(RenderScriptFunctionsTest, TextureQualityAndThreadedRenderingReachTheDevice)
{
    const int32_t quality = RenderDevice::GetTextureQuality();
    const int32_t changes = RenderDevice::GetTextureQualityChanges();
    Run("RenderSetTextureQuality(2.9)");
    EXPECT_EQ(RenderDevice::GetTextureQuality(), 2);
    // The same quality again asks no texture to reload.
    Run("RenderSetTextureQuality(2)");
    EXPECT_EQ(RenderDevice::GetTextureQualityChanges(), changes + (quality == 2 ? 0 : 1));
    RenderDevice::SetTextureQuality(quality);

    const bool threaded = RenderThread::IsMultithreadEnabled();
    Run("RenderSetMultithreadEnable(false)");
    EXPECT_FALSE(RenderThread::IsMultithreadEnabled());
    Run("RenderSetMultithreadEnable(true)");
    EXPECT_TRUE(RenderThread::IsMultithreadEnabled());
    RenderThread::SetMultithreadEnabled(threaded);
    // Without a render thread the dump hands nothing over and lists an empty pool.
    EXPECT_EQ(Run("return select('#', RenderTargetDebugDump())"), "0");
    EXPECT_EQ(mScriptErrors, 0);
}

} // namespace
