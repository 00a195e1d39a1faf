// A load held under a collector pause takes no collector step (a finalizer of garbage made before it
// stays pending, where the same load unpaused runs it), keeps the collector switched on and the
// memory count true, and the collector works again as soon as the pause ends.

#include "script/host/LuaInternalCollector.h"

#include "lua.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Some thousands of distinct constants: a parse that allocates enough for the engine's collector
// settings to finish a cycle several times over.
std::string MakeLargeChunk()
{
    std::string text = "local t = {";
    for (int i = 0; i < 4000; ++i)
        text += "'constant number " + std::to_string(i) + "',";
    text += "} return #t";
    return text;
}

bool GlobalIsTrue(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    const bool value = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return value;
}

struct PauseCase
{
    bool paused;
    bool finalizedByTheLoad;
};

TEST(LuaCollectorPause, ALoadUnderAPauseTakesNoCollectorStepAndTheCollectorResumesAfterIt)
{
    const std::string chunk = MakeLargeChunk();
    const PauseCase cases[] = {{false, true}, {true, false}};
    for (const PauseCase& c : cases)
    {
        lua_State* L = luaL_newstate();
        ASSERT_NE(L, nullptr);
        luaL_openlibs(L);
        // The script state's collector settings.
        lua_gc(L, LUA_GCSETPAUSE, 100);
        lua_gc(L, LUA_GCSETSTEPMUL, 400);
        ASSERT_EQ(luaL_dostring(L, "collectgarbage() setmetatable({}, {__gc = function() finalized = true end})"), 0);
        const int kilobytesBefore = lua_gc(L, LUA_GCCOUNT, 0);
        int status = LUA_OK;
        if (c.paused)
        {
            const LuaCollectorPause pause(L);
            status = luaL_loadstring(L, chunk.c_str());
            EXPECT_EQ(lua_gc(L, LUA_GCISRUNNING, 0), 1) << c.paused;
        }
        else
            status = luaL_loadstring(L, chunk.c_str());
        ASSERT_EQ(status, LUA_OK) << c.paused;
        EXPECT_EQ(GlobalIsTrue(L, "finalized"), c.finalizedByTheLoad) << c.paused;
        // The loaded function's constants are counted in use either way.
        EXPECT_GT(lua_gc(L, LUA_GCCOUNT, 0), kilobytesBefore + 100) << c.paused;
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), LUA_OK) << c.paused;
        EXPECT_EQ(lua_tointeger(L, -1), 4000) << c.paused;
        lua_pop(L, 1);
        // Garbage made after the pause brings collector steps again.
        ASSERT_EQ(luaL_dostring(L, "for i = 1, 20000 do local t = {i} end"), 0);
        EXPECT_TRUE(GlobalIsTrue(L, "finalized")) << c.paused;
        lua_close(L);
    }
}

TEST(LuaCollectorPause, ASyntaxErrorUnderAPauseLeavesTheCollectorAsItWas)
{
    lua_State* L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    lua_gc(L, LUA_GCSETPAUSE, 100);
    lua_gc(L, LUA_GCSETSTEPMUL, 400);
    ASSERT_EQ(luaL_dostring(L, "collectgarbage() setmetatable({}, {__gc = function() finalized = true end})"), 0);
    {
        const LuaCollectorPause pause(L);
        const std::string broken = MakeLargeChunk() + " x = = 1";
        EXPECT_EQ(luaL_loadstring(L, broken.c_str()), LUA_ERRSYNTAX);
    }
    EXPECT_FALSE(GlobalIsTrue(L, "finalized"));
    lua_pop(L, 1);
    ASSERT_EQ(luaL_dostring(L, "for i = 1, 20000 do local t = {i} end"), 0);
    EXPECT_TRUE(GlobalIsTrue(L, "finalized"));
    lua_close(L);
}

} // namespace
