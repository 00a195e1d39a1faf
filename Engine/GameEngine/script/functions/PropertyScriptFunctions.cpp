// Category 18, property sets: every function reads its arguments, clears the stack, acts through
// the set and pushes its results. A set that cannot be had gives the function's neutral result
// and changes nothing.

#include "script/functions/PropertyScriptFunctions.h"

#include "script/ScriptFunctionCategory.h"
#include "script/functions/ScriptFunctionUnits.h"
#include "script/host/ScriptError.h"
#include "script/host/ScriptManager.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaPropertyValues.h"
#include "script/lua/LuaResourceArguments.h"
#include "script/lua/LuaValueConversion.h"

#include "containers/Set.h"
#include "core/diag/Diagnostics.h"
#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"

#include "lua.hpp"

PropertySet* PropertySetArgument(lua_State* L, int index, Handle<PropertySet>& handle)
{
    GetHandleFromLua(handle, L, index);
    return handle.GetObject();
}

PropertySetAndKey ReadPropertySetAndKey(lua_State* L)
{
    PropertySetAndKey args;
    args.set = PropertySetArgument(L, 1, args.handle);
    args.key = GetSymbolFromLua(L, 2);
    return args;
}

namespace
{
using ParentSet = Set<Handle<PropertySet>, std::less<Handle<PropertySet>>>;

// The set's handle as its script object when the set can be had, else nil.
void PushSetOrNil(lua_State* L, Handle<PropertySet> handle)
{
    if (handle.GetObject() == nullptr)
    {
        lua_pushnil(L);
        return;
    }
    ToLua(L, &handle, GetMetaClassDescription<Handle<PropertySet>>());
}

int PushPropertyBool(lua_State* L, bool value)
{
    lua_pushboolean(L, value);
    return 1;
}

// An assignment to a key that exists nowhere is reported, without a category, and stores nothing.
void AssignFromArgument(lua_State* L, const PropertySetAndKey& args, int valueIndex)
{
    if (!args.set->ExistKey(args.key, true))
    {
        EngineLog(LogLevel::Ordinary, "", "%sproperty %s does not exist in %s\n",
                  ScriptManager::GetCallerLocation(L).c_str(), args.key.AsString(),
                  args.handle.GetObjectName().AsString());
        return;
    }
    SetPropertyValueFromLua(L, args.handle, args.key, valueIndex);
}

// The most frequent call of game scripts: a set passed as its script object is read through its
// record without a handle reference of its own (see PushPropertyValue for the pushes that take
// one), and the result is pushed over the arguments, which keep the proxy table reachable.
int luaPropertyGet(lua_State* L)
{
    Handle<PropertySet> held;
    HandleObjectInfo* record = GetRecordFromLua(L, 1, GetMetaClassDescription<PropertySet>(), held);
    auto* set = record != nullptr ? static_cast<PropertySet*>(record->GetHandleObjectPointer()) : nullptr;
    const Symbol key = GetSymbolFromLua(L, 2);
    if (set == nullptr)
        lua_pushnil(L);
    else
        PushPropertyValue(L, *set, held.GetHandleObjectInfo() == nullptr ? record : nullptr, key, true);
    return 1;
}

int luaPropertySet(lua_State* L)
{
    const PropertySetAndKey args = ReadPropertySetAndKey(L);
    if (args.set != nullptr)
        AssignFromArgument(L, args, 3);
    lua_settop(L, 0);
    return 0;
}

int luaPropertyCreate(lua_State* L)
{
    const int count = lua_gettop(L);
    // The type is looked up before the set: an unknown type never loads it.
    Symbol typeName = GetSymbolFromLua(L, 3);
    if (typeName == Symbol("int"))
        typeName = Symbol("int32");
    MetaClassDescription* type = FindMetaClassDescription(typeName);
    if (type == nullptr)
    {
        LogScriptError(L, "PropertyCreate: no type named %s", LuaNameText(L, 3).c_str());
        lua_settop(L, 0);
        return 0;
    }
    const PropertySetAndKey args = ReadPropertySetAndKey(L);
    if (args.set != nullptr)
    {
        args.set->CreateKey(args.key, type);
        if (count > 3)
            AssignFromArgument(L, args, 4);
    }
    lua_settop(L, 0);
    return 0;
}

int luaPropertyRemove(lua_State* L)
{
    const PropertySetAndKey args = ReadPropertySetAndKey(L);
    lua_settop(L, 0);
    if (args.set != nullptr)
        args.set->RemoveKey(args.key);
    return 0;
}

int luaPropertyExists(lua_State* L)
{
    const PropertySetAndKey args = ReadPropertySetAndKey(L);
    const bool parents = lua_gettop(L) >= 3 ? LuaReadBool(L, 3) : true;
    lua_settop(L, 0);
    return PushPropertyBool(L, args.set != nullptr && args.set->ExistKey(args.key, parents));
}

int luaPropertyIsLocal(lua_State* L)
{
    const PropertySetAndKey args = ReadPropertySetAndKey(L);
    lua_settop(L, 0);
    return PushPropertyBool(L, args.set != nullptr &&
                                   args.set->GetValuePropertySet(args.key, true) == args.set->GetHandle());
}

int luaPropertyMakeLocal(lua_State* L)
{
    const PropertySetAndKey args = ReadPropertySetAndKey(L);
    bool made = false;
    if (args.set != nullptr)
    {
        const Handle<PropertySet> holder = args.set->GetValuePropertySet(args.key, true);
        if (holder.GetObject() == nullptr)
            LogScriptError(L, "PropertyMakeLocal: no set holds %s for %s", args.key.AsString(),
                           args.handle.GetObjectName().AsString());
        else if (!(holder == args.set->GetHandle()))
        {
            args.set->MakeKeyLocal(args.key);
            MarkPropertySetChangedByScript(*args.set, PropertySet::ePropFlag_DontSaveInSaveGames);
            made = true;
        }
    }
    lua_settop(L, 0);
    return PushPropertyBool(L, made);
}

int luaPropertyGetKeyType(lua_State* L)
{
    const PropertySetAndKey args = ReadPropertySetAndKey(L);
    lua_settop(L, 0);
    MetaClassDescription* type = args.set != nullptr ? args.set->GetKeyMetaClassDescription(args.key) : nullptr;
    if (type == nullptr)
        lua_pushnil(L);
    else
        PushSymbol(L, Symbol(type->GetName()));
    return 1;
}

int luaPropertyGetKeyPropertySet(lua_State* L)
{
    const PropertySetAndKey args = ReadPropertySetAndKey(L);
    lua_settop(L, 0);
    PushSetOrNil(L, args.set != nullptr ? args.set->GetKeyPropertySet(args.key) : Handle<PropertySet>());
    return 1;
}

int luaPropertyGetValuePropertySet(lua_State* L)
{
    const PropertySetAndKey args = ReadPropertySetAndKey(L);
    lua_settop(L, 0);
    PushSetOrNil(L, args.set != nullptr ? args.set->GetValuePropertySet(args.key, true) : Handle<PropertySet>());
    return 1;
}

int luaPropertyIsContainer(lua_State* L)
{
    const PropertySetAndKey args = ReadPropertySetAndKey(L);
    lua_settop(L, 0);
    const PropertySet::KeyInfo* info =
        args.set != nullptr ? args.set->FindKeyInfo(args.key, PropertySet::eFind_WithParents) : nullptr;
    const MetaClassDescription* type = info != nullptr ? info->mValue.GetType() : nullptr;
    return PushPropertyBool(L, type != nullptr && (type->mFlags & MetaClassDescription::eFlag_Container) != 0);
}

// PropertyGetKeys and PropertyKeys: the keys of the set and its ancestors, ascending by value.
int PushKeysOf(lua_State* L)
{
    Handle<PropertySet> handle;
    PropertySet* set = PropertySetArgument(L, 1, handle);
    lua_settop(L, 0);
    if (set == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    Set<Symbol> keys;
    set->GetKeys(keys, true);
    lua_createtable(L, static_cast<int>(keys.size()), 0);
    int index = 0;
    for (const Symbol& key : keys)
    {
        lua_pushinteger(L, ++index);
        PushSymbol(L, key);
        lua_settable(L, -3);
    }
    return 1;
}

int luaPropertyGetKeys(lua_State* L)
{
    return PushKeysOf(L);
}

int luaPropertyKeys(lua_State* L)
{
    return PushKeysOf(L);
}

int luaPropertyNumKeys(lua_State* L)
{
    Handle<PropertySet> handle;
    PropertySet* set = PropertySetArgument(L, 1, handle);
    const bool parents = lua_gettop(L) >= 2 ? LuaReadBool(L, 2) : false;
    lua_settop(L, 0);
    if (set == nullptr)
        lua_pushnil(L);
    else
        lua_pushinteger(L, set->GetNumKeys(parents));
    return 1;
}

int luaPropertyClearKeys(lua_State* L)
{
    Handle<PropertySet> handle;
    PropertySet* set = PropertySetArgument(L, 1, handle);
    lua_settop(L, 0);
    if (set != nullptr)
        set->ClearKeys(true);
    return 0;
}

int luaPropertyDontSaveInSaveGames(lua_State* L)
{
    Handle<PropertySet> handle;
    PropertySet* set = PropertySetArgument(L, 1, handle);
    lua_settop(L, 0);
    if (set != nullptr)
    {
        set->mPropertyFlags.Clear(PropertySet::ePropFlag_SaveInSaveGames);
        set->mPropertyFlags.Set(PropertySet::ePropFlag_DontSaveInSaveGames);
    }
    return 0;
}

// The set itself (its script object) when it is a run-time set: scripts test the result for nil.
int luaPropertySetIsRuntime(lua_State* L)
{
    Handle<PropertySet> handle;
    PropertySet* set = PropertySetArgument(L, 1, handle);
    lua_settop(L, 0);
    if (set != nullptr && set->mPropertyFlags.Test(PropertySet::ePropFlag_RunTime))
        PushSetOrNil(L, set->GetHandle());
    else
        lua_pushnil(L);
    return 1;
}

// The key is read (and reported when unusable), but the change is recorded for the whole set.
int luaPropertySetModified(lua_State* L)
{
    const PropertySetAndKey args = ReadPropertySetAndKey(L);
    lua_settop(L, 0);
    if (args.set != nullptr)
        args.set->NotifyModified(PropertySet::eMod_ValueStored, nullptr, nullptr);
    return 0;
}

// The functions over a set and a second set (a parent, or the source of an import): both must be
// there.
struct TwoSets
{
    Handle<PropertySet> handle;
    Handle<PropertySet> other;
    PropertySet* set = nullptr;
    bool both = false;
};

TwoSets ReadTwoSets(lua_State* L)
{
    TwoSets args;
    args.set = PropertySetArgument(L, 1, args.handle);
    const bool second = PropertySetArgument(L, 2, args.other) != nullptr;
    args.both = args.set != nullptr && second;
    return args;
}

int luaPropertyAddGlobal(lua_State* L)
{
    const TwoSets args = ReadTwoSets(L);
    lua_settop(L, 0);
    if (args.both)
        args.set->AddParent(args.other, true, true, false, false);
    return 0;
}

// Mode 1 only detaches the parent; mode 2, and any other, also removes the set's own keys that the
// parent defines.
int luaPropertyRemoveGlobal(lua_State* L)
{
    const TwoSets args = ReadTwoSets(L);
    const int32_t mode = lua_gettop(L) >= 3 ? LuaReadInt(L, 3) : 0;
    lua_settop(L, 0);
    const int32_t kind = mode == 1 ? 0 : (mode == 2 ? 1 : 2);
    if (args.both)
        args.set->RemoveParent(args.other, kind, false);
    return 0;
}

int luaPropertyMoveGlobalToFront(lua_State* L)
{
    const TwoSets args = ReadTwoSets(L);
    lua_settop(L, 0);
    if (args.both)
        args.set->MoveParentToFront(args.other);
    return 0;
}

int luaPropertyHasGlobal(lua_State* L)
{
    const TwoSets args = ReadTwoSets(L);
    const bool recursive = lua_gettop(L) >= 3 ? LuaReadBool(L, 3) : true;
    lua_settop(L, 0);
    return PushPropertyBool(L, args.both && args.set->IsMyParent(args.other, recursive));
}

// The direct parents ordered by their names, not in search order.
int luaPropertyGetGlobals(lua_State* L)
{
    Handle<PropertySet> handle;
    PropertySet* set = PropertySetArgument(L, 1, handle);
    lua_settop(L, 0);
    if (set == nullptr)
        return 0;
    ParentSet parents;
    set->GetParents(parents, false);
    lua_createtable(L, static_cast<int>(parents.size()), 0);
    int index = 0;
    for (const Handle<PropertySet>& parent : parents)
    {
        lua_pushinteger(L, ++index);
        PushHandle(L, parent);
        lua_settable(L, -3);
    }
    return 1;
}

int luaPropertyClearGlobals(lua_State* L)
{
    Handle<PropertySet> handle;
    PropertySet* set = PropertySetArgument(L, 1, handle);
    lua_settop(L, 0);
    if (set != nullptr)
        set->ClearParents(0);
    return 0;
}

int ImportValues(lua_State* L, bool withParents)
{
    const TwoSets args = ReadTwoSets(L);
    Handle<PropertySet> filter;
    if (lua_gettop(L) >= 3)
        GetHandleFromLua(filter, L, 3);
    lua_settop(L, 0);
    if (args.both)
        args.set->ImportKeyValues(*args.other.GetObject(), withParents, withParents, filter, true);
    return 0;
}

int luaPropertyImportKeyValues(lua_State* L)
{
    return ImportValues(L, true);
}

int luaPropertyImportLocalKeyValues(lua_State* L)
{
    return ImportValues(L, false);
}

const ScriptFunctionEntry kPropertyEntries[] = {
    {"PropertyIsContainer", &luaPropertyIsContainer},
    {"PropertySetModified", &luaPropertySetModified},
    {"PropertyRemoveMultiKeyCallback", &luaPropertyRemoveMultiKeyCallback},
    {"PropertyAddMultiKeyCallback", &luaPropertyAddMultiKeyCallback},
    {"PropertyClearKeyCallbacks", &luaPropertyClearKeyCallbacks},
    {"PropertyRemoveKeyCallback", &luaPropertyRemoveKeyCallback},
    {"PropertyHasKeyCallback", &luaPropertyHasKeyCallback},
    {"PropertyAddKeyCallback", &luaPropertyAddKeyCallback},
    {"PropertyImportLocalKeyValues", &luaPropertyImportLocalKeyValues},
    {"PropertyImportKeyValues", &luaPropertyImportKeyValues},
    {"PropertyMakeLocal", &luaPropertyMakeLocal},
    {"PropertyIsLocal", &luaPropertyIsLocal},
    {"PropertyRemoveGlobal", &luaPropertyRemoveGlobal},
    {"PropertyGetGlobals", &luaPropertyGetGlobals},
    {"PropertyHasGlobal", &luaPropertyHasGlobal},
    {"PropertyMoveGlobalToFront", &luaPropertyMoveGlobalToFront},
    {"PropertyAddGlobal", &luaPropertyAddGlobal},
    {"PropertyKeys", &luaPropertyKeys},
    {"PropertyNumKeys", &luaPropertyNumKeys},
    {"PropertySet", &luaPropertySet},
    {"PropertyGetValuePropertySet", &luaPropertyGetValuePropertySet},
    {"PropertySetIsRuntime", &luaPropertySetIsRuntime},
    {"PropertyGetKeyPropertySet", &luaPropertyGetKeyPropertySet},
    {"PropertyGetKeyType", &luaPropertyGetKeyType},
    {"PropertyGet", &luaPropertyGet},
    {"PropertyExists", &luaPropertyExists},
    {"PropertyRemove", &luaPropertyRemove},
    {"PropertyClearGlobals", &luaPropertyClearGlobals},
    {"PropertyClearKeys", &luaPropertyClearKeys},
    {"PropertyCreate", &luaPropertyCreate},
    {"PropertyDontSaveInSaveGames", &luaPropertyDontSaveInSaveGames},
    {"PropertyGetKeys", &luaPropertyGetKeys},
};
} // namespace

extern const ScriptFunctionCategory kPropertyScriptFunctions = {18, nullptr, kPropertyEntries,
                                                                sizeof(kPropertyEntries) / sizeof(kPropertyEntries[0])};
