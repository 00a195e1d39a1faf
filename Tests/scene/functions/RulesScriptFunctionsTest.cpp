// Game logic and rules from scripts: choosing, reading and clearing the runtime game-logic set,
// activating and executing rule sets and single rules, and the neutral result of every function
// given an argument it cannot use.

#include <gtest/gtest.h>

#include <string>

#include "../SceneTestSupport.h"
#include "address/ResourceAddress.h"
#include "properties/GlobalPrefs.h"
#include "resources/ObjCacheMgr.h"
#include "scene/logic/GameLogic.h"
#include "scene/logic/Rules.h"
#include "script/host/ScriptObject.h"

#include "lua.hpp"

namespace
{
const Symbol kRsfDoor("door");
const Symbol kRsfCount("count");

Handle<PropertySet> RulesScriptTestPrefs()
{
    return GetOrCreateCachePropertySet(Symbol("rules_script_test_prefs.prop"));
}

// A loaded resource of the game data under its name.
template <class T>
Handle<T> AddRulesScriptTestResource(const char* name, T* object)
{
    const ResourceAddress address(Symbol(name), ResourceAddress::eScheme_Locator);
    ObjCacheMgr::Get()->AddObject(address, object, GetMetaClassDescription<T>());
    return Handle<T>(address);
}

LogicGroup::LogicItem RsfIntItem(Symbol key, int32_t value, int action = 0)
{
    LogicGroup::LogicItem item{String("Game Logic")};
    item.SetKeyValue<int32_t>(key, value);
    item.mKeyActionList[key] = action;
    return item;
}

// When door == 1, count += 1; else count = 100.
void MakeRsfCountingRule(Rule& rule)
{
    rule.mRuntimePropName = "rules_script_test_runtime.prop";
    rule.mConditions.mItems.emplace(String("Game Logic"), RsfIntItem(kRsfDoor, 1));
    rule.mActions.mItems.emplace(String("Game Logic"), RsfIntItem(kRsfCount, 1, LogicGroup::eAction_Add));
    rule.mElse.mItems.emplace(String("Game Logic"), RsfIntItem(kRsfCount, 100));
}

void SetRsfGlobal(Ptr<ScriptObject>& object, const char* name)
{
    lua_State* L = GetLuaState();
    object->PushToLua(L);
    lua_setglobal(L, name);
}
} // namespace

class RulesScriptFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RulesScriptTestPrefs().GetObject()->ClearKeys(false);
        SetGlobalPrefsGetter(&RulesScriptTestPrefs);
        ASSERT_TRUE(GameLogic::Initialize());
        BootScripting(false, false);
        GetOrCreateCachePropertySet(Symbol("rules_script_test_runtime.prop")).GetObject()->ClearKeys(true);
        mpLogic = GetGameLogicProps().GetObject();
        ASSERT_NE(mpLogic, nullptr);
        mpLogic->SetKeyValue<int32_t>(kRsfDoor, 1);
        mpLogic->SetKeyValue<int32_t>(kRsfCount, 4);

        static int sRun = 0;
        mRulesName = "rsf_test" + std::to_string(++sRun);
        mhRules = AddRulesScriptTestResource((mRulesName + ".rules").c_str(), new Rules());
        ASSERT_NE(mhRules.GetObject(), nullptr);
        mpRule = mhRules->AddRule("counting");
        MakeRsfCountingRule(*mpRule);
        mRuleObject = GetOrCreateScriptObject(mpRule, GetMetaClassDescription<Rule>());
        SetRsfGlobal(mRuleObject, "rule");
        scenetest::FirstScriptResult(("rules = '" + mRulesName + "'").c_str());
    }
    void TearDown() override
    {
        mRuleObject = nullptr;
        ShutdownScripting();
        GameLogic::Shutdown();
        SetGlobalPrefsGetter(nullptr);
    }

    static std::string Run(const std::string& chunk) { return scenetest::FirstScriptResult(chunk.c_str()); }
    int32_t Count() const { return *mpLogic->GetKeyValue<int32_t>(kRsfCount); }

    PropertySet* mpLogic = nullptr;
    std::string mRulesName;
    Handle<Rules> mhRules;
    Rule* mpRule = nullptr;
    Ptr<ScriptObject> mRuleObject;
};

