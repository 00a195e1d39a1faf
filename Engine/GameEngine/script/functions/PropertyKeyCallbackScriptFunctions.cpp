// Category 18, the key callbacks: binding script functions to keys of property sets, testing and
// removing bindings, one key at a time or every key of a set. A set keeps one binding per equal
// function and key; the callbacks built only to test or remove live for the call, and every
// callback that is not kept gives its script reference back.

#include "script/functions/PropertyScriptFunctions.h"

#include "script/host/ScriptError.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaPropertyKeyCallback.h"

#include "containers/Set.h"
#include "properties/PropertySet.h"

#include "lua.hpp"

namespace
{
// Fills a callback of the set for the key with the function of the argument.
void FillCallback(LUAPropertyKeyCallback& callback, lua_State* L, int functionIndex, PropertySet* set, Symbol key)
{
    callback.SetFunctionFromArgument(L, functionIndex);
    callback.SetKey(key);
    callback.SetPropertySet(set);
}

// Adds a pooled callback unless an equal one is bound; answers whether it was added.
bool AddCallback(lua_State* L, int functionIndex, PropertySet* set, Symbol key)
{
    // The pool answers null when it is exhausted.
    auto* callback = new LUAPropertyKeyCallback;
    if (callback == nullptr)
        return false;
    FillCallback(*callback, L, functionIndex, set, key);
    if (set->HasKeyCallback(key, callback))
    {
        delete callback;
        return false;
    }
    // The set owns the callback from here, also when it cannot keep it.
    return set->AddKeyCallback(key, callback);
}

void RemoveCallback(lua_State* L, int functionIndex, PropertySet* set, Symbol key)
{
    LUAPropertyKeyCallback pattern;
    FillCallback(pattern, L, functionIndex, set, key);
    set->RemoveKeyCallback(key, &pattern);
}

// The keys that the multi-key functions bind: those of the key source (argument 2, nil for none)
// when it can be had, else those of the set.
struct MultiKeyArguments
{
    Handle<PropertySet> handle;
    PropertySet* set = nullptr;
    Set<Symbol> keys;
};

void ReadMultiKeyArguments(lua_State* L, MultiKeyArguments& args)
{
    const int count = lua_gettop(L);
    args.set = PropertySetArgument(L, 1, args.handle);
    PropertySet* source = nullptr;
    Handle<PropertySet> sourceHandle;
    if (!lua_isnil(L, 2))
        source = PropertySetArgument(L, 2, sourceHandle);
    const bool parents = count >= 4 ? LuaReadBool(L, 4) : true;
    if (args.set != nullptr)
        (source != nullptr ? source : args.set)->GetKeys(args.keys, parents);
}
} // namespace

int luaPropertyAddKeyCallback(lua_State* L)
{
    const PropertySetAndKey args = ReadPropertySetAndKey(L);
    if (args.set != nullptr)
        AddCallback(L, 3, args.set, args.key);
    lua_settop(L, 0);
    return 0;
}

int luaPropertyHasKeyCallback(lua_State* L)
{
    const PropertySetAndKey args = ReadPropertySetAndKey(L);
    bool has = false;
    if (args.set != nullptr && lua_gettop(L) < 3)
    {
        const PropertySet::KeyCallbacks* record = args.set->FindKeyCallbacks(args.key);
        has = record != nullptr && !record->mCallbacks.IsEmpty();
    }
    else if (args.set != nullptr)
    {
        LUAPropertyKeyCallback pattern;
        FillCallback(pattern, L, 3, args.set, args.key);
        has = args.set->HasKeyCallback(args.key, &pattern);
    }
    lua_settop(L, 0);
    lua_pushboolean(L, has);
    return 1;
}

int luaPropertyRemoveKeyCallback(lua_State* L)
{
    const PropertySetAndKey args = ReadPropertySetAndKey(L);
    if (args.set != nullptr)
        RemoveCallback(L, 3, args.set, args.key);
    lua_settop(L, 0);
    return 0;
}

// Kept for old scripts: every binding stays.
int luaPropertyClearKeyCallbacks(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

int luaPropertyAddMultiKeyCallback(lua_State* L)
{
    MultiKeyArguments args;
    ReadMultiKeyArguments(L, args);
    for (const Symbol& key : args.keys)
        if (!AddCallback(L, 3, args.set, key))
            LogScriptError(L, "PropertyAddMultiKeyCallback: %s already calls this function for %s",
                           args.handle.GetObjectName().AsString(), key.AsString());
    lua_settop(L, 0);
    return 0;
}

int luaPropertyRemoveMultiKeyCallback(lua_State* L)
{
    MultiKeyArguments args;
    ReadMultiKeyArguments(L, args);
    for (const Symbol& key : args.keys)
        RemoveCallback(L, 3, args.set, key);
    lua_settop(L, 0);
    return 0;
}
