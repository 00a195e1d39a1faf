#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/effects/EffectFeature.h"
#include "render/effects/EffectFeatureKey.h"
#include "render/effects/EffectQuality.h"
#include "render/effects/EffectTechniqueTables.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>

namespace
{

constexpr int32_t kMesh = 0;
constexpr int32_t kParticle = 1;
constexpr int32_t kSceneSimple = 3;
constexpr int32_t kSceneShadowMap = 12;
constexpr int32_t kOcclusionFilter = 38;

StaticFeatureSet StaticOf(std::initializer_list<EffectFeature> features)
{
    StaticFeatureSet set = 0;
    for (EffectFeature feature : features)
        set |= uint64_t{1} << FeatureIndex(feature);
    return set;
}

DynamicFeatureSet DynamicOf(std::initializer_list<EffectFeature> features)
{
    DynamicFeatureSet set = 0;
    for (EffectFeature feature : features)
        set |= 1u << (FeatureIndex(feature) - kEffectStaticFeatureCount);
    return set;
}

class EffectFeatureKeyTest : public ::testing::Test
{
protected:
    void SetUp() override { BuildRenderTechniqueTables(); }
};

using enum EffectFeature;

} // namespace

TEST(EffectFeatureKeyForms, PartsMoveBetweenTheThreeForms)
{
    EffectFeatureKey key;
    key.Set(FeatureIndex(SKINNING_ON));
    key.Set(FeatureIndex(HBAO_DEINTERLEAVED_4X));      // 45, the last static feature
    key.Set(FeatureIndex(ENV_LIGHT_NPR_DISABLED));     // 46, dynamic bit 0
    key.Set(FeatureIndex(VAR_LINE_STENCIL_MASK_TEST)); // 72, dynamic bit 26
    key.Set(73);                                       // not a feature: ignored
    key.Set(-1);
    EXPECT_EQ(key.GetStaticPart(), (uint64_t{1} << 1) | (uint64_t{1} << 45));
    EXPECT_EQ(key.GetDynamicPart(), 1u | (1u << 26));
    EXPECT_EQ(EffectFeatureKey::FromParts(key.GetStaticPart(), key.GetDynamicPart()), key);
    EXPECT_EQ(key.mWords[2], 1u << 8);
    EXPECT_FALSE(key.Test(73));
    key.Clear(FeatureIndex(SKINNING_ON));
    EXPECT_FALSE(key.Test(FeatureIndex(SKINNING_ON)));
}

