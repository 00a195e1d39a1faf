// An agent's property sets from scripts: the sets behind an agent, single keys read and written
// through them, and values imported from or removed by other sets.

#include <gtest/gtest.h>

#include <string>

#include "AgentScriptTestSupport.h"

using agentscripttest::AgentScriptTest;

namespace
{
const Symbol kCountKey("agent script count");
const Symbol kWhichKey("agent script which");
const Symbol kInheritedKey("agent script inherited");
const Symbol kHollowKey("agent script hollow");

class AgentPropertyScriptTest : public AgentScriptTest
{
protected:
    void SetUp() override
    {
        AgentScriptTest::SetUp();
        PropertySet& base = *mClass.GetObject();
        base.ClearKeys(false);
        base.SetKeyValue(kCountKey, 3);
        base.SetKeyValue(kWhichKey, 1);
        base.FindKeyInfo(kHollowKey, PropertySet::eFind_Create);
        mHero = AddAgent("Hero");
        mBox = AddAgent("Box");
        Run(std::string("CLASS = SaveLoadGetRuntimeProperties('") + kClassName +
            "') COUNT = 'agent script count' WHICH = 'agent script which'"
            " INHERITED = 'agent script inherited' HOLLOW = 'agent script hollow'");
    }

    // A set of the object cache, emptied and without parents.
    static Handle<PropertySet> FreshSet(const char* name)
    {
        Handle<PropertySet> set = scenetest::MakeClassSet(name);
        set.GetObject()->ClearKeys(false);
        set.GetObject()->ClearParents(0);
        set.GetObject()->mPropertyFlags.Clear(PropertySet::ePropFlag_Excluded);
        return set;
    }

    static bool HoldsLocally(Agent* pAgent, const Symbol& key)
    {
        return pAgent->GetRuntimeProps()->FindLocalKeyInfo(key) != nullptr;
    }

