// Category 19, the queries: resource and location listings by wildcard pattern, address parts, the
// location of a resource, and the functions kept for old scripts that do nothing.

#include "script/functions/ResourceScriptFunctions.h"

#include "script/host/ScriptError.h"
#include "script/lua/LuaArguments.h"

#include "address/ResourceAddressString.h"
#include "address/ResourceConcreteLocation.h"
#include "address/ResourceLogicalLocation.h"
#include "address/ResourceRootLocation.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "resources/HandleObjectInfo.h"
#include "resources/patchset/ResourcePatchSet.h"

#include "lua.hpp"

#include <vector>

namespace
{

int PushNames(lua_State* L, const ResourceFileNameSet& names)
{
    lua_settop(L, 0);
    lua_createtable(L, static_cast<int>(names.size()), 0);
    lua_Integer index = 0;
    for (const String& name : names)
    {
        lua_pushlstring(L, name.c_str(), name.length());
        lua_rawseti(L, -2, ++index);
    }
    return 1;
}

int PushSymbols(lua_State* L, const ResourceNameSet& names)
{
    lua_settop(L, 0);
    lua_createtable(L, static_cast<int>(names.size()), 0);
    lua_Integer index = 0;
    for (const Symbol& name : names)
    {
        PushSymbol(L, name);
        lua_rawseti(L, -2, ++index);
    }
    return 1;
}

// The logical location named by argument 1 (a Symbol or a text); null, with a report, when none.
Ptr<ResourceLogicalLocation> LocationArgument(lua_State* L)
{
    Symbol name;
    String text;
    if (IsLuaSymbol(L, 1))
        name = GetSymbolFromLua(L, 1);
    else if (LuaReadText(L, 1, text))
        name = Symbol(text);
    Ptr<ResourceLogicalLocation> location = ResourceLogicalLocation::Find(name);
    if (!location)
        LogScriptError(L, "no resource location %s", text.empty() ? name.AsString() : text.c_str());
    return location;
}

int PushNothing(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnil(L);
    return 1;
}
} // namespace

int luaResourceGetNames(lua_State* L)
{
    const String pattern = ResourceArgumentText(L, 1);
    ResourceFileNameSet names;
    GetRootResourceNames(names, &pattern);
    return PushNames(L, names);
}

int luaResourceGetSymbols(lua_State* L)
{
    const String pattern = ResourceArgumentText(L, 1);
    ResourceNameSet names;
    GetRootResourceNameSymbols(names, &pattern);
    return PushSymbols(L, names);
}

int luaResourceLocationGetNames(lua_State* L)
{
    const String pattern = ResourceArgumentText(L, 2);
    ResourceFileNameSet names;
    if (Ptr<ResourceLogicalLocation> location = LocationArgument(L))
        location->GetResourceFileNames(names, &pattern);
    return PushNames(L, names);
}

int luaResourceLocationGetSymbols(lua_State* L)
{
    const String pattern = ResourceArgumentText(L, 2);
    ResourceNameSet names;
    if (Ptr<ResourceLogicalLocation> location = LocationArgument(L))
        location->GetResourceNames(names, &pattern);
    return PushSymbols(L, names);
}

int luaResourceGetName(lua_State* L)
{
    const String text = ResourceArgumentText(L, 1);
    const HandleBase handle = ResourceArgument(L, 1);
    lua_settop(L, 0);
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    Ptr<ResourceConcreteLocation> location = record != nullptr && record->GetHandleObjectPointer() != nullptr
                                                 ? record->GetLocation()
                                                 : Ptr<ResourceConcreteLocation>();
    if (!location)
    {
        LogScriptNote(L, "ResourceGetName: %s is not loaded from a location", text.c_str());
        return PushNothing(L);
    }
    const String name = location->GetFileName(record->GetName());
    lua_pushlstring(L, name.c_str(), name.length());
    return 1;
}

// Every matching resource under the root with its address, then each set that maps it: the address
// through which that set holds it, the set's name and its priority.
int luaResourcePrintLocations(lua_State* L)
{
    const String pattern = ResourceArgumentText(L, 1);
    lua_settop(L, 0);
    Ptr<ResourceLogicalLocation> root = GetRootLocation();
    ResourceLocationMap locations;
    if (root)
        root->GetResourceLocations(locations, &pattern);
    std::vector<Ptr<ResourcePatchSet>> sets;
    if (!locations.empty())
        ResourcePatchSet::GetAll(sets);
    for (const auto& [name, location] : locations)
    {
        const String address = location->GetAddress().CreateChild(name).ToString();
        LogScriptNote(L, "%s", address.c_str());
        for (const Ptr<ResourcePatchSet>& set : sets)
            if (Ptr<ResourceConcreteLocation> holder = set->LocateResource(name))
            {
                const String held = holder->GetAddress().CreateChild(name).ToString();
                LogScriptNote(L, "    %s (set %s, priority %d)", held.c_str(), set->GetName().AsString(),
                              static_cast<int>(set->GetPriority()));
            }
    }
    return 0;
}

int luaResourceAddressGetResourceName(lua_State* L)
{
    const String text = ResourceArgumentText(L, 1);
    lua_settop(L, 0);
    const ResourceAddressString address(text, ResourceAddress::eScheme_Locator);
    const String& name = address.GetResourceName();
    if (name.empty())
    {
        LogScriptNote(L, "ResourceAddressGetResourceName: %s names no resource", text.c_str());
        return PushNothing(L);
    }
    lua_pushlstring(L, name.c_str(), name.length());
    return 1;
}

int luaResourceResolveAddressToConcreteLocationID(lua_State* L)
{
    const String text = ResourceArgumentText(L, 1);
    lua_settop(L, 0);
    ResourceAddress address;
    Ptr<ResourceConcreteLocation> location = ResolveScriptResourceLocation(text, address);
    if (!location)
    {
        LogScriptNote(L, "no concrete location for %s", text.c_str());
        return PushNothing(L);
    }
    PushSymbol(L, location->mName);
    return 1;
}

int luaResourceOpenUser(lua_State* L)
{
    return lua_gettop(L);
}

int luaResourceLoadManifest(lua_State* L)
{
    ResourceArgumentText(L, 1);
    lua_settop(L, 0);
    return 0;
}

int luaResourceSaveManifest(lua_State* L)
{
    ResourceArgumentText(L, 1);
    lua_settop(L, 0);
    return 0;
}

int luaResourceSetLoadingCall(lua_State* L)
{
    ResourceArgumentText(L, 1);
    lua_settop(L, 0);
    return 0;
}

int luaResourceGetLoadingCall(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushstring(L, "");
    return 1;
}

int luaResourceGetURL(lua_State* L)
{
    return PushNothing(L);
}

int luaResourceGetURLAsLocal(lua_State* L)
{
    return PushNothing(L);
}

int luaResourceResolveURLToConcrete(lua_State* L)
{
    return PushNothing(L);
}
