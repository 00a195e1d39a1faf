// The agent map: lookups between agents, actors, models, guides and style idles, editing, and the
// project's map named by the preferences.

#include <gtest/gtest.h>

#include "chore/ActingTestSupport.h"
#include "chore/AgentMap.h"
#include "chore/ProjectAgentMap.h"
#include "core/hashing/CRC.h"
#include "support/ConsoleCapture.h"

namespace
{
AgentMap MakeAgentMap()
{
    AgentMap map;
    map.SetActor(String("ANA"), String("Anabel"));
    map.AddModel(String("obj_anabel.d3dmesh"), String("Anabel"));
    map.AddModel(String("obj_anabelHead.d3dmesh"), String("Anabel"));
    map.AddGuide(String("chars\\anabel.prop"), String("Anabel"));
    map.AddGuide(String("anabel-body.style"), String("Anabel"));
    map.AddStyleIdle(String("idles!anabel_idles.prop"), String("Anabel"));
    map.AddStyleIdle(String("anabel-BODY_idles.prop"), String("Anabel"));
    map.SetActor(String("BOB"), String("Bob"));
    map.AddModel(String("obj_anabel.d3dmesh"), String("Bob"));
    map.AddGuide(String("shared-walk.style"), String("Bob"));
    map.AddStyleIdle(String("bob-body_idles.prop"), String("Bob"));
    return map;
}

TEST(AgentMapTest, ActorsAndAgentsTranslateIgnoringCase)
{
    const AgentMap map = MakeAgentMap();
    EXPECT_TRUE(map.HasEntries());
    EXPECT_EQ(map.ActorToAgent(String("ana")), String("Anabel"));
    EXPECT_EQ(map.ActorSymbolToAgent(Symbol("Ana")), String("Anabel"));
    EXPECT_EQ(map.AgentToActor(String("BOB")), String("BOB"));
    EXPECT_TRUE(map.ActorToAgent(String("Narrator")).empty());
    EXPECT_EQ(AgentMapActorToAgent(map, String("bob")), String("Bob"));
}

TEST(AgentMapTest, ActorToAgentAnswersTheFirstAgentInKeyOrder)
{
    AgentMap map;
    const char* const kCast[][2] = {{"Gamma", "ann"},
                                    {"Beta", "Ann"},
                                    {"Alpha", "ANNA"},
                                    {"Epsilon", "ANNA LONG NAME Y"},
                                    {"Delta", "anna long name x"}};
    for (const auto& [agent, actor] : kCast)
        map.SetActor(String(actor), String(agent));
    const char* const kAsked[][2] = {{"ann", "Beta"},
                                     {"anna", "Alpha"},
                                     {"Anna long name Y", "Epsilon"},
                                     {"ANNA LONG NAME x", "Delta"},
                                     {"anna long name", ""},
                                     {"an", ""},
                                     {"", ""}};
    for (const auto& [actor, agent] : kAsked)
        EXPECT_EQ(map.ActorToAgent(String(actor)), String(agent)) << actor;
}

TEST(AgentMapTest, NextNamesWalkEachSetInOrder)
{
    const AgentMap map = MakeAgentMap();
    struct Case
    {
        String mResult;
        const char* mExpected;
    };
    const String head("OBJ_ANABEL.D3DMESH");
    const String lastModel("obj_anabelHead.d3dmesh");
    const String missing("obj_nobody.d3dmesh");
    const String guide("anabel-body.style");
    const String guideOtherCase("ANABEL-BODY.STYLE");
    const Case cases[] = {
        {map.GetNextModel(String("anabel"), nullptr), "obj_anabel.d3dmesh"},
        {map.GetNextModel(String("anabel"), &head), "obj_anabelHead.d3dmesh"},
        {map.GetNextModel(String("anabel"), &lastModel), ""},
        {map.GetNextModel(String("anabel"), &missing), ""},
        {map.GetNextGuide(String("Anabel"), &guide), "chars\\anabel.prop"},
        {map.GetNextGuide(String("Anabel"), &guideOtherCase), ""},
        {map.ModelToAgent(String("OBJ_ANABEL.D3DMESH"), nullptr), "Anabel"},
        {map.ModelToAgent(String("obj_anabel.d3dmesh"), &map.FindEntry(String("anabel"))->mzName), "Bob"},
        {map.ModelToAgentExact(String("OBJ_ANABEL.D3DMESH"), nullptr), ""},
        {map.GuideToAgent(String("shared-walk.style"), nullptr), "Bob"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].mResult, String(cases[i].mExpected));
    }
}

