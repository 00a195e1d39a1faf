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
// written as their text), a string that is not UTF-8, or more than 127 nested tables fails as a
// whole, answers the empty text and keeps the reason in mError (also logged).
//
// The text is emitted straight into mOutput, byte for byte what yajl's generator writes with
// beautify off and UTF-8 validation on (which takes overlong forms and surrogates), with the
// same nesting limit: strings escape '"', '\\', \b \f \n \r \t and the other
// control characters as \u00XX (upper-case hex), '/' and bytes from 0x7F up as they are.

#include "core/text/String.h"

#include <cstdint>

struct lua_State;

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

    String mOutput;
    String mError;
    // The tables already written in the current conversion, so that a table reached again is
    // written as null: an open-addressing set of their addresses (linear probing, at most half
    // full), whose block is kept for the next conversion.
    const void** mpVisited = nullptr;
    uint32_t mVisitedCapacity = 0; // a power of two, or 0
    uint32_t mVisitedCount = 0;
};
