// The module property files: their table, the module handles through initialisation, shutdown and
// a restart, and how an agent's property set is found to have a module.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "PropertySetTestSupport.h"
#include "properties/ModulePropertyFiles.h"
#include "support/ModulePropertySetsSupport.h"

namespace
{
TEST(ModulePropertyFiles, TableListsEveryModuleOnceInLoadOrder)
{
    size_t count = 0;
    const ModulePropertyFileRow* rows = GetModulePropertyFileRows(count);
    ASSERT_EQ(count, kModuleCount);
    std::set<std::string> names;
    std::set<int32_t> corePlaces;
    std::set<int32_t> otherPlaces;
    size_t otherSetups = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const ModulePropertyFileRow& row = rows[i];
        SCOPED_TRACE(row.mpFileName);
        EXPECT_EQ(static_cast<size_t>(row.mId), i);
        EXPECT_EQ(&GetModulePropertyFileRow(row.mId), &row);
        const std::string name = row.mpFileName;
        EXPECT_EQ(name.rfind("module_", 0), 0u);
        EXPECT_EQ(name.substr(name.size() - 5), ".prop");
        EXPECT_TRUE(names.insert(name).second) << "listed twice";
        switch (row.mPass)
        {
        case ModuleSetupPass::Core:
            EXPECT_TRUE(corePlaces.insert(row.mSetupOrder).second);
            // The core modules come first and set up in load order.
            EXPECT_EQ(row.mSetupOrder, static_cast<int32_t>(i) + 1);
            break;
        case ModuleSetupPass::Other:
            EXPECT_TRUE(otherPlaces.insert(row.mSetupOrder).second);
            ++otherSetups;
            if (row.mSecondSetupOrder != 0)
            {
                EXPECT_TRUE(otherPlaces.insert(row.mSecondSetupOrder).second);
                ++otherSetups;
            }
            break;
        case ModuleSetupPass::None: EXPECT_EQ(row.mSetupOrder, 0); break;
        }
    }
    // Each pass's places run from 1 without a gap.
    EXPECT_EQ(*corePlaces.begin(), 1);
    EXPECT_EQ(*corePlaces.rbegin(), static_cast<int32_t>(corePlaces.size()));
    EXPECT_EQ(*otherPlaces.begin(), 1);
    EXPECT_EQ(*otherPlaces.rbegin(), static_cast<int32_t>(otherSetups));

    struct Spot
    {
        ModuleId mId;
        const char* mpFile;
        ModuleSetupPass mPass;
        int32_t mOrder;
        int32_t mSecond;
    };
    const Spot spots[] = {
        {ModuleId::Scene, "module_scene.prop", ModuleSetupPass::Core, 1, 0},
        {ModuleId::Renderable, "module_renderable.prop", ModuleSetupPass::Core, 7, 0},
        {ModuleId::NavCam, "module_nav_cam.prop", ModuleSetupPass::Other, 3, 0},
        {ModuleId::Cursor, "module_cursor.prop", ModuleSetupPass::None, 0, 0},
        {ModuleId::LipSync, "module_lipsync.prop", ModuleSetupPass::Other, 13, 14},
        {ModuleId::MoviePlayer, "module_movieplayer.prop", ModuleSetupPass::None, 0, 0},
        {ModuleId::EnvLight, "module_env_light.prop", ModuleSetupPass::Other, 32, 0},
        {ModuleId::EnvTile, "module_env_tile.prop", ModuleSetupPass::Other, 31, 0},
        {ModuleId::AgentState, "module_agent_state.prop", ModuleSetupPass::None, 0, 0},
    };
    for (const Spot& spot : spots)
    {
        const ModulePropertyFileRow& row = GetModulePropertyFileRow(spot.mId);
        EXPECT_STREQ(row.mpFileName, spot.mpFile);
        EXPECT_EQ(row.mPass, spot.mPass) << spot.mpFile;
        EXPECT_EQ(row.mSetupOrder, spot.mOrder) << spot.mpFile;
        EXPECT_EQ(row.mSecondSetupOrder, spot.mSecond) << spot.mpFile;
    }
    EXPECT_EQ(GetModulePropertyFileRow(ModuleId::NavCam).mRequires, ModuleId::Camera);
}

TEST(ModulePropertyFiles, NamedFilesThatNoModuleLoadsAreNotInTheTable)
{
    size_t count = 0;
    const ModulePropertyFileRow* rows = GetModulePropertyFileRows(count);
    std::set<std::string> loaded;
    for (size_t i = 0; i < count; ++i)
        loaded.insert(rows[i].mpFileName);
    ASSERT_EQ(ModulePropertyFileNames::kUnloadedCount, 11u);
    for (size_t i = 0; i < ModulePropertyFileNames::kUnloadedCount; ++i)
    {
        const std::string name = ModulePropertyFileNames::kUnloaded[i]->c_str();
        EXPECT_EQ(loaded.count(name), 0u) << name;
        EXPECT_EQ(name.rfind("module_", 0), 0u) << name;
    }
    for (const String* text : {&ModulePropertyFileNames::AnimGroupProperties, &ModulePropertyFileNames::Null,
                               &ModulePropertyFileNames::ChoreRecorder, &ModulePropertyFileNames::TransitionMap})
        EXPECT_EQ(loaded.count(text->c_str()), 0u) << text->c_str();
    EXPECT_STREQ(ModulePropertyFileNames::ModulesFolder.c_str(), "Properties\\Modules\\");
}

