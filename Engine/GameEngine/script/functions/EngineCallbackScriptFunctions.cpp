// Category 42: the functions run for every agent at its set-up, the engine's frame number and the
// object cache's flush. The set-up list belongs to the state the host booted: a call from any other
// state registers and removes nothing, since its references would outlive it in the host's list.

#include "script/ScriptFunctionCategory.h"
#include "script/functions/ScriptFunctionUnits.h"
#include "script/host/ScriptManagerState.h"

#include "core/thread/FrameTimer.h"
#include "resources/ObjCacheMgr.h"

#include "lua.hpp"

namespace
{
// The last argument is the function (nil registers an entry that set-up skips).
int luaEngineAddOnAgentSetupCallback(lua_State* L)
{
    if (lua_gettop(L) > 0 && IsBootedScriptState(L))
        AddAgentSetupCallback(luaL_ref(L, LUA_REGISTRYINDEX));
    lua_settop(L, 0);
    return 0;
}

// Removes the first entry holding the function, one per call.
int luaEngineRemoveOnAgentSetupCallback(lua_State* L)
{
    bool removed = false;
    DCArray<int32_t>& callbacks = GetScriptManagerState().agentSetupCallbacks;
    if (lua_gettop(L) > 0 && IsBootedScriptState(L))
        for (int32_t i = 0; i < callbacks.GetSize(); ++i)
        {
            lua_rawgeti(L, LUA_REGISTRYINDEX, callbacks[i]);
            const bool equal = lua_rawequal(L, 1, -1) != 0;
            lua_pop(L, 1);
            if (!equal)
                continue;
            const int32_t ref = callbacks[i];
            callbacks.RemoveElement(i);
            luaL_unref(L, LUA_REGISTRYINDEX, ref);
            removed = true;
            break;
        }
    lua_settop(L, 0);
    lua_pushboolean(L, removed ? 1 : 0);
    return 1;
}

int luaEngineGetFrameNumber(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushinteger(L, FrameTimer::GetFrameNumber());
    return 1;
}

// Gives back the arguments it was called with.
int luaEngineFlushCache(lua_State* L)
{
    if (ObjCacheMgr* cache = ObjCacheMgr::Get())
        cache->FlushCache();
    return lua_gettop(L);
}

// In the order of the interface's list of the engine callbacks category.
const ScriptFunctionEntry kEngineCallbackEntries[] = {
    {"EngineFlushCache", &luaEngineFlushCache},
    {"EngineGetFrameNumber", &luaEngineGetFrameNumber},
    {"EngineRemoveOnAgentSetupCallback", &luaEngineRemoveOnAgentSetupCallback},
    {"EngineAddOnAgentSetupCallback", &luaEngineAddOnAgentSetupCallback},
};
} // namespace

extern const ScriptFunctionCategory kEngineCallbackScriptFunctions = {
    42, nullptr, kEngineCallbackEntries,
    static_cast<int32_t>(sizeof(kEngineCallbackEntries) / sizeof(kEngineCallbackEntries[0]))};
