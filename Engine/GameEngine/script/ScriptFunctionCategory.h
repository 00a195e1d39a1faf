#pragma once

// The records that make script functions visible to Lua. Each script-function unit (one theme:
// containers, chores, cameras...) owns one constant category: its number, the global table its
// functions go into (null: they become globals) and its entries, in the order Lua receives them.
// The list of every category's names is script/ScriptFunctionList.inl; only built functions have
// entries, and nothing registers itself: RegisterScriptFunctions hands the built categories (the
// script layer's and those upper layers contribute) to each Lua state it is given, in increasing
// number, at every boot and restart of scripting.

#include <cstdint>

struct lua_State;
using lua_CFunction = int (*)(lua_State* L);

struct ScriptFunctionEntry
{
    const char* name; // as scripts see it, case-sensitive
    lua_CFunction function;
};

struct ScriptFunctionCategory
{
    int32_t number;
    const char* tableName; // null for globals
    const ScriptFunctionEntry* entries;
    int32_t count;
};

// Assigns every entry of one category into the Lua state: as a global, or as a field of the
// global table that the category names (looked up again for every entry; nothing is created, and a
// category whose table is missing is reported and skipped).
void RegisterScriptFunctionCategory(lua_State* L, const ScriptFunctionCategory& category);

// The script layer's own built categories in registration order, and their count (upper layers'
// contributions: GetRegisteredScriptFunctionCategories).
const ScriptFunctionCategory* const* GetScriptFunctionCategories(int32_t* count);
