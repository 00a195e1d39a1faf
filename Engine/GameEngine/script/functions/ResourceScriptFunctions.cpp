// Category 19: naming, testing, loading (at once or asynchronously, optionally making the calling
// script thread wait), keeping and unloading resources. Creating, saving, copying and deleting are in
// ResourceScriptFunctionsWrite.cpp, listings and address queries in ResourceScriptFunctionsQuery.cpp.

#include "script/functions/ResourceScriptFunctions.h"

#include "script/ScriptFunctionCategory.h"
#include "script/functions/ScriptFunctionUnits.h"
#include "script/host/ScriptError.h"
#include "script/host/ScriptObject.h"
#include "script/host/ScriptSleepHandler.h"
#include "script/host/ScriptThread.h"
#include "script/host/ScriptYield.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

#include "address/ResourceAddressString.h"
#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "core/math/SaturatingConvert.h"
#include "resources/AsyncLoadQueue.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/framer/ResourcePathPolicy.h"
#include "streams/Blowfish.h"

#include "lua.hpp"

#include <algorithm>
#include <cstdio>
#include <new>

String ResourceArgumentText(lua_State* L, int index)
{
    String text;
    LuaReadText(L, index, text);
    return text;
}

HandleBase ResourceArgument(lua_State* L, int index)
{
    HandleBase handle;
    GetHandleObjectInfoFromLua(handle, L, index);
    return handle;
}

bool ScriptMayWriteThrough(lua_State* L, const Ptr<ResourceConcreteLocation>& location, const char* what)
{
    if (IsWritableResourceLocation(location))
        return true;
    LogScriptNote(L, "%s: scripts may write only under the user and temporary folders", what);
    return false;
}

Ptr<ResourceConcreteLocation> ResolveScriptResourceLocation(const String& text, ResourceAddress& address)
{
    address = ResourceAddress{ResourceAddressString(text, ResourceAddress::eScheme_Locator)};
    if (!address.IsEmpty() && !address.IsFullyConcrete())
        address = address.Resolve();
    const ResourceAddress* parent = address.IsEmpty() ? nullptr : address.GetConcreteLocation();
    return parent != nullptr ? ResourceConcreteLocationFindByAddress(*parent) : Ptr<ResourceConcreteLocation>();
}

namespace
{
// Waits for the handle's record to lose its pending asynchronous request.
class LuaResourceWaitHandler : public ScriptSleepHandler
{
public:
    explicit LuaResourceWaitHandler(const HandleBase& handle) : mHandle(handle) {}
    void Update(lua_State*) override
    {
        const HandleObjectInfo* record = mHandle.GetHandleObjectInfo();
        if (record == nullptr || !record->HasAsyncRequest())
            mbDone = true;
    }
    void Abandon() override { mbDone = true; }

private:
    HandleBase mHandle;
};

bool HasPendingRequest(const HandleBase& handle)
{
    const HandleObjectInfo* record = handle.GetHandleObjectInfo();
    return record != nullptr && record->HasAsyncRequest();
}

// Makes the calling script thread wait while the record has a pending request; answers
// kScriptYield when it waits, else the function's result count (none).
int WaitWhilePending(lua_State* L, const HandleBase& handle)
{
    ScriptThread* thread = HasPendingRequest(handle) ? GetCurrentScriptThread(L) : nullptr;
    if (thread == nullptr)
        return 0;
    auto* handler = new (std::nothrow) LuaResourceWaitHandler(handle);
    if (handler == nullptr)
        return 0;
    thread->WaitOnHandler(handler);
    return kScriptYield;
}

// The object behind the record, loaded when it is not in memory; null when it cannot be had.
void* ObtainObject(const HandleBase& handle)
{
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    return record != nullptr ? record->GetHandleObjectPointer() : nullptr;
}

// Arguments 2 to 5 of the asynchronous loads, then the queueing.
void QueueFromArguments(lua_State* L, const HandleBase& handle)
{
    const int count = lua_gettop(L);
    const int32_t mode = count >= 2 ? std::clamp(LuaReadInt(L, 2), -1, 1) : 0;
    const float priority = count >= 3 ? LuaReadNumber(L, 3) : 0.0f;
    const float deadline = count >= 4 && !lua_isnil(L, 4) ? LuaReadNumber(L, 4) : -1.0f;
    // Scripts count batches from 1.
    const int32_t index = count >= 5 ? SaturatingFloatToInt32(static_cast<double>(LuaReadInt(L, 5)) - 1.0) : -1;
    AsyncLoadQueue* queue = AsyncLoadQueue::Get();
    if (queue != nullptr && handle.GetHandleObjectInfo() != nullptr)
        queue->QueueHandle(handle.GetHandleObjectInfo(), mode, priority, deadline, index);
}

int PushLoaded(lua_State* L, const HandleBase& handle, const char* text)
{
    if (handle.GetHandleObjectInfo() == nullptr || ObtainObject(handle) == nullptr)
    {
        LogScriptNote(L, "resource %s cannot be loaded", text);
        lua_settop(L, 0);
        lua_pushnil(L);
        return 1;
    }
    lua_settop(L, 0);
    return PushHandle(L, handle);
}

} // namespace

