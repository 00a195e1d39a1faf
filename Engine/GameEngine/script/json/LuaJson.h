#pragma once

// LuaJson: reads JSON text straight into Lua values on a Lua stack (tables for objects and arrays),
// for scripts that talk to web services. Numbers become script numbers (single precision); an
// integer outside the 32-bit range is refused. An object key made only of decimal digits becomes a
// number key when it fits in 32 bits (an empty key is 0, "007" is 7); a longer one stays text. The
// text "#symbol:" followed by one to sixteen hexadecimal digits (or none: the empty symbol) reads
// as a Symbol. Inside an array every element goes to index length + 1, so a null element leaves no
// gap. Comments are allowed; nesting deeper than kMaxDepth is refused.
//
// Runs on the main thread inside script functions: a Lua error raised while values are pushed (out
// of memory) reaches the calling script function as any Lua error does, after the parser is freed.

#include "containers/DCArray.h"
#include "core/text/String.h"

#include <cstddef>
#include <cstdint>

struct lua_State;

class LuaJson
{
public:
    static constexpr int32_t kMaxDepth = 512;

    explicit LuaJson(lua_State* L) : mpState(L) {}

    // True with exactly one value (the document's root) pushed. False with the reason in mError;
    // values pushed before the failure stay on the stack.
    bool Parse(const String& text);
    bool Parse(const char* text, size_t length);

    // Nesting states of the parse.
    enum State : int32_t
    {
        kValueExpected = 1, // a value comes next; its key, if any, is on the Lua stack
        kInArray = 2,       // the array table is on top of the Lua stack
        kInObject = 3,      // the object table is on top of the Lua stack
        kRoot = 4,
    };

    lua_State* mpState;
    DCArray<int32_t> mStates;
    String mError;
};