TEST_F(RulesScriptFunctionsTest, RuleSetsActivateAndExecuteWhateverTheirFlag)
{
    struct Case
    {
        const char* call;
        uint32_t flags;
    };
    const Case cases[] = {
        {"RulesSetActive(rules, true)", 0},
        {"RulesSetActive(rules, false)", Rules::eFlag_Inactive},
        {"RulesSetActive(rules .. '.rules', true)", 0},
        {"RulesSetActive(rules)", Rules::eFlag_Inactive},
        {"RulesSetActive(StringToSymbol(rules .. '.rules'), true)", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        Run(c.call);
        EXPECT_EQ(mhRules->mFlags.mFlags & Rules::eFlag_Inactive, c.flags);
    }
    // An inactive set runs its rules all the same.
    Run("RulesSetActive(rules, false) RulesExecute(rules)");
    EXPECT_EQ(Count(), 5);
}

TEST_F(RulesScriptFunctionsTest, SingleRulesTestExecuteAndAct)
{
    // A rule resource's record names its rule as well.
    Rule* recordRule = new Rule();
    MakeRsfCountingRule(*recordRule);
    Handle<Rule> hRecord = AddRulesScriptTestResource(("record_" + mRulesName + ".rule").c_str(), recordRule);
    Ptr<ScriptObject> recordObject = GetHandleScriptObject(hRecord);
    SetRsfGlobal(recordObject, "ruleRecord");

    struct Case
    {
        const char* chunk;
        int32_t door;
        const char* result;
        int32_t count;
    };
    const Case cases[] = {
        {"return RuleTestCondition(rule)", 1, "true", 4},
        {"return RuleTestCondition(rule)", 0, "false", 4},
        {"return RuleTestCondition(ruleRecord)", 0, "false", 4},
        {"RuleExecute(rule)", 1, "", 5},
        {"RuleExecute(ruleRecord)", 0, "", 100},
        {"RulePerformActions(rule)", 0, "", 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        mpLogic->SetKeyValue<int32_t>(kRsfDoor, c.door);
        mpLogic->SetKeyValue<int32_t>(kRsfCount, 4);
        EXPECT_EQ(Run(c.chunk), c.result);
        EXPECT_EQ(Count(), c.count);
    }
    recordObject = nullptr;
}

TEST_F(RulesScriptFunctionsTest, GameLogicIsChosenReadAndCleared)
{
    Handle<PropertySet> chapter =
        AddRulesScriptTestResource(("chapter_" + mRulesName + ".prop").c_str(), new PropertySet());
    Handle<PropertySet> other =
        AddRulesScriptTestResource(("other_" + mRulesName + ".prop").c_str(), new PropertySet());
    ASSERT_TRUE(chapter.GetObject() && other.GetObject());
    const std::string chapterName = "chapter_" + mRulesName;
    const std::string otherName = "other_" + mRulesName;
    Run("GameLogicSet('" + chapterName + "')");
    mpLogic->SetKeyValue<int32_t>(kRsfCount, 7);

    struct Case
    {
        std::string call;
        bool bKeysKept;
        const char* parentsAfter;
    };
    const Case cases[] = {
        {"GameLogicSet('" + chapterName + "')", true, "chapter"}, {"GameLogicSet(GameLogicGet())", true, "chapter"},
        {"GameLogicSet('" + otherName + "')", false, "other"},    {"GameLogicSet(nil)", false, ""},
        {"GameLogicSet('nothing_of_that_name')", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        Run(c.call);
        EXPECT_EQ(mpLogic->ExistKey(kRsfCount, false), c.bKeysKept);
        std::string parents;
        for (const PropertySetParentInfo& parent : mpLogic->GetParentList())
            parents += parent.mhParent.GetHandleObjectInfo() == chapter.GetHandleObjectInfo() ? "chapter" : "other";
        EXPECT_EQ(parents, c.parentsAfter);
        mpLogic->SetKeyValue<int32_t>(kRsfCount, 7);
    }
    EXPECT_EQ(Run("return GameLogicGet() == GameLogicGet() and type(GameLogicGet())"), "table");

    // Clearing takes the key callbacks too.
    Run("function OnRsfCount() end PropertyAddKeyCallback(GameLogicGet(), 'count', OnRsfCount)");
    EXPECT_EQ(Run("return tostring(PropertyHasKeyCallback(GameLogicGet(), 'count', OnRsfCount))"), "true");
    Run("GameLogicClear()");
    EXPECT_FALSE(mpLogic->ExistKey(kRsfCount, false));
    EXPECT_EQ(Run("return tostring(PropertyHasKeyCallback(GameLogicGet(), 'count', OnRsfCount))"), "false");
}

TEST_F(RulesScriptFunctionsTest, AnAgentsSetBecomesTheGameLogic)
{
    scenetest::SceneHolder scenes;
    Scene* scene = scenes.Make("rules_script_test.scene");
    Agent* hero = scenetest::SceneHolder::AddAgent(scene, "RsfHero");
    ASSERT_NE(hero, nullptr);
    Run("GameLogicSetAgent('RsfNobody')");
    EXPECT_EQ(GetGameLogicProps().GetObject(), mpLogic);
    Run("GameLogicSetAgent('RsfHero')");
    EXPECT_EQ(GetGameLogicProps().GetObject(), hero->GetAgentProps());
    EXPECT_EQ(Run("return GameLogicGet() ~= nil and 'set' or 'nil'"), "set");
    GameLogic::Shutdown();
    EXPECT_EQ(Run("return tostring(GameLogicGet())"), "nil");
}

TEST_F(RulesScriptFunctionsTest, UnusableArgumentsGiveTheNeutralResult)
{
    // A table whose object was deleted: it reads as a plain table.
    Rule doomed;
    Ptr<ScriptObject> doomedObject = GetOrCreateScriptObject(&doomed, GetMetaClassDescription<Rule>());
    SetRsfGlobal(doomedObject, "staleRule");
    ScriptObject* raw = doomedObject.Get();
    doomedObject = nullptr;
    DeleteScriptObject(raw);
    mpLogic->SetKeyValue<int32_t>(kRsfDoor, 0);

    struct Case
    {
        const char* function;
        const char* result; // count of results, then the first one's type
    };
    const Case cases[] = {
        {"GameLogicSetChangedCallback", "0"},
        {"GameLogicClear", "0"},
        {"GameLogicGet", "1 table"},
        {"GameLogicSetAgent", "0"},
        {"GameLogicSet", "0"},
        {"RulesAddAgentSelectionFilter", "0"},
        {"RulesEdit", "0"},
        {"RulePerformActions", "0"},
        {"RuleTestCondition", "1 boolean true"},
        {"RuleExecute", "0"},
        {"RulesExecute", "0"},
        {"RulesSetActive", "0"},
    };
    const char* const arguments[] = {"nil", "42", "'text'", "{}", "staleRule", ""};
    for (const Case& c : cases)
    {
        for (const char* argument : arguments)
        {
            SCOPED_TRACE(std::string(c.function) + "(" + argument + ")");
            mpLogic->SetKeyValue<int32_t>(kRsfCount, 4);
            mhRules->mFlags.mFlags = Rules::eFlag_Inactive;
            const std::string chunk = std::string("local t = table.pack(") + c.function + "(" + argument +
                                      ")) if t.n == 0 then return '0' end "
                                      "return t.n .. ' ' .. type(t[1]) .. (type(t[1]) == 'boolean' and ' ' .. "
                                      "tostring(t[1]) or '')";
            EXPECT_EQ(Run(chunk), c.result);
            if (std::string(c.function) != "GameLogicClear" && std::string(c.function) != "GameLogicSet")
            {
                EXPECT_EQ(Count(), 4);
            }
            EXPECT_EQ(mhRules->mFlags.mFlags, Rules::eFlag_Inactive);
        }
    }
    EXPECT_EQ(GetGameLogicProps().GetObject(), mpLogic);
}
