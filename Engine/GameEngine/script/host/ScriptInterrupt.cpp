#include "script/host/ScriptInterrupt.h"

#include "lua.hpp"

#include <atomic>

namespace
{

std::atomic<ScriptInterruptCheck> gScriptInterruptCheck{nullptr};

void ScriptInterruptCountHook(lua_State* L, lua_Debug*)
{
    const ScriptInterruptCheck check = gScriptInterruptCheck.load(std::memory_order_acquire);
    const char* reason = check != nullptr ? check() : nullptr;
    if (reason == nullptr)
    {
        if (lua_gethookcount(L) != kScriptInterruptInstructions)
            lua_sethook(L, &ScriptInterruptCountHook, LUA_MASKCOUNT, kScriptInterruptInstructions);
        return;
    }
    lua_sethook(L, &ScriptInterruptCountHook, LUA_MASKCOUNT, 1);
    // Located at the running function itself (level 0): its caller may be the engine.
    luaL_where(L, 0);
    lua_pushfstring(L, "script stopped: %s", reason);
    lua_concat(L, 2);
    lua_error(L);
}

} // namespace

void SetScriptInterruptCheck(ScriptInterruptCheck check)
{
    gScriptInterruptCheck.store(check, std::memory_order_release);
}

ScriptInterruptCheck GetScriptInterruptCheck()
{
    return gScriptInterruptCheck.load(std::memory_order_acquire);
}

void InstallScriptInterruptHook(lua_State* L)
{
    if (L != nullptr)
        lua_sethook(L, &ScriptInterruptCountHook, LUA_MASKCOUNT, kScriptInterruptInstructions);
}
