#include "core/diag/Diagnostics.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

namespace
{

constexpr const char* kRichErrorMetatable = "__vhg_RichError";

int RichErrorToString(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_getfield(L, 1, "message");
    lua_getfield(L, 1, "file");
    lua_getfield(L, 1, "line");
    lua_pushfstring(L, "%s:%d: %s", lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : "?",
                    lua_type(L, -1) == LUA_TNUMBER ? LuaReadInt(L, -1) : 0,
                    lua_type(L, -3) == LUA_TSTRING ? lua_tostring(L, -3) : "?");
    return 1;
}

} // namespace

void ScriptManager::PushRichErrorMetatable(lua_State* L)
{
    if (luaL_newmetatable(L, kRichErrorMetatable))
    {
        lua_pushcfunction(L, &RichErrorToString);
        lua_setfield(L, -2, "__tostring");
    }
}

void ScriptManager::MakeRichError(lua_State* L, const char* message, const char* file, int line)
{
    luaL_checkstack(L, 3, nullptr);
    lua_createtable(L, 0, 3);
    PushRichErrorMetatable(L);
    lua_setmetatable(L, -2);
    lua_pushstring(L, message);
    lua_setfield(L, -2, "message");
    lua_pushstring(L, file);
    lua_setfield(L, -2, "file");
    lua_pushnumber(L, static_cast<lua_Number>(line));
    lua_setfield(L, -2, "line");
}

bool ScriptManager::ReadRichError(lua_State* L, int index, String& message, String& file, int& line)
{
    index = lua_absindex(L, index);
    if (!lua_getmetatable(L, index))
        return false;
    luaL_getmetatable(L, kRichErrorMetatable);
    const bool rich = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    if (!rich)
        return false;
    lua_getfield(L, index, "message");
    lua_getfield(L, index, "file");
    lua_getfield(L, index, "line");
    message = lua_type(L, -3) == LUA_TSTRING ? lua_tostring(L, -3) : "";
    file = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : "";
    line = lua_type(L, -1) == LUA_TNUMBER ? LuaReadInt(L, -1) : 0;
    lua_pop(L, 3);
    return true;
}

String ScriptManager::GetCallerLocation(lua_State*)
{
    return String();
}

String ScriptManager::GetStackTrace(lua_State* L)
{
    String trace("stack trace:\n");
    lua_Debug info;
    for (int level = 0; lua_getstack(L, level, &info); ++level)
    {
        lua_getinfo(L, "Snlt", &info);
        trace.append(String::Format(" %3d %s:", level, info.short_src).c_str());
        if (info.currentline > 0)
            trace.append(String::Format("%d:", info.currentline).c_str());
        trace.append(" in ");
        if (info.name != nullptr)
            trace.append(String::Format("function \"%s\"", info.name).c_str());
        else if (*info.what == 'm')
            trace.append("main chunk");
        else if (*info.what == 'C')
            trace.append("c function");
        else
            trace.append(String::Format("function <%s:%d>", info.short_src, info.linedefined).c_str());
        trace.append("\n");
    }
    return trace;
}

String ScriptErrorText(lua_State* L, int index)
{
    String message;
    String file;
    int line = 0;
    if (ScriptManager::ReadRichError(L, index, message, file, line))
        return String::Format("%s:%d: %s", file.c_str(), line, message.c_str());
    switch (lua_type(L, index))
    {
    case LUA_TSTRING:
    case LUA_TNUMBER: return String(lua_tostring(L, index));
    default: return String::Format("(error value of type %s)", luaL_typename(L, index));
    }
}

void LogScriptError(lua_State* L, int index, const char* context)
{
    EngineLog(LogLevel::Ordinary, "ScriptError", "%s%s\n", context, ScriptErrorText(L, index).c_str());
}
