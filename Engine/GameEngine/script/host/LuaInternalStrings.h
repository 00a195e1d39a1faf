#pragma once

// Reaches into Lua's private string table (the file compiles outside the unity batches). Sizes a
// new Lua state's string table for the names its boot is about to make, so that the table is
// not doubled (each doubling a new array and a rehash of every string) a dozen times on the way.

struct lua_State;

// Grows the string table to the first power of two above count buckets; never shrinks it.
void ReserveLuaStrings(lua_State* L, int count);
