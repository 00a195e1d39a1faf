// Group definitions: which objects a definition applies to, the map's ids, its stored form (sorted,
// duplicates of a set's name dropped, unassigned ids renewed), and objects taking the applying sets
// as parents of their user group.

#include <gtest/gtest.h>

#include "DlgTestSupport.h"
#include "dlg/DlgObjectPropsMap.h"

namespace
{
using GroupDefinition = DlgObjectPropsMap::GroupDefinition;

Handle<PropertySet> NamedSet(const char* name)
{
    return Handle<PropertySet>::HandleFromName(Symbol(name));
}

// The map that the objects find for user props while a test runs.
DlgObjectPropsMap* gDlgTestUserMap = nullptr;

DlgObjectPropsMap* DlgTestUserMapSource(uint32_t kind)
{
    return kind == DlgObjectProps::eUserProps ? gDlgTestUserMap : nullptr;
}

class DlgGroupPropsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gDlgTestUserMap = &mMap;
        SetDlgGroupPropsMapSource(&DlgTestUserMapSource);
    }
    void TearDown() override
    {
        SetDlgGroupPropsMapSource(nullptr);
        gDlgTestUserMap = nullptr;
    }

    GroupDefinition* Add(int32_t category, const Handle<PropertySet>& props)
    {
        GroupDefinition* definition = mMap.AddGroupDefinition();
        definition->mGroupCat = category;
        definition->mhProps = props;
        return definition;
    }

    DlgObjectPropsMap mMap;
};

TEST_F(DlgGroupPropsTest, CategoriesApplyToObjectsOfTheirKind)
{
    DlgNodeExchange exchange;
    DlgNodeScript script;
    DlgChoice choice;
    DlgFolderChild folderChild;
    struct Case
    {
        int32_t mCategory;
        bool mExchange, mScript, mChoice, mFolderChild, mFolder;
    };
    const Case cases[] = {
        {DlgObjectPropsMap::eAllObjects, true, true, true, true, true},
        {DlgObjectPropsMap::eAllNodes, true, true, false, false, false},
        {DlgObjectPropsMap::eAllChildren, false, false, true, true, false},
        {DlgObjectPropsMap::eFolders, false, false, false, false, true},
        {eDlgNode_Exchange, true, false, false, false, false},
        {eDlgChild_Choice, false, false, true, false, false},
        // The folder child's kind record is never registered (its number stays 0): only the
        // categories for every child reach it.
        {eDlgChild_FolderChild, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mCategory);
        GroupDefinition definition;
        definition.mGroupCat = c.mCategory;
        EXPECT_EQ(definition.AppliesToNode(&exchange), c.mExchange);
        EXPECT_EQ(definition.AppliesToNode(&script), c.mScript);
        EXPECT_EQ(definition.AppliesToChild(&choice), c.mChoice);
        EXPECT_EQ(definition.AppliesToChild(&folderChild), c.mFolderChild);
        EXPECT_EQ(definition.AppliesToFolder(), c.mFolder);
    }
}

TEST_F(DlgGroupPropsTest, DefinitionsTakeTheMapsIdsUntilCleared)
{
    GroupDefinition* first = mMap.AddGroupDefinition();
    GroupDefinition* second = mMap.AddGroupDefinition();
    EXPECT_EQ(first->miUniqueID, 1);
    EXPECT_EQ(second->miUniqueID, 2);
    EXPECT_EQ(first->mVer, 2);
    EXPECT_EQ(first->mGroupCat, DlgObjectPropsMap::eAllObjects);
    EXPECT_TRUE(first->mhProps.IsEmpty());
    EXPECT_EQ(mMap.FindGroupDefinition(2), second);

    mMap.RemoveGroupDefinition(1);
    mMap.RemoveGroupDefinition(7);
    ASSERT_EQ(mMap.GetNumGroupDefinitions(), 1);
    EXPECT_EQ(mMap.FindGroupDefinition(1), nullptr);
    EXPECT_EQ(mMap.AddGroupDefinition()->miUniqueID, 3);

    // A copy has definitions of its own with the same ids.
    DlgObjectPropsMap copy(mMap);
    ASSERT_EQ(copy.GetNumGroupDefinitions(), 2);
    EXPECT_NE(copy.GetGroupDefinition(0), mMap.GetGroupDefinition(0));
    EXPECT_EQ(copy.GetGroupDefinition(1)->miUniqueID, 3);
    EXPECT_EQ(copy.AddGroupDefinition()->miUniqueID, 4);

    mMap.ClearGroupDefinitions();
    EXPECT_EQ(mMap.GetNumGroupDefinitions(), 0);
    EXPECT_EQ(mMap.AddGroupDefinition()->miUniqueID, 1);
}

