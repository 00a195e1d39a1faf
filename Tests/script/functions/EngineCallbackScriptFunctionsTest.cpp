// The engine callbacks category: the agent set-up list as scripts add to it and take from it (one
// entry per removal, only the booted state's, gone with the state, reported when it keeps growing),
// the frame number beside the engine-and-system one, and the cache flush that hands back its
// arguments.

#include "../ScriptTestState.h"
#include "../ScriptTestSupport.h"

#include "core/thread/FrameTimer.h"
#include "script/host/ScriptManagerState.h"

#include <string>

namespace
{
class EngineCallbackScriptFunctionsTest : public ScriptStateTest
{
protected:
    static int32_t ListSize() { return GetScriptManagerState().agentSetupCallbacks.GetSize(); }
};
} // namespace

TEST_F(EngineCallbackScriptFunctionsTest, AddingAndRemovingTakesOneEntryAtATime)
{
    Run("function f() end function g() end");
    struct Step
    {
        const char* chunk;
        const char* result;
        int32_t listSize;
    };
    const Step steps[] = {
        {"return select('#', EngineAddOnAgentSetupCallback(f))", "0", 1},
        {"return select('#', EngineAddOnAgentSetupCallback(f))", "0", 2},
        {"return EngineRemoveOnAgentSetupCallback(g)", "false", 2},
        {"return EngineRemoveOnAgentSetupCallback(f)", "true", 1},
        {"return EngineRemoveOnAgentSetupCallback(f)", "true", 0},
        {"return EngineRemoveOnAgentSetupCallback(f)", "false", 0},
        // Nothing at all registers nothing; the last argument is what is stored.
        {"return select('#', EngineAddOnAgentSetupCallback())", "0", 0},
        {"EngineAddOnAgentSetupCallback(f, g) return EngineRemoveOnAgentSetupCallback(f)", "false", 1},
        {"return EngineRemoveOnAgentSetupCallback(g)", "true", 0},
        // Nil is kept as an entry that holds no function, and a nil removal finds it.
        {"EngineAddOnAgentSetupCallback(nil) return EngineRemoveOnAgentSetupCallback(f)", "false", 1},
        {"return EngineRemoveOnAgentSetupCallback(nil)", "true", 0},
    };
    for (const Step& step : steps)
    {
        EXPECT_EQ(Run(step.chunk), step.result) << step.chunk;
        EXPECT_EQ(ListSize(), step.listSize) << step.chunk;
    }
}

TEST_F(EngineCallbackScriptFunctionsTest, EntriesKeepTheirOrderAndTheirFunctions)
{
    Run("function f() end function g() end function h() end "
        "EngineAddOnAgentSetupCallback(f) EngineAddOnAgentSetupCallback(g) EngineAddOnAgentSetupCallback(h)");
    EXPECT_EQ(Run("return EngineRemoveOnAgentSetupCallback(g)"), "true");
    const char* const expected[] = {"f", "h"};
    ASSERT_EQ(ListSize(), 2);
    lua_State* L = GetLuaState();
    for (int32_t i = 0; i < 2; ++i)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, GetScriptManagerState().agentSetupCallbacks[i]);
        lua_getglobal(L, expected[i]);
        EXPECT_TRUE(lua_rawequal(L, -1, -2)) << i;
        lua_settop(L, 0);
    }
}

TEST_F(EngineCallbackScriptFunctionsTest, ARestartOfScriptingStartsWithAnEmptyList)
{
    Run("EngineAddOnAgentSetupCallback(function() end)");
    ASSERT_EQ(ListSize(), 1);
    ShutdownScripting();
    BootScripting(false, false);
    EXPECT_EQ(ListSize(), 0);
    EXPECT_EQ(Run("return EngineRemoveOnAgentSetupCallback(nil)"), "false");
}

TEST_F(EngineCallbackScriptFunctionsTest, AnotherStateNeitherAddsNorRemoves)
{
    Run("function f() end EngineAddOnAgentSetupCallback(f)");
    ScriptTestState other;
    EXPECT_EQ(
        other.Run("function f() end EngineAddOnAgentSetupCallback(f) return EngineRemoveOnAgentSetupCallback(nil)"),
        "false");
    EXPECT_EQ(ListSize(), 1);
    // A coroutine of the booted state is the booted state.
    EXPECT_EQ(Run("local co = coroutine.create(function() return EngineRemoveOnAgentSetupCallback(f) end) "
                  "local ok, removed = coroutine.resume(co) return removed"),
              "true");
    EXPECT_EQ(ListSize(), 0);
}

TEST_F(EngineCallbackScriptFunctionsTest, AGrowingListIsReportedAndKept)
{
    mLog.Clear();
    Run("for i = 1, 64 do EngineAddOnAgentSetupCallback(function() end) end");
    EXPECT_TRUE(mLog.TextsOf("ScriptError").empty());
    Run("EngineAddOnAgentSetupCallback(function() end)");
    EXPECT_EQ(mLog.TextsOf("ScriptError").size(), 1u);
    Run("for i = 1, 63 do EngineAddOnAgentSetupCallback(function() end) end");
    EXPECT_EQ(mLog.TextsOf("ScriptError").size(), 1u);
    Run("EngineAddOnAgentSetupCallback(function() end)");
    EXPECT_EQ(mLog.TextsOf("ScriptError").size(), 2u);
    EXPECT_EQ(ListSize(), 129);
}

TEST_F(EngineCallbackScriptFunctionsTest, FrameNumberIsTheEngineLoopsOne)
{
    for (int advance = 0; advance < 3; ++advance)
    {
        EXPECT_EQ(Run("return EngineGetFrameNumber() == GetFrameNumber()"), "true");
        EXPECT_EQ(Run("return EngineGetFrameNumber()"), std::to_string(FrameTimer::GetFrameNumber()));
        FrameTimer::Advance(0.01f);
    }
}

TEST_F(EngineCallbackScriptFunctionsTest, FlushingTheCacheHandsBackItsArguments)
{
    const struct
    {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"return select('#', EngineFlushCache())", "0"},
        {"return select('#', EngineFlushCache(1, 'a'))", "2"},
        {"local a, b = EngineFlushCache(1, 'a') return tostring(a) .. b", "1a"},
        {"return select('#', EngineFlushCache(nil, nil, nil))", "3"},
        {"return select('#', UnloadAll(1, 'a'))", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
}

TEST_F(EngineCallbackScriptFunctionsTest, UnusableArgumentsGiveTheNeutralResults)
{
    Run("function f() end EngineAddOnAgentSetupCallback(f) stale = setmetatable({}, {__index = function() error('x') "
        "end})");
    const char* const arguments[] = {"nil", "0", "-1.5", "'f'", "''", "{}", "stale", "{__ScriptObject = 1}"};
    for (const char* argument : arguments)
    {
        const std::string remove = std::string("return EngineRemoveOnAgentSetupCallback(") + argument + ")";
        EXPECT_EQ(Run(remove.c_str()), "false") << argument;
        const std::string frame = std::string("return type(EngineGetFrameNumber(") + argument + "))";
        EXPECT_EQ(Run(frame.c_str()), "number") << argument;
    }
    EXPECT_EQ(ListSize(), 1);
}
