// Calling a script function from Lua: a one-number function in the engine's shape (read the
// argument with the engine's reader, clear the stack, push the result, return the stack top),
// registered through a script-function category, beside a bare lua_CFunction that reads its
// argument with luaL_checknumber. Both are called from the same Lua loop.

#include "ScriptBenchSupport.h"
#include "script/ScriptFunctionCategory.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

#include <benchmark/benchmark.h>

namespace
{
int luaBenchHalf(lua_State* L)
{
    const float value = LuaReadNumber(L, 1);
    lua_settop(L, 0);
    lua_pushnumber(L, value * 0.5f);
    return lua_gettop(L);
}

int BareHalf(lua_State* L)
{
    lua_pushnumber(L, luaL_checknumber(L, 1) * 0.5f);
    return 1;
}

const ScriptFunctionEntry kBenchEntries[] = {{"Half", &luaBenchHalf}};
const ScriptFunctionCategory kBenchCategory = {1000, nullptr, kBenchEntries, 1};

constexpr const char* kLoop = "local f = Half local x = 0 for i = 1, 1000 do x = x + f(i) end return x";

void RunLoop(benchmark::State& state, lua_State* L)
{
    RunScriptBenchChunk(state, L, kLoop, 1000);
    lua_close(L);
}

void BM_NumberFunction_Engine(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    RegisterScriptFunctionCategory(L, kBenchCategory);
    RunLoop(state, L);
}
BENCHMARK(BM_NumberFunction_Engine);

void BM_NumberFunction_Bare(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "Half", &BareHalf);
    RunLoop(state, L);
}
BENCHMARK(BM_NumberFunction_Bare);
} // namespace
