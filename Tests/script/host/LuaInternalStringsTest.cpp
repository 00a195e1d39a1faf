// A string table made large before a state's strings exist keeps every string it then interns
// findable: equal texts are one string, table keys made of them are found again, and a state that
// already holds strings keeps them across the growth.

#include "script/host/LuaInternalStrings.h"

#include "lua.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(LuaInternalStrings, StringsStayInternedAcrossAReservation)
{
    lua_State* L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    lua_pushliteral(L, "made before");
    ReserveLuaStrings(L, 3000);
    ReserveLuaStrings(L, 10); // never shrinks what is there
    lua_newtable(L);
    for (int i = 0; i < 3000; ++i)
    {
        const std::string key = "name" + std::to_string(i);
        lua_pushinteger(L, i);
        lua_setfield(L, -2, key.c_str());
    }
    for (int i = 0; i < 3000; i += 7)
    {
        const std::string key = "name" + std::to_string(i);
        lua_getfield(L, -1, key.c_str());
        EXPECT_EQ(lua_tointeger(L, -1), i) << key;
        lua_pop(L, 1);
    }
    lua_pushliteral(L, "made before");
    EXPECT_TRUE(lua_rawequal(L, 1, -1));
    EXPECT_EQ(luaL_dostring(L, "local t = {} for i = 1, 100 do t['k' .. i] = i end return t.k50 + #'made before'"), 0);
    EXPECT_EQ(lua_tointeger(L, -1), 61);
    lua_close(L);
}

} // namespace
