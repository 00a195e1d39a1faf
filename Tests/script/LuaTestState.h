#pragma once

// A plain Lua state with the standard libraries for the script host's unit tests, with the engine
// started up to the layer below the script host (pools, descriptions), and the host slots put back
// to their defaults afterwards.

#include "lua.hpp"
#include "resources/ResourcesStartUp.h"
#include "script/ScriptHostLinks.h"

#include <gtest/gtest.h>

#include <string>

struct LuaTestState
{
    LuaTestState() : L(luaL_newstate())
    {
        EXPECT_TRUE(StartUpToResources());
        luaL_openlibs(L);
    }
    ~LuaTestState()
    {
        ResetScriptHostLinks();
        lua_close(L);
    }
    LuaTestState(const LuaTestState&) = delete;
    LuaTestState& operator=(const LuaTestState&) = delete;

    // Runs a chunk that leaves its results on the stack; false (with the message in `error`) on a
    // Lua error.
    bool Run(const char* chunk)
    {
        if (luaL_loadstring(L, chunk) == LUA_OK && lua_pcall(L, 0, LUA_MULTRET, 0) == LUA_OK)
            return true;
        error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
        lua_pop(L, 1);
        return false;
    }

    lua_State* L;
    std::string error;
};
