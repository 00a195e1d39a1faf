#include "script/lua/LuaLibraryReplacements.h"

#include "core/diag/Diagnostics.h"
#include "core/math/RandomGenerator.h"
#include "core/math/SaturatingConvert.h"
#include "script/EngineControl.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"

#include "lua.hpp"

#include <cmath>
#include <cstdlib>

namespace
{

int DoFileContinuation(lua_State* L)
{
    return lua_gettop(L) - 1;
}

// (library, field) = (library, field), for the compatibility aliases.
struct Alias
{
    const char* library; // null: a global
    const char* name;
    const char* sourceLibrary;
    const char* sourceName;
};

const Alias kAliases[] = {
    {"string", "gfind", "string", "gmatch"},
    {"math", "mod", "math", "fmod"},
    {nullptr, "unpack", "table", "unpack"},
    {nullptr, "loadstring", nullptr, "load"},
};

struct Replacement
{
    const char* library; // null: a global
    const char* name;
    lua_CFunction function; // null: removed
};

const Replacement kReplacements[] = {
    {"debug", "traceback", &LuaTraceback},
    {nullptr, "dofile", &LuaDoFile},
    {nullptr, "loadfile", &LuaLoadFile},
    {nullptr, "print", &LuaPrint},
    {nullptr, "error", &LuaError},
    {"math", "random", &LuaRandom},
    {"math", "randomseed", &LuaRandomSeed},
    // Ending the process from inside a script skips the engine's shutdown and hangs its threads.
    {"os", "exit", &LuaExit},
    // These run native code or commands: game scripts get none of them.
    {"os", "execute", nullptr},
    {"io", "popen", nullptr},
    {"package", "loadlib", nullptr},
    // These reach what the engine keeps from scripts (the registry and its references, metatables,
    // upvalues and locals of engine functions, the interrupt hook) or wait on standard input; debug
    // keeps getinfo, gethook, upvalueid and the replaced traceback.
    {"debug", "debug", nullptr},
    {"debug", "getregistry", nullptr},
    {"debug", "getmetatable", nullptr},
    {"debug", "setmetatable", nullptr},
    {"debug", "getuservalue", nullptr},
    {"debug", "setuservalue", nullptr},
    {"debug", "getlocal", nullptr},
    {"debug", "setlocal", nullptr},
    {"debug", "getupvalue", nullptr},
    {"debug", "setupvalue", nullptr},
    {"debug", "upvaluejoin", nullptr},
    {"debug", "sethook", nullptr},
};

void PushField(lua_State* L, const char* library, const char* name)
{
    if (library == nullptr)
    {
        lua_getglobal(L, name);
        return;
    }
    lua_getglobal(L, library);
    lua_getfield(L, -1, name);
    lua_remove(L, -2);
}

// Sets library.name (or the global) to the value on top, which is popped.
void SetField(lua_State* L, const char* library, const char* name)
{
    if (library == nullptr)
    {
        lua_setglobal(L, name);
        return;
    }
    lua_getglobal(L, library);
    lua_insert(L, -2);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

// load with its mode forced to text: Lua never verifies the instructions of a precompiled chunk, so
// a chunk built by a script (string.dump, edited) could index out of range. The standard load
// stays the closure's upvalue and does the work.
int LuaLoadTextOnly(lua_State* L)
{
    if (lua_gettop(L) < 3)
        lua_settop(L, 3); // the environment (argument 4) stays absent
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

void InstallTextOnlyLoad(lua_State* L)
{
    lua_getglobal(L, "load");
    lua_pushcclosure(L, &LuaLoadTextOnly, 1);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "load");
    lua_setglobal(L, "loadstring");
}

void ReplaceSearchers(lua_State* L)
{
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchers");
    for (int i = 1;; ++i)
    {
        lua_rawgeti(L, -1, i);
        const bool present = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (!present)
            break;
        lua_pushnil(L);
        lua_rawseti(L, -2, i);
    }
    lua_pushcfunction(L, &LuaModuleSearcher);
    lua_rawseti(L, -2, 1);
    lua_pop(L, 2);
}

} // namespace

void InstallLibraryReplacements(lua_State* L)
{
    for (const Alias& alias : kAliases)
    {
        PushField(L, alias.sourceLibrary, alias.sourceName);
        SetField(L, alias.library, alias.name);
    }
    ReplaceSearchers(L);
    for (const Replacement& replacement : kReplacements)
    {
        if (replacement.function != nullptr)
            lua_pushcfunction(L, replacement.function);
        else
            lua_pushnil(L);
        SetField(L, replacement.library, replacement.name);
    }
    InstallTextOnlyLoad(L);
}

int LuaPrint(lua_State*)
{
    return 0;
}

int LuaError(lua_State* L)
{
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i)
    {
        if (lua_type(L, i) != LUA_TSTRING)
            continue;
        const String location = ScriptManager::GetCallerLocation(L);
        EngineLog(LogLevel::Ordinary, "ScriptError", "%s%s\n", location.c_str(), lua_tostring(L, i));
    }
    return 0;
}