int luaResourceAdvancePreloadBatch(lua_State* L)
{
    const int32_t step = lua_gettop(L) >= 1 ? LuaReadInt(L, 1) : 1;
    lua_settop(L, 0);
    std::atomic<int32_t>& batch = HandleObjectInfo::smCurrentPreloadBatch;
    batch.store(SaturatingFloatToInt32(static_cast<double>(batch.load()) + step), std::memory_order_relaxed);
    return 0;
}

int luaResourceExists(lua_State* L)
{
    bool exists = false;
    if (lua_istable(L, 1))
    {
        // Any script object counts, whatever it holds.
        exists = static_cast<bool>(GetScriptObjectFromLua(L, 1, true));
    }
    else if (IsLuaSymbol(L, 1))
    {
        const Symbol name = GetSymbolFromLua(L, 1);
        Ptr<ResourceConcreteLocation> location = ResourceFindLocation(name);
        exists = location && location->HasResource(name);
    }
    else if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER)
    {
        const ResourceAddressString text(ResourceArgumentText(L, 1), ResourceAddress::eScheme_Locator);
        const ResourceAddress address(text);
        if (address.GetScheme() == ResourceAddress::eScheme_VHCache)
        {
            ObjCacheMgr* cache = ObjCacheMgr::Get();
            exists = cache != nullptr && cache->IsCached(address);
        }
        else if (!address.IsEmpty())
        {
            const Symbol name = address.GetResourceName();
            Ptr<ResourceConcreteLocation> location;
            if (address.GetScheme() == ResourceAddress::eScheme_Locator)
                location = ResourceFindLocation(name);
            else if (const ResourceAddress* parent = address.GetConcreteLocation())
                location = ResourceConcreteLocationFindByAddress(*parent);
            exists = location && location->HasResource(name);
        }
    }
    lua_settop(L, 0);
    lua_pushboolean(L, exists);
    return 1;
}

int luaLoad(lua_State* L)
{
    const String text = ResourceArgumentText(L, 1);
    const HandleBase handle = ResourceArgument(L, 1);
    return PushLoaded(L, handle, text.c_str());
}

int luaLoadWithEncryptionKey(lua_State* L)
{
    const String text = ResourceArgumentText(L, 1);
    const HandleBase handle = ResourceArgument(L, 1);
    String key;
    const bool keyed = lua_gettop(L) >= 2 && LuaReadText(L, 2, key);
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    if (record != nullptr && record->GetObject() == nullptr)
    {
        Ptr<Blowfish> cipher = keyed ? Ptr<Blowfish>(new Blowfish(key.c_str())) : Blowfish::GetGlobal();
        if (cipher)
        {
            record->MarkForLoad();
            record->Load(cipher.Get());
        }
    }
    return PushLoaded(L, handle, text.c_str());
}

int luaLoadAsync(lua_State* L)
{
    const HandleBase handle = ResourceArgument(L, 1);
    QueueFromArguments(L, handle);
    lua_settop(L, 0);
    return 0;
}

// The wait steps hold the handle; the script functions that yield after them hold nothing.
int TakeLoadAsyncWait(lua_State* L)
{
    const HandleBase handle = ResourceArgument(L, 1);
    QueueFromArguments(L, handle);
    lua_settop(L, 0);
    return WaitWhilePending(L, handle);
}

int TakeResourceWait(lua_State* L)
{
    const HandleBase handle = ResourceArgument(L, 1);
    lua_settop(L, 0);
    return WaitWhilePending(L, handle);
}

int luaLoadAsyncAndWait(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeLoadAsyncWait);
}

int luaWaitForResource(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeResourceWait);
}

int lua_LoadAsync(lua_State* L)
{
    const HandleBase handle = ResourceArgument(L, 1);
    const float priority = lua_gettop(L) >= 2 ? LuaReadNumber(L, 2) : 0.0f;
    lua_settop(L, 0);
    AsyncLoadQueue* queue = AsyncLoadQueue::Get();
    if (queue != nullptr && handle.GetHandleObjectInfo() != nullptr)
        queue->QueueHandle(handle.GetHandleObjectInfo(), -1, priority, -1.0f, -1);
    return 0;
}

