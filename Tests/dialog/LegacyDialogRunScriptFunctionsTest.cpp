// The legacy dialog functions that run, wait for, stop and query instances, and the manager's
// switches, called from Lua against the process's dialog manager.

#include <gtest/gtest.h>

#include <string>

#include "LegacyDialogScriptTestSupport.h"
#include "dialog/DialogInstance.h"
#include "dialog/TimedText.h"
#include "lua.hpp"
#include "properties/PropertySet.h"
#include "script/host/ScriptThread.h"

namespace
{
using LegacyDialogRunScriptFunctionsTest = LegacyDialogScriptFixture;

TEST_F(LegacyDialogRunScriptFunctionsTest, RunQueuesDialogsAndSoloItemsAndRefusesAmbiguousOrMissingNames)
{
    struct Case
    {
        const char* mpCall;
        bool mQueued;
        bool mSoloItem;
    };
    const Case cases[] = {
        {"DialogRun(res, 'intro')", true, false},
        {"DialogRun(res, 'Hello', 'ignored')", true, true},
        {"DialogRun(res, 'Both')", false, false},
        {"DialogRun(res, 'Nobody')", false, false},
        {"DialogRun('legacy_script_missing.dlg', 'Intro')", false, false},
        {"DialogRun(nil, 'Intro')", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpCall);
        const int32_t id = RunID(c.mpCall);
        EXPECT_EQ(id > 0, c.mQueued);
        EXPECT_EQ(id == -1, !c.mQueued);
        EXPECT_EQ(Manager().GetDialogInstance(id) != nullptr, c.mQueued);
        EXPECT_EQ(Manager().IsSoloItemPending(id), c.mSoloItem);
    }
}

TEST_F(LegacyDialogRunScriptFunctionsTest, RunStartsInTheNamedBranchOrTheDialogsOwn)
{
    mpResource->FindDialog(String("Intro"))->AddBranch()->mName = String("Later");
    const int32_t own = RunID("DialogRun(res, 'Intro', '')");
    Manager().Update();
    EXPECT_EQ(Run("return DialogGetInstanceActiveDlgName(" + std::to_string(own) + ")"), "Intro");
    EXPECT_EQ(RunID("DialogGetCurrentID()"), own);
    const int32_t named = RunID("DialogRun(res, 'Intro', 'Later')");
    Manager().Update();
    EXPECT_EQ(RunID("DialogGetCurrentID()"), named);
    EXPECT_EQ(Run("return DialogGetInstanceActiveDlgName(" + std::to_string(named) + ")"), "Intro");
    // The replaced main dialog is gone, so no instance answers for its id.
    EXPECT_EQ(Run("return DialogGetInstanceActiveDlgName(" + std::to_string(own) + ")"), "");
}

TEST_F(LegacyDialogRunScriptFunctionsTest, ContinueNeedsARunningInstanceAndIgnoresTheCurrentDialogsName)
{
    const int32_t id = RunID("DialogRun(res, 'Intro')");
    const std::string call = "return tostring(DialogContinue(" + std::to_string(id) + ", ";
    EXPECT_EQ(Run((call + "'Outro'))").c_str()), "false"); // still pending
    Manager().Update();
    EXPECT_EQ(Run((call + "'INTRO'))").c_str()), "true");
    Manager().Update();
    EXPECT_EQ(Run(("return DialogGetInstanceActiveDlgName(" + std::to_string(id) + ")").c_str()), "Intro");
    EXPECT_EQ(Run((call + "'Outro'))").c_str()), "true");
    Manager().Update();
    EXPECT_EQ(Run(("return DialogGetInstanceActiveDlgName(" + std::to_string(id) + ")").c_str()), "Outro");
    EXPECT_EQ(Run("return tostring(DialogContinue(-1, 'Outro'))"), "false");
}

TEST_F(LegacyDialogRunScriptFunctionsTest, StopFindsRunningAndPendingIdsAndStopAllEmptiesTheManager)
{
    const int32_t main = RunID("DialogRun(res, 'Intro')");
    Manager().Update();
    const int32_t solo = RunID("DialogRun(res, 'Hello')");
    const std::string mainText = std::to_string(main);
    const std::string soloText = std::to_string(solo);
    EXPECT_EQ(Run("return tostring(DialogIsRunning(" + mainText + ")) .. tostring(DialogIsRunning(" + soloText +
                  ")) .. tostring(DialogIsRunning(nil)) .. tostring(DialogIsRunning())"),
              "truetruefalsetrue");
    EXPECT_EQ(Run("return tostring(DialogStop(" + soloText + ")) .. tostring(DialogStop(" + soloText + "))"),
              "truefalse");
    EXPECT_EQ(Run("return tostring(DialogStop(" + mainText + "))"), "true");
    Manager().Update();
    EXPECT_EQ(Run("return tostring(DialogIsRunning()) .. tostring(DialogGetCurrentID())"), "falsenil");

    RunID("DialogRun(res, 'Intro')");
    Manager().Update();
    RunID("DialogRun(res, 'Outro')");
    RunID("DialogRun(res, 'Hello')");
    Run("DialogStopAll()");
    Manager().Update();
    EXPECT_FALSE(Manager().IsRunning());
}

TEST_F(LegacyDialogRunScriptFunctionsTest, SoloItemQueriesAnswerForPendingAndRunningItems)
{
    const std::string hello = std::to_string(RunID("DialogRun(res, 'Hello')"));
    const std::string greeting = std::to_string(RunID("DialogRun(res, 'Greeting')"));
    const std::string intro = std::to_string(RunID("DialogRun(res, 'Intro')"));
    const std::string query =
        "return tostring(DialogIsSoloItemRunning(" + hello + ")) .. tostring(DialogIsSoloItemCutscene(" + hello +
        ")) .. tostring(DialogIsSoloItemRunning(" + greeting + ")) .. tostring(DialogIsSoloItemCutscene(" + greeting +
        ")) .. tostring(DialogIsSoloItemRunning(" + intro + ")) .. tostring(DialogIsSoloItemCutscene(" + intro + "))";
    EXPECT_EQ(Run(query.c_str()), "truetruetruefalsefalsefalse");
    Manager().Update();
    EXPECT_EQ(Run(query.c_str()), "truetruetruefalsefalsefalse");
    EXPECT_EQ(Run("return tostring(DialogIsSoloItemRunning(-1)) .. tostring(DialogIsSoloItemCutscene(-1))"),
              "falsefalse");
}

// The thread waiting on a run resumes when the instance ends.
TEST_F(LegacyDialogRunScriptFunctionsTest, RunAndWaitSuspendsTheThreadUntilTheInstanceEnds)
{
    lua_State* L = GetLuaState();
    ASSERT_EQ(luaL_loadstring(L, "step = 1 DialogRunAndWait(res, 'Intro') step = 2 DialogWait(-5) step = 3"), LUA_OK);
    ASSERT_NE(RunFunctionAsThread(L, lua_gettop(L), 0), nullptr);
    EXPECT_EQ(Run("return step"), "1");
    Manager().Update();
    UpdateScriptThreads(L);
    EXPECT_EQ(Run("return step"), "1");
    Run("DialogStop(DialogGetCurrentID())");
    Manager().Update();
    UpdateScriptThreads(L);
    // Waiting on an id that names nothing does not suspend.
    EXPECT_EQ(Run("return step"), "3");
}

// A run that fails suspends the thread all the same; it waits for nothing and goes on at the next
// update of the threads.
TEST_F(LegacyDialogRunScriptFunctionsTest, RunAndWaitSuspendsEvenWhenTheRunFails)
{
    lua_State* L = GetLuaState();
    ASSERT_EQ(luaL_loadstring(L, "step = 1 DialogRunAndWait(res, 'Both') step = 2"), LUA_OK);
    ASSERT_NE(RunFunctionAsThread(L, lua_gettop(L), 0), nullptr);
    EXPECT_EQ(Run("return step"), "1");
    EXPECT_FALSE(Manager().IsRunning());
    UpdateScriptThreads(L);
    EXPECT_EQ(Run("return step"), "2");
}

TEST_F(LegacyDialogRunScriptFunctionsTest, WaitAndContinueAndWaitWaitOnlyOnInstancesThatExist)
{
    const int32_t id = RunID("DialogRun(res, 'Intro')");
    lua_State* L = GetLuaState();
    const std::string chunk = "step = 1 DialogContinueAndWait(" + std::to_string(id) +
                              ", 'Outro') step = 2 DialogWait(" + std::to_string(id) + ") step = 3";
    ASSERT_EQ(luaL_loadstring(L, chunk.c_str()), LUA_OK);
    ASSERT_NE(RunFunctionAsThread(L, lua_gettop(L), 0), nullptr);
    // The continue of a pending instance is refused, so the thread went straight on to the wait.
    EXPECT_EQ(Run("return step"), "2");
    Manager().Update();
    UpdateScriptThreads(L);
    EXPECT_EQ(Run("return step"), "2");
    Run(("DialogStop(" + std::to_string(id) + ")").c_str());
    Manager().Update();
    UpdateScriptThreads(L);
    EXPECT_EQ(Run("return step"), "3");
}

// A stopped instance is listed until the next update, which deletes it without calling its end
// callbacks again: a script does not wait on it.
TEST_F(LegacyDialogRunScriptFunctionsTest, WaitingOnAStoppedInstanceReturnsAtOnce)
{
    const std::string id = std::to_string(RunID("DialogRun(res, 'Intro')"));
    Manager().Update();
    Run("DialogStop(" + id + ")");
    ASSERT_EQ(Run("return tostring(DialogIsRunning(" + id + "))"), "true");
    lua_State* L = GetLuaState();
    ASSERT_EQ(luaL_loadstring(L, ("step = 1 DialogWait(" + id + ") step = 2").c_str()), LUA_OK);
    ASSERT_NE(RunFunctionAsThread(L, lua_gettop(L), 0), nullptr);
    EXPECT_EQ(Run("return step"), "2");
}

TEST_F(LegacyDialogRunScriptFunctionsTest, StoppingAPendingRunResumesItsWaitingThread)
{
    lua_State* L = GetLuaState();
    ASSERT_EQ(luaL_loadstring(L, "step = 1 DialogRunAndWait(res, 'Hello') step = 2"), LUA_OK);
    ASSERT_NE(RunFunctionAsThread(L, lua_gettop(L), 0), nullptr);
    Run("DialogStopAll()");
    UpdateScriptThreads(L);
    EXPECT_EQ(Run("return step"), "2");
}

TEST_F(LegacyDialogRunScriptFunctionsTest, TheChoreAgentRemapIsReplacedByEvenPairsAndEmptiedByAnOddCount)
{
    struct Case
    {
        const char* mpCall;
        const char* mpExpected; // key=value; pairs in key order
    };
    const Case cases[] = {
        {"DialogSetChoreAgentRemap('Ana', 'Anabel', 'Bo', 'Bob')", "Ana=Anabel;Bo=Bob;"},
        {"DialogSetChoreAgentRemap('Bo', 'Bobby', 'Bo', 'Robert')", "Bo=Robert;"},
        {"DialogSetChoreAgentRemap('Ana', 'Anabel', 'Bo')", ""},
        {"DialogSetChoreAgentRemap('Ana', 'Anabel')", "Ana=Anabel;"},
        {"DialogSetChoreAgentRemap()", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpCall);
        Run(c.mpCall);
        std::string remap;
        for (const auto& [key, value] : Manager().GetChoreAgentRemap())
            remap += std::string(key.c_str()) + "=" + value.c_str() + ";";
        EXPECT_EQ(remap, c.mpExpected);
    }
}

TEST_F(LegacyDialogRunScriptFunctionsTest, TheExchangeRepeatedCallbackNameIsKeptAndCalledWithTheId)
{
    Run("function LegacyRepeated(id) dialogUITrace = dialogUITrace .. 'repeated' .. id .. ';' end");
    Run("DialogSetExchangeRepeatedCallback('LegacyRepeated')");
    EXPECT_STREQ(Manager().GetExchangeRepeatedCallback().c_str(), "LegacyRepeated");
    Manager().CallExchangeRepeatedCallback(12);
    EXPECT_EQ(TakeTrace(), "repeated12;");
    Run("DialogSetExchangeRepeatedCallback('')");
    Manager().CallExchangeRepeatedCallback(12);
    EXPECT_EQ(TakeTrace(), "");
}

TEST_F(LegacyDialogRunScriptFunctionsTest, ClearRuntimeStateEmptiesTheRuntimeSetAndReturnsItsArguments)
{
    PropertySet* runtime = DialogManager::GetRuntimeProps().GetObject();
    ASSERT_NE(runtime, nullptr);
    runtime->SetKeyValue(Symbol("legacy script key"), int32_t{4});
    EXPECT_EQ(Run("local a, b = DialogClearRuntimeState(7, 'x') return a .. b"), "7x");
    EXPECT_EQ(runtime->GetKeyValue<int32_t>(Symbol("legacy script key")), nullptr);
    EXPECT_EQ(Run("return select('#', DialogSanityCheck(res))"), "0");
}

// Turns every switch on from Lua: the count of checks that failed (a switch already on, a call not
// handing back its arguments, a switch still off).
int TurnLegacyDialogSwitchesOn()
{
    struct Switch
    {
        const char* mpName;
        bool (*mpIsOn)();
    };
    const Switch switches[] = {
        {"DialogSetBCEnterItemBehavior",
         [] { return DialogManager::Get().HasBehaviorFlag(DialogManager::eDialogBehavior_BCEnterItem); }},
        {"DialogSetBCItemExecuteBehavior",
         [] { return DialogManager::Get().HasBehaviorFlag(DialogManager::eDialogBehavior_BCItemExecute); }},
        {"DialogSetBGChoreBehaviorVersion2",
         [] { return DialogManager::Get().HasBehaviorFlag(DialogManager::eDialogBehavior_BGChoreVersion2); }},
        {"DialogSetAllowDispTextForEmptyExchangesBehavior",
         [] {
             return DialogManager::Get().HasBehaviorFlag(DialogManager::eDialogBehavior_AllowDispTextForEmptyExchanges);
         }},
        {"TimedTextUseCreateChores", [] { return TimedText::IsCreatingChores(); }},
    };
    int failures = 0;
    for (const Switch& s : switches)
    {
        failures += s.mpIsOn() ? 1 : 0;
        const std::string name = s.mpName;
        failures += LegacyDialogScriptFixture::Run("return tostring(" + name + "(true))") == "true" ? 0 : 1;
        failures +=
            LegacyDialogScriptFixture::Run("local a, b = " + name + "(1, 'two') return a .. b") == "1two" ? 0 : 1;
        failures += s.mpIsOn() ? 0 : 1;
    }
    return failures;
}

// The switches stay on for the rest of the process, so the case runs in a fresh process of its own
// (other cases of this program may have turned them on before).
TEST_F(LegacyDialogRunScriptFunctionsTest, TheSwitchesTurnOnOnceAndHandBackTheirArguments)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(TurnLegacyDialogSwitchesOn()), ::testing::ExitedWithCode(0), "");
}
} // namespace
