#include "network/eventlog/EventLogStores.h"

#include <new>

#include "core/diag/EventLogger.h"
#include "core/diag/EventLoggerEvent.h"
#include "resources/HandleObjectInfo.h"

namespace
{
EventLogStores::StoreMap* gStores = nullptr;

// Saves the storage with its current page inline; a waiting page is written first so that its
// flush, which rewrites the store without the current page, cannot come after.
void SaveStoreForShutdown(EventLog_Store& store)
{
    if (EventStorage* storage = store.GetStorage())
        storage->WaitForFlush();
    HandleLock<EventStorage> handle = store.GetStorageHandle();
    if (!handle.IsEmpty())
        handle.Save();
    if (EventStorage* storage = store.GetStorage())
        storage->WaitForSave();
}

void DeleteStore(Ptr<EventLog_Store>& entry)
{
    EventLog_Store* store = entry.Get();
    entry = nullptr;
    delete store;
}
} // namespace

EventLog_Store::~EventLog_Store()
{
    if (EventStorage* storage = GetStorage())
        storage->FlushPage(true);
    mhStorage.Clear();
}

int32_t EventLog_Store::OnImmediateValue(EventLoggerEvent*, EventValue*)
{
    return 1;
}

void EventLog_Store::Update()
{
    if (EventStorage* storage = GetStorage())
        storage->FlushPage(false);
}

EventStorage* EventLog_Store::GetStorage() const
{
    return mhStorage.IsEmpty() ? nullptr : mhStorage.GetObject();
}

void EventLog_Store::SetStorage(const Handle<EventStorage>& storage)
{
    mhStorage = storage;
    GetStorage();
}

int32_t EventLog_Store::AddEvent(EventLoggerEvent* event)
{
    EventStorage* storage = GetStorage();
    if (storage == nullptr || event == nullptr)
        return 1;
    if (mEventFilter.AdmitsEvent(*event))
        storage->AddEvent(mKeyFilter, *event);
    storage->ForgetEventID(static_cast<uint32_t>(event->mEventID));
    return 1;
}

void EventLog_Store::AddTags(const Set<Symbol>& eventTags, const Set<Symbol>& keyTags)
{
    for (const Symbol& tag : eventTags)
        mEventFilter.AddTag(tag);
    for (const Symbol& tag : keyTags)
        mKeyFilter.AddTag(tag);
}

namespace EventLogStores
{
void Initialize()
{
    if (gStores == nullptr)
        gStores = new (std::nothrow) StoreMap();
}

void Shutdown()
{
    if (gStores == nullptr)
        return;
    for (auto& [name, store] : *gStores)
    {
        if (store.Get() != nullptr)
            SaveStoreForShutdown(*store);
        DeleteStore(store);
    }
    delete gStores;
    gStores = nullptr;
}

bool IsInitialized()
{
    return gStores != nullptr;
}

StoreMap* GetEventLogStores()
{
    return gStores;
}

bool Create(const String& name, const Handle<EventStorage>& storage, const Set<Symbol>& eventTags,
            const Set<Symbol>& keyTags)
{
    if (gStores == nullptr)
        return false;
    // An earlier store of the name would otherwise go on receiving events with no way to reach it.
    if (gStores->find(name) != gStores->end())
        Remove(name);
    auto* store = new (std::nothrow) EventLog_Store();
    if (store == nullptr)
        return false;
    store->SetStorage(storage);
    store->AddTags(eventTags, keyTags);
    (*gStores)[name] = Ptr<EventLog_Store>(store);
    return true;
}

Ptr<EventLog_Store> Find(const String& name)
{
    if (gStores == nullptr)
        return Ptr<EventLog_Store>();
    auto found = gStores->find(name);
    return found != gStores->end() ? found->second : Ptr<EventLog_Store>();
}

bool Remove(const String& name)
{
    if (gStores == nullptr)
        return true;
    auto found = gStores->find(name);
    if (found == gStores->end())
        return true;
    EventLogger::SuspendEvents();
    Ptr<EventLog_Store> store = found->second;
    if (store.Get() != nullptr && store->GetStorage() != nullptr)
    {
        if (HandleObjectInfo* record = store->GetStorageHandle().GetHandleObjectInfo())
            record->SetNonPurgable(false);
    }
    gStores->erase(found);
    DeleteStore(store);
    EventLogger::ResumeEvents();
    return true;
}
} // namespace EventLogStores
