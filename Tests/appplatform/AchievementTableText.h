#pragma once

// The achievement table the platform object pushes, as "key:id:achieved " entries in key order
// (Lua's own order of a table's keys is not stable).

#include "app/Platform_PC.h"
#include "containers/DCArray.h"

#include "lua.hpp"

#include <map>
#include <string>

inline std::string AchievementTableText(lua_State* L, Platform_PC& platform, const DCArray<String>* names)
{
    lua_settop(L, 0);
    platform.GetAchievements(L, names);
    std::map<std::string, std::string> entries;
    lua_pushnil(L);
    while (lua_next(L, 1) != 0)
    {
        lua_getfield(L, -1, "id");
        lua_getfield(L, -2, "achieved");
        entries[lua_tostring(L, -4)] = std::string(lua_tostring(L, -2)) + ":" + (lua_toboolean(L, -1) ? "1" : "0");
        lua_pop(L, 3);
    }
    std::string text;
    for (const auto& [key, entry] : entries)
        text += key + ":" + entry + " ";
    return text;
}
