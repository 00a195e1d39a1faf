#include "core/hashing/Fnv1Hash32.h"
#include "render/effects/EffectFeature.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/states/RenderStateBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{

class EffectTechniqueTablesTest : public ::testing::Test
{
protected:
    void SetUp() override { BuildRenderTechniqueTables(); }
};

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Everything the builder writes, flattened so that two builds compare field by field.
std::vector<std::string> SnapshotTechniqueTables()
{
    std::vector<std::string> rows;
    auto text = [](const char* value) { return value != nullptr ? std::string(value) : std::string("<null>"); };
    for (int32_t quality = 0; quality < kEffectQualityCount; ++quality)
    {
        const EffectQualityDesc* desc = GetEffectQualityDesc(quality);
        rows.push_back(text(desc->mMacro) + " " + text(desc->mSuffix));
    }
    for (int32_t feature = 0; feature < kEffectFeatureCount; ++feature)
    {
        const EffectFeatureDesc* d = GetEffectFeatureDesc(feature);
        rows.push_back(text(d->mMacro) + " " + text(d->mSuffix) + " " + std::to_string(d->mRequired) + " " +
                       std::to_string(d->mImplied) + " " + std::to_string(d->mExcludedQualities) + " " +
                       std::to_string(d->mExcludedPlatforms) + " " + std::to_string(d->mMinVersion) + " " +
                       std::to_string(d->mMaxVersion) + " " + std::to_string(d->mDynamic));
    }
    for (int32_t type = 0; type < kEffectTypeCount; ++type)
    {
        const EffectTypeDesc* d = GetEffectTypeDesc(type);
        std::string row = text(d->mName) + " " + text(d->mShaderSource) + " " + text(d->mExtraMacro) + " " +
                          std::to_string(d->mCategory) + " " + std::to_string(d->mStamp);
        for (uint32_t word : d->mAllowed.mWords)
            row += " " + std::to_string(word);
        for (int32_t quality = 0; quality < kEffectQualityCount; ++quality)
        {
            for (uint32_t word : d->mAllowedAtQuality[quality].mWords)
                row += " " + std::to_string(word);
            row += " " + std::to_string(d->mStaticAllowed[quality]) + " " + std::to_string(d->mDynamicAllowed[quality]);
        }
        rows.push_back(row);
    }
    for (uint32_t word : GetStaticFeatureMask().mWords)
        rows.push_back(std::to_string(word));
    for (uint32_t word : GetDynamicFeatureMaskInKey().mWords)
        rows.push_back(std::to_string(word));
    rows.push_back(std::to_string(GetStaticFeatureMask64()) + " " + std::to_string(GetDynamicFeatureMask()));
    return rows;
}

int gCacheCreations = 0;
bool gParameterTablesBeforeCache = false;

void CountCacheCreation()
{
    ++gCacheCreations;
    gParameterTablesBeforeCache = GetEffectParameterDesc(0)->mName != nullptr;
}

} // namespace

TEST_F(EffectTechniqueTablesTest, QualitiesCarryTheirMacrosAndSuffixes)
{
    const char* const expected[kEffectQualityCount][2] = {
        {"QX_TECH_HIGH", "_QHI"}, {"QX_TECH_MEDIUM", "_QMD"}, {"QX_TECH_MEDIUM2", "_QMD2"}, {"QX_TECH_LOW", "_QLO"}};
    for (int32_t quality = 0; quality < kEffectQualityCount; ++quality)
    {
        EXPECT_STREQ(GetEffectQualityDesc(quality)->mMacro, expected[quality][0]) << quality;
        EXPECT_STREQ(GetEffectQualityDesc(quality)->mSuffix, expected[quality][1]) << quality;
    }
}

TEST_F(EffectTechniqueTablesTest, LookupsOutsideTheTablesAnswerNone)
{
    EXPECT_EQ(GetEffectTypeDesc(-1), nullptr);
    EXPECT_EQ(GetEffectTypeDesc(kEffectTypeCount), nullptr);
    EXPECT_EQ(GetEffectTypeName(kEffectTypeCount), nullptr);
    EXPECT_EQ(GetEffectTypeName(-5), nullptr);
    EXPECT_EQ(GetEffectFeatureDesc(-1), nullptr);
    EXPECT_EQ(GetEffectFeatureDesc(kEffectFeatureCount), nullptr);
    EXPECT_EQ(GetEffectQualityDesc(kEffectQualityCount), nullptr);
    EXPECT_EQ(GetEffectQualityDesc(-2), nullptr);
    // No quality applies: the first record answers.
    EXPECT_EQ(GetEffectQualityDesc(-1), GetEffectQualityDesc(0));
}

