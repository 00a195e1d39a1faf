// Calls from the engine into scripts beside the bare Lua calls they wrap, and the script allocator
// beside Lua's default one on table churn.
#include <benchmark/benchmark.h>

#include <vector>

#include "lua.hpp"
#include "script/ScriptStartUp.h"
#include "script/host/LuaSmallBlockPool.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptThread.h"

namespace
{

lua_State* BootedState()
{
    static const bool started = StartUpToScript();
    (void)started;
    if (GetLuaState() == nullptr)
        BootScripting(false, false);
    // Other benchmarks in the program boot, restart and shut the script host down: the state may be
    // one that never saw "Empty".
    lua_State* L = GetLuaState();
    lua_getglobal(L, "Empty");
    const bool defined = lua_isfunction(L, -1);
    lua_pop(L, 1);
    if (!defined)
        luaL_dostring(L, "function Empty() end");
    return L;
}

// A script thread per call, destroyed by the thread update as the frame does it.
void BM_CallFunction_Engine(benchmark::State& state)
{
    lua_State* L = BootedState();
    for (auto _ : state)
    {
        lua_getglobal(L, "Empty");
        ScriptManager::CallFunction(L, lua_gettop(L));
        UpdateScriptThreads(L);
    }
}
BENCHMARK(BM_CallFunction_Engine);

void BM_CallFunction_LuaResume(benchmark::State& state)
{
    lua_State* L = BootedState();
    for (auto _ : state)
    {
        lua_State* coroutine = lua_newthread(L);
        lua_getglobal(coroutine, "Empty");
        benchmark::DoNotOptimize(lua_resume(coroutine, L, 0));
        lua_pop(L, 1);
    }
}
BENCHMARK(BM_CallFunction_LuaResume);

void BM_ProtectedCall_Engine(benchmark::State& state)
{
    lua_State* L = BootedState();
    for (auto _ : state)
    {
        lua_getglobal(L, "Empty");
        if (!ScriptManager::ProtectedCall(L, 0, 0))
        {
            state.SkipWithError("the call failed");
            break;
        }
    }
}
BENCHMARK(BM_ProtectedCall_Engine);

void BM_ProtectedCall_LuaPcall(benchmark::State& state)
{
    lua_State* L = BootedState();
    for (auto _ : state)
    {
        lua_getglobal(L, "Empty");
        if (lua_pcall(L, 0, 0, 0) != LUA_OK)
        {
            // A failed call leaves its message: stop before the stack grows without bound.
            lua_pop(L, 1);
            state.SkipWithError("the call failed");
            break;
        }
    }
}
BENCHMARK(BM_ProtectedCall_LuaPcall);

constexpr const char* kChurn = "for i = 1, 1000 do local t = {i, i + 1, x = i, y = {i}} end";

void RunChurn(benchmark::State& state, lua_State* L)
{
    luaL_openlibs(L);
    luaL_loadstring(L, kChurn);
    for (auto _ : state)
    {
        lua_pushvalue(L, -1);
        benchmark::DoNotOptimize(lua_pcall(L, 0, 0, 0));
    }
    lua_close(L);
}

void BM_TableChurn_Engine(benchmark::State& state)
{
    BootedState();
    LuaSmallBlockPool::Create();
    RunChurn(state, lua_newstate(&ScriptManager::Alloc, nullptr));
}
BENCHMARK(BM_TableChurn_Engine);

void BM_TableChurn_LuaDefault(benchmark::State& state)
{
    RunChurn(state, luaL_newstate());
}
BENCHMARK(BM_TableChurn_LuaDefault);

// A thousand script threads each waiting a frame: one frame's update resumes them all, beside a C
// loop resuming as many bare coroutines.
constexpr int kWaitingThreads = 1000;
constexpr const char* kWaiter = "function WaitEveryFrame() while true do coroutine.yield() end end";

// Defines the script's function, starts it as a thousand script threads and runs one thread update
// per iteration.
void RunThousandScriptThreads(benchmark::State& state, const char* script, const char* function)
{
    lua_State* L = BootedState();
    luaL_dostring(L, script);
    for (int i = 0; i < kWaitingThreads; ++i)
    {
        lua_getglobal(L, function);
        ScriptManager::CallFunction(L, lua_gettop(L));
    }
    for (auto _ : state)
        UpdateScriptThreads(L);
    state.counters["threads"] = CountRunningThreads();
    StopAllScriptThreads(L);
}

void BM_ThousandWaitingThreads_Engine(benchmark::State& state)
{
    RunThousandScriptThreads(state, kWaiter, "WaitEveryFrame");
}
BENCHMARK(BM_ThousandWaitingThreads_Engine);

void BM_ThousandWaitingThreads_LuaResume(benchmark::State& state)
{
    lua_State* L = BootedState();
    luaL_dostring(L, kWaiter);
    std::vector<lua_State*> coroutines;
    lua_newtable(L);
    const int holder = lua_gettop(L);
    for (int i = 0; i < kWaitingThreads; ++i)
    {
        lua_State* coroutine = lua_newthread(L);
        lua_rawseti(L, holder, i + 1);
        lua_getglobal(coroutine, "WaitEveryFrame");
        coroutines.push_back(coroutine);
    }
    for (auto _ : state)
    {
        for (lua_State* coroutine : coroutines)
            benchmark::DoNotOptimize(lua_resume(coroutine, L, 0));
    }
    lua_settop(L, holder - 1);
}
BENCHMARK(BM_ThousandWaitingThreads_LuaResume);

// A thousand script threads asleep for longer than the run: the engine tests each one's time in C++
// and resumes none until it is over; the alternative (bench_stock_lua) resumes each coroutine every
// frame to test its time in Lua, as scripts do without such waits.
void BM_ThousandSleepingThreads_Engine(benchmark::State& state)
{
    RunThousandScriptThreads(state, "function SleepLong() Sleep(1000000) end", "SleepLong");
}
BENCHMARK(BM_ThousandSleepingThreads_Engine);

} // namespace
