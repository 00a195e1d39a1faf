// Category 6, the event-log functions. Everything here runs on the main thread; the stores, the
// storages and the session log keep their own locks. Failures answer nil, false or nothing without
// console text.

#include "network/eventlog/EventLogScriptFunctions.h"

#include "address/ResourceAddress.h"
#include "address/ResourceAddressString.h"
#include "core/diag/EventLogger.h"
#include "core/diag/EventLoggerEvent.h"
#include "core/math/SaturatingConvert.h"
#include "core/thread/FrameTimer.h"
#include "meta/MetaClassDescription.h"
#include "network/eventlog/EventLogStores.h"
#include "network/eventlog/SessionEventLog.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/eventstorage/EventLogQuery.h"
#include "resources/eventstorage/EventStorage.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

#include "lua.hpp"

#include <cstdint>
#include <new>
#include <set>

namespace
{

constexpr int32_t kScriptValueLevel = 10;

// The values of a table read as texts (numbers give their text form) and hashed; keys ignored.
Set<Symbol> ReadTagTable(lua_State* L, int index)
{
    Set<Symbol> tags;
    if (!lua_istable(L, index))
        return tags;
    lua_pushnil(L);
    while (lua_next(L, index) != 0)
    {
        String text;
        if (LuaReadText(L, -1, text))
            tags.insert(Symbol(text));
        lua_pop(L, 1);
    }
    return tags;
}

// A number gives a double value, anything else the text value of its Symbol (both of level 10).
EventValue ReadEventValue(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TNUMBER)
        return EventValue::MakeDouble(lua_tonumber(L, index), kScriptValueLevel);
    return EventValue::MakeSymbol(GetSymbolFromLua(L, index), kScriptValueLevel);
}

void PushEventValue(lua_State* L, const EventValue& value)
{
    switch (value.mKind)
    {
    case EventValue::eKind_Symbol:
    {
        Symbol symbol;
        symbol.SetCRC(value.mSymbol);
        PushSymbol(L, symbol);
        break;
    }
    case EventValue::eKind_Int: lua_pushinteger(L, static_cast<lua_Integer>(value.mInt)); break;
    case EventValue::eKind_Double: lua_pushnumber(L, static_cast<float>(value.mDouble)); break;
    default: lua_pushnil(L); break;
    }
}

// The storage of an argument, loaded on demand (null when it cannot be had).
EventStorage* ReadStorage(lua_State* L, int index, Handle<EventStorage>& handle)
{
    GetHandleFromLua(handle, L, index);
    if (HandleObjectInfo* record = handle.GetHandleObjectInfo())
    {
        record->TouchFrame();
        record->EnsureLoaded();
    }
    return handle.GetObject();
}

// An id argument as an unsigned 32-bit number (-1 wraps to the largest).
uint32_t ReadEventID(lua_State* L, int index)
{
    const int64_t id = lua_type(L, index) == LUA_TNUMBER ? SaturatingFloatToInt64(lua_tonumber(L, index)) : 0;
    return static_cast<uint32_t>(id);
}

// A new empty storage in the object cache under the name with the extension "estore", as a
// "vhcache" resource; a record already made for that name is reused rather than listed twice.
Handle<EventStorage> CachedStorage(const String& name)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (cache == nullptr)
        return Handle<EventStorage>();
    String fileName = name;
    fileName.SetExtension("estore");
    const ResourceAddress address(ResourceAddressString(fileName, ResourceAddress::eScheme_VHCache));
    MetaClassDescription* type = GetMetaClassDescription<EventStorage>();
    HandleBase found = cache->Find(address);
    if (HandleObjectInfo* record = found.GetHandleObjectInfo())
    {
        if (record->GetType() == type && record->GetHandleObjectPointer() != nullptr)
            return Handle<EventStorage>(record);
    }
    auto* storage = new (std::nothrow) EventStorage(nullptr);
    if (storage == nullptr)
        return Handle<EventStorage>();
    storage->mName = fileName;
    return Handle<EventStorage>(cache->AddObject(address, storage, type).GetHandleObjectInfo());
}