int luaPreLoad(lua_State* L)
{
    const HandleBase handle = ResourceArgument(L, 1);
    LuaReadNumber(L, 2);
    lua_settop(L, 0);
    lua_pushboolean(L, handle.GetHandleObjectInfo() != nullptr);
    return 1;
}

int luaPreloadAsync(lua_State* L)
{
    const HandleBase handle = ResourceArgument(L, 1);
    LuaReadNumber(L, 2);
    lua_settop(L, 0);
    lua_pushboolean(L, handle.GetHandleObjectInfo() != nullptr);
    return 1;
}

int luaResourceIsLoaded(lua_State* L)
{
    const HandleBase handle = ResourceArgument(L, 1);
    lua_settop(L, 0);
    lua_pushboolean(L, handle.IsLoaded());
    return 1;
}

int luaUnloadAll(lua_State* L)
{
    lua_settop(L, 0);
    if (ObjCacheMgr* cache = ObjCacheMgr::Get())
        cache->FlushCache();
    return 0;
}

int luaUnload(lua_State* L)
{
    const String text = ResourceArgumentText(L, 1);
    const HandleBase handle = ResourceArgument(L, 1);
    lua_settop(L, 0);
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (cache == nullptr || !cache->UnloadHandle(handle))
        LogScriptNote(L, "resource %s could not be unloaded", text.c_str());
    return 0;
}

int luaResourceSetNonPurgable(lua_State* L)
{
    const String text = ResourceArgumentText(L, 1);
    const HandleBase handle = ResourceArgument(L, 1);
    const bool set = LuaReadBool(L, 2);
    lua_settop(L, 0);
    if (ObtainObject(handle) == nullptr)
    {
        LogScriptNote(L, "resource %s cannot be loaded", text.c_str());
        return 0;
    }
    handle.GetHandleObjectInfo()->SetNonPurgable(set);
    return 0;
}

namespace
{
const ScriptFunctionEntry kResourceEntries[] = {
    {"ResourceAdvancePreloadBatch", &luaResourceAdvancePreloadBatch},
    {"ResourceOpenUser", &luaResourceOpenUser},
    {"ResourceLocationGetSymbols", &luaResourceLocationGetSymbols},
    {"ResourceLocationGetNames", &luaResourceLocationGetNames},
    {"ResourceGetSymbols", &luaResourceGetSymbols},
    {"ResourceGetNames", &luaResourceGetNames},
    {"ResourceLoadManifest", &luaResourceLoadManifest},
    {"ResourceSaveManifest", &luaResourceSaveManifest},
    {"ResourceGetName", &luaResourceGetName},
    {"ResourcePrintLocations", &luaResourcePrintLocations},
    {"ResourceGetURL", &luaResourceGetURL},
    {"ResourceGetURLAsLocal", &luaResourceGetURLAsLocal},
    {"ResourceResolveURLToConcrete", &luaResourceResolveURLToConcrete},
    {"ResourceAddressGetResourceName", &luaResourceAddressGetResourceName},
    {"ResourceResolveAddressToConcreteLocationID", &luaResourceResolveAddressToConcreteLocationID},
    {"ResourceGetLoadingCall", &luaResourceGetLoadingCall},
    {"ResourceSetLoadingCall", &luaResourceSetLoadingCall},
    {"SavePrefs", &luaSavePrefs},
    {"SaveAsJSON", &luaSaveAsJSON},
    {"LoadFromJSONAndSaveAsResource", &luaLoadFromJSONAndSaveAsResource},
    {"Save", &luaSave},
    {"ResourceDelete", &luaResourceDelete},
    {"ResourceCopy", &luaResourceCopy},
    {"Revert", &luaRevert},
    {"ResourceSetNonPurgable", &luaResourceSetNonPurgable},
    {"Unload", &luaUnload},
    {"UnloadAll", &luaUnloadAll},
    {"ResourceIsLoaded", &luaResourceIsLoaded},
    {"PreloadAsync", &luaPreloadAsync},
    {"PreLoad", &luaPreLoad},
    {"LoadWithEncryptionKey", &luaLoadWithEncryptionKey},
    {"_LoadAsync", &lua_LoadAsync},
    {"WaitForResource", &luaWaitForResource},
    {"LoadAsyncAndWait", &luaLoadAsyncAndWait},
    {"LoadAsync", &luaLoadAsync},
    {"Load", &luaLoad},
    {"ResourceExists", &luaResourceExists},
    {"Create", &luaCreate},
};
} // namespace

extern const ScriptFunctionCategory kResourceScriptFunctions = {19, nullptr, kResourceEntries,
                                                                sizeof(kResourceEntries) / sizeof(kResourceEntries[0])};
