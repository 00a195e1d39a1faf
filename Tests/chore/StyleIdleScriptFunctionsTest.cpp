// The actor and agent map and style idle script functions, called from Lua: names through the
// project's agent map, the style idle switches, and mood idles of style guides in both systems.

#include <string>

#include "StyleIdleTestSupport.h"
#include "chore/AgentMap.h"
#include "chore/ProjectAgentMap.h"
#include "chore/StyleGuide.h"
#include "chore/StyleSwitches.h"
#include "properties/EnginePropertyKeys.h"
#include "script/host/ScriptManager.h"
#include "support/ConsoleCapture.h"

namespace
{
class StyleIdleScriptFunctionsTest : public styleidletest::StyleIdleTest
{
protected:
    void SetUp() override
    {
        StyleIdleTest::SetUp();
        BootScripting(false, false);
        ResetProjectAgentMap();
    }
    void TearDown() override
    {
        ShutdownScripting();
        ResetProjectAgentMap();
        SetStyleManualControl(false);
        SetStyleIdleSlotEnabled(false, -1);
        StyleIdleTest::TearDown();
    }

    // A clip of the object cache as scripts name it: its locator address.
    std::string Clip(size_t idle) const { return "locator:" + mIdles[idle]; }

    void MakeProjectMap()
    {
        auto* map = new AgentMap();
        map->SetActor(String("ANA"), String("Anabel"));
        map->AddModel(String("ana_body"), String("Anabel"));
        map->AddModel(String("ana_head"), String("Anabel"));
        map->SetActor(String("BOB"), String("Bob"));
        map->AddModel(String("ana_head"), String("Bob"));
        map->SetActor(String("CY"), String("Cy"));
        Cache("style_script.amap", map);
        Prefs().SetKeyValue(Symbol(kAgentMapKey), String("style_script.amap"));
    }