TEST(AgentMapTest, GuidesAndStyleIdlesSplitIntoBodyAndHead)
{
    const AgentMap map = MakeAgentMap();
    EXPECT_EQ(map.GetStyleGuide(String("Anabel")).GetObjectName(), Symbol("anabel.style"));
    EXPECT_EQ(map.GetBodyStyleGuide(String("Anabel")).GetObjectName(), Symbol("anabel-body.style"));
    EXPECT_TRUE(map.GetStyleGuide(String("Bob")).IsEmpty());
    EXPECT_EQ(map.GetBodyStyleGuide(String("Bob")).GetObjectName(), Symbol("shared-walk.style"));
    EXPECT_EQ(map.GetStyleIdles(String("Anabel")).GetObjectName(), Symbol("anabel_idles.prop"));
    EXPECT_EQ(map.GetBodyStyleIdles(String("Anabel")).GetObjectName(), Symbol("anabel-BODY_idles.prop"));
    // "-body" in lower case does not mark a body set.
    EXPECT_EQ(map.GetStyleIdles(String("Bob")).GetObjectName(), Symbol("bob-body_idles.prop"));
    EXPECT_TRUE(map.GetBodyStyleIdles(String("Bob")).IsEmpty());
}

TEST(AgentMapTest, EditingAddsEntriesAndClearsOneOrEvery)
{
    AgentMap map = MakeAgentMap();
    EXPECT_FALSE(map.AddGuide(String("ANABEL-BODY.STYLE"), String("Anabel")));
    EXPECT_EQ(map.FindEntry(String("Anabel"))->mazGuides.size(), 2u);
    map.AddModel(String("OBJ_ANABEL.D3DMESH"), String("Anabel"));
    EXPECT_EQ(map.FindEntry(String("Anabel"))->mazModels.size(), 3u);
    map.ClearModels(String("bob"));
    EXPECT_TRUE(map.FindEntry(String("Bob"))->mazModels.empty());
    map.ClearActor(String());
    EXPECT_TRUE(map.AgentToActor(String("Anabel")).empty());
    EXPECT_TRUE(map.AgentToActor(String("Bob")).empty());
    Set<String> names;
    map.GetAgentNames(names);
    EXPECT_EQ(names, (Set<String>{String("Anabel"), String("Bob")}));
    map.RemoveAgent(String("BOB"));
    EXPECT_EQ(map.FindEntry(String("Bob")), nullptr);
    EXPECT_FALSE(map.EraseEntry(String("anabel")));
    EXPECT_TRUE(map.EraseEntry(String("Anabel")));
    EXPECT_FALSE(map.HasEntries());
}

TEST(AgentMapTest, TheChecksumCoversNamesActorsAndModelsOnly)
{
    AgentMap map;
    map.SetActor(String("ANA"), String("Anabel"));
    map.AddModel(String("m1"), String("Anabel"));
    const char bytes[] = "AnabelANAm1";
    EXPECT_EQ(map.ComputeCRC(), CRC32(0, bytes, sizeof(bytes) - 1));
    map.AddGuide(String("g.style"), String("Anabel"));
    EXPECT_EQ(map.ComputeCRC(), CRC32(0, bytes, sizeof(bytes) - 1));
}

TEST(ProjectAgentMapTest, TheFirstHandleLoadsAndFlagsTheMapOncePerEngineLife)
{
    ResetProjectAgentMap();
    ActingPrefsScope prefs;
    {
        ConsoleCapture console;
        EXPECT_TRUE(GetProjectAgentMap().IsEmpty());
        EXPECT_TRUE(GetProjectAgentMap().IsEmpty());
        size_t notes = 0;
        for (const ConsoleCapture::Line& line : console.Lines())
            notes += line.text.find("agent map") != std::string::npos ? 1 : 0;
        EXPECT_EQ(notes, 1u);
    }
    CachedActingObject<AgentMap> map("acting_test.amap");
    map.object = MakeAgentMap();
    prefs.Prefs().SetKeyValue(Symbol(kAgentMapKey), String("acting_test.amap"));
    Handle<AgentMap> first = GetProjectAgentMap();
    ASSERT_EQ(first, map.handle);
    HandleObjectInfo* record = first.GetHandleObjectInfo();
    EXPECT_TRUE((record->mFlags & HandleObjectInfo::eFlag_EmbeddedRegistered) != 0);
    record->SetEmbeddedRegistered(false);
    GetProjectAgentMap();
    EXPECT_FALSE((record->mFlags & HandleObjectInfo::eFlag_EmbeddedRegistered) != 0);
    // A restart loads and flags the map again.
    ResetProjectAgentMap();
    GetProjectAgentMap();
    EXPECT_TRUE((record->mFlags & HandleObjectInfo::eFlag_EmbeddedRegistered) != 0);
    ResetProjectAgentMap();
}
} // namespace