int luaEventLogCreate(lua_State* L)
{
    const int count = lua_gettop(L);
    String name;
    LuaReadText(L, 1, name);
    if (EventLogStores::Find(SessionEventLog::BuildLogName(name)).Get() != nullptr)
    {
        lua_settop(L, 0);
        return 0;
    }
    const Set<Symbol> tags = ReadTagTable(L, 2);
    Handle<EventStorage> storage;
    if (count >= 3)
    {
        EventStorage* loaded = ReadStorage(L, 3, storage);
        if (loaded == nullptr)
        {
            lua_settop(L, 0);
            return 0;
        }
        if (count >= 4)
            loaded->mEventStoragePageSize = LuaReadInt(L, 4);
    }
    else
        storage = CachedStorage(name);
    lua_settop(L, 0);
    if (storage.GetHandleObjectInfo() != nullptr)
        EventLogStores::Create(name, storage, tags, tags);
    return 0;
}

int luaEventLogActive(lua_State* L)
{
    const String name = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    lua_pushboolean(L, EventLogStores::Find(name).Get() != nullptr);
    return 1;
}

int luaEventLogRemove(lua_State* L)
{
    const String name = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    EventLogStores::Remove(name);
    return 0;
}

int luaEventLogAddTags(lua_State* L)
{
    const String name = LuaTextArgument(L, 1);
    const Set<Symbol> eventTags = ReadTagTable(L, 2);
    const Set<Symbol> keyTags = ReadTagTable(L, 3);
    lua_settop(L, 0);
    if (Ptr<EventLog_Store> store = EventLogStores::Find(name); store.Get() != nullptr)
        store->AddTags(eventTags, keyTags);
    return 0;
}

int luaEventLogGetActiveSessionLogName(lua_State* L)
{
    lua_settop(L, 0);
    const String name = SessionEventLog::BuildLogName(String(SessionEventLog::kSessionBaseName));
    if (EventLogStores::Find(name).Get() != nullptr)
        lua_pushlstring(L, name.c_str(), name.length());
    else
        lua_pushnil(L);
    return 1;
}

int luaGetSessionEventLogName(lua_State* L)
{
    const String name = SessionEventLog::BuildLogName(LuaTextArgument(L, 1));
    lua_settop(L, 0);
    lua_pushlstring(L, name.c_str(), name.length());
    return 1;
}

int luaCreateSessionEventLog(lua_State* L)
{
    const String name = LuaTextArgument(L, 1);
    const Set<Symbol> eventTags = ReadTagTable(L, 2);
    const Set<Symbol> keyTags = ReadTagTable(L, 3);
    lua_settop(L, 0);
    SessionEventLog* session = GetSessionEventLog();
    lua_pushboolean(L, session != nullptr && session->Create(name, eventTags, keyTags));
    return 1;
}

int luaCreateEventLogEvent(lua_State* L)
{
    const String key = LuaTextArgument(L, 1);
    const bool addTime = lua_toboolean(L, 3) != 0;
    EventLogger::BeginEvent("Engine/GameEngine/LuaEventLog", __LINE__);
    if (addTime)
        EventLogger::AddValue(Symbol("Time"), static_cast<double>(FrameTimer::GetGameClock()), kScriptValueLevel,
                              eEventMerge_Collect);
    if (lua_isnumber(L, 2))
        EventLogger::AddValue(Symbol(key), static_cast<double>(lua_tonumber(L, 2)), kScriptValueLevel,
                              eEventMerge_Collect);
    else
        EventLogger::AddValue(Symbol(key), GetSymbolFromLua(L, 2), kScriptValueLevel, eEventMerge_Collect);
    EventLogger::EndEvent();
    lua_settop(L, 0);
    return 0;
}

int luaUploadEventLog(lua_State* L)
{
    const String name = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    EventLogStores::Upload(name, false, false);
    return 0;
}

int luaUploadEventLogResource(lua_State* L)
{
    const String name = LuaTextArgument(L, 1);
    Handle<EventStorage> storage;
    const bool loaded = ReadStorage(L, 2, storage) != nullptr;
    lua_settop(L, 0);
    lua_pushboolean(L, loaded && EventLog_Store::UploadResource(name, storage, false, false));
    return 1;
}

int luaForceEventLogFlushPage(lua_State* L)
{
    const String name = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    Ptr<EventLog_Store> store = EventLogStores::Find(name);
    if (store.Get() == nullptr)
        return 0;
    if (EventStorage* storage = store->GetStorage())
        storage->ForceFlushPage();
    return 0;
}

// Two names for each of the session log's switches and passes.
int SetUploadsEnabled(lua_State* L)
{
    const bool enabled = lua_toboolean(L, 1) != 0;
    lua_settop(L, 0);
    if (SessionEventLog* session = GetSessionEventLog())
        session->SetEnabled(enabled);
    return 0;
}

