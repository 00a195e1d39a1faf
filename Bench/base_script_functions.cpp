// The base script functions called from a Lua loop of 1,000 calls in the booted script state, each
// beside an alternative in the same loop:
// - the thin ones (GetFrameNumber, RandomInt, PerfElapsed) and StringToSymbol of a 16-byte text
//   beside an empty function registered the same way and called with the same arguments;
// - PropertyGet of a key three parents up beside Lua's own lookup of the same key through tables
//   chained by __index metatables, three levels up;
// - Vector(x, y, z) and VectorAdd beside building the same result as a Lua table in Lua.

#include "core/text/Symbol.h"
#include "properties/PropertySet.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptStartUp.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaResourceArguments.h"

#include "ScriptBenchSupport.h"

#include "lua.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// The booted state with the empty function, and a set whose key sits three parents up, named "s"
// in Lua beside the same chain of plain tables named "t". Made once for the whole program.
struct ScriptBench
{
    PropertySet mSets[4];

    ScriptBench()
    {
        StartUpToScript();
        BootScripting(false, false);
        lua_State* L = GetLuaState();
        RegisterScriptFunctionCategory(L, kBenchEmptyCategory);
        mSets[3].SetKeyValue(Symbol("speed"), 2.0f);
        for (int i = 0; i < 3; ++i)
        {
            mSets[i].SetKeyValue(Symbol(("own" + std::to_string(i)).c_str()), 1.0f);
            mSets[i].AddParent(mSets[i + 1].GetHandle(), false, true, false, false);
        }
        PushHandle(L, mSets[0].GetHandle());
        lua_setglobal(L, "s");
        luaL_dostring(L,
                      "t = {own0 = 1} local t1 = {own1 = 1} local t2 = {own2 = 1} local t3 = {speed = 2} "
                      "setmetatable(t, {__index = t1}) setmetatable(t1, {__index = t2}) "
                      "setmetatable(t2, {__index = t3}) "
                      "a = Vector(1, 2, 3) b = Vector(4, 5, 6) ta = {x = 1, y = 2, z = 3} tb = {x = 4, y = 5, z = 6}");
        lua_settop(L, 0);
    }
};

lua_State* BaseScriptBenchState()
{
    static ScriptBench sBench;
    return GetLuaState();
}

// Runs `body` 1,000 times per iteration inside one compiled chunk (i is the loop counter).
void RunLoop(benchmark::State& state, const char* body)
{
    const std::string chunk = std::string("local x = 0 for i = 1, 1000 do ") + body + " end return x";
    RunScriptBenchChunk(state, BaseScriptBenchState(), chunk.c_str(), 1000);
}

void BM_GetFrameNumber_Engine(benchmark::State& state)
{
    RunLoop(state, "GetFrameNumber()");
}
BENCHMARK(BM_GetFrameNumber_Engine);

void BM_GetFrameNumber_EmptyFunction(benchmark::State& state)
{
    RunLoop(state, "BenchEmpty()");
}
BENCHMARK(BM_GetFrameNumber_EmptyFunction);

void BM_RandomInt_Engine(benchmark::State& state)
{
    RunLoop(state, "RandomInt(1, 6)");
}
BENCHMARK(BM_RandomInt_Engine);

void BM_RandomInt_EmptyFunction(benchmark::State& state)
{
    RunLoop(state, "BenchEmpty(1, 6)");
}
BENCHMARK(BM_RandomInt_EmptyFunction);

void BM_PerfElapsed_Engine(benchmark::State& state)
{
    RunLoop(state, "PerfElapsed()");
}
BENCHMARK(BM_PerfElapsed_Engine);

void BM_PerfElapsed_EmptyFunction(benchmark::State& state)
{
    RunLoop(state, "BenchEmpty()");
}
BENCHMARK(BM_PerfElapsed_EmptyFunction);

void BM_StringToSymbol_Engine(benchmark::State& state)
{
    RunLoop(state, "StringToSymbol('sixteen_bytes_16')");
}
BENCHMARK(BM_StringToSymbol_Engine);

void BM_StringToSymbol_EmptyFunction(benchmark::State& state)
{
    RunLoop(state, "BenchEmpty('sixteen_bytes_16')");
}
BENCHMARK(BM_StringToSymbol_EmptyFunction);

void BM_PropertyGetThreeUp_Engine(benchmark::State& state)
{
    RunLoop(state, "x = x + PropertyGet(s, 'speed')");
}
BENCHMARK(BM_PropertyGetThreeUp_Engine);

void BM_PropertyGetThreeUp_LuaIndexChain(benchmark::State& state)
{
    RunLoop(state, "x = x + t.speed");
}
BENCHMARK(BM_PropertyGetThreeUp_LuaIndexChain);

void BM_Vector_Engine(benchmark::State& state)
{
    RunLoop(state, "local v = Vector(i, 2, 3)");
}
BENCHMARK(BM_Vector_Engine);

void BM_Vector_LuaTable(benchmark::State& state)
{
    RunLoop(state, "local v = {x = i, y = 2, z = 3}");
}
BENCHMARK(BM_Vector_LuaTable);

void BM_VectorAdd_Engine(benchmark::State& state)
{
    RunLoop(state, "local v = VectorAdd(a, b)");
}
BENCHMARK(BM_VectorAdd_Engine);

void BM_VectorAdd_LuaTable(benchmark::State& state)
{
    RunLoop(state, "local v = {x = ta.x + tb.x, y = ta.y + tb.y, z = ta.z + tb.z}");
}
BENCHMARK(BM_VectorAdd_LuaTable);
} // namespace
