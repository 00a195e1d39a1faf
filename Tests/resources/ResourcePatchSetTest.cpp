// Resource patch sets: all-or-nothing enabling with the pending list, shadowing by priority, the
// user folder above game data, disabling that leaves locations other sets still map, the cache
// repair and notifications, and loaded resources that block a change.

#include <gtest/gtest.h>

#include <vector>

#include "LocationTestSupport.h"
#include "ResourceTestSupport.h"
#include "address/ResourceRootLocation.h"
#include "resources/HandleBase.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/patchset/ResourcePatchSet.h"
#include "resources/patchset/ResourcePatchSetHooks.h"
#include "resources/patchset/UserDataLocations.h"
#include "support/ResourceSetsReset.h"

namespace
{
struct HookRecord
{
    int changed = 0;
    int disabled = 0;
    std::vector<std::pair<uint64_t, int32_t>> enabledSets;
    std::vector<uint64_t> disabledSets;
};
HookRecord gHooks;

class PatchSetTest : public ResourceTableTest
{
protected:
    void SetUp() override
    {
        ResourceTableTest::SetUp();
        ResetResourceSets();
        gHooks = HookRecord();
        ResourcePatchSetHooks& hooks = GetResourcePatchSetHooks();
        hooks.sound.notifyPatchSetChanged = [] { ++gHooks.changed; };
        hooks.sound.notifyPatchSetDisabled = [] { ++gHooks.disabled; };
        hooks.properties.recordSetEnabled = [](Symbol name, int32_t priority, bool) {
            gHooks.enabledSets.emplace_back(name.GetCRC(), priority);
        };
        hooks.properties.recordSetDisabled = [](Symbol name, bool) { gHooks.disabledSets.push_back(name.GetCRC()); };
    }
    void TearDown() override
    {
        GetResourcePatchSetHooks() = ResourcePatchSetHooks();
        EraseAllRecords();
        ResetResourceSets();
        ResourceTableTest::TearDown();
    }

    // A location holding names, owned by the location list (deleted with it).
    static HeldNamesLocation& Held(const char* name) { return *new HeldNamesLocation(name); }
    static ResourcePatchSet* MakeSet(const char* name, int32_t priority)
    {
        ResourcePatchSet* set = new ResourcePatchSet();
        set->SetName(Symbol(name));
        set->SetPriority(priority);
        return set;
    }
    static Ptr<ResourceConcreteLocation> Mount(const char* name, const TempFolder& folder)
    {
        return ResourceConcreteLocation_Directory::Create(Symbol(name), String(folder.mPath.c_str()), false);
    }
    static size_t PendingCount(const ResourcePatchSet* set)
    {
        size_t count = 0;
        for (const Ptr<ResourcePatchSet>& pending : ResourcePatchSet::GetPending())
            count += pending.Get() == set ? 1 : 0;
        return count;
    }
    static size_t ChildCount(const char* logicalName)
    {
        DCArray<Symbol> children;
        DCArray<Symbol> sets;
        DCArray<int> priorities;
        ResourceLogicalLocation::Find(Symbol(logicalName))->GetChildren(children, sets, priorities);
        return static_cast<size_t>(children.GetSize());
    }
};

TEST_F(PatchSetTest, AMissingLocationMapsNothingAndLeavesTheSetPendingOnce)
{
    Held("<a>/").Hold("a.prop");
    new ResourceLogicalLocation(Symbol("<Dest>"));
    ResourcePatchSet* set = MakeSet("Patch", 0);
    set->AddMapping(Symbol("<a>/"), Symbol("<Dest>"));
    set->AddMapping(Symbol("<b>/"), Symbol("<Dest>"));

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        EXPECT_FALSE(set->Enable(true, true));
        EXPECT_FALSE(set->IsEnabled());
        EXPECT_EQ(ChildCount("<Dest>"), 0u) << "the first mapping is not applied either";
        EXPECT_EQ(PendingCount(set), 1u);
    }
    EXPECT_TRUE(gHooks.enabledSets.empty());

    Held("<b>/").Hold("b.prop");
    EXPECT_TRUE(set->Enable(true, true));
    EXPECT_TRUE(set->IsEnabled());
    EXPECT_EQ(ChildCount("<Dest>"), 2u);
    EXPECT_EQ(PendingCount(set), 0u);
    EXPECT_TRUE(set->IsPending() == false);
    ASSERT_EQ(gHooks.enabledSets.size(), 1u);
    EXPECT_EQ(gHooks.enabledSets[0].first, Symbol("Patch").GetCRC());
    EXPECT_EQ(gHooks.changed, 1);

    // Enabling again changes nothing and tells nobody.
    EXPECT_TRUE(set->Enable(true, true));
    EXPECT_EQ(ChildCount("<Dest>"), 2u);
    EXPECT_EQ(gHooks.changed, 1);
    EXPECT_EQ(gHooks.enabledSets.size(), 1u);
}