TEST_F(EffectTechniqueTablesTest, FeatureRowsKeepTheirStatedRules)
{
    std::set<std::string> macros;
    std::set<std::string> suffixes;
    const std::set<uint32_t> qualityMasks = {0x0, 0x1, 0x4, 0x8, 0xE, 0xFFFFFFFB};
    for (int32_t feature = 0; feature < kEffectFeatureCount; ++feature)
    {
        const EffectFeatureDesc* desc = GetEffectFeatureDesc(feature);
        ASSERT_NE(desc->mMacro, nullptr) << feature;
        ASSERT_NE(desc->mSuffix, nullptr) << feature;
        EXPECT_TRUE(macros.insert(desc->mMacro).second) << feature;
        EXPECT_TRUE(suffixes.insert(desc->mSuffix).second) << feature;
        EXPECT_EQ(desc->mDynamic, feature >= kEffectStaticFeatureCount ? 1 : 0) << feature;
        EXPECT_EQ(qualityMasks.count(desc->mExcludedQualities), 1u) << feature;
        const bool hbao = feature >= FeatureIndex(EffectFeature::HBAO_RECONSTRUCT_NORMALS) &&
                          feature <= FeatureIndex(EffectFeature::HBAO_DEINTERLEAVED_4X);
        EXPECT_EQ(desc->mSuffix[0] == '_', !hbao) << feature;
        // Only the camera clip planes are platform-bound (not on the Xbox, id 4).
        EXPECT_EQ(desc->mExcludedPlatforms, feature == FeatureIndex(EffectFeature::VAR_CAMERA_CLIP_PLANES) ? 0x10u : 0u)
            << feature;
        EXPECT_TRUE(desc->mMinVersion == -1 || desc->mMaxVersion == -1) << feature;
    }
    EXPECT_STREQ(GetEffectFeatureDesc(FeatureIndex(EffectFeature::HBAO_DEINTERLEAVED))->mSuffix, "HBAO_D");
    EXPECT_STREQ(GetEffectFeatureDesc(FeatureIndex(EffectFeature::SHADOW_INPUT_2x))->mSuffix, "_S2x");
}

TEST_F(EffectTechniqueTablesTest, RequirementsAndImplicationsAreTheStatedOnes)
{
    for (int32_t feature = 0; feature < kEffectFeatureCount; ++feature)
    {
        const EffectFeatureDesc* desc = GetEffectFeatureDesc(feature);
        uint64_t required = 0;
        uint32_t implied = 0;
        switch (static_cast<EffectFeature>(feature))
        {
        case EffectFeature::SKINNING_SINGLE: required = 0x2; break;
        case EffectFeature::PARTICLE_ROTATION_3D_TEXTURE: required = 0x1800; break;
        case EffectFeature::SOFT_DEPTH_TEST: implied = 0x8000; break;
        case EffectFeature::ENV_LIGHT_POINT_SHADOW: implied = 0x110; break;
        case EffectFeature::ENV_LIGHT_SPOT_SHADOW: implied = 0x10; break;
        case EffectFeature::VAR_LINEAR_DEPTHFETCH_BLEND: implied = 0xC000; break;
        default: break;
        }
        EXPECT_EQ(desc->mRequired, required) << feature;
        EXPECT_EQ(desc->mImplied, implied) << feature;
    }
    EXPECT_EQ(GetEffectFeatureDesc(FeatureIndex(EffectFeature::ENV_LIGHT_POINT_SHADOW))->mExcludedQualities,
              0xFFFFFFFBu);
    EXPECT_EQ(GetEffectFeatureDesc(FeatureIndex(EffectFeature::SKINNING_COMPUTE))->mExcludedQualities, 0xEu);
    EXPECT_EQ(GetEffectFeatureDesc(FeatureIndex(EffectFeature::STATIC_SHADOW_TEXTURE))->mMaxVersion, 0);
    EXPECT_EQ(GetEffectFeatureDesc(FeatureIndex(EffectFeature::ENV_LIGHTING))->mMinVersion, 1);
}

