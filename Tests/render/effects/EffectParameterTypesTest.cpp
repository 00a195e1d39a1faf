#include "render/effects/EffectParameterNames.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/effects/EffectValueType.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace
{

EffectParameterMask ParameterMaskOf(std::initializer_list<uint32_t> types)
{
    EffectParameterMask mask;
    for (uint32_t type : types)
        mask.Set(type);
    return mask;
}

class EffectParameterTypesTest : public ::testing::Test
{
protected:
    void SetUp() override { BuildEffectParameterTables(); }
};

TEST_F(EffectParameterTypesTest, KindFollowsTheIdRange)
{
    for (int32_t type = 0; type < kEffectParameterTypeCount; ++type)
    {
        const EffectParameterDesc* desc = GetEffectParameterDesc(type);
        ASSERT_NE(desc, nullptr) << type;
        const uint32_t kind = type < 30 ? 0u : (type < 43 ? 2u : 1u);
        EXPECT_EQ(desc->mValueType, kind) << type;
        EXPECT_EQ(desc->mSize % 4, 0u) << type;
        if (kind != 1)
        {
            EXPECT_EQ(desc->mFilterQuality, -1) << type;
        }
        else
        {
            EXPECT_TRUE(desc->mFilterQuality == 0 || desc->mFilterQuality == 1) << type;
        }
        if (kind != 0)
        {
            EXPECT_EQ(desc->mSize, 0u) << type;
        }
        if (kind == 2)
        {
            EXPECT_EQ(desc->mFallbackTexture, 0u) << type;
        }
    }
}

TEST_F(EffectParameterTypesTest, NamesAreUniqueAndTheirLengthsExact)
{
    std::set<std::string> names;
    for (int32_t type = 0; type < kEffectParameterTypeCount; ++type)
    {
        const EffectParameterDesc* desc = GetEffectParameterDesc(type);
        ASSERT_NE(desc->mName, nullptr);
        EXPECT_EQ(desc->mNameLength, std::strlen(desc->mName)) << type;
        EXPECT_TRUE(names.insert(desc->mName).second) << desc->mName;
        EXPECT_EQ(FindEffectParameterType(desc->mName), type) << desc->mName;
    }
}

struct UniformBufferCase
{
    int32_t type;
    const char* name;
    uint32_t size;
};

TEST_F(EffectParameterTypesTest, UniformBufferRows)
{
    const UniformBufferCase cases[] = {
        {0, "BufferCamera", 164},        {8, "BufferSkinning", 768},
        {9, "BufferSkinning_Low", 336},  {15, "BufferLightEnvData_High", 3072},
        {20, "BufferLightEnvView", 4},   {25, "BufferMaterial_Tool", 4},
        {26, "BufferMaterialVertex", 0}, {29, "BufferMaterialCompute", 0},
    };
    for (const UniformBufferCase& c : cases)
    {
        const EffectParameterDesc* desc = GetEffectParameterDesc(c.type);
        EXPECT_STREQ(desc->mName, c.name);
        EXPECT_EQ(desc->mSize, c.size) << c.name;
    }
    // Every buffer with a fixed layout has a default block; the material buffers have none.
    for (int32_t type = 0; type < 30; ++type)
        EXPECT_EQ(GetEffectParameterDesc(type)->mDefaultBlock != nullptr, type < 26) << type;
    EXPECT_EQ(GetEffectParameterDesc(8)->mDefaultBlock, GetEffectParameterDesc(9)->mDefaultBlock);
}

struct TextureCase
{
    int32_t type;
    const char* name;
    int32_t filterQuality;
    uint64_t fallback;
};

TEST_F(EffectParameterTypesTest, TextureRowsThatDifferFromTheCommonValue)
{
    const TextureCase cases[] = {
        {43, "Sampler_sDiffuseMap", 1, kEffectFallbackBlack},
        {44, "Sampler_sStaticShadowMap", 0, kEffectFallbackBlack},
        {45, "Sampler_sShadowMap", 0, kEffectFallbackNone},
        {51, "Sampler_sNoiseLUT", 0, kEffectFallbackBlack},
        {52, "Sampler_sHLSMovieY", 0, kEffectFallbackNone},
        {77, "Sampler_sLightEnvShadowGoboMap", 1, kEffectFallbackWhite},
        {79, "Sampler_sEVSMShadow1", 1, kEffectFallbackNone},
        {87, "Sampler_sLightMap2", 0, kEffectFallbackBlack},
        {88, "Sampler_sMaterialInput0", 1, kEffectFallbackBlack},
        {103, "Sampler_sMaterialInput15", 1, kEffectFallbackBlack},
        {104, "Sampler_sFxaaConsole360TexExpBiasNegOne", 0, kEffectFallbackNone},
        {109, "Sampler_sPostOutput3", 0, kEffectFallbackNone},
        {110, "Sampler_sPostInput0", 0, kEffectFallbackBlack},
        {117, "Sampler_sPostInput7", 0, kEffectFallbackBlack},
        {121, "Sampler_sParticleRotation3DMap", 0, kEffectFallbackBlack},
    };
    for (const TextureCase& c : cases)
    {
        const EffectParameterDesc* desc = GetEffectParameterDesc(c.type);
        EXPECT_STREQ(desc->mName, c.name);
        EXPECT_EQ(desc->mFilterQuality, c.filterQuality) << c.name;
        EXPECT_EQ(desc->mFallbackTexture, c.fallback) << c.name;
    }
    EXPECT_STREQ(GetEffectParameterDesc(30)->mName, "sSkinningBuffer");
    EXPECT_STREQ(GetEffectParameterDesc(42)->mName, "sBufferShadowCascades");
}

TEST_F(EffectParameterTypesTest, LookupsOutsideTheTablesAnswerNone)
{
    EXPECT_EQ(GetEffectParameterDesc(-1), nullptr);
    EXPECT_EQ(GetEffectParameterDesc(kEffectParameterTypeCount), nullptr);
    EXPECT_EQ(GetEffectValueTypeInfo(kEffectValueTypeCount), nullptr);
    EXPECT_EQ(GetEffectValueTypeInfo(0xFFFFFFFFu), nullptr);
}

TEST_F(EffectParameterTypesTest, ValueTypeRows)
{
    struct ValueTypeCase
    {
        uint32_t code;
        EffectValueTypeInfo info;
    };
    const ValueTypeCase cases[] = {
        {eEffectValueType_UniformBuffer, {0, 4, 2}}, {eEffectValueType_Texture, {1, 4, 2}},
        {eEffectValueType_Buffer, {2, 2, 2}},        {eEffectValueType_Float3, {3, 3, 1}},
        {eEffectValueType_Float4x4, {3, 16, 1}},     {eEffectValueType_Int2, {8, 2, 1}},
        {eEffectValueType_UInt4, {12, 4, 1}},
    };
    for (const ValueTypeCase& c : cases)
    {
        const EffectValueTypeInfo* info = GetEffectValueTypeInfo(c.code);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->mBaseType, c.info.mBaseType) << c.code;
        EXPECT_EQ(info->mSize, c.info.mSize) << c.code;
        EXPECT_EQ(info->mAlignment, c.info.mAlignment) << c.code;
    }
}

