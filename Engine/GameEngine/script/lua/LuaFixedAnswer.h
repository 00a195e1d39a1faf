#pragma once

// Script functions of features this platform does not have: they keep their names so that scripts
// written for other platforms run unchanged, ignore their arguments and give one fixed answer.

#include "lua.hpp"

enum class LuaFixed
{
    Nothing,
    Nil,
    False,
    True,
    EmptyText,
    Unknown,
};

template <LuaFixed answer>
int luaFixedAnswer(lua_State* L)
{
    lua_settop(L, 0);
    switch (answer)
    {
    case LuaFixed::Nothing: return 0;
    case LuaFixed::Nil: lua_pushnil(L); break;
    case LuaFixed::False:
    case LuaFixed::True: lua_pushboolean(L, answer == LuaFixed::True); break;
    case LuaFixed::EmptyText: lua_pushliteral(L, ""); break;
    case LuaFixed::Unknown: lua_pushliteral(L, "unknown"); break;
    }
    return 1;
}

// The same answer as a function of its own for each name (Name: the name's place in its category),
// where a category must give every name its own C function.
template <LuaFixed answer, int Name>
int luaFixedAnswerOf(lua_State* L)
{
    return luaFixedAnswer<answer>(L);
}
