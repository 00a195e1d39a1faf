// Category 27, script threads: starting them, the waits of the running thread, pausing, waking,
// stopping and asking. These functions only set a thread's wait state and yield; the host's frame
// update decides when the thread runs again.

#include "script/ScriptFunctionCategory.h"
#include "script/functions/ScriptFunctionUnits.h"
#include "script/host/ScriptError.h"
#include "script/host/ScriptThread.h"
#include "script/host/ScriptYield.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

namespace
{
using ThreadWait = void (ScriptThread::*)();

// The waits that only a running thread can take: outside one the call is reported and returns.

int TakeThreadWait(lua_State* L, ThreadWait wait, const char* name)
{
    lua_settop(L, 0);
    ScriptThread* thread = GetCurrentScriptThread(L);
    if (thread == nullptr)
    {
        LogScriptError(L, "%s: not called from a script thread", name);
        return 0;
    }
    (thread->*wait)();
    return kScriptYield;
}

int luaThreadStart(lua_State* L)
{
    if (!lua_isfunction(L, 1))
    {
        LogScriptError(L, "ThreadStart: the first argument is not a function");
        lua_settop(L, 0);
        return 0;
    }
    ScriptThread* thread = RunFunctionAsThread(L, 1, 0);
    lua_settop(L, 0);
    if (thread == nullptr)
        lua_pushnil(L);
    else
        PushScriptThread(thread, L);
    return 1;
}

int luaGetNumExecutingThreads(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushinteger(L, CountRunningThreads());
    return 1;
}

int luaGetCurrentThread(lua_State* L)
{
    ScriptThread* thread = GetCurrentScriptThread(L);
    if (!lua_checkstack(L, 1))
        return lua_gettop(L);
    if (thread == nullptr)
        lua_pushnil(L);
    else
        PushScriptThread(thread, L);
    return lua_gettop(L);
}

int TakeYield(lua_State* L)
{
    ScriptThread* thread = GetCurrentScriptThread(L);
    if (thread == nullptr)
        return lua_gettop(L);
    thread->CheckYield(L);
    lua_settop(L, 0);
    return kScriptYield;
}

int luaYield(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeYield);
}

int luaWaitForCallbacks(lua_State* L)
{
    return RunScriptWaitStep(
        L, [](lua_State* state) { return TakeThreadWait(state, &ScriptThread::WaitForCallbacks, "WaitForCallbacks"); });
}

int luaWaitForNextFrame(lua_State* L)
{
    return RunScriptWaitStep(
        L, [](lua_State* state) { return TakeThreadWait(state, &ScriptThread::WaitForNextFrame, "WaitForNextFrame"); });
}

int TakeSleep(lua_State* L)
{
    const float seconds = LuaReadNumber(L, 1);
    lua_settop(L, 0);
    ScriptThread* thread = GetCurrentScriptThread(L);
    if (thread == nullptr)
        return 0;
    thread->SleepFor(seconds);
    return kScriptYield;
}

int luaSleep(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeSleep);
}

int luaThreadSleep(lua_State* L)
{
    ScriptThread* thread = GetScriptThreadFromLua(L, 1);
    lua_settop(L, 0);
    if (thread != nullptr)
        thread->Pause();
    return 0;
}

int luaThreadWake(lua_State* L)
{
    ScriptThread* thread = GetScriptThreadFromLua(L, 1);
    lua_settop(L, 0);
    if (thread != nullptr)
        thread->Unpause();
    return 0;
}

// Kept for old scripts: they change nothing.
int luaThreadSleepAll(lua_State* L)
{
    return lua_gettop(L);
}

int luaThreadWakeAll(lua_State* L)
{
    return lua_gettop(L);
}

int luaThreadKill(lua_State* L)
{
    ScriptThread* thread = GetScriptThreadFromLua(L, 1);
    (void)LuaReadBool(L, 2);
    lua_settop(L, 0);
    if (thread != nullptr)
        thread->Stop(L);
    return 0;
}

int luaThreadIsRunning(lua_State* L)
{
    bool running = false;
    if (!lua_isnoneornil(L, 1))
    {
        const int count = lua_gettop(L);
        for (int index = 1; index <= count && !running; ++index)
        {
            ScriptThread* thread = GetScriptThreadFromLua(L, index);
            running = thread != nullptr && !thread->IsStopped();
        }
    }
    lua_settop(L, 0);
    lua_pushboolean(L, running);
    return 1;
}

int luaThreadIsSleeping(lua_State* L)
{
    ScriptThread* thread = GetScriptThreadFromLua(L, 1);
    lua_settop(L, 0);
    lua_pushboolean(L, thread != nullptr && (thread->mFlags & (ScriptThread::kPaused | ScriptThread::kWaitBits)) != 0);
    return 1;
}

int luaThreadAllowSleep(lua_State* L)
{
    ScriptThread* thread = GetScriptThreadFromLua(L, 1);
    const bool allow = LuaReadBool(L, 2);
    lua_settop(L, 0);
    if (thread != nullptr)
        thread->SetYieldForbidden(!allow);
    return 0;
}

const ScriptFunctionEntry kThreadEntries[] = {
    {"ThreadAllowSleep", &luaThreadAllowSleep},
    {"ThreadIsSleeping", &luaThreadIsSleeping},
    {"ThreadIsRunning", &luaThreadIsRunning},
    {"ThreadKill", &luaThreadKill},
    {"ThreadWakeAll", &luaThreadWakeAll},
    {"ThreadSleepAll", &luaThreadSleepAll},
    {"ThreadWake", &luaThreadWake},
    {"ThreadSleep", &luaThreadSleep},
    {"Sleep", &luaSleep},
    {"WaitForNextFrame", &luaWaitForNextFrame},
    {"WaitForCallbacks", &luaWaitForCallbacks},
    {"Yield", &luaYield},
    {"GetCurrentThread", &luaGetCurrentThread},
    {"GetNumExecutingThreads", &luaGetNumExecutingThreads},
    {"ThreadStart", &luaThreadStart},
};
} // namespace

extern const ScriptFunctionCategory kThreadScriptFunctions = {27, nullptr, kThreadEntries,
                                                              sizeof(kThreadEntries) / sizeof(kThreadEntries[0])};