int ProcessUploads(lua_State* L)
{
    const bool noSend = lua_toboolean(L, 1) != 0;
    lua_settop(L, 0);
    SessionEventLog* session = GetSessionEventLog();
    lua_pushboolean(L, session != nullptr && session->ProcessUploads(noSend));
    return 1;
}

int luaSessionLogUploadSetEnabled(lua_State* L)
{
    return SetUploadsEnabled(L);
}

int luaSetEventLogUploadEnable(lua_State* L)
{
    return SetUploadsEnabled(L);
}

int luaSessionLogProcess(lua_State* L)
{
    return ProcessUploads(L);
}

int luaProcessLogsForUpload(lua_State* L)
{
    return ProcessUploads(L);
}

int luaRegisterEventLogForUpload(lua_State* L)
{
    const String name = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    SessionEventLog* session = GetSessionEventLog();
    lua_pushboolean(L, session != nullptr && session->RegisterForUpload(name));
    return 1;
}

// One query item: a tag and, unless it matches every value of the tag, a value; ordered by tag,
// then the any-value item, then kind and payload.
struct QueryItem
{
    Symbol tag;
    bool anyValue = true;
    EventValue value;

    bool Matches(const EventValue& stored) const { return anyValue || value.Equals(stored); }
    friend bool operator<(const QueryItem& a, const QueryItem& b)
    {
        if (a.tag != b.tag)
            return a.tag < b.tag;
        if (a.anyValue != b.anyValue)
            return a.anyValue;
        if (a.anyValue)
            return false;
        if (a.value.mKind != b.value.mKind)
            return a.value.mKind < b.value.mKind;
        if (a.value.mKind == EventValue::eKind_Double)
            return a.value.mDouble < b.value.mDouble;
        return a.value.mSymbol < b.value.mSymbol;
    }
};

std::set<QueryItem> ReadQueryItems(lua_State* L, int index)
{
    std::set<QueryItem> items;
    if (!lua_istable(L, index))
        return items;
    lua_pushnil(L);
    while (lua_next(L, index) != 0)
    {
        const int item = lua_gettop(L);
        if (lua_istable(L, item))
        {
            QueryItem read;
            lua_getfield(L, item, "tag");
            read.tag = GetSymbolFromLua(L, -1);
            lua_getfield(L, item, "data");
            if (!lua_isnil(L, -1))
            {
                read.anyValue = false;
                read.value = ReadEventValue(L, lua_gettop(L));
            }
            lua_pop(L, 2);
            items.insert(read);
        }
        lua_pop(L, 1);
    }
    return items;
}

void SetField(lua_State* L, const char* key)
{
    lua_setfield(L, -2, key);
}

int luaQueryEventLog(lua_State* L)
{
    Handle<EventStorage> handle;
    EventStorage* storage = ReadStorage(L, 1, handle);
    const std::set<QueryItem> items = ReadQueryItems(L, 2);
    lua_settop(L, 0);
    lua_newtable(L);
    if (storage == nullptr)
        return 1;
    int hit = 0;
    for (EventLogQuery query = storage->BeginQuery(); !query.IsEnd(); query.Next())
    {
        const EventLoggerEvent* event = query.GetEvent();
        for (const QueryItem& item : items)
        {
            const EventKeyGroup* group = event->FindKey(item.tag);
            for (const EventValue* value = group != nullptr ? group->mpFirstValue : nullptr; value != nullptr;
                 value = value->mpNext)
            {
                if (!item.Matches(*value))
                    continue;
                lua_newtable(L);
                lua_pushinteger(L, static_cast<lua_Integer>(static_cast<uint32_t>(event->mEventID)));
                SetField(L, "id");
                PushSymbol(L, item.tag);
                SetField(L, "tag");
                PushEventValue(L, *value);
                SetField(L, "data");
                lua_rawseti(L, 1, ++hit);
            }
        }
    }
    return 1;
}

