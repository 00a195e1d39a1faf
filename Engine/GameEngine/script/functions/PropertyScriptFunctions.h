#pragma once

// Category 18, property sets: reading and assigning key values, creating and removing keys, where
// a key lives, parents (called globals in the names), imports and flags in
// PropertyScriptFunctions.cpp, which holds the category's table; the key callbacks in
// PropertyKeyCallbackScriptFunctions.cpp.

#include "core/text/Symbol.h"
#include "resources/Handle.h"

class PropertySet;
struct lua_State;

// The set named by the argument (a name, a name Symbol or a resource script object) and the set
// itself when it can be had, loaded on demand; null otherwise.
PropertySet* PropertySetArgument(lua_State* L, int index, Handle<PropertySet>& handle);

// A set and a key, the first two arguments of most functions of the category.
struct PropertySetAndKey
{
    Handle<PropertySet> handle;
    PropertySet* set = nullptr;
    Symbol key;
};
PropertySetAndKey ReadPropertySetAndKey(lua_State* L);

int luaPropertyAddKeyCallback(lua_State* L);
int luaPropertyHasKeyCallback(lua_State* L);
int luaPropertyRemoveKeyCallback(lua_State* L);
int luaPropertyClearKeyCallbacks(lua_State* L);
int luaPropertyAddMultiKeyCallback(lua_State* L);
int luaPropertyRemoveMultiKeyCallback(lua_State* L);
