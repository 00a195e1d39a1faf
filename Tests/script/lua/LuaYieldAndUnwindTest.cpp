// Yields and errors of the Lua library as the engine builds it: a yield leaves by a long jump to the
// resume that started the coroutine, while an error still unwinds, as a C++ exception, every C++
// frame between it and the protected call or resume that catches it (their destructors run), also
// after yields, inside yieldable protected calls and in nested coroutines.

#include "lua.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

int gUnwindGuardsDestroyed = 0;

// A C++ object live in a C function's frame: counts its destruction.
struct UnwindGuard
{
    UnwindGuard() = default;
    UnwindGuard(const UnwindGuard&) = delete;
    UnwindGuard& operator=(const UnwindGuard&) = delete;
    ~UnwindGuard() { ++gUnwindGuardsDestroyed; }
};

// Raises an error while a guard is live.
int RaiseGuarded(lua_State* L)
{
    UnwindGuard guard;
    return luaL_error(L, "raised under a guard");
}

// Calls its argument (a function) while a guard is live, without a protected call, so an error
// inside passes through this frame.
int CallGuarded(lua_State* L)
{
    UnwindGuard guard;
    lua_settop(L, 1);
    lua_call(L, 0, 1);
    return 1;
}

// Calls its argument with a continuation: the callee may yield, and the call finishes in the
// continuation, which adds 1 to the callee's result.
int AddOneContinuation(lua_State* L)
{
    lua_pushnumber(L, lua_tonumber(L, -1) + 1);
    return 1;
}

int CallYieldable(lua_State* L)
{
    lua_settop(L, 1);
    lua_callk(L, 0, 1, 0, &AddOneContinuation);
    return AddOneContinuation(L);
}

// Yields the values it was given.
int YieldArguments(lua_State* L)
{
    return lua_yield(L, lua_gettop(L));
}

// A state with the standard libraries and the functions above as globals.
struct UnwindTestState
{
    UnwindTestState() : L(luaL_newstate())
    {
        luaL_openlibs(L);
        lua_register(L, "RaiseGuarded", &RaiseGuarded);
        lua_register(L, "CallGuarded", &CallGuarded);
        lua_register(L, "CallYieldable", &CallYieldable);
        lua_register(L, "YieldArguments", &YieldArguments);
        gUnwindGuardsDestroyed = 0;
    }
    ~UnwindTestState() { lua_close(L); }
    UnwindTestState(const UnwindTestState&) = delete;
    UnwindTestState& operator=(const UnwindTestState&) = delete;

    // Loads the chunk as a new coroutine, left on the main stack.
    lua_State* Coroutine(const char* chunk)
    {
        lua_State* co = lua_newthread(L);
        EXPECT_EQ(luaL_loadstring(co, chunk), LUA_OK) << chunk;
        return co;
    }

    // Resumes until the coroutine stops yielding; answers its last status and counts the yields.
    int ResumeToEnd(lua_State* co, int& yields)
    {
        yields = 0;
        int status = lua_resume(co, L, 0);
        while (status == LUA_YIELD)
        {
            ++yields;
            lua_settop(co, 0);
            status = lua_resume(co, L, 0);
        }
        return status;
    }

    std::string Global(const char* name)
    {
        lua_getglobal(L, name);
        const char* text = lua_tostring(L, -1);
        std::string value = text != nullptr ? text : "(nil)";
        lua_pop(L, 1);
        return value;
    }

    lua_State* L;
};

} // namespace