int luaGetLastEventLogEvent(lua_State* L)
{
    HandleBase handle;
    GetHandleObjectInfoFromLua(handle, L, 1);
    lua_settop(L, 0);
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    if (record == nullptr || record->GetType() != GetMetaClassDescription<EventStorage>())
    {
        lua_pushnil(L);
        return 1;
    }
    record->TouchFrame();
    record->EnsureLoaded();
    auto* storage = static_cast<EventStorage*>(record->GetHandleObjectPointer());
    EventLogQuery last = storage != nullptr ? storage->GetLastEvent() : EventLogQuery();
    if (last.IsEnd())
    {
        lua_pushnil(L);
        return 1;
    }
    const EventLoggerEvent* event = last.GetEvent();
    lua_newtable(L);
    lua_pushinteger(L, static_cast<lua_Integer>(static_cast<uint32_t>(event->mEventID)));
    SetField(L, "id");
    lua_newtable(L);
    int entry = 0;
    for (const EventKeyGroup* group = event->mpFirstGroup; group != nullptr; group = group->mpNext)
    {
        for (const EventValue* value = group->mpFirstValue; value != nullptr; value = value->mpNext)
        {
            lua_newtable(L);
            PushSymbol(L, group->mKey);
            SetField(L, "tag");
            PushEventValue(L, *value);
            SetField(L, "data");
            lua_rawseti(L, -2, ++entry);
        }
    }
    SetField(L, "data");
    return 1;
}

int luaDeleteEventsInRange(lua_State* L)
{
    Handle<EventStorage> handle;
    EventStorage* storage = ReadStorage(L, 1, handle);
    const uint32_t first = ReadEventID(L, 2);
    const uint32_t last = lua_isnoneornil(L, 3) ? UINT32_MAX : ReadEventID(L, 3);
    lua_settop(L, 0);
    if (storage != nullptr)
        storage->DeleteEventsInRange(first, last);
    return 0;
}

int luaDeleteAllEventsAfterEvent(lua_State* L)
{
    Handle<EventStorage> handle;
    EventStorage* storage = ReadStorage(L, 1, handle);
    const Symbol tag = GetSymbolFromLua(L, 2);
    const EventValue marker = ReadEventValue(L, 3);
    const bool inclusive = lua_toboolean(L, 4) != 0;
    lua_settop(L, 0);
    if (storage == nullptr)
        return 0;
    bool found = false;
    uint32_t markerID = 0;
    for (EventLogQuery query = storage->BeginQuery(); !query.IsEnd() && !found; query.Next())
    {
        const EventLoggerEvent* event = query.GetEvent();
        const EventKeyGroup* group = event->FindKey(tag);
        if (group != nullptr && group->FindValue(marker) != nullptr)
        {
            found = true;
            markerID = static_cast<uint32_t>(event->mEventID);
        }
    }
    if (!found)
        return 0;
    const uint32_t first = inclusive ? markerID : markerID + 1;
    if (first != 0)
        storage->DeleteEventsInRange(first, UINT32_MAX);
    return 0;
}

// In the order of the script interface's list.
const ScriptFunctionEntry kEventLogScriptFunctionEntries[] = {
    {"CreateSessionEventLog", &luaCreateSessionEventLog},
    {"GetSessionEventLogName", &luaGetSessionEventLogName},
    {"SetEventLogUploadEnable", &luaSetEventLogUploadEnable},
    {"RegisterEventLogForUpload", &luaRegisterEventLogForUpload},
    {"ProcessLogsForUpload", &luaProcessLogsForUpload},
    {"ForceEventLogFlushPage", &luaForceEventLogFlushPage},
    {"DeleteAllEventsAfterEvent", &luaDeleteAllEventsAfterEvent},
    {"DeleteEventsInRange", &luaDeleteEventsInRange},
    {"GetLastEventLogEvent", &luaGetLastEventLogEvent},
    {"QueryEventLog", &luaQueryEventLog},
    {"SessionLogProcess", &luaSessionLogProcess},
    {"SessionLogUploadSetEnabled", &luaSessionLogUploadSetEnabled},
    {"CreateEventLogEvent", &luaCreateEventLogEvent},
    {"UploadEventLog", &luaUploadEventLog},
    {"UploadEventLogResource", &luaUploadEventLogResource},
    {"EventLogCreate", &luaEventLogCreate},
    {"EventLogAddTags", &luaEventLogAddTags},
    {"EventLogRemove", &luaEventLogRemove},
    {"EventLogActive", &luaEventLogActive},
    {"EventLogGetActiveSessionLogName", &luaEventLogGetActiveSessionLogName},
};

const ScriptFunctionCategory kEventLogScriptFunctions = {
    6, nullptr, kEventLogScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kEventLogScriptFunctionEntries) / sizeof(kEventLogScriptFunctionEntries[0]))};

} // namespace

bool ContributeEventLogScriptFunctions()
{
    return AddScriptFunctionContribution(kEventLogScriptFunctions);
}

void RemoveEventLogScriptFunctions()
{
    RemoveScriptFunctionContribution(kEventLogScriptFunctions);
}
