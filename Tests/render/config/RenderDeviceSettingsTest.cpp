// The device settings: the render view of a back buffer with and without a forced aspect ratio, the
// settings that mark the device dirty, the background colour in linear space, texture quality, and
// the five device keys of the preferences, including values of the wrong type or out of range.

#include "RenderConfigTestSupport.h"

#include "core/math/Color.h"
#include "core/text/String.h"

#include <cmath>
#include <thread>

namespace
{

class RenderDeviceSettingsTest : public RenderConfigTest
{
protected:
    void SetUp() override
    {
        RenderConfigTest::SetUp();
        RenderDevice::SetAspectRatio(RenderDevice::GetDefaultAspectRatio());
        RenderDevice::SetForce16By9AspectRatio(false);
        RenderDevice::SetDeviceSettingsDirty(false);
    }
    void TearDown() override
    {
        RenderDevice::SetForce16By9AspectRatio(false);
        RenderDevice::SetBackBufferSize(0, 0);
        RenderDevice::SetDeviceSettingsDirty(false);
        RenderDevice::SetBackgroundColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
        RenderDevice::SetTextureQuality(0);
        RenderConfigTest::TearDown();
    }
};

TEST_F(RenderDeviceSettingsTest, RenderViewOfABackBuffer)
{
    const struct
    {
        bool force;
        int32_t backWidth, backHeight;
        int32_t viewWidth, viewHeight, x, y;
    } cases[] = {
        {true, 1920, 1200, 1920, 1080, 0, 60},  // too tall: letterbox
        {true, 2560, 1080, 1920, 1080, 320, 0}, // too wide: pillarbox
        {true, 1366, 768, 1366, 768, 0, 0},     // 1.7786 is within 0.01 of 16/9
        {true, 2561, 1080, 1920, 1080, 320, 0}, // an odd difference truncates
        {false, 1920, 1200, 1920, 1200, 0, 0},  {true, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        RenderDevice::SetForce16By9AspectRatio(c.force);
        RenderDevice::SetBackBufferSize(c.backWidth, c.backHeight);
        int32_t w = -1, h = -1, x = -1, y = -1;
        RenderDevice::GetBackBufferSize(w, h);
        EXPECT_EQ(w, c.backWidth);
        EXPECT_EQ(h, c.backHeight);
        RenderDevice::GetRenderViewSize(w, h);
        RenderDevice::GetRenderViewOffset(x, y);
        EXPECT_EQ(w, c.viewWidth) << c.backWidth << " x " << c.backHeight;
        EXPECT_EQ(h, c.viewHeight) << c.backWidth << " x " << c.backHeight;
        EXPECT_EQ(x, c.x) << c.backWidth << " x " << c.backHeight;
        EXPECT_EQ(y, c.y) << c.backWidth << " x " << c.backHeight;
    }
    RenderDevice::SetForce16By9AspectRatio(true);
    RenderDevice::SetBackBufferSize(1920, 1200);
    float rw = 0, rh = 0, rx = 0, ry = 0;
    RenderDevice::GetRenderViewRect(rw, rh, rx, ry);
    EXPECT_FLOAT_EQ(rw, 1.0f);
    EXPECT_FLOAT_EQ(rh, 0.9f);
    EXPECT_FLOAT_EQ(rx, 0.0f);
    EXPECT_FLOAT_EQ(ry, 0.05f);
    EXPECT_FLOAT_EQ(RenderDevice::GetRenderViewAspect(), 1920.0f / 1080.0f);
    EXPECT_FLOAT_EQ(RenderDevice::GetDefaultAspectRatio(), 1.7777778f);
}

TEST_F(RenderDeviceSettingsTest, AspectChangesMarkTheSettingsDirty)
{
    RenderDevice::SetBackBufferSize(1920, 1080); // applies 16/9
    RenderDevice::SetAspectRatio(RenderDevice::GetDefaultAspectRatio());
    EXPECT_FALSE(RenderDevice::AreDeviceSettingsDirty()) << "the applied ratio again";
    RenderDevice::SetAspectRatio(4.0f / 3.0f);
    EXPECT_TRUE(RenderDevice::AreDeviceSettingsDirty());
    RenderDevice::SetDeviceSettingsDirty(false);
    RenderDevice::SetForce16By9AspectRatio(false);
    EXPECT_FALSE(RenderDevice::AreDeviceSettingsDirty()) << "unchanged";
    RenderDevice::SetForce16By9AspectRatio(true);
    EXPECT_TRUE(RenderDevice::AreDeviceSettingsDirty());
    // The back buffer applies the new ratio: 1920 x 1080 at 4:3 is pillarboxed to 1440 wide.
    RenderDevice::SetBackBufferSize(1920, 1080);
    int32_t w = 0, h = 0;
    RenderDevice::GetRenderViewSize(w, h);
    EXPECT_EQ(w, 1440);
    EXPECT_EQ(h, 1080);
    RenderDevice::SetAspectRatio(RenderDevice::GetDefaultAspectRatio());
}

TEST_F(RenderDeviceSettingsTest, BackgroundColourIsLinearOnThisDeviceAndKeepsItsAlpha)
{
    ASSERT_TRUE(RenderDevice::IsAboveLevel6());
    RenderDevice::SetBackgroundColor(Color(0.5f, 0.5f, 0.5f, 1.0f));
    const Color color = RenderDevice::GetBackgroundColor();
    const float linear = std::pow(0.5f, 2.2f);
    EXPECT_NEAR(color.r, 0.2176f, 1e-4f);
    EXPECT_FLOAT_EQ(color.g, linear);
    EXPECT_FLOAT_EQ(color.b, linear);
    EXPECT_EQ(color.a, 0.0f) << "the alpha is never set";
}

// Each thread remembers its last conversion: a change must never be answered with the old colour,
// on the thread that read it nor on another.
TEST_F(RenderDeviceSettingsTest, BackgroundColourFollowsEveryChangeOnEveryThread)
{
    ASSERT_TRUE(RenderDevice::IsAboveLevel6());
    const float kSteps[] = {0.5f, 0.5f, 0.25f, 0.0f, 1.0f, 0.25f};
    for (float step : kSteps)
    {
        RenderDevice::SetBackgroundColor(Color(step, 1.0f - step, step, 1.0f));
        const Color here = RenderDevice::GetBackgroundColor();
        Color there;
        std::thread other([&] { there = RenderDevice::GetBackgroundColor(); });
        other.join();
        for (const Color& color : {here, there})
        {
            EXPECT_FLOAT_EQ(color.r, std::pow(step, 2.2f)) << step;
            EXPECT_FLOAT_EQ(color.g, std::pow(1.0f - step, 2.2f)) << step;
            EXPECT_FLOAT_EQ(color.b, std::pow(step, 2.2f)) << step;
        }
    }
}

TEST_F(RenderDeviceSettingsTest, TextureQualityChangesOnlyWhenItDiffersAndStaysInRange)
{
    const int32_t changes = RenderDevice::GetTextureQualityChanges();
    RenderDevice::SetTextureQuality(2);
    RenderDevice::SetTextureQuality(2);
    EXPECT_EQ(RenderDevice::GetTextureQuality(), 2);
    EXPECT_EQ(RenderDevice::GetTextureQualityChanges(), changes + 1);
    RenderDevice::SetTextureQuality(-5);
    EXPECT_EQ(RenderDevice::GetTextureQuality(), 0);
    RenderDevice::SetTextureQuality(1000);
    EXPECT_EQ(RenderDevice::GetTextureQuality(), 13);
}

TEST_F(RenderDeviceSettingsTest, DeviceKeysTakeEffectAtInstallationAndOnChange)
{
    mPrefs.SetKeyValue(Symbol("FX anti-aliasing"), true);
    mPrefs.SetKeyValue(Symbol("FX anti-aliasing Type"), 2);
    mPrefs.SetKeyValue(Symbol("FX Brush Quality"), 3);
    mPrefs.SetKeyValue(Symbol("Background Color"), Color(0.25f, 0.5f, 1.0f, 0.75f));
    mPrefs.SetKeyValue(Symbol("Texture Quality"), 1);
    PropertySet::ProcessModifiedSets();
    RenderDevice::InstallSettingCallbacks(mPrefs);
    RenderDevice::InstallSettingCallbacks(mPrefs); // once only
    EXPECT_TRUE(RenderDevice::GetFXAntiAliasing());
    EXPECT_EQ(RenderDevice::GetFXAntiAliasingType(), 2);
    EXPECT_EQ(RenderDevice::GetFXBrushQuality(), 3);
    EXPECT_EQ(RenderDevice::GetTextureQuality(), 1);
    EXPECT_FLOAT_EQ(RenderDevice::GetBackgroundColor().b, 1.0f);
    EXPECT_EQ(RenderDevice::GetBackgroundColor().a, 0.0f);

    SetPref("FX Brush Quality", 1);
    EXPECT_EQ(RenderDevice::GetFXBrushQuality(), 1);
    SetPref("Texture Quality", 99); // out of range
    EXPECT_EQ(RenderDevice::GetTextureQuality(), 13);

    // Values of another type than the setter takes are ignored, not read as that type.
    SetPref("Texture Quality", 2.5f);
    SetPref("FX anti-aliasing Type", String("FXAA"));
    SetPref("Background Color", true);
    SetPref("FX anti-aliasing", 0);
    EXPECT_EQ(RenderDevice::GetTextureQuality(), 13);
    EXPECT_EQ(RenderDevice::GetFXAntiAliasingType(), 2);
    EXPECT_FLOAT_EQ(RenderDevice::GetBackgroundColor().b, 1.0f);
    EXPECT_TRUE(RenderDevice::GetFXAntiAliasing());
    SetPref("FX anti-aliasing", false);
    EXPECT_FALSE(RenderDevice::GetFXAntiAliasing());
}

TEST_F(RenderDeviceSettingsTest, BackEndEntriesThatDoNothing)
{
    RenderDevice::Reset();
    RenderDevice::SetGamma(2.0f);
    EXPECT_FALSE(RenderDevice::TestResolution(1920, 1080));
}

} // namespace
