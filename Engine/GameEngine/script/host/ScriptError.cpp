#include "script/host/ScriptError.h"

#include "core/diag/Diagnostics.h"

#include "lua.hpp"

#include <cstdarg>
#include <cstdio>

namespace
{
// The one formatter of both: the caller's location, then the text, as one console line.
void LogScriptLine(lua_State* L, const char* category, const char* format, va_list args)
{
    char text[512];
    vsnprintf(text, sizeof(text), format, args);
    // The location of the Lua function that called the running C function.
    luaL_where(L, 1);
    EngineLog(LogLevel::Ordinary, category, "%s%s\n", lua_tostring(L, -1), text);
    lua_pop(L, 1);
}
} // namespace

void LogScriptError(lua_State* L, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogScriptLine(L, "ScriptError", format, args);
    va_end(args);
}

void LogScriptNote(lua_State* L, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogScriptLine(L, nullptr, format, args);
    va_end(args);
}
