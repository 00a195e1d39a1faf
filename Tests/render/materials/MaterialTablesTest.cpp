#include "render/materials/MaterialConversions.h"
#include "render/materials/MaterialTables.h"

#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "meta/MetaClassDescription.h"
#include "render/QXTexture.h"
#include "render/effects/EffectParameterTypes.h"
#include "resources/HandleTypeSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace
{

class MaterialTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildEffectParameterTables();
        BuildMaterialTables();
    }
};

std::string MaterialUpperCase(const char* text)
{
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool MaterialStartsWith(const char* text, const char* prefix)
{
    return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

const char* MaterialTextOrNull(const char* text)
{
    return text != nullptr ? text : "(null)";
}

// Every field of every table, as text (descriptions by address).
std::string DumpMaterialTables()
{
    std::ostringstream out;
    for (int32_t i = 0; i < kMaterialShaderStageCount; ++i)
        out << MaterialTextOrNull(GetMaterialShaderStageDesc(i)->mName) << ' '
            << GetMaterialShaderStageDesc(i)->mUniformBufferParameterType << '\n';
    for (int32_t i = 0; i < kMaterialLightModelCount; ++i)
    {
        const MaterialLightModelDesc* d = GetMaterialLightModelDesc(i);
        out << MaterialTextOrNull(d->mName) << ' ' << MaterialTextOrNull(d->mMacro) << ' '
            << MaterialTextOrNull(d->mEnumName) << ' ' << d->mRemovedDrawFlags << '\n';
    }
    for (int32_t i = 0; i < kMaterialPassCount; ++i)
        out << MaterialTextOrNull(GetMaterialPassDesc(i)->mName) << ' ' << GetMaterialPassDesc(i)->mEffectType << '\n';
    for (int32_t i = 0; i < kMaterialChannelSlotCount; ++i)
        out << MaterialTextOrNull(GetMaterialChannelDesc(i)->mName) << ' '
            << MaterialTextOrNull(GetMaterialChannelDesc(i)->mMacro) << '\n';
    for (int32_t i = 0; i < kMaterialBlendModeCount; ++i)
    {
        const MaterialBlendModeDesc* d = GetMaterialBlendModeDesc(i);
        out << MaterialTextOrNull(d->mName) << ' ' << int(d->mAlphaBlend) << ' ' << int(d->mAlphaTest) << '\n';
    }
    for (int32_t i = 0; i < kMaterialTextureTypeCount; ++i)
        out << MaterialTextOrNull(GetMaterialTextureTypeDesc(i)->mName) << '\n';
    for (int32_t i = 0; i < kMaterialPropertyCount; ++i)
        out << MaterialTextOrNull(GetMaterialPropertyDesc(i)->mName) << ' '
            << MaterialTextOrNull(GetMaterialPropertyDesc(i)->mMacro) << '\n';
    for (int32_t i = 0; i < kMaterialTexturePropertyCount; ++i)
        out << MaterialTextOrNull(GetMaterialTexturePropertyDesc(i)->mName) << ' '
            << MaterialTextOrNull(GetMaterialTexturePropertyDesc(i)->mMacro) << '\n';
    for (int32_t i = 0; i < kMaterialTexturePropertyParamCount; ++i)
        out << MaterialTextOrNull(GetMaterialTexturePropertyParamDesc(i)->mName) << ' '
            << GetMaterialTexturePropertyParamDesc(i)->mValueType << '\n';
    for (int32_t i = 0; i < kMaterialValueKindCount; ++i)
        out << MaterialTextOrNull(GetMaterialValueKindName(i)) << '\n';
    for (int32_t i = 0; i < kMaterialValueTypeCount; ++i)
        out << GetMaterialParameterTypeDesc(i)->mComponentCount << ' ' << GetMaterialParameterTypeDesc(i)->mTypeCode
            << '\n';
    for (int32_t i = 0; i < kMaterialInputCount; ++i)
        out << MaterialTextOrNull(GetMaterialInputDesc(i)->mName) << ' '
            << MaterialTextOrNull(GetMaterialInputDesc(i)->mMacro) << '\n';
    for (int32_t i = 0; i < kTextureTransformParamCount; ++i)
        out << MaterialTextOrNull(GetTextureTransformParamDesc(i)->mName) << ' '
            << MaterialTextOrNull(GetTextureTransformParamDesc(i)->mDisplayName) << '\n';
    for (int32_t i = 0; i < kMaterialPropertyValueTypeCount; ++i)
        out << GetMaterialPropertyValueType(i) << '\n';
    return out.str();
}

// Each stage's uniform buffer is the effect parameter type named after the stage's material buffer.
TEST_F(MaterialTablesTest, EachStageCarriesItsMaterialUniformBuffer)
{
    for (int32_t stage = 0; stage < kMaterialShaderStageCount; ++stage)
    {
        const MaterialShaderStageDesc* desc = GetMaterialShaderStageDesc(stage);
        ASSERT_NE(desc->mName, nullptr) << stage;
        const EffectParameterDesc* buffer = GetEffectParameterDesc(desc->mUniformBufferParameterType);
        ASSERT_NE(buffer, nullptr) << stage;
        EXPECT_EQ(std::string(buffer->mName), std::string("BufferMaterial") + desc->mName) << stage;
    }
    EXPECT_STREQ(GetMaterialShaderStageDesc(0)->mName, "Vertex");
    EXPECT_STREQ(GetMaterialShaderStageDesc(3)->mName, "Compute");
    EXPECT_EQ(GetMaterialShaderStageDesc(1)->mUniformBufferParameterType, 27);
}

// The enumeration name and the macro of a light model name it alike; the mask switches off some of
// the three low draw flags.
TEST_F(MaterialTablesTest, LightModelEnumNamesMatchTheirMacros)
{
    for (int32_t model = 0; model < kMaterialLightModelCount; ++model)
    {
        const MaterialLightModelDesc* desc = GetMaterialLightModelDesc(model);
        ASSERT_TRUE(MaterialStartsWith(desc->mEnumName, "eMaterialLightModel_")) << model;
        ASSERT_TRUE(MaterialStartsWith(desc->mMacro, "MATERIAL_LIGHTMODEL_")) << model;
        EXPECT_EQ(MaterialUpperCase(desc->mEnumName + std::strlen("eMaterialLightModel_")),
                  std::string(desc->mMacro + std::strlen("MATERIAL_LIGHTMODEL_")))
            << model;
        EXPECT_NE(desc->mRemovedDrawFlags, 0u) << model;
        EXPECT_EQ(desc->mRemovedDrawFlags & ~0x7u, 0u) << model;
    }
    EXPECT_STREQ(GetMaterialLightModelDesc(1)->mName, "VertexLit");
    EXPECT_STREQ(GetMaterialLightModelDesc(7)->mName, "Physically Based Shading");
    EXPECT_EQ(GetMaterialLightModelDesc(0)->mRemovedDrawFlags, 0x7u);
    EXPECT_EQ(GetMaterialLightModelDesc(4)->mRemovedDrawFlags, 0x1u);
    EXPECT_EQ(GetMaterialLightModelDesc(6)->mRemovedDrawFlags, 0x2u);
    EXPECT_EQ(GetMaterialLightModelDesc(7)->mRemovedDrawFlags, 0x3u);
}

struct MaterialPassCase
{
    int32_t pass;
    const char* name;
    int32_t effectType;
};

TEST_F(MaterialTablesTest, PassesNameTheirEffectTypes)
{
    const MaterialPassCase cases[] = {
        {0, "Main", 0},         {5, "GBufferOutline", 17}, {11, "ProceduralLinesCS_Generate", 110},
        {14, "MayaShader", -1}, {15, "LightBake", 135},
    };
    for (const MaterialPassCase& c : cases)
    {
        EXPECT_STREQ(GetMaterialPassDesc(c.pass)->mName, c.name);
        EXPECT_EQ(GetMaterialPassDesc(c.pass)->mEffectType, c.effectType) << c.name;
    }
    // Only the tool's pass is drawn by no effect.
    for (int32_t pass = 0; pass < kMaterialPassCount; ++pass)
    {
        ASSERT_NE(GetMaterialPassDesc(pass)->mName, nullptr) << pass;
        if (pass != 14)
        {
            EXPECT_GE(GetMaterialPassDesc(pass)->mEffectType, 0) << pass;
        }
    }
}

TEST_F(MaterialTablesTest, BlendModeFlagsFollowTheIndex)
{
    const char* names[] = {"Opaque", "AlphaTest", "AlphaBlend", "AlphaTestBlend"};
    for (int32_t mode = 0; mode < kMaterialBlendModeCount; ++mode)
    {
        const MaterialBlendModeDesc* desc = GetMaterialBlendModeDesc(mode);
        EXPECT_STREQ(desc->mName, names[mode]);
        EXPECT_EQ(desc->mAlphaBlend, (mode >> 1) & 1) << mode;
        EXPECT_EQ(desc->mAlphaTest, mode & 1) << mode;
    }
}

TEST_F(MaterialTablesTest, ChannelSlotsLeaveTheirGapsEmpty)
{
    int32_t named = 0;
    for (int32_t slot = 0; slot < kMaterialChannelSlotCount; ++slot)
    {
        const MaterialChannelDesc* desc = GetMaterialChannelDesc(slot);
        const bool gap = slot == 6 || (slot >= 18 && slot <= 23) || (slot >= 28 && slot <= 36);
        if (gap)
        {
            EXPECT_EQ(desc->mName, nullptr) << slot;
            EXPECT_EQ(desc->mMacro, nullptr) << slot;
            continue;
        }
        ++named;
        ASSERT_NE(desc->mName, nullptr) << slot;
        EXPECT_TRUE(MaterialStartsWith(desc->mMacro, "MATERIAL_CHANNEL_")) << slot;
        // Names are unique, so a search finds each at its own slot.
        EXPECT_EQ(FindMaterialChannelByName(desc->mName), slot) << desc->mName;
    }
    EXPECT_EQ(named, 27);
    EXPECT_STREQ(GetMaterialChannelDesc(8)->mMacro, "MATERIAL_CHANNEL_AO");
    EXPECT_STREQ(GetMaterialChannelDesc(42)->mName, "SmoothSurfaceNormal");
}

TEST_F(MaterialTablesTest, TextureTypesAndValueKindsAreNamed)
{
    for (int32_t type = 0; type < kMaterialTextureTypeCount; ++type)
    {
        EXPECT_NE(GetMaterialTextureTypeDesc(type)->mName, nullptr) << type;
    }
    EXPECT_STREQ(GetMaterialTextureTypeDesc(0)->mName, "PrimaryColor");
    EXPECT_STREQ(GetMaterialTextureTypeDesc(7)->mName, "NormalDxDy");
    EXPECT_STREQ(GetMaterialTextureTypeDesc(12)->mName, "SingleChannelDetailMap");
    EXPECT_STREQ(GetMaterialValueKindName(0), "Color");
    EXPECT_STREQ(GetMaterialValueKindName(3), "Vector");
}

// Property macros are the upper-case "MATERIAL_PROP_" names, except the four light-map cell colours.
TEST_F(MaterialTablesTest, PropertyMacrosAreUpperCaseButTheCellColours)
{
    for (int32_t property = 0; property < kMaterialPropertyCount; ++property)
    {
        const MaterialPropertyDesc* desc = GetMaterialPropertyDesc(property);
        ASSERT_NE(desc->mName, nullptr) << property;
        ASSERT_TRUE(MaterialStartsWith(desc->mMacro, "MATERIAL_PROP_")) << property;
        const bool mixedCase = MaterialUpperCase(desc->mMacro) != desc->mMacro;
        EXPECT_EQ(mixedCase, property >= 22 && property <= 25) << desc->mMacro;
    }
    EXPECT_STREQ(GetMaterialPropertyDesc(22)->mMacro, "MATERIAL_PROP_LightmapCellColor0");
    EXPECT_STREQ(GetMaterialPropertyDesc(32)->mMacro, "MATERIAL_PROP_ALPHA_CULLS_LINES");
    EXPECT_STREQ(GetMaterialPropertyDesc(34)->mName, "HorizonFade");
}

TEST_F(MaterialTablesTest, TheToonTexturePropertyHasAnIntegerParameter)
{
    EXPECT_STREQ(GetMaterialTexturePropertyDesc(0)->mName, "Toon");
    EXPECT_STREQ(GetMaterialTexturePropertyDesc(0)->mMacro, "MATERIAL_TEXTUREPROP_TOON");
    EXPECT_STREQ(GetMaterialTexturePropertyParamDesc(0)->mName, "ToonShades");
    EXPECT_EQ(GetMaterialTexturePropertyParamDesc(0)->mValueType, GetMetaClassDescription<int32_t>());
}

// Input macros are the upper-case names, but for the sharp filter (SHARPDETAIL) and the scene time.
TEST_F(MaterialTablesTest, InputMacrosSpellTheirNames)
{
    for (int32_t input = 0; input < kMaterialInputCount; ++input)
    {
        const MaterialInputDesc* desc = GetMaterialInputDesc(input);
        ASSERT_NE(desc->mName, nullptr) << input;
        if (input == 15 || input == 35)
            continue;
        EXPECT_EQ(std::string(desc->mMacro), "MATERIAL_INPUT_" + MaterialUpperCase(desc->mName)) << input;
    }
    EXPECT_STREQ(GetMaterialInputDesc(15)->mName, "SharpFilter");
    EXPECT_STREQ(GetMaterialInputDesc(15)->mMacro, "MATERIAL_INPUT_SHARPDETAIL");
    EXPECT_STREQ(GetMaterialInputDesc(35)->mMacro, "MATERIAL_INPUT_SCENE_TIME");
}

TEST_F(MaterialTablesTest, ValueTypesCountTheirComponents)
{
    const uint32_t counts[kMaterialValueTypeCount] = {1, 2, 3, 4, 4};
    const int32_t codes[kMaterialValueTypeCount] = {3, 4, 5, 6, -1};
    for (int32_t type = 0; type < kMaterialValueTypeCount; ++type)
    {
        EXPECT_EQ(GetMaterialParameterTypeDesc(type)->mComponentCount, counts[type]) << type;
        EXPECT_EQ(GetMaterialParameterTypeCode(type), codes[type]) << type;
    }
    for (int32_t count = 1; count <= 4; ++count)
    {
        EXPECT_EQ(GetMaterialParameterTypeDesc(ValueTypeFromComponentCount(count))->mComponentCount,
                  static_cast<uint32_t>(count));
    }
}

// A display name is its parameter's name with words spaced; rotation is the last parameter.
TEST_F(MaterialTablesTest, TextureTransformDisplayNamesSpaceTheNames)
{
    for (int32_t param = 0; param < kTextureTransformParamCount; ++param)
    {
        const TextureTransformParamDesc* desc = GetTextureTransformParamDesc(param);
        ASSERT_NE(desc->mDisplayName, nullptr) << param;
        std::string joined;
        for (const char* c = desc->mDisplayName; *c != '\0'; ++c)
        {
            if (*c != ' ')
                joined += *c;
        }
        EXPECT_EQ(joined, desc->mName) << param;
    }
    EXPECT_STREQ(GetTextureTransformParamDesc(4)->mDisplayName, "Scale Origin U");
    EXPECT_STREQ(GetTextureTransformParamDesc(10)->mName, "RotateOriginU");
    EXPECT_STREQ(GetTextureTransformParamDesc(12)->mName, "Rotate");
}

TEST_F(MaterialTablesTest, PropertyValueTypesComeFromTheTypeRegistry)
{
    MetaClassDescription* const expected[kMaterialPropertyValueTypeCount] = {
        GetMetaClassDescription<bool>(),
        GetMetaClassDescription<float>(),
        GetMetaClassDescription<Vector2>(),
        GetMetaClassDescription<Vector3>(),
        GetMetaClassDescription<Vector4>(),
        GetMetaClassDescription<Color>(),
        GetMetaClassDescription<Handle<QXTexture>>(),
    };
    for (int32_t index = 0; index < kMaterialPropertyValueTypeCount; ++index)
    {
        EXPECT_EQ(GetMaterialPropertyValueType(index), expected[index]) << index;
        EXPECT_EQ(FindMaterialPropertyValueType(expected[index]), index) << index;
    }
    EXPECT_EQ(GetMaterialPropertyValueType(7), nullptr);
    EXPECT_EQ(GetMaterialPropertyValueType(-1), nullptr);
    EXPECT_EQ(FindMaterialPropertyValueType(GetMetaClassDescription<int32_t>()), -1);
    EXPECT_EQ(FindMaterialPropertyValueType(nullptr), -1);
}

// Every lookup answers null for an index outside its table.
TEST_F(MaterialTablesTest, LookupsOutsideTheirTablesAnswerNull)
{
    for (int32_t outside : {-1, 1000, INT32_MIN})
    {
        EXPECT_EQ(GetMaterialShaderStageDesc(outside), nullptr) << outside;
        EXPECT_EQ(GetMaterialLightModelDesc(outside), nullptr) << outside;
        EXPECT_EQ(GetMaterialPassDesc(outside), nullptr) << outside;
        EXPECT_EQ(GetMaterialBlendModeDesc(outside), nullptr) << outside;
        EXPECT_EQ(GetMaterialParameterTypeDesc(outside), nullptr) << outside;
        EXPECT_EQ(GetTextureTransformParamDesc(outside), nullptr) << outside;
        EXPECT_EQ(GetMaterialChannelDesc(outside), nullptr) << outside;
        EXPECT_EQ(GetMaterialTextureTypeDesc(outside), nullptr) << outside;
        EXPECT_EQ(GetMaterialPropertyDesc(outside), nullptr) << outside;
        EXPECT_EQ(GetMaterialTexturePropertyDesc(outside), nullptr) << outside;
        EXPECT_EQ(GetMaterialTexturePropertyParamDesc(outside), nullptr) << outside;
        EXPECT_EQ(GetMaterialInputDesc(outside), nullptr) << outside;
        EXPECT_EQ(GetMaterialValueKindName(outside), nullptr) << outside;
    }
    // One past the last entry of each table.
    EXPECT_EQ(GetMaterialShaderStageDesc(kMaterialShaderStageCount), nullptr);
    EXPECT_EQ(GetMaterialLightModelDesc(kMaterialLightModelCount), nullptr);
    EXPECT_EQ(GetMaterialPassDesc(kMaterialPassCount), nullptr);
    EXPECT_EQ(GetMaterialBlendModeDesc(kMaterialBlendModeCount), nullptr);
    EXPECT_EQ(GetMaterialParameterTypeDesc(kMaterialValueTypeCount), nullptr);
    EXPECT_EQ(GetTextureTransformParamDesc(kTextureTransformParamCount), nullptr);
    EXPECT_EQ(GetMaterialChannelDesc(kMaterialChannelSlotCount), nullptr);
    EXPECT_EQ(GetMaterialTextureTypeDesc(kMaterialTextureTypeCount), nullptr);
    EXPECT_EQ(GetMaterialPropertyDesc(kMaterialPropertyCount), nullptr);
    EXPECT_EQ(GetMaterialTexturePropertyDesc(kMaterialTexturePropertyCount), nullptr);
    EXPECT_EQ(GetMaterialTexturePropertyParamDesc(kMaterialTexturePropertyParamCount), nullptr);
    EXPECT_EQ(GetMaterialInputDesc(kMaterialInputCount), nullptr);
    EXPECT_EQ(GetMaterialValueKindName(kMaterialValueKindCount), nullptr);
}

TEST_F(MaterialTablesTest, ASecondBuildGivesTheSameTables)
{
    const std::string first = DumpMaterialTables();
    BuildMaterialTables();
    EXPECT_EQ(DumpMaterialTables(), first);
    // The hooks have nothing to change.
    MaterialInitHook();
    MaterialShutdownHook();
    EXPECT_EQ(DumpMaterialTables(), first);
}

} // namespace
