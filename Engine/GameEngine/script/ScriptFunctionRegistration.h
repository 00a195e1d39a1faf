#pragma once

// Registers every built script function into a new state (globals and the fields of the "table"
// library). Called once by each boot of the script state, so a restart registers them all again.

struct lua_State;

void RegisterScriptFunctions(lua_State* L);