struct NameCase
{
    const char* text;
    int32_t type;
};

TEST_F(EffectParameterTypesTest, FindsTypesByShaderResourceName)
{
    const NameCase cases[] = {
        {"BufferCamera", 0},
        {"samp_Sampler_sParticleRotation3DMap", 121},
        {"Sampler_sDiffuseMap.x", 43},
        {"bufferCamera", -1},
        {"sBufferShadowCascades", 42},
        {"Sampler_sDiffuseMap", 43},
        {"samp_Sampler_sDiffuseMap", 43},
        {"samp_Sampler_sDiffuseMap.a.b", 43},
        {"Sampler_sLightMap", -1}, // only the beginning of "Sampler_sLightMap0"
        {"BufferCameraX", -1},
        {"samp_samp_BufferCamera", -1}, // one prefix only
        {"samp_BufferCamera", 0},
        {"", -1},
        {"samp_", -1},
        {".BufferCamera", -1},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(FindEffectParameterType(c.text), c.type) << c.text;
}

TEST_F(EffectParameterTypesTest, ParsedNameIsThePartBetweenPrefixAndFirstDot)
{
    const char* text = "samp_Sampler_sDiffuseMap.x.y";
    uint32_t length = 99;
    EXPECT_EQ(ParseEffectParameterName(text, length), text + 5);
    EXPECT_EQ(length, 19u);
    const char* plain = "sampler";
    EXPECT_EQ(ParseEffectParameterName(plain, length), plain);
    EXPECT_EQ(length, 7u);
}

TEST_F(EffectParameterTypesTest, CountsAndDescribesMasks)
{
    const EffectParameterMask empty;
    EXPECT_EQ(CountEffectParameterTypes(empty), 0);
    EXPECT_EQ(DescribeEffectParameterMask(empty), String(""));

    const EffectParameterMask two = ParameterMaskOf({43, 0});
    EXPECT_EQ(CountEffectParameterTypes(two), 2);
    EXPECT_EQ(DescribeEffectParameterMask(two), String("BufferCamera, Sampler_sDiffuseMap"));

    EffectParameterMask all;
    for (uint32_t& word : all.mWords)
        word = 0xFFFFFFFFu; // bits 122-127 too, which are not types
    EXPECT_EQ(CountEffectParameterTypes(all), kEffectParameterTypeCount);
    const String names = DescribeEffectParameterMask(all);
    EXPECT_EQ(std::strncmp(names.c_str(), "BufferCamera, BufferScene, ", 27), 0);
    const char* last = "Sampler_sParticleColorMap, Sampler_sParticleRotation3DMap";
    EXPECT_EQ(std::strcmp(names.c_str() + names.length() - std::strlen(last), last), 0);
}

TEST_F(EffectParameterTypesTest, SecondBuildWritesTheSameTables)
{
    EffectParameterDesc before[kEffectParameterTypeCount];
    std::memcpy(before, GetEffectParameterDesc(0), sizeof(before));
    BuildEffectParameterTables();
    EXPECT_EQ(std::memcmp(before, GetEffectParameterDesc(0), sizeof(before)), 0);
    ReleaseEffectParameterTables(); // nothing is freed: the tables stay readable
    EXPECT_EQ(FindEffectParameterType("BufferCamera"), 0);
}

} // namespace