TEST_F(PatchSetTest, SetsShadowOneAnotherByPriorityThenByEnableOrder)
{
    struct Case
    {
        int32_t first;
        int32_t second;
        bool enableSecondFirst;
        int winner; // 0: the first set's location, 1: the second's
    };
    const Case cases[] = {
        {0, 10, false, 1}, {10, 0, false, 0}, {5, 5, false, 0}, {5, 5, true, 1}, {-9999, 0, true, 1},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(index++);
        ResetResourceSets();
        HeldNamesLocation& one = Held("<one>/").Hold("shared.prop").Hold("one.prop");
        HeldNamesLocation& two = Held("<two>/").Hold("shared.prop");
        ResourcePatchSet* first = MakeSet("First", c.first);
        first->AddMapping(Symbol("<one>/"), Symbol(kRootLocationName));
        ResourcePatchSet* second = MakeSet("Second", c.second);
        second->AddMapping(Symbol("<two>/"), Symbol(kRootLocationName));
        ResourcePatchSet* order[2] = {first, second};
        if (c.enableSecondFirst)
            std::swap(order[0], order[1]);
        ASSERT_TRUE(order[0]->Enable(false, false));
        ASSERT_TRUE(order[1]->Enable(false, false));

        ResourceConcreteLocation* expected = c.winner == 0 ? static_cast<ResourceConcreteLocation*>(&one) : &two;
        EXPECT_EQ(ResourceFindLocation(Symbol("SHARED.prop")).Get(), expected);
        EXPECT_EQ(ResourceFindLocation(Symbol("one.prop")).Get(), &one);
        // A set looks only at its own sources.
        EXPECT_EQ(second->LocateResource(Symbol("shared.prop")).Get(), &two);
        EXPECT_FALSE(second->LocateResource(Symbol("one.prop")));
        EXPECT_EQ(second->GetResourceAddress(Symbol("one.prop")), ResourceAddress::sEmpty);
        EXPECT_EQ(first->GetResourceAddress(Symbol("one.prop")), one.GetAddress().CreateChild(Symbol("one.prop")));
    }
}

TEST_F(PatchSetTest, TheUserFolderShadowsGameDataAndTempStaysOutOfTheRoot)
{
    TempFolder data("sets_data");
    TempFolder user("sets_user");
    TempFolder temp("sets_temp");
    WriteTextFile(data.mPath / "hero.prop", "data");
    WriteTextFile(data.mPath / "only_data.prop", "data");
    WriteTextFile(user.mPath / "HERO.prop", "user");
    WriteTextFile(user.mPath / "prefs.prop", "user");
    WriteTextFile(temp.mPath / "scratch.prop", "temp");
    Ptr<ResourceConcreteLocation> dataMount = Mount("<Data>/", data);
    ResourcePatchSet* game = MakeSet("Game", 0);
    game->AddMapping(Symbol("<Data>/"), Symbol(kRootLocationName));
    ASSERT_TRUE(game->Enable(true, true));
    EXPECT_EQ(ResourceFindLocation(Symbol("hero.prop")).Get(), dataMount.Get());
    EXPECT_FALSE(ResourceExistsAnywhere(Symbol("prefs.prop")));

    Ptr<ResourceConcreteLocation> userMount = Mount("<User>/", user);
    Ptr<ResourceConcreteLocation> tempMount = Mount("<Temp>/", temp);
    CreateUserDataLocation(userMount);
    CreateTempLocation(tempMount);

    EXPECT_EQ(ResourceFindLocation(Symbol("hero.prop")).Get(), userMount.Get());
    EXPECT_EQ(ResourceFindLocation(Symbol("only_data.prop")).Get(), dataMount.Get());
    EXPECT_TRUE(ResourceExistsAnywhere(Symbol("prefs.prop")));
    EXPECT_FALSE(ResourceExistsAnywhere(Symbol("scratch.prop")));
    EXPECT_EQ(ResourceLogicalLocation::Find(Symbol("<Temp>"))->LocateResource(Symbol("scratch.prop")).Get(),
              tempMount.Get());
    ASSERT_TRUE(ResourcePatchSet::Find(Symbol("User Data")));
    EXPECT_TRUE(ResourcePatchSet::Find(Symbol("User Data"))->IsEnabled());
    EXPECT_TRUE(ResourcePatchSet::Find(Symbol("Temp Space"))->IsEnabled());
    // Writes are allowed only through the user and temporary folders.
    EXPECT_TRUE(IsWritableResourceLocation(userMount));
    EXPECT_TRUE(IsWritableResourceLocation(tempMount));
    EXPECT_FALSE(IsWritableResourceLocation(dataMount));
}

TEST_F(PatchSetTest, DisablingLeavesALocationThatAnotherEnabledSetStillMaps)
{
    HeldNamesLocation& shared = Held("<shared>/").Hold("shared.prop");
    ResourcePatchSet* first = MakeSet("First", 0);
    ResourcePatchSet* second = MakeSet("Second", 0);
    for (ResourcePatchSet* set : {first, second})
    {
        set->AddMapping(Symbol("<shared>/"), Symbol(kRootLocationName));
        ASSERT_TRUE(set->Enable(false, false));
    }
    ASSERT_TRUE(first->Disable(false));
    EXPECT_FALSE(first->IsEnabled());
    EXPECT_TRUE(shared.IsEnabled());
    EXPECT_EQ(ResourceFindLocation(Symbol("shared.prop")).Get(), &shared);
    EXPECT_EQ(gHooks.changed, 3);
    EXPECT_EQ(gHooks.disabled, 1);
    ASSERT_EQ(gHooks.disabledSets.size(), 1u);
    EXPECT_EQ(gHooks.disabledSets[0], Symbol("First").GetCRC());

    ASSERT_TRUE(second->Disable(false));
    EXPECT_FALSE(shared.IsEnabled());
    EXPECT_FALSE(ResourceFindLocation(Symbol("shared.prop")));
}

