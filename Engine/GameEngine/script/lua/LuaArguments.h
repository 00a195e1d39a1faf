#pragma once

// Reading script-function arguments and pushing common results. Every reader takes an argument by
// position, tests its Lua type before converting it and never raises a Lua error: an absent or
// unsuitable argument reads as 0, false, no text or the empty Symbol. Numbers are single-precision
// floats; integers are read by truncating them toward zero, saturating (NaN gives 0). A script
// function reads every whole-number argument with LuaReadInt, or SaturatingFloatToInt32 over a
// number it has read, and never casts a script number to an integer type nor steps past the
// reader's ends by integer arithmetic (a check of the engine's sources among the engine tests keeps
// it so).
//
// A reader never converts the value in its slot (lua_tolstring would turn a number into a string in
// place, which corrupts a traversal with lua_next when the slot holds a key): a number read as
// text or as a name is read from a copy, as its text ("%.14g").

#include "core/text/String.h"
#include "core/text/Symbol.h"

#include <cstdint>

struct lua_State;
struct luaL_Reg;
struct Vector3;

float LuaReadNumber(lua_State* L, int index);
int32_t LuaReadInt(lua_State* L, int index);
bool LuaReadBool(lua_State* L, int index);

// True for a string or a number (lua_isstring).
bool LuaIsString(lua_State* L, int index);
// The text of a string or a number into out; false (out unchanged) for anything else.
bool LuaReadText(lua_State* L, int index, String& out);
// The text of an argument; the empty text when it is absent or not text.
String LuaTextArgument(lua_State* L, int index);

// Symbols travel as 8-byte userdata with the metatable "SymbolMetaTable".
void PushSymbol(lua_State* L, Symbol symbol);
bool IsLuaSymbol(lua_State* L, int index);
// A string or number is hashed as its text, a symbol userdata copied; anything else is reported as a
// ScriptError and gives the empty Symbol.
Symbol GetSymbolFromLua(lua_State* L, int index);
// How a name argument reads in a message: its text when it was given as text, otherwise the number
// of the Symbol it holds (a Symbol keeps no text). Read it before the arguments are dropped.
String LuaNameText(lua_State* L, int index);

// Vector3 travels as a 12-byte userdata of three floats with the metatable "Vector3".
int PushVector3(lua_State* L, const Vector3& v);
bool IsVector3Userdata(lua_State* L, int index);
// A text ("x,y,z") or a table with x, y and z is first turned into a Vector3 userdata that replaces
// the argument in its slot. Then the floats of the userdata, or null with a ScriptError report.
Vector3* GetVector3FromLua(lua_State* L, int index);
bool GetVector3FromLuaCopy(lua_State* L, int index, Vector3& out);

// The metamethods of symbols and vectors (lists ended by a null name). A booted state gets them with
// its engine metatables; InstallValueMetatables fills "SymbolMetaTable" and "Vector3" of any other
// state (making them when the state has none yet).
const luaL_Reg* GetSymbolMetatableFields();
const luaL_Reg* GetVector3MetatableFields();
void InstallValueMetatables(lua_State* L);
