#include "render/effects/EffectFeature.h"
#include "render/effects/EffectMacroName.h"
#include "render/effects/EffectNameParsers.h"
#include "render/effects/EffectQuality.h"
#include "render/effects/EffectTechniqueTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace
{

EffectFeatureKey KeyOf(std::initializer_list<EffectFeature> features)
{
    EffectFeatureKey key;
    for (EffectFeature feature : features)
        key.Set(FeatureIndex(feature));
    return key;
}

std::string VariantName(int32_t type, const EffectFeatureKey& key, int32_t quality, uint64_t materialKey = 0,
                        bool bDebug = false, const char* extra = nullptr)
{
    char buffer[256];
    const uint32_t length =
        BuildEffectMacroName(buffer, sizeof(buffer), type, key, quality, materialKey, bDebug, extra);
    EXPECT_EQ(length, std::strlen(buffer));
    return buffer;
}

class EffectMacroNameTest : public ::testing::Test
{
protected:
    void SetUp() override { BuildRenderTechniqueTables(); }
};

using enum EffectFeature;

} // namespace

TEST_F(EffectMacroNameTest, NamesJoinTypeFeaturesMaterialQualityAndVersion)
{
    const EffectFeatureKey key = KeyOf({SKINNING_COMPUTE, ENV_LIGHTING});
    EXPECT_EQ(VariantName(0, key, kEffectQualityHigh), "Mesh_SKNCS_ENVLIT_QHI_V1");
    EXPECT_EQ(VariantName(0, key, kEffectQualityHigh, 0xABC), "Mesh_SKNCS_ENVLIT_Mabc_QHI_V1");
    EXPECT_EQ(VariantName(0, key, kEffectQualityHigh, 0x1), "Mesh_SKNCS_ENVLIT_M1_QHI_V1");
    EXPECT_EQ(VariantName(0, key, kEffectQualityHigh, 0xFEDCBA9876543210ull),
              "Mesh_SKNCS_ENVLIT_Mfedcba9876543210_QHI_V1");
    EXPECT_EQ(VariantName(0, KeyOf({SKINNING_ON, VERTEX_COLOR}), kEffectQualityHigh), "Mesh_SKN_VC_QHI_V1");
    EXPECT_EQ(VariantName(0, key, kEffectQualityNone), "Mesh_SKNCS_ENVLIT_V1");
    EXPECT_EQ(VariantName(0, key, kEffectQualityMedium2, 0, true, "_x"), "Mesh_SKNCS_ENVLIT_QMD2_DEBUG_V1_x");
    EXPECT_EQ(VariantName(0, key, kEffectQualityLow, 0, false, ""), "Mesh_SKNCS_ENVLIT_QLO_V1");
    EXPECT_EQ(VariantName(93, KeyOf({HBAO_RECONSTRUCT_NORMALS}), kEffectQualityHigh),
              "FX_HBAOLowestQualityHBAO_RN_QHI_V1");
    EXPECT_EQ(VariantName(0, KeyOf({VAR_LINE_STENCIL_MASK_TEST, VARNHOLT_TOOL}), kEffectQualityHigh),
              "Mesh_TOOL_SMAT_QHI_V1");
    // A type or quality outside the tables contributes nothing.
    EXPECT_EQ(VariantName(kEffectTypeCount, key, 7), "_SKNCS_ENVLIT_V1");
}

TEST_F(EffectMacroNameTest, ASmallBufferHoldsTheCutName)
{
    const EffectFeatureKey key = KeyOf({SKINNING_COMPUTE, ENV_LIGHTING});
    const std::string whole = "Mesh_SKNCS_ENVLIT_Mabc_QHI_V1";
    for (uint32_t size : {1u, 3u, 5u, 8u, 12u, 20u, 25u, 29u, 30u})
    {
        char buffer[40];
        std::memset(buffer, '#', sizeof(buffer));
        const uint32_t length = BuildEffectMacroName(buffer, size, 0, key, kEffectQualityHigh, 0xABC, false, nullptr);
        const uint32_t expected = std::min<uint32_t>(size - 1, static_cast<uint32_t>(whole.size()));
        EXPECT_EQ(length, expected) << size;
        EXPECT_EQ(std::string(buffer, length), whole.substr(0, expected)) << size;
        EXPECT_EQ(buffer[length], '\0') << size;
        for (uint32_t i = size; i < sizeof(buffer); ++i)
            EXPECT_EQ(buffer[i], '#') << size << " " << i;
    }
    char untouched = '#';
    EXPECT_EQ(BuildEffectMacroName(&untouched, 0, 0, key, kEffectQualityHigh, 0, false, nullptr), 0u);
    EXPECT_EQ(untouched, '#');
    EXPECT_EQ(BuildEffectMacroName(nullptr, 16, 0, key, kEffectQualityHigh, 0, false, nullptr), 0u);
}