TEST_F(EffectTechniqueTablesTest, EffectTypesAreNamedAndCategorised)
{
    std::set<std::string> names;
    for (int32_t type = 0; type < kEffectTypeCount; ++type)
    {
        const EffectTypeDesc* desc = GetEffectTypeDesc(type);
        ASSERT_NE(desc->mName, nullptr) << type;
        EXPECT_TRUE(names.insert(desc->mName).second) << desc->mName;
        EXPECT_GE(desc->mCategory, kEffectCategoryScene) << desc->mName;
        EXPECT_LE(desc->mCategory, kEffectCategoryCompute) << desc->mName;
        // Compute programs are exactly the "CS_" types; full-screen effects include every "FX_" type.
        EXPECT_EQ(desc->mCategory == kEffectCategoryCompute, StartsWith(desc->mName, "CS_")) << desc->mName;
        if (StartsWith(desc->mName, "FX_"))
        {
            EXPECT_EQ(desc->mCategory, kEffectCategoryFullScreen) << desc->mName;
        }
        EXPECT_TRUE(desc->mAllowed.Test(FeatureIndex(EffectFeature::VARNHOLT_TOOL))) << desc->mName;
        for (int32_t quality = 0; quality < kEffectQualityCount; ++quality)
        {
            EXPECT_EQ(desc->mAllowedAtQuality[quality], EffectFeatureKey{}) << desc->mName;
            EXPECT_EQ(desc->mStaticAllowed[quality], desc->mAllowed.GetStaticPart()) << desc->mName;
            EXPECT_EQ(desc->mDynamicAllowed[quality], desc->mAllowed.GetDynamicPart()) << desc->mName;
        }
    }
    const std::pair<int32_t, const char*> named[] = {{0, "Mesh"},
                                                     {3, "SceneSimple"},
                                                     {4, "SceneSimple_Texture"},
                                                     {5, "SceneSimple_Cone"},
                                                     {73, "SceneHLSMovieYUV"},
                                                     {106, "MakeMipLevel"},
                                                     {107, "MakeMipLevel_Array"},
                                                     {109, "CS_ApplySkinning"},
                                                     {110, "CS_LineGeneration"},
                                                     {111, "CS_ClearIndirectDraw"},
                                                     {116, "CS_CullShadowCasters"},
                                                     {140, "Particle_Xbox_Instanced"}};
    for (const auto& [type, name] : named)
        EXPECT_STREQ(GetEffectTypeName(type), name) << type;
    EXPECT_STREQ(GetEffectTypeDesc(0)->mShaderSource, "SceneBase.fx");
    EXPECT_STREQ(GetEffectTypeDesc(13)->mExtraMacro, "SCENE_PASS_GBUFFER");
    EXPECT_EQ(GetEffectTypeDesc(20)->mExtraMacro, nullptr);
}

// The source files and pass macros the types are known by.
TEST_F(EffectTechniqueTablesTest, NamedTypesCarryTheirSourceAndPassMacro)
{
    struct SourceCase
    {
        int32_t type;
        const char* name;
        const char* source;
        const char* macro; // null: none
    };
    const SourceCase cases[] = {
        {0, "Mesh", "SceneBase.fx", "SCENE_PASS_MAIN"},
        {13, "SceneGBuffer", "SceneBase.fx", "SCENE_PASS_GBUFFER"},
        {4, "SceneSimple_Texture", "SceneSimple.fx", "DIFFUSE_TEXTURE"},
        {20, "FX_Glow", "ScreenSpaceFX/FullScreenGlow.fx", nullptr},
        {109, "CS_ApplySkinning", "Compute/ComputeApplySkinning.fx", nullptr},
    };
    for (const SourceCase& c : cases)
    {
        const EffectTypeDesc* desc = GetEffectTypeDesc(c.type);
        ASSERT_NE(desc, nullptr) << c.name;
        EXPECT_STREQ(desc->mName, c.name);
        EXPECT_STREQ(desc->mShaderSource, c.source) << c.name;
        if (c.macro == nullptr)
        {
            EXPECT_EQ(desc->mExtraMacro, nullptr) << c.name;
        }
        else
        {
            EXPECT_STREQ(desc->mExtraMacro, c.macro) << c.name;
        }
    }
}

