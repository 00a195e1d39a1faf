// The render feature table: level masks from the platform feature mask, the level each platform
// starts at, switching features, the quality level and the resolution scale.

#include <cmath>
#include <string>

#include "RenderConfigTestSupport.h"
#include "render/config/PostEffectTable.h"

namespace
{
using RenderFeaturesTest = RenderConfigTest;

TEST_F(RenderFeaturesTest, LevelMasksFollowThePlatformFeatureBits)
{
    struct Case
    {
        std::initializer_list<int32_t> missing;
        uint32_t high, mid, mid2, low;
    };
    const Case cases[] = {
        {{}, 0x79FF, 0x1ED7, 0x1ED7, 0x7FD7},          {{2}, 0x78FF, 0x1ED7, 0x1ED7, 0x7ED7},
        {{19}, 0x79FF, 0x18D7, 0x18D7, 0x7FD7},        {{18}, 0x79FF, 0x1E97, 0x1E97, 0x7FD7},
        {{2, 18, 19}, 0x78FF, 0x1897, 0x1897, 0x7ED7},
    };
    for (const Case& c : cases)
    {
        SetBackEndFeaturesWithout(c.missing);
        RenderFeatures::Create();
        EXPECT_EQ(RenderFeatures::GetLevelMask(eRenderQuality_High), c.high);
        EXPECT_EQ(RenderFeatures::GetLevelMask(eRenderQuality_Mid), c.mid);
        EXPECT_EQ(RenderFeatures::GetLevelMask(eRenderQuality_Mid2), c.mid2);
        EXPECT_EQ(RenderFeatures::GetLevelMask(eRenderQuality_Low), c.low);
        EXPECT_EQ(RenderFeatures::GetLevelMask(4), 0u);
        EXPECT_EQ(RenderFeatures::GetLevelMask(-1), 0u);
        RenderFeatures::Destroy();
    }
}

TEST_F(RenderFeaturesTest, AFreshTableOnThePCStartsAtHighWithHighQualityShadowsOff)
{
    RenderFeatures::Create();
    EXPECT_EQ(RenderFeatures::GetQualityLevel(), eRenderQuality_High);
    EXPECT_EQ(RenderFeatures::GetDisabledMask(), 1u << eRenderFeature_ShadowsHQ);
    const int32_t shadowsHQ = RenderFeatures::GetFeatureIndex(Symbol("shadowshq"));
    EXPECT_EQ(shadowsHQ, 2);
    EXPECT_TRUE(RenderFeatures::IsSupported(shadowsHQ));
    EXPECT_FALSE(RenderFeatures::IsEnabled(shadowsHQ));
    EXPECT_TRUE(RenderFeatures::AreShadowsEnabled());
    for (const char* name : {"shadowlineardepth", "particlelineardepth"})
        EXPECT_FALSE(RenderFeatures::IsSupported(RenderFeatures::GetFeatureIndex(Symbol(name)))) << name;
    RenderFeatures::SetQualityLevel(eRenderQuality_Low);
    for (const char* name : {"dof", "motionblur"})
        EXPECT_FALSE(RenderFeatures::IsSupported(RenderFeatures::GetFeatureIndex(Symbol(name)))) << name;
    // Names round trip through their indices.
    for (int32_t index = 0; index < eRenderFeature_Count; ++index)
        EXPECT_EQ(RenderFeatures::GetFeatureIndex(RenderFeatures::GetFeatureName(index)), index);
    EXPECT_EQ(RenderFeatures::GetFeatureIndex(Symbol("computecullshadows")), eRenderFeature_ComputeCullShadows);
}

TEST_F(RenderFeaturesTest, EachPlatformStartsAtTheFirstLevelItAllows)
{
    struct Case
    {
        int32_t platform;
        int32_t level;
    };
    // None, All, PC, Wii, Xbox, PS3, Mac, iPhone, Android, Vita, Linux, PS4, XBOne, WiiU, Win10, out of range.
    const Case cases[] = {{0, -1}, {1, -1}, {2, 0},  {3, -1}, {4, 3},  {5, 3},  {6, 1},   {7, 1},  {8, 2},
                          {9, 3},  {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, -1}, {-1, -1}};
    for (const Case& c : cases)
    {
        const uint32_t generation = GetPostEffectTableGeneration();
        RenderFeatures::CreateForPlatform(c.platform);
        EXPECT_EQ(RenderFeatures::GetQualityLevel(), c.level) << c.platform;
        // The tables are built only when a level was chosen.
        EXPECT_EQ(GetPostEffectTableGeneration() - generation, c.level >= 0 ? 1u : 0u) << c.platform;
        if (c.level < 0)
        {
            for (int32_t index = 0; index < eRenderFeature_Count; ++index)
            {
                EXPECT_FALSE(RenderFeatures::IsEnabled(index));
                EXPECT_FALSE(RenderFeatures::IsSupported(index));
            }
        }
        RenderFeatures::Destroy();
    }
}

TEST_F(RenderFeaturesTest, CreatingTwiceKeepsTheFirstTable)
{
    RenderFeatures::Create();
    RenderFeatures::SetQualityLevel(eRenderQuality_Mid);
    RenderFeatures::Create();
    EXPECT_EQ(RenderFeatures::GetQualityLevel(), eRenderQuality_Mid);
    // A table made again after it went starts over.
    RenderFeatures::Destroy();
    RenderFeatures::Create();
    EXPECT_EQ(RenderFeatures::GetQualityLevel(), eRenderQuality_High);
}

TEST_F(RenderFeaturesTest, OnlyARealLevelChangeRebuildsTheTables)
{
    RenderFeatures::Create();
    struct Case
    {
        int32_t request;
        int32_t level;
        uint32_t rebuilds;
    };
    // Scripts reach the setter with any number: only 0 to 3 are levels.
    const Case cases[] = {{0, 0, 0}, {7, 0, 0}, {4, 0, 0}, {-1, 0, 0}, {-5, 0, 0},
                          {2, 2, 1}, {2, 2, 0}, {3, 3, 1}, {1, 1, 1}};
    for (const Case& c : cases)
    {
        const uint32_t generation = GetPostEffectTableGeneration();
        RenderFeatures::SetQualityLevel(c.request);
        EXPECT_EQ(RenderFeatures::GetQualityLevel(), c.level) << c.request;
        EXPECT_EQ(GetPostEffectTableGeneration() - generation, c.rebuilds) << c.request;
    }
}

TEST_F(RenderFeaturesTest, SwitchingAFeatureRefreshesTheScenesOnlyOnARealChange)
{
    RenderFeatures::Create();
    const int32_t glow = RenderFeatures::GetFeatureIndex(Symbol("glow"));
    RenderFeatures::SetFeatureEnabled(glow, true);
    EXPECT_TRUE(GetRenderConfigSceneCalls().renderFlags.empty());
    RenderFeatures::SetFeatureEnabled(glow, false);
    EXPECT_FALSE(RenderFeatures::IsEnabled(glow));
    EXPECT_TRUE(RenderFeatures::IsSupported(glow));
    RenderFeatures::SetFeatureEnabled(glow, false);
    RenderFeatures::SetFeatureEnabled(eRenderFeature_ShadowsHQ, true);
    EXPECT_TRUE(RenderFeatures::IsEnabled(eRenderFeature_ShadowsHQ));
    EXPECT_EQ(GetRenderConfigSceneCalls().renderFlags, (std::vector<uint32_t>{0x1FF, 0x1FF}));
    // A feature switched on that the level does not support stays off.
    RenderFeatures::SetQualityLevel(eRenderQuality_Low);
    RenderFeatures::SetFeatureEnabled(eRenderFeature_DOF, true);
    EXPECT_FALSE(RenderFeatures::IsEnabled(eRenderFeature_DOF));
}

// Every feature is enabled exactly when its level supports it and it is not switched off, through
// level changes and switches in either order.
TEST_F(RenderFeaturesTest, EnabledIsSupportedAndNotSwitchedOffAfterEveryChange)
{
    RenderFeatures::Create();
    const auto expectConsistent = [](const char* step) {
        for (int32_t index = 0; index < eRenderFeature_Count; ++index)
            EXPECT_EQ(RenderFeatures::IsEnabled(index),
                      RenderFeatures::IsSupported(index) && (RenderFeatures::GetDisabledMask() & (1u << index)) == 0)
                << step << ", feature " << index;
    };
    expectConsistent("fresh");
    RenderFeatures::SetFeatureEnabled(eRenderFeature_Glow, false);
    expectConsistent("glow off");
    RenderFeatures::SetQualityLevel(eRenderQuality_Low);
    expectConsistent("low");
    RenderFeatures::SetFeatureEnabled(eRenderFeature_ShadowsHQ, true);
    RenderFeatures::SetFeatureEnabled(eRenderFeature_Glow, true);
    expectConsistent("switched on at low");
    RenderFeatures::SetQualityLevel(eRenderQuality_Mid);
    expectConsistent("mid");
    RenderFeatures::SetQualityLevel(eRenderQuality_High);
    expectConsistent("high");
    EXPECT_TRUE(RenderFeatures::IsEnabled(eRenderFeature_ShadowsHQ));
}

TEST_F(RenderFeaturesTest, UnknownFeaturesAndAMissingTableAnswerNo)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "no table" : "table");
        const int32_t unknown = RenderFeatures::GetFeatureIndex(Symbol("bloom"));
        EXPECT_EQ(unknown, -1);
        for (int32_t index : {unknown, int32_t{eRenderFeature_Count}, 31, -7})
        {
            EXPECT_FALSE(RenderFeatures::IsEnabled(index));
            EXPECT_FALSE(RenderFeatures::IsSupported(index));
            RenderFeatures::SetFeatureEnabled(index, false);
        }
        EXPECT_TRUE(GetRenderConfigSceneCalls().renderFlags.empty());
        RenderFeatures::Create();
    }
    RenderFeatures::Destroy();
    EXPECT_FALSE(RenderFeatures::Exists());
    EXPECT_EQ(RenderFeatures::GetQualityLevel(), -1);
    EXPECT_EQ(RenderFeatures::GetFeatureIndex(Symbol("shadows")), -1);
    EXPECT_FALSE(RenderFeatures::AreShadowsEnabled());
    EXPECT_FALSE(RenderFeatures::GetCapability7AtLevel0());
    EXPECT_EQ(RenderFeatures::GetResolutionScale(), 1.0f);
    EXPECT_FALSE(RenderFeatures::IsResolutionScaled());
    RenderFeatures::SetQualityLevel(1);
    EXPECT_EQ(RenderFeatures::GetQualityLevel(), -1);
}

