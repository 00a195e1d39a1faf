#pragma once

// Lua states for the script host's unit tests (the program's environment starts the engine up to
// the script layer): LuaTestState is a plain state with the standard libraries and the value
// metatables; BootedLuaTestState is the engine's own script state, booted for the test and stopped
// after it, which script delegates, engine references and queued calls run on.

#include "lua.hpp"
#include "script/host/ScriptManager.h"
#include "script/lua/LuaArguments.h"

#include <gtest/gtest.h>

#include <string>

struct LuaChunkRunner
{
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

    lua_State* L = nullptr;
    std::string error;
};

struct LuaTestState : LuaChunkRunner
{
    LuaTestState()
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        InstallValueMetatables(L);
    }
    ~LuaTestState() { lua_close(L); }
    LuaTestState(const LuaTestState&) = delete;
    LuaTestState& operator=(const LuaTestState&) = delete;
};

struct BootedLuaTestState : LuaChunkRunner
{
    BootedLuaTestState()
    {
        BootScripting(false, false);
        L = GetLuaState();
        EXPECT_NE(L, nullptr);
    }
    ~BootedLuaTestState() { StopScriptHost(); }
    BootedLuaTestState(const BootedLuaTestState&) = delete;
    BootedLuaTestState& operator=(const BootedLuaTestState&) = delete;
};