using ModuleHandles = ModulePropertySetsTest;

TEST_F(ModuleHandles, InitialisationPointsEveryHandleAtTheRecordOfItsFile)
{
    for (size_t i = 0; i < kModuleCount; ++i)
    {
        const ModulePropertyFileRow& row = GetModulePropertyFileRow(static_cast<ModuleId>(i));
        SCOPED_TRACE(row.mpFileName);
        HandleObjectInfo* record = GetModulePropertyHandle(row.mId).GetHandleObjectInfo();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetName(), Symbol(row.mpFileName));
        EXPECT_EQ(record->GetType(), GetMetaClassDescription<PropertySet>());
        // Nothing is loaded by pointing the handle.
        EXPECT_EQ(record->GetObject(), nullptr);
    }
    HandleObjectInfo* animGroups = GetAnimGroupPropertiesHandle().GetHandleObjectInfo();
    ASSERT_NE(animGroups, nullptr);
    EXPECT_EQ(animGroups->GetName(), Symbol("anim_group_properties.prop"));
    EXPECT_NE(animGroups->mFlags & HandleObjectInfo::eFlag_EmbeddedRegistered, 0u);
    // A second handle to the same file finds the same record.
    Handle<PropertySet> other;
    other.SetObject(ResourceAddress("module_camera.prop"), GetMetaClassDescription<PropertySet>());
    EXPECT_EQ(other.GetHandleObjectInfo(), GetModulePropertyHandle(ModuleId::Camera).GetHandleObjectInfo());
}

TEST_F(ModuleHandles, ShutdownClearsEveryHandleAndARestartPointsThemAgain)
{
    ClearModulePropertyHandles();
    for (size_t i = 0; i < kModuleCount; ++i)
        EXPECT_TRUE(GetModulePropertyHandle(static_cast<ModuleId>(i)).IsEmpty()) << i;
    EXPECT_TRUE(GetAnimGroupPropertiesHandle().IsEmpty());

    ASSERT_TRUE(PointModulePropertyHandles());
    ASSERT_TRUE(PointAnimGroupPropertiesHandle());
    // The modules no agent set-up reads are filled and cleared all the same.
    for (ModuleId id : {ModuleId::Cursor, ModuleId::MoviePlayer, ModuleId::AgentState, ModuleId::Scene})
        EXPECT_FALSE(GetModulePropertyHandle(id).IsEmpty()) << static_cast<int>(id);
    EXPECT_FALSE(GetAnimGroupPropertiesHandle().IsEmpty());
}

TEST_F(ModuleHandles, AnAgentHasTheModulesAmongItsParents)
{
    PropertySet agent;
    ASSERT_TRUE(AddModule(agent, ModuleId::Trigger));
    EXPECT_TRUE(AgentHasModule(agent, ModuleId::Trigger));
    EXPECT_FALSE(AgentHasModule(agent, ModuleId::Renderable));
    // A set of another record with the same keys is not the module.
    PropertySet lookalike;
    ASSERT_TRUE(LinkParent(agent, lookalike));
    EXPECT_FALSE(AgentHasModule(agent, ModuleId::Selectable));
}

TEST_F(ModuleHandles, AModuleReachedThroughAParentsParentCounts)
{
    PropertySet archetype;
    ASSERT_TRUE(AddModule(archetype, ModuleId::WalkAnimator));
    PropertySet agent;
    ASSERT_TRUE(LinkParent(agent, archetype));
    EXPECT_TRUE(AgentHasModule(agent, ModuleId::WalkAnimator));
    EXPECT_FALSE(agent.IsMyParent(GetModulePropertyHandle(ModuleId::WalkAnimator), false));
}

TEST_F(ModuleHandles, TheNavigationCameraNeedsTheCameraAsWell)
{
    PropertySet withoutCamera;
    ASSERT_TRUE(AddModule(withoutCamera, ModuleId::NavCam));
    EXPECT_FALSE(AgentHasModule(withoutCamera, ModuleId::NavCam));

    PropertySet withCamera;
    ASSERT_TRUE(AddModule(withCamera, ModuleId::NavCam));
    ASSERT_TRUE(AddModule(withCamera, ModuleId::Camera));
    EXPECT_TRUE(AgentHasModule(withCamera, ModuleId::NavCam));
    EXPECT_TRUE(AgentHasModule(withCamera, ModuleId::Camera));
}

TEST_F(ModuleHandles, NoAgentHasAModuleWhileTheHandlesAreCleared)
{
    PropertySet agent;
    ASSERT_TRUE(AddModule(agent, ModuleId::Style));
    ASSERT_TRUE(AgentHasModule(agent, ModuleId::Style));
    Handle<PropertySet> kept = GetModulePropertyHandle(ModuleId::Style);
    GetModulePropertyHandle(ModuleId::Style).Clear();
    EXPECT_FALSE(AgentHasModule(agent, ModuleId::Style));
    GetModulePropertyHandle(ModuleId::Style) = kept;
    EXPECT_TRUE(AgentHasModule(agent, ModuleId::Style));
}

TEST(ModulePropertyFiles, DialogNodeCallbackTablesStartEmptyAndAreDistinct)
{
    EXPECT_NE(&GetDlgNodeBeginCallbacks(), &GetDlgNodeEndCallbacks());
    EXPECT_TRUE(GetDlgNodeBeginCallbacks().empty());
    EXPECT_TRUE(GetDlgNodeEndCallbacks().empty());
}
} // namespace
