// The font tool's export configurations: the record's members (the leading byte is none), its
// object functions, and the map of configuration lists by language set, stored and read back in
// the order of the sets' values.

#include "render/FontConfig.h"
#include "render/RenderContainers.h"
#include "support/MetaStreamTestSupport.h"
#include "support/RecordDescriptionChecks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using ConfigsBySet = Map<FontTool_EnumLanguageSet, DCArray<FontConfig>, std::less<FontTool_EnumLanguageSet>>;

FontTool_EnumLanguageSet LanguageSet(int32_t value)
{
    FontTool_EnumLanguageSet set;
    set.mVal = value;
    return set;
}

FontConfig Config(const char* location, const char* name, const char* face, int32_t size)
{
    FontConfig config;
    config.mExportLocation = Symbol(location);
    config.mExportName = Symbol(name);
    config.mCreateParams.faceName = String(face);
    config.mCreateParams.pointSize = size;
    return config;
}

class FontConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSerialisation();
        RegisterRenderContainers();
    }
};
} // namespace

TEST_F(FontConfigTest, TheRecordListsItsThreeMembersAndNotItsLeadingByte)
{
    ExpectRecordDescription({&GetMetaClassDescription<FontConfig>,
                             "FontConfig",
                             nullptr,
                             {{"mExportLocation", &GetMetaClassDescription<Symbol>, 0},
                              {"mExportName", &GetMetaClassDescription<Symbol>, 0},
                              {"mCreateParams", &GetMetaClassDescription<Font::FontCreateParam>, 0}}});
    EXPECT_EQ(GetMetaClassDescription<FontConfig>()->GetOperation(eMetaOpId_Serialize), nullptr);
    EXPECT_STREQ(GetMetaClassDescription<ConfigsBySet>()->GetName().c_str(),
                 "Map<FontTool::EnumLanguageSet,DCArray<FontConfig>,less<FontTool::EnumLanguageSet>>");
    EXPECT_STREQ(GetMetaClassDescription<DCArray<FontConfig>>()->GetName().c_str(), "DCArray<FontConfig>");
}

TEST_F(FontConfigTest, NewAndConstructSetTheLeadingByteAndCopiesKeepEverything)
{
    MetaClassDescription* d = GetMetaClassDescription<FontConfig>();
    auto* made = static_cast<FontConfig*>(d->New());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mLeadByte, 1);
    EXPECT_TRUE(made->mExportLocation.IsEmpty());
    EXPECT_TRUE(made->mExportName.IsEmpty());
    EXPECT_EQ(made->mCreateParams.pointSize, 20);

    alignas(FontConfig) unsigned char storage[sizeof(FontConfig)];
    std::memset(storage, 0xAB, sizeof(storage));
    d->Construct(storage);
    auto* constructed = reinterpret_cast<FontConfig*>(storage);
    EXPECT_EQ(constructed->mLeadByte, 1);
    d->Destroy(constructed);

    made->mLeadByte = 7;
    made->mExportLocation = Symbol("fonts/");
    made->mExportName = Symbol("menu.font");
    made->mCreateParams.faceName = String("DejaVu Sans");
    made->mCreateParams.outlineThickness = 2;
    std::memset(storage, 0, sizeof(storage));
    d->CopyConstruct(storage, made);
    auto* copy = reinterpret_cast<FontConfig*>(storage);
    EXPECT_EQ(copy->mLeadByte, 7);
    EXPECT_EQ(copy->mExportLocation, Symbol("fonts/"));
    EXPECT_EQ(copy->mExportName, Symbol("menu.font"));
    EXPECT_STREQ(copy->mCreateParams.faceName.c_str(), "DejaVu Sans");
    EXPECT_EQ(copy->mCreateParams.outlineThickness, 2);
    d->Destroy(copy);
    d->Delete(made);
}

TEST_F(FontConfigTest, TheMapOfConfigurationsBySetReadsBackEqualInTheSetsOrder)
{
    ConfigsBySet written;
    written[LanguageSet(3)].Push(Config("cn/", "cn.font", "Noto Sans CJK", 24));
    written[LanguageSet(1)].Push(Config("efigs/", "body.font", "DejaVu Sans", 20));
    written[LanguageSet(1)].Push(Config("efigs/", "title.font", "DejaVu Serif", 40));
    int32_t result = -1;
    const Bytes bytes = WriteObject(written, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);

    ConfigsBySet read;
    ASSERT_EQ(ReadObject(bytes, read), eMetaOp_Succeed);
    ASSERT_EQ(read.size(), 2u);
    std::vector<int32_t> sets;
    for (const auto& [set, configs] : read)
        sets.push_back(set.mVal);
    EXPECT_EQ(sets, (std::vector<int32_t>{1, 3}));
    const DCArray<FontConfig>& efigs = read[LanguageSet(1)];
    ASSERT_EQ(efigs.GetSize(), 2);
    EXPECT_EQ(efigs[0].mExportName, Symbol("body.font"));
    EXPECT_EQ(efigs[1].mExportLocation, Symbol("efigs/"));
    EXPECT_EQ(efigs[1].mExportName, Symbol("title.font"));
    EXPECT_STREQ(efigs[1].mCreateParams.faceName.c_str(), "DejaVu Serif");
    EXPECT_EQ(efigs[1].mCreateParams.pointSize, 40);
    EXPECT_EQ(efigs[1].mLeadByte, 1);
    const DCArray<FontConfig>& chinese = read[LanguageSet(3)];
    ASSERT_EQ(chinese.GetSize(), 1);
    EXPECT_EQ(chinese[0].mCreateParams.pointSize, 24);
}
