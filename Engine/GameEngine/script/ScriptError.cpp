#include "script/ScriptError.h"

#include "core/diag/Diagnostics.h"

#include "lua.hpp"

#include <cstdarg>
#include <cstdio>

void LogScriptError(lua_State* L, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // The location of the Lua function that called the running C function.
    luaL_where(L, 1);
    EngineLog(LogLevel::Ordinary, "ScriptError", "%s%s\n", lua_tostring(L, -1), text);
    lua_pop(L, 1);
}