TEST_F(DlgGroupPropsTest, CollectingAppendsTheApplyingSetsInListOrder)
{
    Add(eDlgNode_Script, NamedSet("script.prop"));
    Add(DlgObjectPropsMap::eAllNodes, NamedSet("nodes.prop"));
    Add(DlgObjectPropsMap::eAllChildren, NamedSet("children.prop"));
    Add(DlgObjectPropsMap::eAllObjects, Handle<PropertySet>());
    DlgNodeScript script;
    DCArray<Handle<PropertySet>> sets;
    sets.Push(NamedSet("kept.prop"));
    EXPECT_TRUE(mMap.CollectNodeGroupProps(&script, sets));
    ASSERT_EQ(sets.GetSize(), 4);
    EXPECT_EQ(sets[0], NamedSet("kept.prop"));
    EXPECT_EQ(sets[1], NamedSet("script.prop"));
    EXPECT_EQ(sets[2], NamedSet("nodes.prop"));
    EXPECT_TRUE(sets[3].IsEmpty());

    DlgObjectPropsMap empty;
    EXPECT_FALSE(empty.CollectFolderGroupProps(nullptr, sets));
    EXPECT_EQ(sets.GetSize(), 4);
}

TEST_F(DlgGroupPropsTest, TheStoredMapIsSortedByNameWithoutDuplicates)
{
    Add(DlgObjectPropsMap::eAllNodes, NamedSet("b.prop"));
    Add(DlgObjectPropsMap::eFolders, NamedSet("a.prop"));
    Add(DlgObjectPropsMap::eAllChildren, NamedSet("b.prop"));
    const Bytes bytes = WriteObject(mMap);
    std::vector<Handle<PropertySet>> expected = {NamedSet("a.prop"), NamedSet("b.prop")};
    if (expected[1].GetObjectName().GetCRC() < expected[0].GetObjectName().GetCRC())
        std::swap(expected[0], expected[1]);
    // In memory as written: sorted, and of the two "b.prop" definitions only the first is left.
    ASSERT_EQ(mMap.GetNumGroupDefinitions(), 2);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(mMap.GetGroupDefinition(i)->mhProps, expected[static_cast<size_t>(i)]);
    EXPECT_EQ(mMap.FindGroupDefinition(3), nullptr);

    DlgObjectPropsMap read;
    read.AddGroupDefinition();
    ASSERT_EQ(ReadObject(bytes, read), eMetaOp_Succeed);
    ASSERT_EQ(read.GetNumGroupDefinitions(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        const GroupDefinition* stored = mMap.GetGroupDefinition(i);
        const GroupDefinition* loaded = read.GetGroupDefinition(i);
        EXPECT_EQ(loaded->miUniqueID, stored->miUniqueID);
        EXPECT_EQ(loaded->mGroupCat, stored->mGroupCat);
        EXPECT_EQ(loaded->mVer, stored->mVer);
        EXPECT_EQ(loaded->mhProps, stored->mhProps);
    }
}

TEST_F(DlgGroupPropsTest, ADefinitionStoredWithoutAnIdGetsTheNextOne)
{
    Add(DlgObjectPropsMap::eAllNodes, NamedSet("a.prop"))->miUniqueID = UID::kInvalidUniqueID;
    const Bytes bytes = WriteObject(mMap);
    DlgObjectPropsMap read;
    ASSERT_EQ(ReadObject(bytes, read), eMetaOp_Succeed);
    ASSERT_EQ(read.GetNumGroupDefinitions(), 1);
    EXPECT_EQ(read.GetGroupDefinition(0)->miUniqueID, 1);
    EXPECT_EQ(read.AddGroupDefinition()->miUniqueID, 2);

    // A count beyond the bytes left fails the read.
    Bytes bad = bytes;
    const size_t countAt = 20 + 12 * static_cast<size_t>(ReadU32(bytes, 16));
    bad[countAt + 3] = 0x7F;
    EXPECT_NE(ReadObject(bad, read), eMetaOp_Succeed);
}

TEST_F(DlgGroupPropsTest, ObjectsTakeTheApplyingSetsAsParentsOfTheirUserGroup)
{
    PropertySet nodes;
    PropertySet scripts;
    PropertySet other;
    Add(DlgObjectPropsMap::eAllNodes, nodes.GetHandle());
    Add(eDlgNode_Script, scripts.GetHandle());
    Add(DlgObjectPropsMap::eFolders, other.GetHandle());

    DlgNodeScript script;
    script.RefreshUserGroupParents();
    PropertySet* group = script.mDlgObjectProps.GetProps(DlgObjectProps::eUserProps);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->IsMyParent(nodes.GetHandle(), false));
    EXPECT_TRUE(group->IsMyParent(scripts.GetHandle(), false));
    EXPECT_FALSE(group->IsMyParent(other.GetHandle(), false));

    // A parent no definition names is removed; nothing applies to a choice: no group is made.
    group->AddParent(other.GetHandle(), false, true, false, false);
    script.RefreshUserGroupParents();
    EXPECT_FALSE(group->IsMyParent(other.GetHandle(), false));
    EXPECT_EQ(group->GetParentList().size(), 2u);
    mMap.RemoveGroupDefinition(3);
    DlgChoice choice;
    choice.RefreshUserGroupParents();
    EXPECT_EQ(choice.mDlgObjectProps.GetProps(DlgObjectProps::eUserProps), nullptr);
}

