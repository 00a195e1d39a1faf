// Category 62, the functions over the network resources: cached objects uploaded as JSON documents,
// downloads of the service's documents, and the downloaded documents turned into text, objects or
// property sets. Everything here runs on the main thread; a download's completion comes back as a
// queued script call.

#include "network/NetworkResourceScriptFunctions.h"

#include "address/ResourceAddressString.h"
#include "address/ResourceConcreteLocation.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "network/NetworkResources.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/functions/ResourceScriptFunctions.h"
#include "script/host/QueuedScriptCall.h"
#include "script/host/ScriptError.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"
#include "streams/DataStream.h"

#include "lua.hpp"

#include <new>

namespace
{

// The callback's name travels to the download's completion on the pool worker.
void OnScriptDownloadComplete(const NetworkResourceSet&, const String& error, void* userData)
{
    String* callback = static_cast<String*>(userData);
    auto* call = new (std::nothrow) QueuedScriptCall(*callback);
    delete callback;
    if (call == nullptr)
        return;
    const bool success = error.empty();
    bool queued = call->AddArgument(&success, GetMetaClassDescription<bool>());
    if (queued && !success)
        queued = call->AddArgument(&error, GetMetaClassDescription<String>());
    if (!queued || !QueueScriptCall(call))
        delete call;
}

int luaDownloadDocumentsFromServer(lua_State* L)
{
    String callback;
    LuaReadText(L, 1, callback);
    Set<String> names;
    if (lua_istable(L, 2))
    {
        lua_pushnil(L);
        while (lua_next(L, 2) != 0)
        {
            String name;
            LuaReadText(L, -1, name);
            names.insert(name);
            lua_pop(L, 1);
        }
    }
    lua_settop(L, 0);
    NetworkResources* manager = GetNetworkResources();
    if (manager == nullptr)
        return 0;
    String* context = callback.empty() ? nullptr : new (std::nothrow) String(callback);
    manager->DownloadDocuments(&names, context != nullptr ? &OnScriptDownloadComplete : nullptr, context);
    return 0;
}

int luaDownloadDocumentRetrieve(lua_State* L)
{
    String name;
    LuaReadText(L, 1, name);
    lua_settop(L, 0);
    NetworkResources* manager = GetNetworkResources();
    String text;
    if (manager == nullptr || !manager->RetrieveDocument(text, name, true))
    {
        LogScriptError(L, "DownloadDocumentRetrieve: no downloaded document %s", name.c_str());
        lua_pushnil(L);
        return 1;
    }
    lua_pushlstring(L, text.c_str(), text.length());
    return 1;
}

int PushSavedResult(lua_State* L, bool value)
{
    lua_settop(L, 0);
    lua_pushboolean(L, value);
    return 1;
}

int luaSaveDownloadedDocumentAsPropertySet(lua_State* L)
{
    String name;
    String text;
    LuaReadText(L, 1, name);
    LuaReadText(L, 2, text);
    lua_settop(L, 0);
    const ResourceAddressString parsed(text, ResourceAddress::eScheme_VHCache);
    const ResourceAddress address(parsed);
    if (address.GetScheme() == ResourceAddress::eScheme_None || address.GetScheme() == ResourceAddress::eScheme_Locator)
    {
        LogScriptError(L, "SaveDownloadedDocumentAsPropertySet: %s names no place for the set", text.c_str());
        return PushSavedResult(L, false);
    }
    NetworkResources* manager = GetNetworkResources();
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (manager == nullptr || cache == nullptr || !manager->HasResource(name, false))
    {
        LogScriptError(L, "SaveDownloadedDocumentAsPropertySet: no downloaded document %s", name.c_str());
        return PushSavedResult(L, false);
    }
    // Only folders under the user and temporary roots take a script's writes.
    Ptr<ResourceConcreteLocation> location;
    if (address.GetScheme() != ResourceAddress::eScheme_VHCache)
    {
        const ResourceAddress* parent = address.GetConcreteLocation();
        location = parent != nullptr ? ResourceConcreteLocationFindByAddress(*parent) : nullptr;
        if (!location)
        {
            LogScriptError(L, "SaveDownloadedDocumentAsPropertySet: no location for %s", text.c_str());
            return PushSavedResult(L, false);
        }
        if (!ScriptMayWriteThrough(L, location, text.c_str()))
            return PushSavedResult(L, false);
    }
    if (cache->IsCached(address))
    {
        HandleBase old = cache->Find(address);
        cache->UnloadHandle(old);
        if (ObjCacheMgr::IsOnlyTableReference(old))
            cache->ReleaseHandle(old);
    }
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    auto* set = static_cast<PropertySet*>(type->New());
    if (set == nullptr)
        return PushSavedResult(L, false);
    String setName = parsed.GetResourceName();
    PerformMetaOperation(set, type, nullptr, eMetaOpId_SetObjectName, nullptr, &setName);
    Ptr<PropertySet> target(set);
    manager->SaveDocumentAsPropertySet(target, name, true);
    if (!location)
    {
        HandleBase handle = cache->AddObject(address, set, type);
        if (handle.GetHandleObjectInfo() != nullptr)
            handle.GetHandleObjectInfo()->SetNonPurgable(true);
        return PushSavedResult(L, true);
    }
    Ptr<DataStream> stream = location->Create(setName, ResourceOpenMode::Write);
    const bool created = static_cast<bool>(stream);
    stream = nullptr;
    HandleBase handle = cache->AddObject(address, set, type);
    if (created && handle.GetHandleObjectInfo() != nullptr)
        handle.Save();
    return PushSavedResult(L, true);
}

int luaSerializeDownloadedObject(lua_State* L)
{
    HandleBase handle;
    GetHandleObjectInfoFromLua(handle, L, 1);
    String name;
    LuaReadText(L, 2, name);
    lua_settop(L, 0);
    NetworkResources* manager = GetNetworkResources();
    if (manager == nullptr || !manager->SerializeDownloadedObject(handle, name, true))
        LogScriptError(L, "SerializeDownloadedObject: the document %s was not read", name.c_str());
    return 0;
}

int luaUploadPendingObjectsToServer(lua_State* L)
{
    lua_settop(L, 0);
    if (NetworkResources* manager = GetNetworkResources())
        manager->UploadPendingObjects(nullptr, nullptr);
    return 0;
}

int luaUploadCachedObjectToServer(lua_State* L)
{
    HandleBase handle;
    GetHandleObjectInfoFromLua(handle, L, 1);
    String name;
    LuaReadText(L, 2, name);
    const bool defer = lua_toboolean(L, 3) != 0;
    const String text = ResourceArgumentText(L, 1);
    lua_settop(L, 0);
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    if (record == nullptr || record->GetHandleObjectPointer() == nullptr)
    {
        LogScriptError(L, "UploadCachedObjectToServer: no object for %s", text.c_str());
        return 0;
    }
    if (NetworkResources* manager = GetNetworkResources())
        manager->UploadCachedObject(handle, name, defer, nullptr, nullptr);
    return 0;
}

// In the order of the script interface's list.
const ScriptFunctionEntry kNetworkResourceScriptFunctionEntries[] = {
    {"DownloadDocumentsFromServer", &luaDownloadDocumentsFromServer},
    {"DownloadDocumentRetrieve", &luaDownloadDocumentRetrieve},
    {"SaveDownloadedDocumentAsPropertySet", &luaSaveDownloadedDocumentAsPropertySet},
    {"SerializeDownloadedObject", &luaSerializeDownloadedObject},
    {"UploadPendingObjectsToServer", &luaUploadPendingObjectsToServer},
    {"UploadCachedObjectToServer", &luaUploadCachedObjectToServer},
};

const ScriptFunctionCategory kNetworkResourceScriptFunctions = {
    62, nullptr, kNetworkResourceScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kNetworkResourceScriptFunctionEntries) /
                         sizeof(kNetworkResourceScriptFunctionEntries[0]))};

} // namespace

bool ContributeNetworkResourceScriptFunctions()
{
    return AddScriptFunctionContribution(kNetworkResourceScriptFunctions);
}

void RemoveNetworkResourceScriptFunctions()
{
    RemoveScriptFunctionContribution(kNetworkResourceScriptFunctions);
}
