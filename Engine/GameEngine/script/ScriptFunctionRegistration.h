#pragma once

struct lua_State;

void RegisterScriptFunctions(lua_State* L);
