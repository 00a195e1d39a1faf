// The render modules' keys: one distinct key per text, whatever its capitals.

#include <gtest/gtest.h>

#include <set>

#include "scene/render/RenderModuleKeys.h"

namespace
{
TEST(RenderModuleKeysTest, EveryKeyIsDistinctAndIgnoresCase)
{
    const Symbol keys[] = {
        ViewportKeys::kOrigin,
        ViewportKeys::kSize,
        ViewportKeys::kCamera,
        ViewportKeys::kRelative,
        EnvLightKeys::kInternalData,
        EnvLightKeys::kType,
        EnvLightKeys::kMobility,
        EnvLightKeys::kColor,
        EnvLightKeys::kIntensity,
        EnvLightKeys::kIntensityDimmer,
        EnvLightKeys::kIntensityDiffuse,
        EnvLightKeys::kIntensitySpecular,
        EnvLightKeys::kNPRBanding,
        EnvLightKeys::kNPRBandThresholds,
        EnvLightKeys::kRadius,
        EnvLightKeys::kWrap,
        EnvLightKeys::kOpacity,
        EnvLightKeys::kDistanceFalloff,
        EnvLightKeys::kPriority,
        EnvLightKeys::kSpotAngleInner,
        EnvLightKeys::kSpotAngleOuter,
        EnvLightKeys::kShadowType,
        EnvLightKeys::kShadowQuality,
        EnvLightKeys::kShadowSoftness,
        EnvLightKeys::kShadowNearClip,
        EnvLightKeys::kShadowDepthBias,
        EnvLightKeys::kShadowGobo,
        EnvLightKeys::kGroups,
        EnvLightKeys::kEnabled,
        EnvLightKeys::kEnabledGroup,
        EnvLightKeys::kLODActive,
        EnvLightKeys::kLODBehavior,
        EnvLightKeys::kHBAOParticipationType,
        LightProbeKeys::kExtentsMin,
        LightProbeKeys::kExtentsMax,
        LightProbeKeys::kLightmapResolutionScale,
        LightProbeKeys::kEnableProbes,
        LightProbeKeys::kExtentsReflection,
        LightProbeKeys::kExportReflectionDDS,
        EnvironmentKeys::kEnabled,
        EnvironmentKeys::kPriority,
        EnvironmentKeys::kFogEnabled,
        EnvironmentKeys::kFogKeyLightEnabled,
        EnvironmentKeys::kFogKeyLightOverrideColor,
        EnvironmentKeys::kFogColor,
        EnvironmentKeys::kFogKeyLightColor,
        EnvironmentKeys::kFogMaxOpacity,
        EnvironmentKeys::kFogStartDistance,
        EnvironmentKeys::kFogHeight,
        EnvironmentKeys::kFogHeightFalloff,
        EnvironmentKeys::kFogDensity,
        EnvironmentKeys::kFogKeyLightPower,
        EnvironmentKeys::kFogKeyLightIntensity,
        EnvironmentKeys::kFogKeyLightStartDistance,
        EnvironmentKeys::kGroups,
        CinLightKeys::kColor,
        CinLightKeys::kIntensity,
        CinLightKeys::kDimmer,
        CinLightKeys::kIntensityDiffuse,
        CinLightKeys::kIntensitySpecular,
        CinLightKeys::kNPRBanding,
        CinLightKeys::kShadowIntensity,
        CinLightKeys::kOpacity,
        CinLightKeys::kWrap,
        CinLightKeys::kNPRBandThresholds,
        CinLightKeys::kEnabled,
        CinLightKeys::kHBAOParticipationType,
        CinLightRigKeys::kLightAgentKey,
        CinLightRigKeys::kLightAgentFill,
        CinLightRigKeys::kLightAgentRim,
        CinLightRigKeys::kIntensityEnvLight,
        CinLightRigKeys::kIntensityCinLight,
        CinLightRigKeys::kShadowMaxDistance,
        CinLightRigKeys::kShadowSoftness,
        CinLightRigKeys::kShadowEnable,
    };
    std::set<uint64_t> seen;
    for (const Symbol& key : keys)
    {
        EXPECT_NE(key, Symbol());
        EXPECT_TRUE(seen.insert(key.GetCRC()).second);
    }
    EXPECT_EQ(Symbol("envlight - spot angle outer"), EnvLightKeys::kSpotAngleOuter);
    EXPECT_EQ(Symbol("ENV - FOG KEYLIGHT START DISTANCE"), EnvironmentKeys::kFogKeyLightStartDistance);
    EXPECT_EQ(Symbol("viewport camera"), ViewportKeys::kCamera);
}
} // namespace
