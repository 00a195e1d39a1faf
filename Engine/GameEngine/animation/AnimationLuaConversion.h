#pragma once

// How the animation layer's values cross the Lua boundary: a Polar is a table {r, yaw, pitch} (its
// three floats in order), an AnimOrChore travels as the script object of its clip's resource record
// and is set from one. The rows reach ToLua and FromLua through the script host's conversion table,
// filled at the layer's start-up and emptied at its stop.

struct Polar;
struct lua_State;

// A new table {r, yaw, pitch}; returns the new stack top.
int PushPolar(lua_State* L, const Polar& polar);
// A table's "r", "yaw" and "pitch" (read with metamethods; a missing field reads as 0); anything
// else is reported as a ScriptError and leaves the target unchanged.
bool GetPolarFromLua(lua_State* L, int index, Polar& out);

void InstallAnimationLuaConversions();
void RemoveAnimationLuaConversions();
