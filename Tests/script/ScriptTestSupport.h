#pragma once

// A booted script state over a temporary folder of script files, with the engine log captured, and a
// few thread-control functions registered the way script functions use the thread interface.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "lua.hpp"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptThread.h"
#include "support/ConsoleCapture.h"
#include "support/TestFolderLocation.h"

namespace ScriptTest
{

inline int Yield(lua_State* L)
{
    ScriptThread* thread = GetCurrentScriptThread(L);
    if (thread == nullptr)
        return 0;
    thread->CheckYield(L);
    return lua_yield(L, 0);
}

inline int Sleep(lua_State* L)
{
    ScriptThread* thread = GetCurrentScriptThread(L);
    if (thread == nullptr)
        return 0;
    thread->SleepFor(static_cast<float>(luaL_checknumber(L, 1)));
    return lua_yield(L, 0);
}

inline int WaitForNextFrame(lua_State* L)
{
    ScriptThread* thread = GetCurrentScriptThread(L);
    if (thread == nullptr)
        return 0;
    thread->WaitForNextFrame();
    return lua_yield(L, 0);
}

// Waits until woken; returns the values it was woken with.
inline int Wait(lua_State* L)
{
    ScriptThread* thread = GetCurrentScriptThread(L);
    if (thread == nullptr)
        return 0;
    thread->SetWaiting();
    return lua_yield(L, 0);
}

inline int CurrentThread(lua_State* L)
{
    ScriptThread* thread = GetCurrentScriptThread(L);
    if (thread == nullptr)
        lua_pushnil(L);
    else
        PushScriptThread(thread, L);
    return 1;
}

inline const luaL_Reg kThreadFunctions[] = {
    {"Yield", &Yield},
    {"Sleep", &Sleep},
    {"WaitForNextFrame", &WaitForNextFrame},
    {"Wait", &Wait},
    {"GetCurrentThread", &CurrentThread},
    {nullptr, nullptr},
};

} // namespace ScriptTest

class ScriptStateTest : public ::testing::Test
{
protected:
    ScriptStateTest() : mFolder("script"), mLocation(mFolder.mPath) {}

    void SetUp() override
    {
        BootScripting(false, false);
        ASSERT_NE(GetLuaState(), nullptr);
        RegisterThreadFunctions();
    }
    void TearDown() override { ShutdownScripting(); }

    void RegisterThreadFunctions()
    {
        lua_State* L = GetLuaState();
        lua_pushglobaltable(L);
        luaL_setfuncs(L, ScriptTest::kThreadFunctions, 0);
        lua_pop(L, 1);
    }

    lua_State* L() const { return GetLuaState(); }

    void WriteFile(const char* name, const std::string& bytes)
    {
        std::ofstream out(mFolder.mPath / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Runs a chunk in the main state (protected) and answers its first result as text, or
    // "error: <message>".
    std::string Run(const char* chunk)
    {
        lua_State* L = GetLuaState();
        const int top = lua_gettop(L);
        std::string result;
        if (luaL_loadstring(L, chunk) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
            result =
                std::string("error: ") + (lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : luaL_typename(L, -1));
        else
        {
            size_t length = 0;
            const char* text = luaL_tolstring(L, -1, &length);
            result.assign(text, length);
        }
        lua_settop(L, top);
        return result;
    }

    // The global's value as text.
    std::string Global(const char* name)
    {
        lua_getglobal(GetLuaState(), name);
        size_t length = 0;
        const char* text = luaL_tolstring(GetLuaState(), -1, &length);
        std::string result(text, length);
        lua_pop(GetLuaState(), 2);
        return result;
    }

    ConsoleCapture mLog;
    TempFolder mFolder;
    TestFolderLocation mLocation;
};