TEST_F(DlgGroupPropsTest, ADialogRefreshesEveryNodeAndChild)
{
    PropertySet all;
    Dlg dialog;
    E2EDialog::Build(dialog);
    Add(DlgObjectPropsMap::eAllObjects, all.GetHandle());
    dialog.UpdateAllObjectPropParents();
    for (const char* name : {"S", "C", "EA", "J2", "X"})
    {
        SCOPED_TRACE(name);
        PropertySet* group = dialog.FindNodeByName(Symbol(name))->mDlgObjectProps.GetProps(DlgObjectProps::eUserProps);
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->IsMyParent(all.GetHandle(), false));
    }
    for (const char* name : {"A", "B"})
    {
        SCOPED_TRACE(name);
        PropertySet* group =
            dialog.FindChild(E2EDialog::ID(name))->mDlgObjectProps.GetProps(DlgObjectProps::eUserProps);
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->IsMyParent(all.GetHandle(), false));
    }
}
} // namespace

namespace
{
TEST(DlgObjectPropsGroupTest, GroupOperationsSkipAbsentGroupsAndRunOnPresentOnes)
{
    DlgObjectProps props;
    props.GetOrCreateProps(DlgObjectProps::eUserProps)->SetKeyValue(Symbol("Key"), int32_t{7});
    const Bytes bytes = WriteStreamWith([&](MetaStream& stream) {
        const bool ok = props.SerializeGroup(DlgObjectProps::eUserProps, stream) &&
                        props.SerializeGroup(DlgObjectProps::eToolProps, stream) &&
                        props.SerializeGroupComplete(DlgObjectProps::eUserProps, stream);
        return ok ? eMetaOp_Succeed : eMetaOp_Fail;
    });
    DlgObjectProps read;
    read.GetOrCreateProps(DlgObjectProps::eUserProps);
    ASSERT_EQ(ReadStreamWith(bytes,
                             [&](MetaStream& stream) {
                                 const bool ok = read.SerializeGroup(DlgObjectProps::eUserProps, stream) &&
                                                 read.SerializeGroupComplete(DlgObjectProps::eUserProps, stream);
                                 return ok ? eMetaOp_Succeed : eMetaOp_Fail;
                             }),
              eMetaOp_Succeed);
    const int32_t* value = read.GetProps(DlgObjectProps::eUserProps)->GetKeyValue<int32_t>(Symbol("Key"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 7);
    EXPECT_FALSE(read.HasGroup(DlgObjectProps::eToolProps));
}
} // namespace
