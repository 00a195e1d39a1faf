// The environment tile module: agents inheriting "module_env_tile.prop" mark their node as a tile
// root and register with the scene's light manager; what lies below finds the nearest tile; the tile
// binds no key at set-up; destroying the tile's agent detaches the children of its node.

#include <filesystem>

#include "../SceneTestSupport.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/light/EnvironmentTile.h"
#include "scene/render/SceneRenderRecords.h"
#include "support/ModulePropertySetsSupport.h"
#include "support/TestFolderLocation.h"

namespace
{
class EnvironmentTileTest : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        ModuleSet(ModuleId::AfterEffect)->SetKeyValue(Symbol("Selectable"), false);
        mScene = mScenes.Make("env_tile.scene");
    }
    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
        ModulePropertySetsTest::TearDown();
    }

    // An agent whose class set inherits the given module, its modules set up.
    Agent* AddAgent(const char* name, bool tile, bool afterEffect = false)
    {
        const std::string className = std::string("env_tile_") + name + ".prop";
        Handle<PropertySet> classSet = scenetest::MakeClassSet(className.c_str());
        classSet.GetObject()->ClearParents(0);
        if (tile && !AddModule(*classSet.GetObject(), ModuleId::EnvTile))
            return nullptr;
        if (afterEffect && !AddModule(*classSet.GetObject(), ModuleId::AfterEffect))
            return nullptr;
        Agent* agent = scenetest::SceneHolder::AddAgent(mScene, name, classSet);
        if (agent != nullptr)
            SetupAllAgentModules(agent);
        return agent;
    }
    static EnvironmentTile* TileOf(Agent* agent) { return agent->GetNode()->GetObjData<EnvironmentTile>(Symbol()); }
    static void PutUnder(Agent* child, Agent* parent) { child->GetNode()->SetParent(parent->GetNode(), false, true); }
    int32_t RegisteredTiles() const
    {
        LightManager* lights = mScene->GetLightManagerIfAny();
        return lights != nullptr ? lights->GetEnvironmentTiles().GetCount() : 0;
    }
    void Destroy(Agent* agent)
    {
        mScene->DestroyAgent(agent);
        mScene->ProcessPendingAgentDeletes();
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
};

TEST_F(EnvironmentTileTest, OnlyAgentsInheritingTheModuleBecomeTiles)
{
    Agent* other = AddAgent("Other", false, true);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(TileOf(other), nullptr);
    EXPECT_EQ(other->GetNode()->mFlags & Node::eFlag_NameSelfAsSource, 0);
    EXPECT_EQ(RegisteredTiles(), 0);

    Agent* root = AddAgent("Root", true);
    ASSERT_NE(root, nullptr);
    EnvironmentTile* tile = TileOf(root);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->GetAgent(), root);
    EXPECT_EQ(tile->GetAgentName(), Symbol("Root"));
    EXPECT_EQ(tile->GetAgentProps(), root->GetAgentProps());
    EXPECT_EQ(tile->mpScene, mScene);
    EXPECT_EQ(tile->mpLightManager, mScene->GetLightManagerIfAny());
    EXPECT_EQ(tile->GetNode(), root->GetNode());
    EXPECT_NE(root->GetNode()->mFlags & Node::eFlag_NameSelfAsSource, 0);
    EXPECT_EQ(RegisteredTiles(), 1);
    EXPECT_EQ(FindEnvironmentTile(root->GetNode()), tile);
}

TEST_F(EnvironmentTileTest, TheTileBindsNoKeyAtSetUp)
{
    Agent* root = AddAgent("Root", true);
    ASSERT_NE(root, nullptr);
    EnvironmentTile* tile = TileOf(root);
    ASSERT_NE(tile, nullptr);
    // "Runtime: Visible" is bound by the tile's members, not by the tile.
    EXPECT_FALSE(root->GetAgentProps()->RemoveAllCallbacks(tile, Symbol()));
    EXPECT_FALSE(root->GetAgentProps()->RemoveAllCallbacks(tile, Symbol("Runtime: Visible")));
}

