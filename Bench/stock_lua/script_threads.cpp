// Stock Lua 5.2, built from the same package sources compiled as C (double numbers, errors and
// yields by long jumps), measured on the script-thread work the engine's benchmarks measure: the
// alternatives that BM_<Thing>_Engine of bench_engine pairs with by name. It is a program of its
// own because the stock library defines the same C names as the engine's Lua.
#include <benchmark/benchmark.h>

#include <vector>

#include "lua.hpp"

namespace
{

constexpr int kStockWaitingThreads = 1000;

// A state with a thousand coroutines, each about to run the global function.
struct StockWaiters
{
    StockWaiters(const char* script, const char* function)
    {
        luaL_openlibs(L);
        luaL_dostring(L, script);
        lua_newtable(L);
        for (int i = 0; i < kStockWaitingThreads; ++i)
        {
            lua_State* coroutine = lua_newthread(L);
            lua_rawseti(L, 1, i + 1);
            lua_getglobal(coroutine, function);
            coroutines.push_back(coroutine);
        }
    }
    ~StockWaiters() { lua_close(L); }
    StockWaiters(const StockWaiters&) = delete;
    StockWaiters& operator=(const StockWaiters&) = delete;

    void ResumeAll()
    {
        for (lua_State* coroutine : coroutines)
            benchmark::DoNotOptimize(lua_resume(coroutine, L, 0));
    }

    lua_State* L = luaL_newstate();
    std::vector<lua_State*> coroutines;
};

// As BM_ThousandWaitingThreads_Engine: a thousand coroutines that yield every frame, each resumed
// once per iteration.
void BM_ThousandWaitingThreads_StockLua(benchmark::State& state)
{
    StockWaiters waiters("function WaitEveryFrame() while true do coroutine.yield() end end", "WaitEveryFrame");
    for (auto _ : state)
        waiters.ResumeAll();
    state.counters["threads"] = static_cast<double>(waiters.coroutines.size());
}
BENCHMARK(BM_ThousandWaitingThreads_StockLua);

// As BM_ThousandSleepingThreads_Engine: a thousand coroutines asleep for longer than the run, each
// resumed every frame to compare the frame's time with its own.
void BM_ThousandSleepingThreads_StockLua(benchmark::State& state)
{
    StockWaiters waiters("now = 0 function SleepLong() local wake = now + 1000000 "
                         "while now < wake do coroutine.yield() end end",
                         "SleepLong");
    double now = 0.0;
    for (auto _ : state)
    {
        now += 1.0 / 60.0;
        lua_pushnumber(waiters.L, now);
        lua_setglobal(waiters.L, "now");
        waiters.ResumeAll();
    }
    state.counters["threads"] = static_cast<double>(waiters.coroutines.size());
}
BENCHMARK(BM_ThousandSleepingThreads_StockLua);

} // namespace
