#pragma once

// LuaJsonWriter: writes a Lua value as compact JSON text. Numbers are written with "%g" (six
// significant digits), a Symbol as the text "#symbol:" with its 64-bit value in sixteen upper-case
// hexadecimal digits, a live script object's proxy table as "#scriptObject:1" (a dead one as null),
// values without a JSON form (nil, functions, threads, other userdata) as null. A table whose keys
// run 1, 2, 3, ... in traversal order (or an empty one) is an array, any other an object; a table
// reached a second time in one conversion (a cycle, or shared) is written as null there.
//
// The text written is always valid JSON, or nothing: a conversion that meets a number without a
// JSON form (NaN, infinities), an object key that is neither text nor a number (number keys are
// written as their text), a string that is not UTF-8, or nesting beyond the generator's limit
// fails as a whole, answers the empty text and keeps the reason in mError (also logged).

#include "containers/Set.h"
#include "core/text/String.h"

#include <cstdint>

struct lua_State;
struct yajl_gen_t;

class LuaJsonWriter
{
public:
    LuaJsonWriter();
    ~LuaJsonWriter();
    LuaJsonWriter(const LuaJsonWriter&) = delete;
    LuaJsonWriter& operator=(const LuaJsonWriter&) = delete;

    // The JSON text of the value at `index` (not popped); empty on failure. The text stays in
    // mOutput until the next conversion. Runs where Lua errors are caught (a script function or a
    // protected call).
    const String& Write(lua_State* L, int index);

    yajl_gen_t* mGenerator;
    String mOutput;
    String mError;
    // The tables already written in the current conversion, so that a table reached again is
    // written as null.
    Set<const void*> mVisited;
};
