// The runtime game-logic set: its defaults file, switching to an agent's set, and clearing.

#include <gtest/gtest.h>

#include "../SceneTestSupport.h"
#include "address/ResourceAddress.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/GlobalPrefs.h"
#include "resources/ObjCacheMgr.h"
#include "scene/logic/GameLogic.h"

namespace
{
// A loaded property file of the game data under its resource name.
Handle<PropertySet> MakeLogicFile(const char* name)
{
    const ResourceAddress address(Symbol(name), ResourceAddress::eScheme_Locator);
    ObjCacheMgr::Get()->AddObject(address, GetMetaClassDescription<PropertySet>()->New(),
                                  GetMetaClassDescription<PropertySet>());
    return Handle<PropertySet>(address);
}

// The global preferences of these tests: an in-memory set, emptied for each test.
Handle<PropertySet> GameLogicTestPrefs()
{
    return GetOrCreateCachePropertySet(Symbol("game_logic_test_prefs.prop"));
}

class GameLogicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameLogicTestPrefs().GetObject()->ClearKeys(false);
        SetGlobalPrefsGetter(&GameLogicTestPrefs);
        ASSERT_TRUE(GameLogic::Initialize());
    }
    void TearDown() override
    {
        GameLogic::Shutdown();
        SetGlobalPrefsGetter(nullptr);
    }
};

TEST_F(GameLogicTest, StartUpMakesTheRuntimeSetAndTheMissingPreference)
{
    PropertySet* logic = GetGameLogicProps().GetObject();
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(GetGameLogicProps().GetObjectName(), Symbol("runtime_game_logic.prop"));
    EXPECT_TRUE(logic->GetParentList().empty());
    EXPECT_TRUE(GetGlobalPrefs().GetObject()->ExistKey(PropertyKeys::DefaultGameLogicProperties, true));
    EXPECT_TRUE(GetDefaultGameLogicName().empty());
}

TEST_F(GameLogicTest, TheSameDefaultsKeepTheGamesKeysAndOtherDefaultsClearThem)
{
    Handle<PropertySet> chapterOne = MakeLogicFile("logic_test_chapter1.prop");
    Handle<PropertySet> chapterTwo = MakeLogicFile("logic_test_chapter2.prop");
    chapterOne.GetObject()->SetKeyValue(Symbol("Door Open"), false);
    PropertySet* logic = GetGameLogicProps().GetObject();

    GameLogic::Set(chapterOne);
    EXPECT_FALSE(*logic->GetKeyValue<bool>(Symbol("Door Open")));
    logic->SetKeyValue(Symbol("Door Open"), true);
    GameLogic::Set(chapterOne);
    EXPECT_TRUE(*logic->GetKeyValue<bool>(Symbol("Door Open")));

    GameLogic::Set(chapterTwo);
    EXPECT_EQ(logic->GetKeyValue<bool>(Symbol("Door Open")), nullptr);
    EXPECT_TRUE(logic->IsMyParent(chapterTwo, false));
    EXPECT_FALSE(logic->IsMyParent(chapterOne, false));

    // A file that does not load leaves the set cleared and without a parent.
    logic->SetKeyValue(Symbol("Mood"), 1);
    GameLogic::Set(Handle<PropertySet>());
    EXPECT_EQ(logic->GetNumKeys(false), 0);
    EXPECT_TRUE(logic->GetParentList().empty());
}

TEST_F(GameLogicTest, AfterSetAgentTheAgentsSetIsTheLogicSet)
{
    scenetest::SceneHolder scenes;
    Agent* hero = scenetest::SceneHolder::AddAgent(scenes.Make("logic.scene"), "Hero");
    GameLogic::SetAgent(nullptr);
    EXPECT_NE(GetGameLogicProps().GetObject(), hero->GetAgentProps());
    GameLogic::SetAgent(hero);
    EXPECT_EQ(GetGameLogicProps().GetObject(), hero->GetAgentProps());

    hero->GetRuntimeProps()->SetKeyValue(Symbol("Gold"), 3);
    hero->GetAgentProps()->SetKeyValue(Symbol("Gold"), 3); // lands in the runtime set
    GameLogic::Clear();
    // The agent set lost its parents (so the chain to the runtime set) and its own keys.
    EXPECT_TRUE(hero->GetAgentProps()->GetParentList().empty());
    EXPECT_EQ(hero->GetAgentProps()->GetKeyValue<int>(Symbol("Gold")), nullptr);
}
} // namespace