TEST_F(EffectMacroNameTest, AppendFeatureSuffixesContinuesAName)
{
    char buffer[32] = "Mesh";
    EXPECT_EQ(AppendFeatureSuffixes(buffer, sizeof(buffer), 4, KeyOf({LGT_TEXTURE, ALPHA_TEST})), 12u);
    EXPECT_STREQ(buffer, "Mesh_LM_ATST");
}

TEST_F(EffectMacroNameTest, TypeNamesAreFoundByTheFirstMatchInTableOrder)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"Mesh_SKNCS_ENVLIT_QHI_V1.bin", 0},
        {"Mesh", 0},
        {"Mesh.fxo", 0},
        {"XMesh_QHI", 0}, // occurs in the text followed by "_"
        {"Meshy_QHI", -1},
        {"Particle_QHI_V1", 1},
        {"ParticleForceLinearDepth_QHI_V1", 2},
        {"SceneSimple_Texture_QHI_V1", 3}, // "SceneSimple" comes first and is followed by "_"
        {"SceneSimple_Cone", 3},
        {"CS_ApplySkinning_V1", 109},
        {"Particle_Xbox_Instanced_V1", 1},
        {"Nothing_V1", -1},
        {"", -1},
        {".Mesh", -1},
    };
    for (const auto& [text, type] : cases)
        EXPECT_EQ(FindEffectTypeByName(text), type) << text;
    EXPECT_EQ(FindEffectTypeByName(nullptr), -1);
}

TEST_F(EffectMacroNameTest, TechniquesAreFoundByTheirSuffixes)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"Mesh_QHI_V1", 0}, {"Mesh_QMD_V1", 1}, {"Mesh_QMD2_V1", 2}, {"Mesh_QLO_V1.bin", 3},
        {"_QLO", 3},        {"Mesh_QLO", -1},   {"Mesh_V1", -1},     {nullptr, -1},
    };
    for (const auto& [text, quality] : cases)
        EXPECT_EQ(FindEffectTechniqueByName(text), quality) << (text != nullptr ? text : "null");
}

TEST_F(EffectMacroNameTest, FeaturesAreFoundBySuffixOrMacroIgnoringCase)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"SKN", 1},     {"_skn", 1},     {"skinning_on", 1}, {"SKNCS", 3},
        {"a", 61},      {"HBAO_RN", -1}, {"BAO_RN", 42},     {"hbao_reconstruct_normals", 42},
        {"envlit", 50}, {"SMAT", 72},    {"", -1},           {"__SKN", -1},
        {"QHI", -1},    {"V1", -1},      {"SKN ", -1},
    };
    for (const auto& [token, feature] : cases)
        EXPECT_EQ(FindEffectFeatureByName(token), feature) << token;
    EXPECT_EQ(FindEffectFeatureByName(nullptr), -1);
}

TEST_F(EffectMacroNameTest, FeatureListsSplitAtEveryUnderscore)
{
    EffectFeatureKey key = KeyOf({VERTEX_COLOR});
    EXPECT_TRUE(ParseEffectFeatureList("Mesh_SKNCS_ENVLIT_QHI_V1.fxo", key));
    EXPECT_EQ(key, KeyOf({SKINNING_COMPUTE, ENV_LIGHTING}));
    // "_NEWDOF_LOW" is read as "NEWDOF" and "LOW": only the plain new depth of field is found.
    EXPECT_TRUE(ParseEffectFeatureList("FX_PostColor_NEWDOF_LOW_QHI_V1", key));
    EXPECT_EQ(key, KeyOf({POST_NEW_DEPTH_OF_FIELD}));
    EXPECT_FALSE(ParseEffectFeatureList("Mesh_QHI_V1", key));
    EXPECT_EQ(key, EffectFeatureKey{});
    EXPECT_FALSE(ParseEffectFeatureList(nullptr, key));
    EXPECT_TRUE(ParseEffectFeatureList("_A_", key));
    EXPECT_EQ(key, KeyOf({VAR_ALPHA}));
}

TEST_F(EffectMacroNameTest, MacroMasksNeedEightDigitsAndAreReadFromTheEnd)
{
    const std::pair<const char*, uint64_t> cases[] = {
        {"Mesh_SKN_M00000abc_QHI_V1", 0xabc},
        {"Mesh_SKNCS_ENVLIT_Mabc_QHI_V1", 0}, // as written for a short key: not read back
        {"Mesh_M0000000A_M0000000b_V1", 0xb},
        {"M12345678", 0x12345678},
        {"Mesh_M1234567G_V1", 0},
        {"Mesh_m12345678_V1", 0},
        {"Mesh_MFFFFFFFFFFFFFFFF1_V1", 0xFFFFFFFFFFFFFFF1ull}, // the low 64 bits of a longer mask
        {"Mesh.M12345678", 0},
        {"", 0},
    };
    for (const auto& [text, mask] : cases)
        EXPECT_EQ(ParseEffectMacroMask(text), mask) << text;
    EXPECT_EQ(ParseEffectMacroMask(nullptr), 0u);
}