int LuaTraceback(lua_State* L)
{
    lua_pushliteral(L, "");
    return 1;
}

int LuaExit(lua_State* L)
{
    // As the standard os.exit: true (or nothing) is success, false failure, a number the code.
    int32_t code = EXIT_SUCCESS;
    if (lua_isboolean(L, 1))
        code = lua_toboolean(L, 1) ? EXIT_SUCCESS : EXIT_FAILURE;
    else
        code = SaturatingFloatToInt32(luaL_optnumber(L, 1, EXIT_SUCCESS));
    const EngineControl& control = GetEngineControl();
    if (control.postExit != nullptr)
        control.postExit(code);
    else if (control.postQuit != nullptr)
        control.postQuit();
    return 0;
}

int LuaDoFile(lua_State* L)
{
    const char* name = luaL_checklstring(L, 1, nullptr);
    lua_settop(L, 1);
    if (LoadScriptFile(L, name) != 0)
        return lua_error(L);
    lua_callk(L, 0, LUA_MULTRET, 0, &DoFileContinuation);
    return DoFileContinuation(L);
}

int LuaLoadFile(lua_State* L)
{
    const char* name = luaL_checklstring(L, 1, nullptr);
    const bool hasEnvironment = lua_gettop(L) >= 2;
    if (LoadScriptFile(L, name) != 0)
    {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    if (hasEnvironment)
    {
        lua_pushvalue(L, 2);
        if (lua_setupvalue(L, -2, 1) == nullptr)
            lua_pop(L, 1);
    }
    return 1;
}

int LuaModuleSearcher(lua_State* L)
{
    const char* name = luaL_checklstring(L, 1, nullptr);
    if (LoadScriptFile(L, name) != 0)
        return lua_error(L);
    return 1;
}

int LuaRandom(lua_State* L)
{
    RandomGenerator& random = GetScriptRandomGenerator();
    switch (lua_gettop(L))
    {
    case 0:
    {
        // The draw rounded to float can reach 2^32; the result must stay below 1.
        const float value = static_cast<float>(random.Next()) * 0x1p-32f;
        lua_pushnumber(L, value < 1.0f ? value : std::nextafter(1.0f, 0.0f));
        return 1;
    }
    case 1:
    {
        const lua_Integer m = luaL_checkinteger(L, 1);
        luaL_argcheck(L, m >= 1, 1, "interval is empty");
        lua_pushnumber(L,
                       static_cast<lua_Number>(static_cast<lua_Integer>(random.Next() % static_cast<uint64_t>(m)) + 1));
        return 1;
    }
    case 2:
    {
        const lua_Integer low = luaL_checkinteger(L, 1);
        const lua_Integer high = luaL_checkinteger(L, 2);
        luaL_argcheck(L, high >= low, 2, "interval is empty");
        const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;
        const uint64_t draw = span == 0 ? random.Next() : random.Next() % span;
        lua_pushnumber(L, static_cast<lua_Number>(low + static_cast<lua_Integer>(draw)));
        return 1;
    }
    default: return luaL_error(L, "wrong number of arguments");
    }
}

int LuaRandomSeed(lua_State* L)
{
    const lua_Unsigned seed = luaL_checkunsigned(L, 1);
    RandomGenerator& random = GetScriptRandomGenerator();
    if (seed != 0)
        random.Seed(static_cast<uint32_t>(seed), 0, 0, 0);
    else
        random = RandomGenerator();
    return 0;
}
