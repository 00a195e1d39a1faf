// The project's dialog system settings: which map answers a props kind, the choice presentation
// definition made only when a location holds the presentation set, the stored form (the two maps
// in order), clearing, and dialog objects taking their user groups from the shared settings.

#include <gtest/gtest.h>

#include "DlgTestSupport.h"
#include "dlg/DlgKeys.h"
#include "dlg/DlgModulePropsFiles.h"
#include "dlg/DlgStartUp.h"
#include "dlg/DlgSystemSettingsResource.h"
#include "resources/HandleObjectInfoTable.h"
#include "support/TestFolderLocation.h"

namespace
{
TEST(DlgSystemSettingsResourceTest, EachPropsKindHasItsMap)
{
    DlgSystemSettings settings;
    const struct
    {
        uint32_t mKind;
        DlgObjectPropsMap* mExpected;
    } cases[] = {
        {0, nullptr},
        {DlgObjectProps::eUserProps, &settings.mPropsMapUser},
        {DlgObjectProps::eProductionProps, &settings.mPropsMapProduction},
        {3, nullptr},
        {0xFFFFFFFFu, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings.GetPropsMap(c.mKind), c.mExpected) << c.mKind;
}

TEST(DlgSystemSettingsResourceTest, ChildrenGetThePresentationSetOnlyWhenALocationHoldsIt)
{
    {
        DlgSystemSettings withoutFile;
        EXPECT_EQ(withoutFile.mPropsMapUser.GetNumGroupDefinitions(), 0);
        EXPECT_EQ(withoutFile.mPropsMapProduction.GetNumGroupDefinitions(), 0);
    }
    TempFolder temp("dlg_system_settings");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<dialog system settings test>/"));
    ASSERT_TRUE(CreateDlgModulePropsFiles(Ptr<ResourceConcreteLocation>(folder.Get())));

    DlgSystemSettings settings;
    ASSERT_EQ(settings.mPropsMapUser.GetNumGroupDefinitions(), 1);
    const DlgObjectPropsMap::GroupDefinition* definition = settings.mPropsMapUser.GetGroupDefinition(0);
    EXPECT_EQ(definition->mGroupCat, DlgObjectPropsMap::eAllChildren);
    EXPECT_EQ(definition->mhProps.GetObjectName(), Symbol(DlgKeys::kChoicePresentationFile));
    EXPECT_EQ(settings.mPropsMapProduction.GetNumGroupDefinitions(), 0);

    // The presentation set's record was resolved into this test's folder, which goes with the test:
    // later tests must find it again where they mount it.
    HandleBase presentation = definition->mhProps;
    settings.mPropsMapUser.ClearGroupDefinitions();
    HandleObjectInfoTable::Get()->ReleaseAndRemove(presentation);
}

TEST(DlgSystemSettingsResourceTest, TheStoredFormIsTheTwoMapsInOrder)
{
    DlgSystemSettings settings;
    settings.mPropsMapUser.ClearGroupDefinitions();
    settings.mPropsMapUser.AddGroupDefinition()->mGroupCat = DlgObjectPropsMap::eFolders;
    DlgObjectPropsMap::GroupDefinition* production = settings.mPropsMapProduction.AddGroupDefinition();
    production->mGroupCat = DlgObjectPropsMap::eAllNodes;
    production->mhProps = Handle<PropertySet>::HandleFromName(Symbol("production_defaults.prop"));

    MetaClassDescription* type = GetMetaClassDescription<DlgSystemSettings>();
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->mpExt, "dss");
    const Bytes bytes = WriteObject(settings);
    DlgSystemSettings read;
    read.mPropsMapUser.AddGroupDefinition();
    ASSERT_EQ(ReadObject(bytes, read), eMetaOp_Succeed);
    ASSERT_EQ(read.mPropsMapUser.GetNumGroupDefinitions(), 1);
    EXPECT_EQ(read.mPropsMapUser.GetGroupDefinition(0)->mGroupCat, DlgObjectPropsMap::eFolders);
    ASSERT_EQ(read.mPropsMapProduction.GetNumGroupDefinitions(), 1);
    EXPECT_EQ(read.mPropsMapProduction.GetGroupDefinition(0)->mGroupCat, DlgObjectPropsMap::eAllNodes);
    EXPECT_EQ(read.mPropsMapProduction.GetGroupDefinition(0)->mhProps.GetObjectName(),
              Symbol("production_defaults.prop"));
    EXPECT_EQ(WriteObject(read), bytes);
}

// Without a settings file, objects find no definitions and clearing has nothing to clear.
TEST(DlgSystemSettingsResourceTest, WithoutASettingsFileNoDefinitionApplies)
{
    ASSERT_TRUE(UseDlgSystemSettingsGroups());
    EXPECT_EQ(GetDlgSystemSettings().GetObject(), nullptr);
    for (uint32_t kind : {0u, 1u, 2u, 3u})
        EXPECT_EQ(FindDlgGroupPropsMap(kind), nullptr) << kind;
    ClearDlgSystemSettingsGroups();
    DlgChoice choice;
    DCArray<Handle<PropertySet>> parents;
    choice.CollectGroupProps(DlgObjectProps::eUserProps, parents);
    EXPECT_EQ(parents.GetSize(), 0);
}
} // namespace
