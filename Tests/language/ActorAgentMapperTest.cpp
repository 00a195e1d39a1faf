// Actor names to agent names: the older mapper of the project, the agent map's actor lookup, and
// the mapper's stored form.

#include <gtest/gtest.h>

#include "LanguageTestSupport.h"
#include "chore/ProjectAgentMap.h"
#include "language/ActorAgentMapper.h"
#include "support/ConsoleCapture.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
class ActorAgentMapperTest : public LocalizationFixture
{
protected:
    void SetUp() override
    {
        LocalizationFixture::SetUp();
        Handle<ActorAgentMapper> existing = Handle<ActorAgentMapper>::HandleFromName(Symbol("cast.aam"));
        mpMapper = existing.IsLoaded() ? existing.GetObject() : nullptr;
        if (mpMapper == nullptr)
        {
            MetaClassDescription* type = GetMetaClassDescription<ActorAgentMapper>();
            mpMapper = static_cast<ActorAgentMapper*>(type->New());
            ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol("cast.aam"), ResourceAddress::eScheme_Locator),
                                          mpMapper, type);
        }
        mpMapper->mActorAgentMap.ClearKeys(false);
        mpMapper->mActionActors.clear();
        SetPropertyString(mpMapper->mActorAgentMap, String("Ana"), String("Anabel"));
        mpMapper->mActorAgentMap.SetKeyValue(Symbol("Ghost"), 4);
        mpMapper->mActionActors.insert(String("Crowd"));
    }

    ActorAgentMapper* mpMapper = nullptr;
};

TEST_F(ActorAgentMapperTest, TheProjectMapperAnswersWithoutAnAgentMap)
{
    Prefs().SetKeyValue(Symbol(kActorToAgentMapKey), String("cast.aam"));
    EXPECT_EQ(ActorToAgentName(String("ana")), String("Anabel"));
    EXPECT_TRUE(IsKnownActor(String("ANA")));
    EXPECT_FALSE(IsKnownActor(String("Bob")));
    // A key that holds no String maps to no agent, but names an actor.
    EXPECT_TRUE(ActorToAgentName(String("Ghost")).empty());
    EXPECT_TRUE(IsKnownActor(String("Ghost")));
    EXPECT_TRUE(IsActionActor(String("crowd")));
    EXPECT_FALSE(IsActionActor(String("Ana")));
    EXPECT_EQ(GetProjectActorAgentMap(), &mpMapper->mActorAgentMap);
}

TEST_F(ActorAgentMapperTest, WithoutAMapperEveryQueryFailsWithOneLine)
{
    // A new engine life: the note that the project names no agent map comes once, with the first query.
    ResetProjectAgentMap();
    ConsoleCapture console;
    EXPECT_TRUE(ActorToAgentName(String("Ana")).empty());
    EXPECT_FALSE(IsKnownActor(String("Ana")));
    EXPECT_FALSE(IsActionActor(String("Crowd")));
    EXPECT_EQ(console.Lines().size(), 3u + 1u);
    EXPECT_EQ(GetProjectActorAgentMap()->GetNumKeys(false), 0);
}

TEST(AgentMapActorTest, TheFirstEntryOfTheActorGivesItsAgent)
{
    AgentMap map;
    map.maAgents[String("a")].mzActor = "Narrator";
    map.maAgents[String("b")].mzActor = "Ana";
    map.maAgents[String("b")].mzName = "Anabel";
    EXPECT_EQ(AgentMapActorToAgent(map, String("ANA")), String("Anabel"));
    // An entry with an empty agent name: the actor is not known.
    EXPECT_TRUE(AgentMapActorToAgent(map, String("Narrator")).empty());
    EXPECT_TRUE(AgentMapActorToAgent(map, String("Bob")).empty());
    EXPECT_TRUE(GetProjectAgentMap().IsEmpty());
}

TEST(ActorAgentMapperStoredFormTest, WrittenReadAndWrittenAgainIsTheSameBytes)
{
    ActorAgentMapper mapper;
    SetPropertyString(mapper.mActorAgentMap, String("Ana"), String("Anabel"));
    mapper.mActionActors.insert(String("Crowd"));
    int32_t result = eMetaOp_Fail;
    const Bytes written = WriteObject(mapper, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    ActorAgentMapper back;
    ASSERT_EQ(ReadObject(written, back), eMetaOp_Succeed);
    EXPECT_EQ(back.ActorToAgent(String("ana")), String("Anabel"));
    EXPECT_TRUE(back.IsActionActor(String("CROWD")));
    EXPECT_EQ(WriteObject(back), written);
}
} // namespace
