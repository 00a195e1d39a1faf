#pragma once

// The few entries of the script manager and of the value conversion that the callback holders, the
// queued calls and the JSON bridge call. They are slots: the script host fills them when it boots
// its state, and until then each holds a small default that works on any plain Lua state (enough
// for programs and tests that run these pieces over a state of their own).
//
// Main thread only, like the Lua state they act on.

#include <cstdint>

struct lua_State;
class MetaClassDescription;
class String;
class Symbol;

// What a Lua value is as a script-object proxy table.
enum class ScriptObjectTableKind : int32_t
{
    None,  // not a proxy table
    Alive, // the proxy of a script object whose engine object still exists
    Dead,  // the proxy of a script object that has lost its object
};

struct ScriptHostLinks
{
    // The engine's one Lua state; null while scripting is not running. Default: null.
    lua_State* (*mGetMainState)();

    // Starts the function at `functionIndex`, with every value above it as its arguments, as a new
    // script thread; the function and its arguments leave the stack. An error stops that thread only.
    // Default: runs it as a coroutine up to its end or its first yield, and drops it there.
    void (*mCallFunction)(lua_State* L, int functionIndex);

    // Pushes the global of that name and stores its stack index; true when it is a function (the
    // value stays on the stack either way). Default: the plain global lookup.
    bool (*mPushGlobalFunction)(lua_State* L, const String& name, int* pOutIndex);

    // Pushes exactly one value for the described value (nil for a null value or type). Default:
    // int32, float, bool, String and Symbol; nil for anything else.
    void (*mToLua)(lua_State* L, const void* pValue, MetaClassDescription* pType);

    // Symbols as script values: a full userdata of the symbol metatable holding the 64-bit value.
    void (*mPushSymbol)(lua_State* L, Symbol symbol);
    bool (*mIsLuaSymbol)(lua_State* L, int index);
    Symbol (*mGetSymbolFromLua)(lua_State* L, int index); // only asked for values that IsLuaSymbol

    // Script-object proxy tables. Default: a table whose raw field "__ScriptObject" is a userdata is
    // the proxy of a live object.
    ScriptObjectTableKind (*mGetScriptObjectTableKind)(lua_State* L, int index);
};

// The slots, filled with the defaults at first use.
ScriptHostLinks& GetScriptHostLinks();

// Puts every default back (the script host's shutdown; tests that replaced a slot).
void ResetScriptHostLinks();