TEST_F(EffectTechniqueTablesTest, AllowedFeaturesFollowTheTypeRows)
{
    auto allowed = [](int32_t type, EffectFeature feature) {
        return GetEffectTypeDesc(type)->mAllowed.Test(FeatureIndex(feature));
    };
    // "Mesh" allows skinning and lighting, "Particle" particles and lighting; the Xbox particle is "Particle".
    EXPECT_TRUE(allowed(0, EffectFeature::SKINNING_COMPUTE));
    EXPECT_TRUE(allowed(0, EffectFeature::ENV_LIGHTING));
    EXPECT_TRUE(allowed(0, EffectFeature::VAR_LINE_DEPTH_ALPHA_TEST));
    EXPECT_FALSE(allowed(0, EffectFeature::ALPHA_TEST));
    EXPECT_FALSE(allowed(1, EffectFeature::VAR_ALPHA));
    EXPECT_TRUE(allowed(1, EffectFeature::SOFT_DEPTH_TEST));
    EXPECT_FALSE(allowed(2, EffectFeature::SOFT_DEPTH_TEST));
    EXPECT_EQ(GetEffectTypeDesc(140)->mAllowed, GetEffectTypeDesc(1)->mAllowed);
    EXPECT_EQ(GetEffectTypeDesc(140)->mCategory, kEffectCategoryParticle);
    // Types that allow only VARNHOLT_TOOL.
    EffectFeatureKey toolOnly;
    toolOnly.Set(FeatureIndex(EffectFeature::VARNHOLT_TOOL));
    for (int32_t type : {19, 26, 29, 39, 47, 70, 73, 79, 86, 98, 107, 108, 111, 126, 132, 139})
        EXPECT_EQ(GetEffectTypeDesc(type)->mAllowed, toolOnly) << GetEffectTypeName(type);
}

TEST_F(EffectTechniqueTablesTest, ConstantMasksSplitTheFeatures)
{
    EXPECT_EQ(GetStaticFeatureMask64(), 0x3FFFFFFFFFFFull);
    EXPECT_EQ(GetDynamicFeatureMask(), 0x7FFFFFFu);
    EXPECT_EQ(GetStaticFeatureMask(), EffectFeatureKey::FromParts(0x3FFFFFFFFFFFull, 0));
    EXPECT_EQ(GetDynamicFeatureMaskInKey(), EffectFeatureKey::FromParts(0, 0x7FFFFFF));
    const EffectFeatureKey all = EffectFeatureKey::FromParts(~0ull, ~0u);
    EXPECT_EQ(all.mWords[0], 0xFFFFFFFFu);
    EXPECT_EQ(all.mWords[1], 0xFFFFFFFFu);
    EXPECT_EQ(all.mWords[2], 0x1FFu); // features 64-72
}

TEST_F(EffectTechniqueTablesTest, ABuildAgainGivesIdenticalTables)
{
    const std::vector<std::string> first = SnapshotTechniqueTables();
    BuildRenderTechniqueTables();
    EXPECT_EQ(SnapshotTechniqueTables(), first);
}

TEST_F(EffectTechniqueTablesTest, EveryTypeIsStampedWithTheStateLayoutAndItsTexts)
{
    std::set<uint32_t> stamps;
    for (int32_t index = 0; index < kEffectTypeCount; ++index)
    {
        const EffectTypeDesc* type = GetEffectTypeDesc(index);
        Fnv1Hash32 withLayout;
        HashRenderStateLayout(withLayout);
        Fnv1Hash32 textsOnly;
        for (const char* text : {type->mName, type->mShaderSource, type->mExtraMacro})
        {
            withLayout.AddText(text);
            textsOnly.AddText(text);
        }
        EXPECT_EQ(type->mStamp, withLayout.mValue) << type->mName;
        EXPECT_NE(type->mStamp, textsOnly.mValue) << type->mName;
        stamps.insert(type->mStamp);
    }
    EXPECT_EQ(stamps.size(), static_cast<size_t>(kEffectTypeCount));
}

TEST_F(EffectTechniqueTablesTest, TheCacheIsCreatedLastAfterTheParameterTables)
{
    gCacheCreations = 0;
    SetEffectCacheSlots({&CountCacheCreation, nullptr});
    BuildRenderTechniqueTables();
    SetEffectCacheSlots({});
    EXPECT_EQ(gCacheCreations, 1);
    EXPECT_TRUE(gParameterTablesBeforeCache);
    BuildRenderTechniqueTables();
    EXPECT_EQ(gCacheCreations, 1);
}
