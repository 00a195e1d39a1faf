#pragma once

// The report a script function makes about an unusable argument or state: one console line at
// the ordinary level in the category "ScriptError", starting with the location of the calling
// script (its chunk name and line, empty when no Lua function is calling). The script always
// continues.

struct lua_State;

void LogScriptError(lua_State* L, const char* format = "", ...) __attribute__((format(printf, 2, 3)));
// The same line without a category, for what a script function reports that is not an error (a
// listing, a resource it could not load).
void LogScriptNote(lua_State* L, const char* format, ...) __attribute__((format(printf, 2, 3)));
