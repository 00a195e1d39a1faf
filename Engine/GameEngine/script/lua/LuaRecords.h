#pragma once

// Small engine records as Lua tables of named floats, dialog-object ids as texts, enumeration
// numbers, and the text of any Lua value. Readers never raise: an unusable value is reported as a
// ScriptError and leaves the target unchanged (or gives the neutral result named below).

#include "core/text/String.h"

#include <cstdint>

class DlgObjID;
class Symbol;
struct Color;
struct Quaternion;
struct Vector2;
struct lua_State;
template <class T>
struct TRange;

// A new table holding the named floats, sized for them; returns the new stack top. The record
// pushers below, and those of records in higher layers, are made with it.
int PushFloatFields(lua_State* L, const char* const* names, const float* values, int count);
// The named fields of a table as floats, read with metamethods (a missing field reads as 0, as Lua
// converts nil); anything but a table is reported as a ScriptError about a `what` table and leaves
// the values untouched.
bool ReadFloatFields(lua_State* L, int index, const char* const* names, float* values, int count, const char* what);

// Each pusher makes a new table sized for its fields and returns the new stack top.
int PushVector2(lua_State* L, const Vector2& v);          // x, y
int PushQuaternion(lua_State* L, const Quaternion& q);    // x, y, z, w
int PushColor(lua_State* L, const Color& c);              // r, g, b, a
int PushFloatRange(lua_State* L, const TRange<float>& r); // min, max

// A table with the fields (read with metamethods); Vector2 also takes the first two floats of a
// Vector3 userdata, Quaternion also a text "x,y,z,w".
bool GetVector2FromLua(lua_State* L, int index, Vector2& out);
bool GetQuaternionFromLua(lua_State* L, int index, Quaternion& out);
bool GetColorFromLua(lua_State* L, int index, Color& out);
bool GetFloatRangeFromLua(lua_State* L, int index, TRange<float>& out);

// The numbers 0 to 3 give the enumeration values 1 to 4; anything else is reported and gives 0.
int32_t GetEnumFromLuaNumber(lua_State* L, int index);

// "dlg_id: " followed by the id's 64-bit value in decimal.
void PushSymbolText(lua_State* L, const DlgObjID& id);
// A text "dlg_id: <digits>" gives the id (digits that do not fit 64 bits give nothing); another
// non-empty text or a number gives the Symbol of its text; a symbol userdata that symbol. Answers
// which it filled: 1 the id, 2 the symbol, 0 nothing.
int GetSymbolFromLuaExt(lua_State* L, int index, DlgObjID& id, Symbol& symbol);

// A string unchanged; any other value as tostring would give it ("__tostring", numbers "%.14g"),
// converted inside a protected call; empty when that fails.
String LuaValueToString(lua_State* L, int index);