TEST(LuaYieldAndUnwind, ErrorsUnwindEveryGuardedFrameTheyCross)
{
    struct Case
    {
        const char* chunk;
        int status;          // how the coroutine ends
        int yields;          // yields on the way
        int guardsDestroyed; // every guard live when the error was raised
        const char* caught;  // the global the chunk leaves, where it catches the error itself
    };
    const Case cases[] = {
        // One guarded frame, in a coroutine that never yields.
        {"RaiseGuarded()", LUA_ERRRUN, 0, 1, nullptr},
        // Two guarded frames with Lua between them.
        {"CallGuarded(function() RaiseGuarded() end)", LUA_ERRRUN, 0, 2, nullptr},
        // The error comes after yields: the frames live at the error still unwind.
        {"coroutine.yield() YieldArguments(1) CallGuarded(function() RaiseGuarded() end)", LUA_ERRRUN, 2, 2, nullptr},
        // A protected call the coroutine yields inside, then fails: caught by that call.
        {"local ok, m = pcall(function() coroutine.yield() CallGuarded(RaiseGuarded) end) caught = m", LUA_OK, 1, 2,
         "raised under a guard"},
        // A nested coroutine fails through its guarded frames; the outer one catches it and goes on.
        {"local inner = coroutine.create(function() coroutine.yield() CallGuarded(RaiseGuarded) end) "
         "coroutine.resume(inner) coroutine.yield() local ok, m = coroutine.resume(inner) caught = m",
         LUA_OK, 1, 2, "raised under a guard"},
        // A yield where it may not go is an error that unwinds the frame it would have crossed.
        {"CallGuarded(function() coroutine.yield() end)", LUA_ERRRUN, 0, 1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        UnwindTestState state;
        lua_State* co = state.Coroutine(c.chunk);
        int yields = 0;
        const int status = state.ResumeToEnd(co, yields);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(yields, c.yields);
        EXPECT_EQ(gUnwindGuardsDestroyed, c.guardsDestroyed);
        if (c.caught != nullptr)
        {
            EXPECT_NE(state.Global("caught").find(c.caught), std::string::npos) << state.Global("caught");
        }
        else if (status != LUA_OK)
        {
            EXPECT_NE(lua_tostring(co, -1), nullptr);
        }
    }
}

TEST(LuaYieldAndUnwind, AYieldStopsAtItsResumeAndLeavesTheCallerFramesAlone)
{
    UnwindTestState state;
    lua_State* co = state.Coroutine("local total = 0 "
                                    "for i = 1, 1000 do total = total + YieldArguments(i, -i) end "
                                    "return total");
    // The caller's own guard lives across every resume and yield.
    UnwindGuard callerGuard;
    int sum = 0;
    int status = lua_resume(co, state.L, 0);
    for (int expected = 1; status == LUA_YIELD; ++expected)
    {
        ASSERT_EQ(lua_gettop(co), 2);
        ASSERT_EQ(lua_tointeger(co, 1), expected);
        ASSERT_EQ(lua_tointeger(co, 2), -expected);
        sum += static_cast<int>(lua_tointeger(co, 1));
        lua_settop(co, 0);
        lua_pushinteger(co, 2);
        status = lua_resume(co, state.L, 1);
    }
    ASSERT_EQ(status, LUA_OK);
    EXPECT_EQ(lua_tointeger(co, -1), 2000);
    EXPECT_EQ(sum, 500500);
    EXPECT_EQ(gUnwindGuardsDestroyed, 0);
    // After all those jumps the main state's protected calls still catch errors and unwind.
    lua_getglobal(state.L, "CallGuarded");
    lua_getglobal(state.L, "RaiseGuarded");
    EXPECT_EQ(lua_pcall(state.L, 1, 0, 0), LUA_ERRRUN);
    EXPECT_EQ(gUnwindGuardsDestroyed, 2);
}

TEST(LuaYieldAndUnwind, ACallWithAContinuationFinishesAfterItsCalleeYielded)
{
    UnwindTestState state;
    lua_State* co = state.Coroutine("result = CallYieldable(function() return YieldArguments(10) * 2 end)");
    ASSERT_EQ(lua_resume(co, state.L, 0), LUA_YIELD);
    EXPECT_EQ(lua_tointeger(co, -1), 10);
    lua_settop(co, 0);
    lua_pushinteger(co, 20);
    ASSERT_EQ(lua_resume(co, state.L, 1), LUA_OK);
    EXPECT_EQ(state.Global("result"), "41");
}
