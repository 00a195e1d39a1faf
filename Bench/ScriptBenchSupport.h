#pragma once

// Shared by the benchmarks of script functions: the empty C function that engine functions are
// measured beside (registered the same way and called with the same arguments), and the loop that
// runs one compiled chunk per iteration.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "script/ScriptFunctionCategory.h"

#include "lua.hpp"

inline int luaBenchEmpty(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

inline const ScriptFunctionEntry kBenchEmptyEntries[] = {{"BenchEmpty", &luaBenchEmpty}};
inline const ScriptFunctionCategory kBenchEmptyCategory = {1001, nullptr, kBenchEmptyEntries, 1};

// Compiles the chunk (which returns a number) and runs it once per iteration; each run counts as
// `itemsPerRun` items.
inline void RunScriptBenchChunk(benchmark::State& state, lua_State* L, const char* chunk, int64_t itemsPerRun)
{
    luaL_loadstring(L, chunk);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_call(L, 0, 1);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    state.SetItemsProcessed(state.iterations() * itemsPerRun);
}