TEST_F(EnvironmentTileTest, WhatLiesBelowBelongsToTheNearestTile)
{
    Agent* outer = AddAgent("Outer", true);
    Agent* inner = AddAgent("Inner", true);
    Agent* nearOuter = AddAgent("NearOuter", false);
    Agent* deep = AddAgent("Deep", false);
    Agent* loose = AddAgent("Loose", false);
    ASSERT_TRUE(outer && inner && nearOuter && deep && loose);
    PutUnder(inner, outer);
    PutUnder(nearOuter, outer);
    PutUnder(deep, inner);

    EXPECT_EQ(FindEnvironmentTile(loose->GetNode()), nullptr);
    EXPECT_EQ(FindEnvironmentTile(nullptr), nullptr);
    // A light or render object passes the parent of its own node.
    EXPECT_EQ(FindEnvironmentTile(deep->GetNode()->mpParent), TileOf(inner));
    EXPECT_EQ(FindEnvironmentTile(nearOuter->GetNode()->mpParent), TileOf(outer));
    EXPECT_EQ(FindEnvironmentTile(inner->GetNode()->mpParent), TileOf(outer));
    EXPECT_EQ(RegisteredTiles(), 2);
}

TEST_F(EnvironmentTileTest, DestroyingTheTilesAgentLeavesWhatWasBelowWithoutATile)
{
    Agent* root = AddAgent("Root", true);
    Agent* light = AddAgent("Light", false);
    ASSERT_TRUE(root && light);
    PutUnder(light, root);
    ASSERT_EQ(FindEnvironmentTile(light->GetNode()->mpParent), TileOf(root));

    Destroy(root);
    EXPECT_EQ(light->GetNode()->mpParent, nullptr);
    EXPECT_EQ(FindEnvironmentTile(light->GetNode()->mpParent), nullptr);
    EXPECT_EQ(FindEnvironmentTile(light->GetNode()), nullptr);
    EXPECT_EQ(RegisteredTiles(), 0);
}

TEST_F(EnvironmentTileTest, DestroyingANestedTilesAgentHandsWhatWasBelowToTheOuterTile)
{
    Agent* outer = AddAgent("Outer", true);
    Agent* inner = AddAgent("Inner", true);
    Agent* light = AddAgent("Light", false);
    ASSERT_TRUE(outer && inner && light);
    PutUnder(inner, outer);
    PutUnder(light, inner);
    ASSERT_EQ(FindEnvironmentTile(light->GetNode()->mpParent), TileOf(inner));

    // A destroyed agent's attachments of other agents move up to its node's parent.
    Destroy(inner);
    EXPECT_EQ(light->GetNode()->mpParent, outer->GetNode());
    EXPECT_EQ(FindEnvironmentTile(light->GetNode()->mpParent), TileOf(outer));
    EXPECT_EQ(RegisteredTiles(), 1);
}

TEST_F(EnvironmentTileTest, ShuttingDownClearsTheMarkAndLeavesTheManager)
{
    Agent* root = AddAgent("Root", true);
    Agent* child = AddAgent("Child", false);
    ASSERT_TRUE(root && child);
    PutUnder(child, root);
    EnvironmentTile* tile = TileOf(root);
    ASSERT_NE(tile, nullptr);
    tile->Shutdown();
    EXPECT_EQ(tile->GetAgent(), nullptr);
    EXPECT_EQ(tile->mpLightManager, nullptr);
    EXPECT_EQ(tile->GetNode(), nullptr);
    EXPECT_EQ(root->GetNode()->mFlags & Node::eFlag_NameSelfAsSource, 0);
    EXPECT_EQ(child->GetNode()->mpParent, nullptr);
    EXPECT_EQ(RegisteredTiles(), 0);
    EXPECT_EQ(FindEnvironmentTile(root->GetNode()), nullptr);
    tile->Shutdown(); // a second time does nothing
    EXPECT_EQ(RegisteredTiles(), 0);
}

TEST_F(EnvironmentTileTest, TheModuleFileHasNoKeys)
{
    TempFolder temp("env_tile_module");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<env tile module>/"));
    const Ptr<ResourceConcreteLocation> location(folder.Get());
    ASSERT_TRUE(RegisterEnvironmentTileModule(location));
    EXPECT_TRUE(std::filesystem::exists(temp.mPath / "module_env_tile.prop"));
    PropertySet read;
    ASSERT_TRUE(ReadPrefsFile(location, String("module_env_tile.prop"), read));
    EXPECT_EQ(read.GetNumKeys(false), 0);
}
} // namespace