TEST_F(RenderFeaturesTest, TheResolutionScaleHasOneAxis)
{
    RenderFeatures::Create();
    EXPECT_EQ(RenderFeatures::GetResolutionScale(), 1.0f);
    EXPECT_FALSE(RenderFeatures::IsResolutionScaled());
    struct Case
    {
        int32_t viewHeight;
        int32_t targetHeight;
        float scale;
    };
    const Case cases[] = {{1080, 540, 0.5f}, {1080, 2000, 1.0f}, {1080, 1080, 1.0f}, {720, 360, 0.5f}, {0, 540, 1.0f}};
    for (const Case& c : cases)
    {
        RenderDevice::SetRenderViewSize(1920, c.viewHeight);
        RenderFeatures::SetTargetHeight(c.targetHeight);
        EXPECT_EQ(RenderFeatures::GetResolutionScale(), c.scale) << c.viewHeight << " " << c.targetHeight;
        EXPECT_TRUE(RenderFeatures::IsResolutionScaled());
    }
    // A fixed scale forgets the target height and is not clamped here.
    RenderFeatures::SetResolutionScale(2.5f);
    EXPECT_EQ(RenderFeatures::GetResolutionScale(), 2.5f);
    EXPECT_FALSE(RenderFeatures::IsResolutionScaled());
    RenderFeatures::SetResolutionScale(0.75f);
    EXPECT_TRUE(RenderFeatures::IsResolutionScaled());
    // And a target height puts the fixed scale back to 1.
    RenderFeatures::SetTargetHeight(0);
    EXPECT_EQ(RenderFeatures::GetResolutionScale(), 1.0f);
    EXPECT_FALSE(RenderFeatures::IsResolutionScaled());
}

