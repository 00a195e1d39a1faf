// Category 19, the functions that change stored resources: create, save, revert, copy, delete and
// the preference file. Every write goes only through folders under the user and temporary roots.

#include "script/functions/ResourceScriptFunctions.h"

#include "script/ScriptHostHooks.h"
#include "script/host/ScriptError.h"
#include "script/lua/LuaArguments.h"

#include "address/ResourceAddressString.h"
#include "address/ResourceConcreteLocation.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "streams/DataStream.h"

#include "lua.hpp"

namespace
{

MetaClassDescription* TypeOfName(const String& name)
{
    const String extension = name.Extension();
    return extension.empty() ? nullptr : FindMetaClassDescriptionByExtension(extension.c_str());
}

// The concrete location an address names: its parent's, or the one holding a bare name.
Ptr<ResourceConcreteLocation> LocationOf(const ResourceAddress& address)
{
    if (address.GetScheme() == ResourceAddress::eScheme_Locator)
        return ResourceFindLocation(address.GetResourceName());
    const ResourceAddress* parent = address.GetConcreteLocation();
    return parent != nullptr ? ResourceConcreteLocationFindByAddress(*parent) : Ptr<ResourceConcreteLocation>();
}

int PushBool(lua_State* L, bool value)
{
    lua_settop(L, 0);
    lua_pushboolean(L, value);
    return 1;
}
} // namespace

int luaCreate(lua_State* L)
{
    const String text = ResourceArgumentText(L, 1);
    lua_settop(L, 0);
    const ResourceAddressString parsed(text, ResourceAddress::eScheme_VHCache);
    const ResourceAddress address(parsed);
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (cache == nullptr)
        return PushBool(L, false);
    if (cache->IsCached(address))
    {
        LogScriptError(L, "Create: %s already exists", text.c_str());
        return PushBool(L, false);
    }
    if (address.GetScheme() == ResourceAddress::eScheme_None || address.GetScheme() == ResourceAddress::eScheme_Locator)
    {
        LogScriptError(L, "Create: %s names no place to create in", text.c_str());
        return PushBool(L, false);
    }
    MetaClassDescription* type = TypeOfName(parsed.GetResourceName());
    if (type == nullptr)
    {
        LogScriptError(L, "Create: no resource type for %s", parsed.GetResourceName().c_str());
        return PushBool(L, false);
    }
    Ptr<ResourceConcreteLocation> location;
    if (address.GetScheme() != ResourceAddress::eScheme_VHCache)
    {
        location = LocationOf(address);
        if (!location)
        {
            LogScriptError(L, "Create: no location for %s", text.c_str());
            return PushBool(L, false);
        }
        if (!ScriptMayWriteThrough(L, location, text.c_str()))
            return PushBool(L, false);
    }
    void* object = type->New();
    if (object == nullptr)
        return PushBool(L, false);
    String name = parsed.GetResourceName();
    PerformMetaOperation(object, type, nullptr, eMetaOpId_SetObjectName, nullptr, &name);
    if (!location)
    {
        HandleBase handle = cache->AddObject(address, object, type);
        if (handle.GetHandleObjectInfo() == nullptr)
            return PushBool(L, false);
        handle.GetHandleObjectInfo()->SetNonPurgable(true);
        return PushBool(L, true);
    }
    Ptr<DataStream> stream = location->Create(name, ResourceOpenMode::Write);
    const bool created = static_cast<bool>(stream);
    stream = nullptr;
    HandleBase handle = cache->AddObject(address, object, type);
    return PushBool(L, created && handle.GetHandleObjectInfo() != nullptr && handle.Save());
}

int luaSave(lua_State* L)
{
    const String text = ResourceArgumentText(L, 1);
    HandleBase handle = ResourceArgument(L, 1);
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    if (record == nullptr)
    {
        LogScriptNote(L, "Save: no resource %s", text.c_str());
        return PushBool(L, false);
    }
    Ptr<ResourceConcreteLocation> location = record->GetLocation();
    if (!ScriptMayWriteThrough(L, location, text.c_str()))
        return PushBool(L, false);
    return PushBool(L, record->Save());
}

