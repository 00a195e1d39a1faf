// The shadow cache's settings by render quality level, and the shadow-map edge a light's coverage
// asks for.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "scene/light/ShadowCacheSettings.h"

namespace
{

struct SettingsCase
{
    int32_t mLevel;
    bool mbForce;
    int32_t mSliceSize;
    int32_t mSliceCount;
    bool mbFlag;
};

TEST(ShadowCacheSettingsTest, EachLevelGivesItsSliceSizeCountAndFlag)
{
    RenderFeatures::Create();
    const int32_t lowerFormat = RenderDevice::HasCapability(10) ? 20 : 16;
    const SettingsCase cases[] = {
        {0, false, 1024, 16, true}, {0, true, 1024, 16, true},  {1, false, 1024, 12, false},
        {2, false, 800, 8, false},  {-1, false, 800, 8, false}, {3, false, 0, 0, false},
    };
    for (const SettingsCase& c : cases)
    {
        SCOPED_TRACE(c.mLevel);
        EnvLightShadowCacheSettings settings;
        settings.mFormat = 99;
        GetEnvLightShadowCacheSettings(settings, c.mLevel, c.mbForce);
        EXPECT_EQ(settings.mSliceSize, c.mSliceSize);
        EXPECT_EQ(settings.mSliceCount, c.mSliceCount);
        EXPECT_EQ(settings.mbFlag, c.mbFlag);
        const int32_t format = c.mLevel == 3 ? -1 : c.mLevel == 0 ? (c.mbForce ? 6 : 14) : lowerFormat;
        EXPECT_EQ(settings.mFormat, format);
    }
    RenderFeatures::Destroy();
}

TEST(ShadowCacheSettingsTest, HighShadowsFeatureTakesTheHighFormatAtLevelZero)
{
    RenderFeatures::Create();
    RenderFeatures::SetFeatureEnabled(eRenderFeature_ShadowsHQ, true);
    EnvLightShadowCacheSettings settings;
    GetEnvLightShadowCacheSettings(settings, 0, false);
    EXPECT_EQ(settings.mFormat, RenderFeatures::IsEnabled(eRenderFeature_ShadowsHQ) ? 6 : 14);
    RenderFeatures::Destroy();
}

TEST(ShadowCacheSettingsTest, ResolutionFromCoverageScalesTheRootByQuality)
{
    EXPECT_FLOAT_EQ(ShadowResolutionFromCoverage(1, 4.0f), 64.0f);
    EXPECT_FLOAT_EQ(ShadowResolutionFromCoverage(0, 4.0f), 32.0f);
    EXPECT_FLOAT_EQ(ShadowResolutionFromCoverage(2, 0.25f), 32.0f);
    EXPECT_EQ(ShadowResolutionFromCoverage(3, 4.0f), 0.0f);
    EXPECT_EQ(ShadowResolutionFromCoverage(-1, 4.0f), 0.0f);
    EXPECT_EQ(ShadowResolutionFromCoverage(1, -4.0f), 0.0f);
    EXPECT_EQ(ShadowResolutionFromCoverage(1, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

} // namespace