    Agent* mHero = nullptr;
    Agent* mBox = nullptr;
};

TEST_F(AgentPropertyScriptTest, KeysAreReadThroughParentsAndWrittenLocally)
{
    struct Case
    {
        const char* call;
        const char* described;
    };
    const Case cases[] = {
        {"AgentGetProperty('Hero', COUNT)", "1 3"},
        {"AgentGetProperty('Hero', 'agent script missing')", "1 nil"},
        {"AgentGetProperty('Hero', HOLLOW)", "1 nil"},
        {"AgentGetProperty('Hero', HOLLOW, false)", "1 nil"},
        {"AgentHasProperty('Hero', COUNT)", "1 true"},
        {"AgentHasProperty('Hero', HOLLOW)", "1 true"},
        {"AgentHasProperty('Hero', 'agent script missing')", "1 false"},
        {"PropertyGet(AgentGetClassProperties('Hero'), COUNT)", "1 3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(c.call), c.described) << c.call;

    Run("AgentSetProperty('Hero', COUNT, 5)");
    EXPECT_EQ(Describe("AgentGetProperty('Hero', COUNT)"), "1 5");
    EXPECT_TRUE(HoldsLocally(mHero, kCountKey));
    EXPECT_EQ(*mClass.GetObject()->GetKeyValue<int32_t>(kCountKey), 3);
    // Nil changes nothing; a key that exists nowhere is not made.
    Run("AgentSetProperty('Hero', COUNT, nil) AgentSetProperty('Hero', 'agent script missing', 1)");
    EXPECT_EQ(Describe("AgentGetProperty('Hero', COUNT)"), "1 5");
    EXPECT_EQ(Describe("AgentHasProperty('Hero', 'agent script missing')"), "1 false");

    // The scene set is written on its own; the runtime value still wins.
    Run("AgentSetSceneProperty('Hero', COUNT, 7)");
    EXPECT_EQ(Describe("PropertyGet(AgentGetSceneProperties('Hero'), COUNT)"), "1 7");
    EXPECT_EQ(Describe("AgentGetProperty('Hero', COUNT)"), "1 5");
    EXPECT_EQ(Describe("AgentGetProperty('Box', COUNT)"), "1 3");
}

TEST_F(AgentPropertyScriptTest, EachSetOfTheChainIsReturned)
{
    struct Case
    {
        const char* call;
        const char* described;
    };
    const Case cases[] = {
        {"AgentGetProperties('Hero')", "1 object"},
        {"AgentGetTransientProperties('Hero')", "1 object"},
        {"AgentGetRuntimeProperties('Hero')", "1 object"},
        {"AgentGetSceneProperties('Hero')", "1 object"},
        {"AgentGetProperties('Hero') == AgentGetProperties(AgentFind('Hero'))", "1 true"},
        {"AgentGetProperties('Hero') == AgentGetProperties('Box')", "1 false"},
        {"AgentIsParentProperty('Hero', AgentGetProperties('Hero'))", "1 true"},
        {"AgentIsParentProperty('Hero', AgentGetRuntimeProperties('Hero'))", "1 true"},
        {"AgentIsParentProperty('Hero', CLASS)", "1 true"},
        {"AgentIsParentProperty('Hero', AgentGetRuntimeProperties('Box'))", "1 false"},
        {"AgentIsParentProperty('Hero', 'agent_script_missing')", "1 false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(c.call), c.described) << c.call;
    // The runtime set is the one the agent writes to.
    Run("PropertySet(AgentGetRuntimeProperties('Hero'), WHICH, 4)");
    EXPECT_EQ(Describe("AgentGetProperty('Hero', WHICH)"), "1 4");
}

TEST_F(AgentPropertyScriptTest, ClassSetsComeLastNameFirstWithoutExcludedSets)
{
    Handle<PropertySet> second = FreshSet("agent_script_second_class.prop");
    second.GetObject()->SetKeyValue(kWhichKey, 2);
    PropertySet& sceneProps = mScene->FindAgentInfo(Symbol("Hero"))->mAgentSceneProps;
    sceneProps.AddParent(second, false, false, false, false);
    const bool bSecondFirst = Symbol("agent_script_second_class.prop").GetCRC() > Symbol(kClassName).GetCRC();
    EXPECT_EQ(Describe("AgentGetClassProperties('Hero')"), "2 object object");
    EXPECT_EQ(Run("local a, b = AgentGetClassProperties('Hero')"
                  " return PropertyGet(a, WHICH) .. ' ' .. PropertyGet(b, WHICH)"),
              bSecondFirst ? "2 1" : "1 2");
    second.GetObject()->mPropertyFlags.Set(PropertySet::ePropFlag_Excluded);
    EXPECT_EQ(Describe("AgentGetClassProperties('Hero')"), "1 object");
    second.GetObject()->mPropertyFlags.Clear(PropertySet::ePropFlag_Excluded);
    sceneProps.RemoveParent(second, 0, false);
    // No class set at all: no results, not even nil.
    mScene->CreateAgent("Bare", Handle<PropertySet>(), Vector3(), Quaternion(), false, false);
    EXPECT_EQ(Describe("AgentGetClassProperties('Bare')"), "0");
}

TEST_F(AgentPropertyScriptTest, ImportAndRemoveTakeTheValuesAnotherSetHolds)
{
    Handle<PropertySet> base = FreshSet("agent_script_values_base.prop");
    Handle<PropertySet> values = FreshSet("agent_script_values.prop");
    Handle<PropertySet> unrelated = FreshSet("agent_script_unrelated.prop");
    base.GetObject()->SetKeyValue(kInheritedKey, 9);
    values.GetObject()->AddParent(base, false, false, false, false);
    values.GetObject()->SetKeyValue(kCountKey, 11);
    unrelated.GetObject()->SetKeyValue(kWhichKey, 0);
    Run("VALUES = SaveLoadGetRuntimeProperties('agent_script_values.prop')"
        " BASE = SaveLoadGetRuntimeProperties('agent_script_values_base.prop')"
        " UNRELATED = SaveLoadGetRuntimeProperties('agent_script_unrelated.prop')");

    struct Case
    {
        const char* call;
        const char* count;     // the hero's value afterwards
        const char* inherited; // likewise
        const char* which;
    };
    const Case cases[] = {
        // An inherited value is copied into the agent's own set.
        {"AgentImportPropertyKeyValues('Hero', VALUES)", "1 11", "1 9", "1 1"},
        {"AgentRemovePropertyKeyValues('Hero', VALUES, BASE)", "1 11", "1 nil", "1 1"},
        {"AgentRemovePropertyKeyValues('Hero', VALUES, BASE, 'ignored')", "1 3", "1 nil", "1 1"},
        // A key set that is no parent of the values is reported, and used.
        {"AgentImportPropertyKeyValues('Hero', VALUES, UNRELATED)", "1 3", "1 nil", "1 1"},
        {"AgentImportPropertyKeyValues('Hero', BASE, VALUES)", "1 3", "1 9", "1 1"},
        // The agent's own set is never the value set.
        {"AgentRemovePropertyKeyValues('Hero', AgentGetProperties('Hero'))", "1 3", "1 9", "1 1"},
        {"AgentImportPropertyKeyValues('Nobody', VALUES)", "1 3", "1 9", "1 1"},
        {"AgentImportPropertyKeyValues('Hero', 'agent_script_missing')", "1 3", "1 9", "1 1"},
    };
    for (const Case& c : cases)
    {
        Run(c.call);
        EXPECT_EQ(Describe("AgentGetProperty('Hero', COUNT)"), c.count) << c.call;
        EXPECT_EQ(Describe("AgentGetProperty('Hero', INHERITED)"), c.inherited) << c.call;
        EXPECT_EQ(Describe("AgentGetProperty('Hero', WHICH)"), c.which) << c.call;
    }
    EXPECT_TRUE(HoldsLocally(mHero, kInheritedKey));
    EXPECT_FALSE(HoldsLocally(mHero, kCountKey));
}

TEST_F(AgentPropertyScriptTest, AnotherAgentsValuesAreImportedByKeySet)
{
    Run("AgentSetProperty('Hero', COUNT, 8)");
    Handle<PropertySet> keys = FreshSet("agent_script_keys.prop");
    keys.GetObject()->SetKeyValue(kWhichKey, 0);
    keys.GetObject()->SetKeyValue(kInheritedKey, 0);
    Run("AgentImportAgentPropertyKeyValues('Box', 'Hero', SaveLoadGetRuntimeProperties('agent_script_keys.prop'))");
    // Only the keys of the key set that the source holds are copied.
    EXPECT_TRUE(HoldsLocally(mBox, kWhichKey));
    EXPECT_FALSE(HoldsLocally(mBox, kInheritedKey));
    EXPECT_FALSE(HoldsLocally(mBox, kCountKey));
    // Without a key set, every key of the source's chain.
    Run("AgentImportAgentPropertyKeyValues('Box', 'Hero')");
    EXPECT_EQ(Describe("AgentGetProperty('Box', COUNT)"), "1 8");
    EXPECT_TRUE(HoldsLocally(mBox, kCountKey));
    Run("AgentImportAgentPropertyKeyValues('Box', 'Nobody') AgentImportAgentPropertyKeyValues('Nobody', 'Hero')");
    EXPECT_EQ(Describe("AgentGetProperty('Box', COUNT)"), "1 8");
}
} // namespace