int luaRevert(lua_State* L)
{
    const String text = ResourceArgumentText(L, 1);
    HandleBase handle = ResourceArgument(L, 1);
    String locationText;
    if (lua_gettop(L) == 2)
        LuaReadText(L, 2, locationText);
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    if (record == nullptr)
    {
        LogScriptNote(L, "Revert: no resource %s", text.c_str());
        return PushBool(L, false);
    }
    if (!locationText.empty())
    {
        const ResourceAddress address{ResourceAddressString(locationText, ResourceAddress::eScheme_Locator)};
        switch (address.GetScheme())
        {
        case ResourceAddress::eScheme_None:
        case ResourceAddress::eScheme_Locator:
        case ResourceAddress::eScheme_VHCache: return PushBool(L, false);
        default: break;
        }
        if (!ResourceConcreteLocationFindByAddress(address) && !LocationOf(address))
            return PushBool(L, false);
    }
    // The reload always reads from the record's own location.
    return PushBool(L, record->Reload());
}

int luaResourceCopy(lua_State* L)
{
    const String sourceText = ResourceArgumentText(L, 1);
    const String destText = ResourceArgumentText(L, 2);
    lua_settop(L, 0);
    const ResourceAddressString source(sourceText, ResourceAddress::eScheme_Locator);
    const ResourceAddressString dest(destText, ResourceAddress::eScheme_Locator);
    const ResourceAddress sourceAddress(source);
    const ResourceAddress destAddress(dest);
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (cache == nullptr || sourceAddress.IsEmpty() || destAddress.IsEmpty())
        return PushBool(L, false);
    Ptr<ResourceConcreteLocation> destLocation = LocationOf(destAddress);
    const bool toCache = destAddress.GetScheme() == ResourceAddress::eScheme_VHCache;
    if (TypeOfName(source.GetResourceName()) != nullptr)
    {
        if (!toCache && !ScriptMayWriteThrough(L, destLocation, destText.c_str()))
            return PushBool(L, false);
        HandleBase handle = cache->FindOrCreateFromString(source);
        return PushBool(L, handle.GetHandleObjectInfo() != nullptr && cache->CopyResource(handle, dest));
    }
    Ptr<ResourceConcreteLocation> sourceLocation = LocationOf(sourceAddress);
    if (sourceLocation && sourceLocation == destLocation &&
        sourceAddress.GetResourceName() == destAddress.GetResourceName())
        return PushBool(L, true);
    if (!sourceLocation || !destLocation || toCache)
        return PushBool(L, false);
    if (!ScriptMayWriteThrough(L, destLocation, destText.c_str()))
        return PushBool(L, false);
    Ptr<DataStream> from = sourceLocation->Open(sourceAddress.GetResourceName(), ResourceOpenMode::Read,
                                                ResourceDisposition::OpenExisting);
    Ptr<DataStream> to =
        from ? destLocation->Create(dest.GetResourceName(), ResourceOpenMode::Write) : Ptr<DataStream>();
    if (!from || !to)
        return PushBool(L, false);
    const uint64_t size = from->GetSize();
    return PushBool(L, from->CopyToStream(to, 0, 0, size) == size);
}

int luaResourceDelete(lua_State* L)
{
    const String text = ResourceArgumentText(L, 1);
    HandleBase handle = ResourceArgument(L, 1);
    lua_settop(L, 0);
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    const bool present =
        record != nullptr && (record->IsLoaded() || record->HasAsyncRequest() ||
                              ((record->mFlags & HandleObjectInfo::eFlag_LoadFailed) == 0 && record->Exists()));
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (!present || cache == nullptr)
    {
        LogScriptNote(L, "ResourceDelete: no resource %s", text.c_str());
        return PushBool(L, false);
    }
    Ptr<ResourceConcreteLocation> location = record->GetLocation();
    if (!ScriptMayWriteThrough(L, location, text.c_str()))
        return PushBool(L, false);
    return PushBool(L, cache->ReleaseHandleObject(handle));
}

int luaSavePrefs(lua_State* L)
{
    // The arguments stay in front of the result.
    bool (*save)() = GetScriptHostHooks().prefs.savePrefs;
    lua_pushboolean(L, save != nullptr && save());
    return lua_gettop(L);
}

int luaSaveAsJSON(lua_State* L)
{
    return PushBool(L, false);
}

int luaLoadFromJSONAndSaveAsResource(lua_State* L)
{
    return PushBool(L, false);
}
