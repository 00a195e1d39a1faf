// Category 1: searching and measuring plain Lua tables, as fields of the standard table "table".
// These are the only script functions that raise Lua errors of their own (a first argument that is
// not a table); they keep their arguments and return their one result directly.

#include "script/ScriptFunctionCategory.h"
#include "script/functions/ScriptFunctionUnits.h"

#include "lua.hpp"

namespace
{
// Walks table 1 comparing each value with argument 2 (equality with metamethods). On a match the
// key is left on top of the stack and true is returned; keys are never converted while walking.
bool FindValue(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    // The value sought gets a fixed slot even when absent, so the walk's key never lands there.
    lua_settop(L, 2);
    lua_pushnil(L);
    while (lua_next(L, 1) != 0)
    {
        if (lua_compare(L, -1, 2, LUA_OPEQ))
        {
            lua_pop(L, 1);
            return true;
        }
        lua_pop(L, 1);
    }
    return false;
}

int luaTableFind(lua_State* L)
{
    if (!FindValue(L))
        lua_pushnil(L);
    return 1;
}

int luaTableContains(lua_State* L)
{
    lua_pushboolean(L, FindValue(L) ? 1 : 0);
    return 1;
}

int luaTableGetn(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushnumber(L, static_cast<lua_Number>(lua_rawlen(L, 1)));
    return 1;
}

const ScriptFunctionEntry kTableEntries[] = {
    {"getn", &luaTableGetn},
    {"contains", &luaTableContains},
    {"find", &luaTableFind},
};
} // namespace

extern const ScriptFunctionCategory kTableScriptFunctions = {1, "table", kTableEntries,
                                                             sizeof(kTableEntries) / sizeof(kTableEntries[0])};
