// The Lua library as the engine compiles it: single-precision numbers printed and read the way game
// scripts expect, saturating number-to-integer conversions, and errors that unwind C++ destructors.

#include "lua.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>

namespace
{
struct LuaState
{
    LuaState() : L(luaL_newstate()) { luaL_openlibs(L); }
    ~LuaState() { lua_close(L); }
    std::string Run(const char* chunk)
    {
        if (luaL_dostring(L, chunk) != 0)
            return std::string("error: ") + lua_tostring(L, -1);
        std::string result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(nil)";
        lua_settop(L, 0);
        return result;
    }
    lua_State* L;
};

int gDestroyed = 0;
struct CountsDestruction
{
    ~CountsDestruction() { ++gDestroyed; }
};

int RaiseWithLocal(lua_State* L)
{
    CountsDestruction local;
    return luaL_error(L, "raised from C");
}
} // namespace

TEST(LuaBuildConfig, NumbersAreSinglePrecision)
{
    static_assert(std::is_same_v<lua_Number, float>);
    LuaState lua;
    struct Case
    {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"return tostring(0.1)", "0.10000000149012"}, {"return tostring(16777217)", "16777216"},
        {"return tostring(1/3)", "0.33333334326744"}, {"return tostring(tonumber('2.5') * 2)", "5"},
        {"return string.format('%d', 3.75)", "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lua.Run(c.chunk), c.expected) << c.chunk;
}

TEST(LuaBuildConfig, NumberToIntegerSaturates)
{
    LuaState lua;
    lua_pushnumber(lua.L, NAN);
    EXPECT_EQ(lua_tointeger(lua.L, -1), 0);
    lua_pushnumber(lua.L, 1e30f);
    EXPECT_EQ(lua_tointeger(lua.L, -1), INT64_MAX);
    lua_pushnumber(lua.L, -1e30f);
    EXPECT_EQ(lua_tointeger(lua.L, -1), INT64_MIN);
    // Unsigned conversions keep Lua's modulo rule, which the bit library relies on (2^32 - 1 is
    // 2^32 as a float).
    EXPECT_EQ(lua.Run("return tostring(bit32.band(-1))"), "4294967296");
}

TEST(LuaBuildConfig, ErrorsUnwindDestructorsOfCFunctions)
{
    LuaState lua;
    gDestroyed = 0;
    lua_register(lua.L, "raise", &RaiseWithLocal);
    EXPECT_EQ(lua.Run("local ok, message = pcall(raise) return message"), "raised from C");
    EXPECT_EQ(gDestroyed, 1);
}