TEST_F(RenderFeaturesTest, NamesAndFixedTests)
{
    const std::pair<int32_t, const char*> names[] = {{0, "High"}, {1, "Mid"},   {2, "Mid2"},
                                                     {3, "Low"},  {-1, "None"}, {4, "None"}};
    for (const auto& [level, name] : names)
        EXPECT_STREQ(GetRenderQualityName(level), name);
    EXPECT_EQ(GetRenderPlatformLevel(), 8);
    EXPECT_TRUE(RenderDevice::IsAtLeastLevel7());
    EXPECT_TRUE(RenderDevice::IsAboveLevel6());
    EXPECT_TRUE(IsLightEnvQualityMode3(3));
    EXPECT_FALSE(IsLightEnvQualityMode3(2));
    RenderFeatures::Create();
    EXPECT_TRUE(RenderFeatures::GetCapability7AtLevel0());
    EXPECT_FALSE(RenderFeatures::GetCapability9AtLevel0());
    RenderFeatures::SetQualityLevel(eRenderQuality_Mid);
    EXPECT_FALSE(RenderFeatures::GetCapability7AtLevel0());
}

TEST_F(RenderFeaturesTest, DeviceRecordKeepsItsBitsApart)
{
    RenderDevice::ClearPlatformFeatures();
    RenderDevice::SetPlatformFeature(19);
    RenderDevice::SetPlatformFeature(19);
    RenderDevice::SetPlatformFeature(32);
    RenderDevice::SetPlatformFeature(-1);
    EXPECT_EQ(RenderDevice::GetPlatformFeatureMask(), 1u << 19);
    EXPECT_FALSE(RenderDevice::HasPlatformFeature(40));
    // The capability bits do not follow the platform features.
    for (int32_t bit : {0, 3, 4, 6, 7, 8, 10})
        EXPECT_TRUE(RenderDevice::HasCapability(bit)) << bit;
    for (int32_t bit : {1, 2, 5, 9, 11, 19, 32, -1})
        EXPECT_FALSE(RenderDevice::HasCapability(bit)) << bit;
}
} // namespace