    static std::string Run(const std::string& chunk)
    {
        DCArray<String> results = ScriptManager::ExecuteForResults(chunk.c_str());
        std::string all;
        for (int32_t i = 0; i < results.GetSize(); ++i)
            all += (i > 0 ? "," : "") + std::string(results[i].c_str());
        return results.GetSize() > 0 ? all : std::string("<none>");
    }
};

struct ScriptCase
{
    const char* chunk;
    const char* expected;
};

TEST_F(StyleIdleScriptFunctionsTest, NamesGoThroughTheProjectsAgentMap)
{
    MakeProjectMap();
    const ScriptCase cases[] = {
        {"return AgentToActor('anabel')", "ANA"},
        {"return AgentToActor('Nobody')", ""},
        {"return ActorToAgent('bob')", "Bob"},
        {"return table.concat(AgentToModels('Anabel'), ' ')", "ana_body ana_head"},
        {"return #AgentToModels('Cy')", "0"},
        {"return table.concat(ModelToAgents('ANA_HEAD'), ' ')", "Anabel Bob"},
        {"return #ModelToAgents('nothing')", "0"},
        {"return table.concat(GetAgents(), ' ')", "Anabel Bob Cy"},
    };
    for (const ScriptCase& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
}

TEST_F(StyleIdleScriptFunctionsTest, WithoutAnAgentMapTheListsGiveNothingAndTheActorIsEmpty)
{
    ConsoleCapture console;
    EXPECT_EQ(Run("return AgentToModels('Anabel') == nil"), "true");
    EXPECT_EQ(Run("return ModelToAgents('ana_head') == nil"), "true");
    EXPECT_EQ(Run("return GetAgents() == nil"), "true");
    EXPECT_EQ(Run("return AgentToActor('Anabel')"), "");
}

TEST_F(StyleIdleScriptFunctionsTest, TheSlotSwitchesFollowTheirSlotNumbers)
{
    struct SwitchCase
    {
        const char* chunk;
        bool expected[5];
    };
    const SwitchCase cases[] = {
        {"StyleIdleUsePersistentBehavior()", {true, true, true, true, true}},
        {"StyleIdleSetPersistentBehavior(2, false)", {true, false, true, true, true}},
        {"StyleIdleSetPersistentBehavior(6, false)", {true, false, true, true, true}},
        {"StyleIdleSetPersistentBehavior(0, false)", {false, false, false, false, false}},
        {"StyleIdleSetPersistentBehavior(4.9, true)", {false, false, false, true, false}},
        {"StyleIdleSetPersistentBehavior(nil, true)", {true, true, true, true, true}},
    };
    for (const SwitchCase& c : cases)
    {
        Run(c.chunk);
        for (int32_t slot = 1; slot <= 5; ++slot)
            EXPECT_EQ(IsStyleSlotPersistent(slot), c.expected[slot - 1]) << c.chunk << " slot " << slot;
    }
    SetStyleIdleSlotEnabled(false, -1);
    Run("StyleIdleSetManualControl(true)");
    EXPECT_TRUE(IsStyleManualControl());
    EXPECT_TRUE(IsStyleSlotPersistent(3));
    Run("StyleIdleSetManualControl(false)");
    EXPECT_FALSE(IsStyleManualControl());
    EXPECT_TRUE(IsStyleSlotPersistent(3));
}

TEST_F(StyleIdleScriptFunctionsTest, AMoodGroupIdleGoesToTheGuidesGroupInTheOlderSystem)
{
    StyleGuide* guide = Cache("moods.style", new StyleGuide());
    ActingPaletteClass* calm = guide->AddPaletteClass(true);
    calm->mName = "Calm";
    calm->mAlternateNames.Push(String("Serene"));
    ActingPaletteGroup* happy = calm->AddGroup(String("Happy"));
    const std::string idle = mIdles[1];
    EXPECT_EQ(Run("return StyleGuideSetMoodGroupIdle('moods.style', 'serene', 'HAPPY', '" + idle + "')"), "true");
    EXPECT_EQ(happy->mIdle.GetName(), Symbol(idle.c_str()));
    EXPECT_EQ(Run("return StyleGuideSetMoodGroupIdle('moods.style', 'Calm', '', '" + mIdles[2] + "')"), "true");
    EXPECT_EQ(calm->GetDefaultGroup()->mIdle.GetName(), Symbol(mIdles[2].c_str()));
    ConsoleCapture console;
    EXPECT_EQ(Run("return StyleGuideSetMoodGroupIdle('moods.style', 'Angry', '', '" + idle + "')"), "false");
    EXPECT_EQ(Run("return StyleGuideSetMoodGroupIdle('moods.style', 'Calm', 'Sad', '" + idle + "')"), "false");
    EXPECT_EQ(Run("return StyleGuideSetMoodGroupIdle('moods.style', 'Calm', 'Happy', 'missing.anm')"), "false");
    EXPECT_EQ(console.Lines().size(), 3u);
}

TEST_F(StyleIdleScriptFunctionsTest, TheNewerSystemStoresTheIdleInTheGuidesIdlesSetAndAnswersFalse)
{
    Prefs().SetKeyValue(PropertyKeys::UseNewStyleIdles, true);
    Handle<PropertySet> idles = MakeCachedPropertySet("moods-IDLES.prop");
    PropertySet old;
    old.SetKeyValue(Symbol("Keep"), 7.0f);
    idles.GetObject()->SetKeyValue(Symbol("Calm"), old);
    ConsoleCapture console;
    EXPECT_EQ(Run("return StyleGuideSetMoodGroupIdle('Guides/moods.style', 'Calm', 'ignored', '" + mIdles[1] + "')"),
              "false");
    EXPECT_EQ(console.Lines().size(), 1u);
    PropertySet* entry = idles.GetObject()->GetKeyValue<PropertySet>(Symbol("Calm"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->GetKeyValue<AnimOrChore>(PropertyKeys::StyleIdleEntryMoodIdle), nullptr);
    EXPECT_EQ(entry->GetKeyValue<AnimOrChore>(PropertyKeys::StyleIdleEntryMoodIdle)->GetName(),
              Symbol(mIdles[1].c_str()));
    ASSERT_NE(entry->GetKeyValue<float>(Symbol("Keep")), nullptr);
}
} // namespace
