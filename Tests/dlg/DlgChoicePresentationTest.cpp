// How choices are shown: the lines a LanguageResProxy names (text, prefix, flags, aliases), the
// dialog module's property files, and the presentation set following its preference.

#include <gtest/gtest.h>

#include <filesystem>

#include "DlgTestSupport.h"
#include "dlg/DlgChoicePresentation.h"
#include "dlg/DlgKeys.h"
#include "dlg/DlgLangResRefs.h"
#include "dlg/DlgModulePropsFiles.h"
#include "properties/PropertyFileIO.h"
#include "support/TestFolderLocation.h"

namespace
{
class DlgLangResRefsTest : public ::testing::Test
{
protected:
    // The sample dialog as read back, so that its embedded lines are among the loaded ones; line 7
    // is an alias of the sample line with a text of its own.
    void SetUp() override
    {
        Dlg built;
        E2EDialog::Build(built);
        LanguageRes& alias = built.mLangDB.mLanguageResources[static_cast<ulong32>(7)];
        alias.mID = 7;
        alias.mIDAlias = E2EDialog::kLineID;
        LanguageResLocal* local = alias.mLocalData.AddDefault();
        local->mPrefix = "BOB";
        local->mText = "Alias text";
        ASSERT_EQ(DlgTest::Read(DlgTest::Write(built), mDialog), eMetaOp_Succeed);
    }

    Dlg mDialog;
};

TEST_F(DlgLangResRefsTest, AProxyGivesItsLinesTextPrefixAndFlags)
{
    const LanguageResProxy line{E2EDialog::kLineID};
    EXPECT_TRUE(HasDlgLangRes(line, true));
    EXPECT_EQ(GetDlgLangResText(line, true), String("Hello there. [smiles]"));
    EXPECT_EQ(GetDlgLangResPrefix(line, true), String("ANA"));
    String prefix;
    String text;
    ASSERT_TRUE(GetDlgLangResPrefixAndText(line, prefix, text, true));
    EXPECT_EQ(prefix, String("ANA"));
    EXPECT_EQ(text, String("Hello there. [smiles]"));
    ASSERT_NE(GetDlgLangRes(line, true), nullptr);
    EXPECT_EQ(&GetDlgLangResFlags(line, true), &GetDlgLangRes(line, true)->mFlags);
}

TEST_F(DlgLangResRefsTest, AliasesAreFollowedOnlyWhenAsked)
{
    const LanguageResProxy alias{7};
    EXPECT_EQ(GetDlgLangResText(alias, true), String("Hello there. [smiles]"));
    EXPECT_EQ(GetDlgLangResText(alias, false), String("Alias text"));
    uint32_t aliasID = 0;
    EXPECT_TRUE(GetDlgLangResIDAlias(alias, aliasID, nullptr));
    EXPECT_EQ(aliasID, E2EDialog::kLineID);
    EXPECT_FALSE(GetDlgLangResIDAlias(LanguageResProxy{E2EDialog::kLineID}, aliasID, nullptr));
    EXPECT_EQ(aliasID, 0u);
}

TEST_F(DlgLangResRefsTest, ProxiesThatNameNothingFindNothing)
{
    for (uint32_t id : {0u, 12345u})
    {
        SCOPED_TRACE(id);
        const LanguageResProxy proxy{id};
        EXPECT_FALSE(HasDlgLangRes(proxy, true));
        EXPECT_EQ(GetDlgLangRes(proxy, true), nullptr);
        EXPECT_TRUE(GetDlgLangResText(proxy, true).empty());
        EXPECT_TRUE(GetDlgLangResPrefix(proxy, true).empty());
        EXPECT_EQ(GetDlgLangResFlags(proxy, true).mFlags, 0u);
        String prefix("kept");
        String text("kept");
        EXPECT_FALSE(GetDlgLangResPrefixAndText(proxy, prefix, text, true));
        EXPECT_EQ(prefix, String("kept"));
        uint32_t alias = 9;
        EXPECT_FALSE(GetDlgLangResIDAlias(proxy, alias, nullptr));
        EXPECT_EQ(alias, 0u);
    }
}

TEST(DlgModulePropsFilesTest, TheGroupFilesAreMadeOnceAndThePresentationFollowsItsPreference)
{
    TempFolder temp("dlg_module_props");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<dialog module props test>/"));
    const Ptr<ResourceConcreteLocation> location(folder.Get());
    ASSERT_TRUE(CreateDlgModulePropsFiles(location));

    size_t userCount = 0;
    size_t productionCount = 0;
    const DlgGroupPropsFileRow* user = GetDlgUserGroupFileRows(userCount);
    const DlgGroupPropsFileRow* production = GetDlgProductionGroupFileRows(productionCount);
    EXPECT_EQ(userCount, 29u);
    EXPECT_EQ(productionCount, 5u);
    for (size_t i = 0; i < userCount; ++i)
    {
        SCOPED_TRACE(user[i].mpFileName);
        PropertySet set;
        ASSERT_TRUE(ReadPrefsFile(location, String(user[i].mpFileName), set));
        EXPECT_EQ(set.GetNumKeys(false), 0);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.mPath), std::filesystem::directory_iterator()),
              static_cast<std::ptrdiff_t>(1 + userCount + productionCount));

    PropertySet outputIndex;
    ASSERT_TRUE(ReadPrefsFile(location, String(production[1].mpFileName), outputIndex));
    ASSERT_NE(outputIndex.GetKeyValue<int32_t>(DlgKeys::kOutputIndex), nullptr);
    EXPECT_EQ(*outputIndex.GetKeyValue<int32_t>(DlgKeys::kOutputIndex), 10000);
    PropertySet exchanges;
    ASSERT_TRUE(ReadPrefsFile(location, String(production[2].mpFileName), exchanges));
    EXPECT_EQ(exchanges.GetNumKeys(false), 2);
    PropertySet presentationFile;
    ASSERT_TRUE(ReadPrefsFile(location, String(DlgKeys::kChoicePresentationFile), presentationFile));
    ASSERT_NE(presentationFile.GetKeyValue<LanguageResProxy>(Symbol(DlgKeys::kChoiceDisplayText)), nullptr);
    EXPECT_EQ(presentationFile.GetKeyValue<LanguageResProxy>(Symbol(DlgKeys::kChoiceDisplayText))->mID, 0u);

    // A second pass creates nothing.
    const int creates = folder->mCreates;
    ASSERT_TRUE(CreateDlgModulePropsFiles(location));
    EXPECT_EQ(folder->mCreates, creates);

    // The preference's set becomes the presentation set's only parent, and a later one replaces it.
    PropertySet* presentation = GetChoicePresentationProps().GetObject();
    ASSERT_NE(presentation, nullptr);
    PropertySet first;
    PropertySet second;
    OnChoicePresentationPropsChanged(first.GetHandle());
    OnChoicePresentationPropsChanged(second.GetHandle());
    ASSERT_EQ(presentation->GetParentList().size(), 1u);
    EXPECT_TRUE(presentation->IsMyParent(second.GetHandle(), false));
    // A preference that names no loaded set changes nothing.
    OnChoicePresentationPropsChanged(Handle<PropertySet>());
    EXPECT_TRUE(presentation->IsMyParent(second.GetHandle(), false));
    presentation->ClearParents(0);
}
} // namespace