TEST_F(EffectFeatureKeyTest, StaticFeaturesAreDroppedByQualityAndRequirement)
{
    struct Case
    {
        StaticFeatureSet wanted;
        int32_t quality;
        StaticFeatureSet kept;
    };
    const Case cases[] = {
        // At High the CPU skinning goes (and with it the single-bone form, in the restarted walk); compute stays.
        {StaticOf({SKINNING_ON, SKINNING_SINGLE, SKINNING_COMPUTE}), kEffectQualityHigh, StaticOf({SKINNING_COMPUTE})},
        // Below High compute skinning goes.
        {StaticOf({SKINNING_ON, SKINNING_SINGLE, SKINNING_COMPUTE}), kEffectQualityMedium,
         StaticOf({SKINNING_ON, SKINNING_SINGLE})},
        {StaticOf({SKINNING_COMPUTE}), kEffectQualityLow, 0},
        {StaticOf({SKINNING_SINGLE}), kEffectQualityMedium2, 0},
        {StaticOf({PARTICLE_ROTATION_3D_TEXTURE, PARTICLE_ROTATION_3D}), kEffectQualityHigh,
         StaticOf({PARTICLE_ROTATION_3D})},
        {StaticOf({PARTICLE_ROTATION_3D_TEXTURE, PARTICLE_ROTATION_3D, PARTICLE_VERTEX_TEXTURE}), kEffectQualityHigh,
         StaticOf({PARTICLE_ROTATION_3D_TEXTURE, PARTICLE_ROTATION_3D, PARTICLE_VERTEX_TEXTURE})},
        // Effect version 1: the static shadow texture never survives.
        {StaticOf({STATIC_SHADOW_TEXTURE, LGT_TEXTURE}), kEffectQualityMedium, StaticOf({LGT_TEXTURE})},
        {StaticOf({POST_NEW_DEPTH_OF_FIELD_MEDIUM_QUALITY}), kEffectQualityLow, 0},
        {StaticOf({POST_NEW_DEPTH_OF_FIELD_MEDIUM_QUALITY}), kEffectQualityMedium2,
         StaticOf({POST_NEW_DEPTH_OF_FIELD_MEDIUM_QUALITY})},
        // A quality out of range answers none.
        {StaticOf({LGT_TEXTURE}), 4, 0},
        {StaticOf({LGT_TEXTURE}), -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EffectFeatureKey::Resolve(c.wanted, c.quality), c.kept) << std::hex << c.wanted << " q" << c.quality;
}

TEST_F(EffectFeatureKeyTest, MaskForEffectKeepsWhatTheTypeAllows)
{
    const StaticFeatureSet wanted = StaticOf({SKINNING_COMPUTE, LGT_TEXTURE, VERTEX_COLOR, PARTICLE_FACING});
    EXPECT_EQ(EffectFeatureKey::MaskForEffect(kMesh, wanted, kEffectQualityHigh),
              StaticOf({SKINNING_COMPUTE, LGT_TEXTURE}));
    EXPECT_EQ(EffectFeatureKey::MaskForEffect(kSceneSimple, wanted, kEffectQualityHigh),
              StaticOf({SKINNING_COMPUTE, VERTEX_COLOR}));
    EXPECT_EQ(EffectFeatureKey::MaskForEffect(kParticle, wanted, kEffectQualityLow), StaticOf({PARTICLE_FACING}));
    EXPECT_EQ(EffectFeatureKey::MaskForEffect(kEffectTypeCount, wanted, kEffectQualityHigh), 0u);
    EXPECT_EQ(EffectFeatureKey::MaskForEffect(-1, wanted, kEffectQualityHigh), 0u);
    EXPECT_EQ(EffectFeatureKey::MaskForEffect(kMesh, wanted, 9), 0u);
    EXPECT_TRUE(EffectFeatureKey::IsResolved(kMesh, StaticOf({SKINNING_COMPUTE, LGT_TEXTURE}), kEffectQualityHigh));
    EXPECT_FALSE(EffectFeatureKey::IsResolved(kMesh, wanted, kEffectQualityHigh));
}

TEST_F(EffectFeatureKeyTest, PointShadowsAddTheirImplicationsThenQualityDropsThem)
{
    const DynamicFeatureSet wanted = DynamicOf({ENV_LIGHT_POINT_SHADOW});
    EXPECT_EQ(EffectFeatureKey::ResolveDynamic(kMesh, 0, wanted, kEffectQualityHigh, kRenderRunningPlatform),
              DynamicOf({ENV_LIGHTING}));
    EXPECT_EQ(EffectFeatureKey::ResolveDynamic(kMesh, 0, wanted, kEffectQualityMedium2, kRenderRunningPlatform),
              DynamicOf({ENV_LIGHTING, ENV_LIGHT_POINT_SHADOW, ENV_LIGHT_SPOT_SHADOW}));
    EXPECT_TRUE(EffectFeatureKey::IsDynamicResolved(kMesh, 0, DynamicOf({ENV_LIGHTING}), kEffectQualityHigh,
                                                    kRenderRunningPlatform));
    EXPECT_FALSE(EffectFeatureKey::IsDynamicResolved(kMesh, 0, wanted, kEffectQualityHigh, kRenderRunningPlatform));
}

TEST_F(EffectFeatureKeyTest, StaticFeaturesImplyDynamicOnesBeforeTheTypeMask)
{
    const StaticFeatureSet soft = StaticOf({SOFT_DEPTH_TEST});
    // "Particle" does not allow VAR_ALPHA: the implied feature is masked away again.
    EXPECT_EQ(EffectFeatureKey::ResolveDynamic(kParticle, soft, 0, kEffectQualityHigh, kRenderRunningPlatform), 0u);
    EXPECT_EQ(EffectFeatureKey::ResolveDynamic(kSceneSimple, soft, 0, kEffectQualityHigh, kRenderRunningPlatform),
              DynamicOf({VAR_ALPHA}));
    EXPECT_EQ(EffectFeatureKey::ResolveDynamic(kParticle, 0, DynamicOf({VAR_LINEAR_DEPTHFETCH_BLEND}),
                                               kEffectQualityLow, kRenderRunningPlatform),
              DynamicOf({VAR_LINEAR_DEPTHFETCH_BLEND, ALPHA_TEST}));
}

TEST_F(EffectFeatureKeyTest, DynamicFeaturesAreDroppedByVersionPlatformAndRange)
{
    const DynamicFeatureSet clip = DynamicOf({VAR_CAMERA_CLIP_PLANES, ALPHA_TEST});
    EXPECT_EQ(EffectFeatureKey::ResolveDynamic(kSceneShadowMap, 0, clip, kEffectQualityMedium, 2), clip);
    EXPECT_EQ(EffectFeatureKey::ResolveDynamic(kSceneShadowMap, 0, clip, kEffectQualityMedium, 4),
              DynamicOf({ALPHA_TEST}));
    // Platform ids outside a mask's 32 bits exclude nothing.
    EXPECT_EQ(EffectFeatureKey::ResolveDynamic(kSceneShadowMap, 0, clip, kEffectQualityMedium, 40), clip);
    // Effect version 1: rim light, shadow and sharp shadows never survive.
    EXPECT_EQ(EffectFeatureKey::ResolveDynamic(kMesh, 0, DynamicOf({VAR_RIM_LIGHT, VAR_SHADOW, CIN_LIGHTING}),
                                               kEffectQualityHigh, kRenderRunningPlatform),
              DynamicOf({CIN_LIGHTING}));
    EXPECT_EQ(EffectFeatureKey::ResolveDynamic(kOcclusionFilter, 0, DynamicOf({VAR_SHARP_SHADOWS}), kEffectQualityHigh,
                                               kRenderRunningPlatform),
              0u);
    EXPECT_EQ(EffectFeatureKey::ResolveDynamic(kMesh, 0, ~0u, kEffectQualityHigh, kRenderRunningPlatform) &
                  ~kAllDynamicFeatures,
              0u);
    EXPECT_EQ(EffectFeatureKey::ResolveDynamic(kEffectTypeCount, 0, clip, kEffectQualityHigh, 2), 0u);
    EXPECT_EQ(EffectFeatureKey::ResolveDynamic(kSceneShadowMap, 0, clip, -1, 2), 0u);
    EXPECT_EQ(EffectFeatureKey::ResolveDynamic(kSceneShadowMap, 0, clip, INT_MAX, 2), 0u);
}

TEST_F(EffectFeatureKeyTest, VariantCountsFollowTheSameTests)
{
    // "Mesh" dynamic features: at High rim, shadow and the two shadow features go; at Medium the NPR switch
    // stays but the line alpha test goes; at Medium2 the NPR switch goes and the shadow features stay.
    EXPECT_EQ(EffectFeatureKey::CountDynamicFeatures(kMesh, 0, kEffectQualityHigh), 6);
    EXPECT_EQ(EffectFeatureKey::CountDynamicFeatures(kMesh, 0, kEffectQualityMedium), 5);
    EXPECT_EQ(EffectFeatureKey::CountDynamicFeatures(kMesh, 0, kEffectQualityMedium2), 6);
    EXPECT_EQ(EffectFeatureKey::CountDynamicFeatures(kSceneShadowMap, 0, kEffectQualityHigh), 5);
    EXPECT_EQ(EffectFeatureKey::CountDynamicFeatures(19, 0, kEffectQualityHigh), 0);
    EXPECT_EQ(EffectFeatureKey::CountDynamicFeatures(-1, 0, kEffectQualityHigh), 0);
    EXPECT_EQ(EffectFeatureKey::CountDynamicFeatures(kMesh, 0, 4), 0);
}

TEST_F(EffectFeatureKeyTest, AvailabilityFollowsTheVersionBounds)
{
    EXPECT_TRUE(IsEffectFeatureAvailable(FeatureIndex(ENV_LIGHTING)));
    EXPECT_TRUE(IsEffectFeatureAvailable(FeatureIndex(SKINNING_ON)));
    EXPECT_FALSE(IsEffectFeatureAvailable(FeatureIndex(VAR_RIM_LIGHT)));
    EXPECT_FALSE(IsEffectFeatureAvailable(FeatureIndex(STATIC_SHADOW_TEXTURE)));
    EXPECT_FALSE(IsEffectFeatureAvailable(kEffectFeatureCount));
    EXPECT_FALSE(IsEffectFeatureAvailable(-1));
}

TEST(EffectQualityLevels, RenderLevelsMapToQualities)
{
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {-1, 3}, {4, 3}, {INT_MIN, 3}};
    for (const auto& [level, quality] : cases)
        EXPECT_EQ(EffectQualityFromLevel(level), quality) << level;
    const bool existed = RenderFeatures::Exists();
    const int32_t saved = RenderFeatures::GetQualityLevel();
    RenderFeatures::Destroy(); // no feature table: level -1
    EXPECT_EQ(GetEffectQuality(), kEffectQualityLow);
    RenderFeatures::Create();
    RenderFeatures::SetQualityLevel(eRenderQuality_Mid2);
    EXPECT_EQ(GetEffectQuality(), kEffectQualityMedium2);
    RenderFeatures::Destroy();
    if (existed)
    {
        RenderFeatures::Create();
        RenderFeatures::SetQualityLevel(saved);
    }
    EXPECT_EQ(GetAllEffectQualitiesMask(), 15u);
    EXPECT_EQ(CopyEffectQualityMask(0xFFu), 15u);
    EXPECT_EQ(CopyEffectQualityMask(0x5u), 5u);
    EXPECT_EQ(GetEffectVersion(), 1);
}