TEST_F(PatchSetTest, DisablingASetNeverEnabledRemovesNoMapping)
{
    Held("<shared>/").Hold("shared.prop");
    ResourcePatchSet* enabled = MakeSet("Same", 0);
    enabled->AddMapping(Symbol("<shared>/"), Symbol(kRootLocationName));
    ASSERT_TRUE(enabled->Enable(false, false));
    ResourcePatchSet* never = MakeSet("Same", 0); // same name, same mapping, never enabled
    never->AddMapping(Symbol("<shared>/"), Symbol(kRootLocationName));

    EXPECT_TRUE(never->Disable(false));
    EXPECT_TRUE(ResourceExistsAnywhere(Symbol("shared.prop")));
    EXPECT_EQ(gHooks.disabledSets.size(), 1u); // the preference key is still updated
    // Find takes the first of a name, GetAll keeps the last.
    EXPECT_EQ(ResourcePatchSet::Find(Symbol("same")).Get(), enabled);
    std::vector<Ptr<ResourcePatchSet>> all;
    ResourcePatchSet::GetAll(all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].Get(), never);
}

TEST_F(PatchSetTest, ALockedResourceBlocksADisableUnlessForced)
{
    Held("<scenes>/").Hold("hero.scene").Hold("idle.scene");
    ResourcePatchSet* set = MakeSet("Scenes", 0);
    set->AddMapping(Symbol("<scenes>/"), Symbol(kRootLocationName));
    ASSERT_TRUE(set->Enable(true, false));

    HandleBase locked = Table()->FindOrCreateHandle(ResourceAddress(Symbol("hero.scene")), SceneType());
    HandleBase loose = Table()->FindOrCreateHandle(ResourceAddress(Symbol("idle.scene")), SceneType());
    ASSERT_NE(locked.GetObject(), nullptr);
    ASSERT_NE(loose.GetObject(), nullptr);
    locked.GetHandleObjectInfo()->ModifyLockCount(1);

    DCArray<Symbol> blocking;
    EXPECT_FALSE(set->Disable(false, &blocking));
    ASSERT_EQ(blocking.GetSize(), 1);
    EXPECT_EQ(blocking[0], Symbol("hero.scene"));
    EXPECT_TRUE(set->IsEnabled());
    EXPECT_TRUE(ResourceExistsAnywhere(Symbol("hero.scene")));
    EXPECT_FALSE(loose.GetHandleObjectInfo()->IsLoaded()) << "what could be released was";

    EXPECT_TRUE(set->Disable(true, nullptr));
    EXPECT_FALSE(set->IsEnabled());
    EXPECT_FALSE(ResourceExistsAnywhere(Symbol("hero.scene")));
    EXPECT_TRUE(locked.GetHandleObjectInfo()->IsLoaded());
    locked.GetHandleObjectInfo()->ModifyLockCount(-1);
    locked.Clear();
    loose.Clear();
}

TEST_F(PatchSetTest, EnablingRetriesFailedLoadsOfNamesItProvides)
{
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress(Symbol("late.scene")), SceneType());
    EXPECT_EQ(handle.GetObject(), nullptr);
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    ASSERT_NE(record->mFlags & HandleObjectInfo::eFlag_LoadFailed, 0u);

    Held("<late>/").Hold("late.scene");
    ResourcePatchSet* set = MakeSet("Late", 0);
    set->AddMapping(Symbol("<late>/"), Symbol(kRootLocationName));
    ASSERT_TRUE(set->Enable(true, true));
    EXPECT_EQ(record->mFlags & HandleObjectInfo::eFlag_LoadFailed, 0u);
    EXPECT_NE(handle.GetObject(), nullptr);
    handle.Clear();
}

TEST_F(PatchSetTest, ShutdownDeletesEverySetAndEmptiesThePendingList)
{
    ResourcePatchSet* pending = MakeSet("Pending", 0);
    pending->AddMapping(Symbol("<nowhere>/"), Symbol(kRootLocationName));
    EXPECT_FALSE(pending->Enable(false, false));
    MakeSet("Other", 0);
    ResourceNameSet names;
    ResourcePatchSet::GetAllNames(names);
    EXPECT_EQ(names.size(), 2u);

    ResourcePatchSet::ShutdownAll();
    EXPECT_TRUE(ResourcePatchSet::GetPending().empty());
    EXPECT_FALSE(ResourcePatchSet::Find(Symbol("Pending")));
    EXPECT_FALSE(ResourcePatchSet::Find(Symbol("Other")));
}
} // namespace
