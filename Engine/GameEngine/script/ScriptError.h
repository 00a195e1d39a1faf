#pragma once

// The report a script function makes about an unusable argument or state: one console line at
// the ordinary level in the category "ScriptError", starting with the location of the calling
// script (its chunk name and line, empty when no Lua function is calling). The script always
// continues.

struct lua_State;

void LogScriptError(lua_State* L, const char* format = "", ...) __attribute__((format(printf, 2, 3)));
