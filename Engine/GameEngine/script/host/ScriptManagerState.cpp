#include "script/host/ScriptManagerState.h"

#include "script/ScriptHostHooks.h"

#include "core/diag/Diagnostics.h"

#include "lua.hpp"

#include <chrono>

namespace
{

double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double (*gCollectorClock)() = &SteadySeconds;

ScriptManagerState& MakeState()
{
    static ScriptManagerState state;
    // The first collection is measured from the start of the process.
    state.lastCollectionTime = gCollectorClock();
    return state;
}

} // namespace

ScriptManagerState& GetScriptManagerState()
{
    static ScriptManagerState& state = MakeState();
    return state;
}

lua_State* MainThreadOf(lua_State* L)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State* main = lua_tothread(L, -1);
    lua_pop(L, 1);
    return main;
}

bool IsBootedScriptState(lua_State* L)
{
    const lua_State* booted = GetScriptManagerState().mainState;
    return L != nullptr && booted != nullptr && (L == booted || MainThreadOf(L) == booted);
}

void AddAgentSetupCallback(int32_t ref)
{
    DCArray<int32_t>& callbacks = GetScriptManagerState().agentSetupCallbacks;
    callbacks.Push(ref);
    const int32_t past = callbacks.GetSize() - 1;
    if (past >= 64 && (past & (past - 1)) == 0)
        EngineLog(LogLevel::Report, "ScriptError",
                  "%d agent set-up callbacks registered: are scripts adding them repeatedly?\n", callbacks.GetSize());
}

RandomGenerator& GetScriptRandomGenerator()
{
    return GetScriptManagerState().random;
}

ScriptHostHooks& GetScriptHostHooks()
{
    static ScriptHostHooks hooks;
    return hooks;
}

double ScriptCollectorNow()
{
    return gCollectorClock();
}

void ScriptManager::SetCollectorClock(double (*clock)())
{
    gCollectorClock = clock != nullptr ? clock : &SteadySeconds;
}
