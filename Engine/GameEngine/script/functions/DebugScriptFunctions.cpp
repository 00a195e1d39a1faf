// The debugging and SQL categories: scripts still call them, but this engine has no trace target,
// no debugger hook and no SQL connection, so each only reads its arguments. "Returns its arguments"
// leaves the stack as the script passed it.

#include "script/ScriptFunctionCategory.h"
#include "script/functions/ScriptFunctionUnits.h"
#include "script/lua/LuaArguments.h"

#include "core/text/String.h"

#include "lua.hpp"

namespace
{
// Where a trace would go: nowhere.
void DiscardTrace(const String&, bool) {}

int luaTrace(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TSTRING)
    {
        String text;
        LuaReadText(L, 1, text);
        DiscardTrace(text, lua_toboolean(L, 2) != 0);
    }
    lua_settop(L, 0);
    return 0;
}

int luaBreakIntoDebugger(lua_State* L)
{
    return lua_gettop(L);
}

int luaValidateMemory(lua_State* L)
{
    return lua_gettop(L);
}

int luaTrackQXObject(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

int luaDebugPrintLuaMemoryStats(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

int luaDisableStats(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

// No connection is made: the arguments come back followed by false.
int luaSQLConnect(lua_State* L)
{
    lua_pushboolean(L, 0);
    return lua_gettop(L);
}

int luaSQLDisconnect(lua_State* L)
{
    return lua_gettop(L);
}

int luaSQLSetProjectName(lua_State* L)
{
    String name;
    LuaReadText(L, 1, name);
    lua_settop(L, 0);
    return 0;
}

int luaSQLSetLanguage(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

// In the order of the interface's lists of the two categories.
const ScriptFunctionEntry kDebugEntries[] = {
    {"DisableStats", &luaDisableStats},           {"DebugPrintLuaMemoryStats", &luaDebugPrintLuaMemoryStats},
    {"TrackQXObject", &luaTrackQXObject},         {"ValidateMemory", &luaValidateMemory},
    {"BreakIntoDebugger", &luaBreakIntoDebugger}, {"Trace", &luaTrace},
};

const ScriptFunctionEntry kSqlEntries[] = {
    {"SQLSetLanguage", &luaSQLSetLanguage},
    {"SQLSetProjectName", &luaSQLSetProjectName},
    {"SQLDisconnect", &luaSQLDisconnect},
    {"SQLConnect", &luaSQLConnect},
};
} // namespace

extern const ScriptFunctionCategory kDebugScriptFunctions = {
    38, nullptr, kDebugEntries, static_cast<int32_t>(sizeof(kDebugEntries) / sizeof(kDebugEntries[0]))};
extern const ScriptFunctionCategory kSqlScriptFunctions = {
    39, nullptr, kSqlEntries, static_cast<int32_t>(sizeof(kSqlEntries) / sizeof(kSqlEntries[0]))};
