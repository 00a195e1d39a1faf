// The frame clock, the stopwatch, the script random generator and colours, for scripts.

#include "script/functions/EngineServiceScriptFunctions.h"

#include "script/host/ScriptManagerState.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"

#include "core/diag/EngineClock.h"
#include "core/math/Color.h"
#include "core/math/RandomGenerator.h"
#include "core/thread/FrameTimer.h"

#include "lua.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace
{
// The stopwatch mark, shared by every script.
uint64_t sPerfMark = 0;

double PerfSecondsSinceMark(uint64_t now)
{
    return static_cast<double>(now - sPerfMark) * GetSecondsPerCycle();
}
} // namespace

int luaGetTimeScale(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnumber(L, FrameTimer::GetTimeScale());
    return 1;
}

int luaSetTimeScale(lua_State* L)
{
    const float scale = LuaReadNumber(L, 1);
    lua_settop(L, 0);
    // The timer clamps it and starts its average afresh.
    FrameTimer::SetTimeScale(scale);
    return 0;
}

int luaGetFrameNumber(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushinteger(L, FrameTimer::GetFrameNumber());
    return 1;
}

int luaGetFrameTime(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnumber(L, FrameTimer::GetFrameDelta());
    return 1;
}

int luaGetAverageFrameTime(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnumber(L, FrameTimer::GetAverageFrameDelta());
    return 1;
}

int luaGetTotalTime(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnumber(L, FrameTimer::GetGameClock());
    return 1;
}

int luaPerfReset(lua_State* L)
{
    lua_settop(L, 0);
    sPerfMark = GetPerformanceCounter();
    return 0;
}

int luaPerfElapsed(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnumber(L, static_cast<lua_Number>(PerfSecondsSinceMark(GetPerformanceCounter())));
    return 1;
}

int luaPerfElapsedAndReset(lua_State* L)
{
    lua_settop(L, 0);
    const uint64_t now = GetPerformanceCounter();
    lua_pushnumber(L, static_cast<lua_Number>(PerfSecondsSinceMark(now)));
    sPerfMark = now;
    return 1;
}

// Debug switches of other engines' timers: the argument is read and nothing changes.
int luaDbgSetFixedTimeStep(lua_State* L)
{
    (void)LuaReadNumber(L, 1);
    lua_settop(L, 0);
    return 0;
}

int luaDbgSetMinFrameTime(lua_State* L)
{
    (void)LuaReadNumber(L, 1);
    lua_settop(L, 0);
    return 0;
}

int luaEnableControllerTimeCheats(lua_State* L)
{
    (void)LuaReadBool(L, 1);
    lua_settop(L, 0);
    return 0;
}

int luaRandomSeed(lua_State* L)
{
    uint32_t seed = static_cast<uint32_t>(LuaReadInt(L, 1));
    lua_settop(L, 0);
    if (seed == 0)
        seed = static_cast<uint32_t>(time(nullptr));
    GetScriptRandomGenerator().Seed(seed, 0, 0, 0);
    srand(seed);
    return 0;
}

int luaRandomInt(lua_State* L)
{
    int32_t lo = LuaReadInt(L, 1);
    int32_t hi = LuaReadInt(L, 2);
    lua_settop(L, 0);
    if (hi < lo)
    {
        const int32_t swap = lo;
        lo = hi;
        hi = swap;
    }
    const uint32_t r = GetScriptRandomGenerator().Next();
    // The span of the full 32-bit range wraps to 0: every draw is then in range as it stands.
    const uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
    const uint32_t offset = span == 0 ? r : r % span;
    lua_pushinteger(L, static_cast<int32_t>(static_cast<uint32_t>(lo) + offset));
    return 1;
}

int luaRandomFloat(lua_State* L)
{
    const float a = LuaReadNumber(L, 1);
    const float b = LuaReadNumber(L, 2);
    lua_settop(L, 0);
    const double unit = static_cast<double>(GetScriptRandomGenerator().Next()) * 0x1p-32;
    float value = static_cast<float>(static_cast<double>(a) + (static_cast<double>(b) - a) * unit);
    // Rounding to float can land on b itself; the range stops short of it.
    if (value == b && a != b)
        value = std::nextafter(b, a);
    lua_pushnumber(L, value);
    return 1;
}

int luaColor(lua_State* L)
{
    const int count = lua_gettop(L);
    const Color color(LuaReadNumber(L, 1), LuaReadNumber(L, 2), LuaReadNumber(L, 3),
                      count >= 4 ? LuaReadNumber(L, 4) : 1.0f);
    lua_settop(L, 0);
    PushColor(L, color);
    return 1;
}
