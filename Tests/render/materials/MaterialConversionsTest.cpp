#include "render/materials/MaterialConversions.h"
#include "render/materials/MaterialTables.h"

#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "meta/MetaClassDescription.h"

#include <gtest/gtest.h>

namespace
{

class MaterialConversionsTest : public ::testing::Test
{
protected:
    void SetUp() override { BuildMaterialTables(); }
};

struct ChannelNameCase
{
    const char* name;
    int32_t slot;
};

TEST_F(MaterialConversionsTest, ChannelsAreFoundByNameWhateverTheCase)
{
    const ChannelNameCase cases[] = {
        {"opacity", 38}, {"Normal", -1},     {"SURFACENORMAL", 0}, {"gloss", 7},
        {"", -1},        {"LineAlpha ", -1}, {nullptr, -1},        {"smoothsurfacenormal", 42},
    };
    for (const ChannelNameCase& c : cases)
    {
        EXPECT_EQ(FindMaterialChannelByName(c.name), c.slot) << (c.name != nullptr ? c.name : "(null)");
    }
}

TEST_F(MaterialConversionsTest, RenderBlendModesMapToMaterialBlendModes)
{
    // Render blend modes -1 to 16, then far outside.
    const int32_t expected[] = {0, 0, 2, 3, 1, 1, 0, 0, 0, 2, 2, 3, 1, 1, 1, 1, 0, 0};
    for (int32_t mode = -1; mode <= 16; ++mode)
    {
        EXPECT_EQ(GetMaterialBlendModeForBlendMode(mode), expected[mode + 1]) << mode;
    }
    EXPECT_EQ(GetMaterialBlendModeForBlendMode(1000), eMaterialBlendMode_Opaque);
    EXPECT_EQ(GetMaterialBlendModeForBlendMode(INT32_MIN), eMaterialBlendMode_Opaque);
}

struct BlendedModeCase
{
    int32_t mode;
    uint32_t flags;
    int32_t result;
};

TEST_F(MaterialConversionsTest, BlendFlagsTurnModesIntoBlendedOnes)
{
    const BlendedModeCase cases[] = {
        {eMaterialBlendMode_Opaque, 0x4, eMaterialBlendMode_AlphaBlend},
        {eMaterialBlendMode_Opaque, 0x8, eMaterialBlendMode_Opaque},
        {eMaterialBlendMode_Opaque, 0x0, eMaterialBlendMode_Opaque},
        {eMaterialBlendMode_AlphaTest, 0x8, eMaterialBlendMode_AlphaTestBlend},
        {eMaterialBlendMode_AlphaTest, 0x4, eMaterialBlendMode_AlphaTest},
        {eMaterialBlendMode_AlphaTest, 0xC, eMaterialBlendMode_AlphaTestBlend},
        {eMaterialBlendMode_AlphaBlend, 0xFF, eMaterialBlendMode_AlphaBlend},
        {eMaterialBlendMode_AlphaTestBlend, 0xFF, eMaterialBlendMode_AlphaTestBlend},
        {7, 0xC, 7},
    };
    for (const BlendedModeCase& c : cases)
    {
        EXPECT_EQ(GetBlendedMaterialBlendMode(c.mode, c.flags), c.result) << c.mode << " " << c.flags;
    }
}

TEST_F(MaterialConversionsTest, FlagsAndQualityMasks)
{
    EXPECT_EQ(ToBinaryFlag(0), 0);
    EXPECT_EQ(ToBinaryFlag(1), 1);
    EXPECT_EQ(ToBinaryFlag(-7), 1);
    EXPECT_EQ(GetAllMaterialQualitiesMask(), 3u);
    const uint32_t expected[16] = {0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3};
    for (uint32_t mask = 0; mask < 16; ++mask)
    {
        EXPECT_EQ(EffectQualitiesToMaterialQualities(mask), expected[mask]) << mask;
    }
}

TEST_F(MaterialConversionsTest, ValueTypesFromCountsAndDescriptions)
{
    const int32_t fromCount[] = {-1, 0, 1, 2, 3, -1}; // counts 0 to 5
    for (int32_t count = 0; count <= 5; ++count)
    {
        EXPECT_EQ(ValueTypeFromComponentCount(count), fromCount[count]) << count;
    }
    EXPECT_EQ(ValueTypeFromComponentCount(-1), -1);
    EXPECT_EQ(ValueTypeFromMetaType(GetMetaClassDescription<float>()), 0);
    EXPECT_EQ(ValueTypeFromMetaType(GetMetaClassDescription<Vector2>()), 1);
    EXPECT_EQ(ValueTypeFromMetaType(GetMetaClassDescription<Vector3>()), 2);
    EXPECT_EQ(ValueTypeFromMetaType(GetMetaClassDescription<Vector4>()), 3);
    EXPECT_EQ(ValueTypeFromMetaType(GetMetaClassDescription<Color>()), 3);
    EXPECT_EQ(ValueTypeFromMetaType(GetMetaClassDescription<bool>()), -1);
    EXPECT_EQ(ValueTypeFromMetaType(GetMetaClassDescription<int32_t>()), -1);
    EXPECT_EQ(ValueTypeFromMetaType(nullptr), -1);
    EXPECT_EQ(GetMaterialParameterTypeCode(5), -1);
    EXPECT_EQ(GetMaterialParameterTypeCode(-1), -1);
}

struct ChannelTypeNameCase
{
    int32_t kind;
    int32_t precision;
    const char* name;
};

TEST_F(MaterialConversionsTest, ChannelTypeNames)
{
    const ChannelTypeNameCase cases[] = {
        {3, 1, "half4"},
        {0, 2, "float"},
        {4, 0, "QXMaterialChannels"},
        {4, 9, "QXMaterialChannels"},
        {0, 0, "fixed"},
        {1, 0, "fixed2"},
        {2, 2, "float3"},
        {0, 1, "half"},
        {5, 0, ""},
        {-1, 1, ""},
        {1, 3, ""},
        {1, -1, ""},
    };
    for (const ChannelTypeNameCase& c : cases)
    {
        EXPECT_STREQ(GetMaterialChannelTypeName(c.kind, c.precision), c.name) << c.kind << " " << c.precision;
    }
}

} // namespace
