#include "script/lua/LuaPropertyValues.h"

#include "script/host/ScriptError.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"
#include "script/lua/LuaValueConversion.h"

#include "core/diag/Diagnostics.h"
#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"

#include "lua.hpp"

namespace
{
// Sets that never reach a save game (run-time sets and those kept out) are not marked.
constexpr uint32_t kRunTimeSetFlags = PropertySet::ePropFlag_RunTime | 0x80;

PropertySet* LoadedSet(const Handle<PropertySet>& hSet)
{
    HandleObjectInfo* record = hSet.GetHandleObjectInfo();
    return record != nullptr ? static_cast<PropertySet*>(record->GetHandleObjectPointer()) : nullptr;
}

// The set behind argument 1 of the metatable functions: the proxy table of a property-set record.
bool SetOfProxy(lua_State* L, Handle<PropertySet>& out)
{
    Ptr<ScriptObject> object = GetScriptObjectFromLua(L, 1, true);
    if (!object || object->GetType() != GetMetaClassDescription<HandleObjectInfo>() || object->GetObject() == nullptr)
        return false;
    auto* record = static_cast<HandleObjectInfo*>(object->GetObject());
    if (record->GetType() != GetMetaClassDescription<PropertySet>())
        return false;
    out.SetObject(record);
    return true;
}

// A key argument: a name (text, number or Symbol) whose Symbol is not empty.
bool KeyArgument(lua_State* L, int index, Symbol& out)
{
    if (!LuaIsString(L, index) && !IsLuaSymbol(L, index))
        return false;
    out = GetSymbolFromLua(L, index);
    return out != Symbol();
}

int luaPropertySetIndex(lua_State* L)
{
    Handle<PropertySet> hSet;
    Symbol key;
    if (!SetOfProxy(L, hSet) || !KeyArgument(L, 2, key) || LoadedSet(hSet) == nullptr)
    {
        lua_settop(L, 0);
        lua_pushnil(L);
        return 1;
    }
    PushPropertyValue(L, hSet, key, true);
    return 1;
}

int luaPropertySetNewIndex(lua_State* L)
{
    Handle<PropertySet> hSet;
    Symbol key;
    if (SetOfProxy(L, hSet) && KeyArgument(L, 2, key) && LoadedSet(hSet) != nullptr)
        SetPropertyValueFromLua(L, hSet, key, 3);
    return 0;
}

int luaScriptObjectGarbageCollect(lua_State* L)
{
    return ScriptObjectFinalizer(L);
}

void FillValueMetatable(lua_State* L, const char* name, const luaL_Reg* fields)
{
    luaL_newmetatable(L, name);
    luaL_setfuncs(L, fields, 0);
    lua_pop(L, 1);
}
} // namespace

uint32_t PropertyWriteExcludedFlags()
{
    return PropertySet::ePropFlag_DontSaveInSaveGames | kRunTimeSetFlags;
}

uint32_t ContainerEditExcludedFlags()
{
    return PropertySet::ePropFlag_DontSaveInSaveGames;
}

void MarkPropertySetChangedByScript(PropertySet& set, uint32_t excludedFlags)
{
    if (!set.mPropertyFlags.Test(excludedFlags))
        set.mPropertyFlags.Set(PropertySet::ePropFlag_SaveInSaveGames);
}

void PushPropertyValue(lua_State* L, const Handle<PropertySet>& hSet, Symbol key, bool warn)
{
    PropertySet* set = LoadedSet(hSet);
    if (set == nullptr)
        lua_pushnil(L);
    else
        PushPropertyValue(L, *set, nullptr, key, warn);
}

void PushPropertyValue(lua_State* L, PropertySet& set, HandleObjectInfo* pHold, Symbol key, bool warn)
{
    PropertySet::KeyInfo* info = set.FindKeyInfoRemembered(key);
    if (info == nullptr)
    {
        lua_pushnil(L);
        return;
    }
    MetaClassDescription* type = info->mValue.GetType();
    if (type == nullptr)
    {
        if (warn)
            EngineLog(LogLevel::Ordinary, "ScriptOutput", "%s property %s has no value\n",
                      ScriptManager::GetCallerLocation(L).c_str(), key.AsString());
        lua_pushnil(L);
        return;
    }
    const bool container = (type->mFlags & MetaClassDescription::eFlag_Container) != 0;
    if (container)
        info->mFlags |= PropertySet::KeyInfo::eKeyFlag_NeverPruned;
    const void* value = info->mValue.GetValuePtr();
    if (ToLuaInPlace(L, value, type))
        return;
    Handle<PropertySet> hold;
    if (pHold != nullptr)
        hold.SetObject(pHold);
    Ptr<ScriptObject> object = ToLua(L, value, type);
    // Script edits of the container are changes of this set, which stays loaded meanwhile.
    if (container && object)
        TieScriptObjectToOwnerSet(object.Get(), set.GetHandle());
}

bool SetPropertyValueFromLua(lua_State* L, const Handle<PropertySet>& hSet, Symbol key, int index)
{
    PropertySet* set = LoadedSet(hSet);
    if (set == nullptr || !set->ExistKey(key, true))
        return false;
    MarkPropertySetChangedByScript(*set, PropertyWriteExcludedFlags());
    if (lua_isnil(L, index))
        return false;
    MetaClassDescription* type = set->GetKeyMetaClassDescription(key);
    void* value = type != nullptr ? type->New() : nullptr;
    if (value == nullptr)
    {
        LogScriptError(L, "property %s cannot hold a script value", key.AsString());
        return false;
    }
    const bool converted = FromLua(L, index, value, type);
    if (converted)
    {
        if (PropertySet::KeyInfo* info = set->MakeKeyLocal(key))
            info->SetValue(set, value, type);
    }
    else
        LogScriptError(L, "property %s: the value is not a %s", key.AsString(), type->GetName().c_str());
    type->Delete(value);
    return converted;
}

void InstallScriptObjectMetatables(lua_State* L)
{
    static const luaL_Reg kTextOnly[] = {{"__tostring", &ScriptObjectToString}, {nullptr, nullptr}};
    static const luaL_Reg kPropertySet[] = {
        {"__index", &luaPropertySetIndex},
        {"__newindex", &luaPropertySetNewIndex},
        {"__tostring", &ScriptObjectToString},
        {nullptr, nullptr},
    };
    static const luaL_Reg kCollected[] = {{"__gc", &luaScriptObjectGarbageCollect}, {nullptr, nullptr}};
    FillValueMetatable(L, "ScriptObjectMetaTable", kTextOnly);
    FillValueMetatable(L, "AgentMetaTable", kTextOnly);
    FillValueMetatable(L, "PropertySetMetaTable", kPropertySet);
    FillValueMetatable(L, "GarbageCollectedScriptObjectMetaTable", kCollected);
}
