#include "network/eventlog/EventLogStores.h"

#include <new>

#include "address/ResourceAddressString.h"
#include "address/ResourceConcreteLocation.h"
#include "core/diag/EventLogger.h"
#include "core/diag/EventLoggerEvent.h"
#include "network/NetworkResources.h"
#include "network/eventlog/EventLogUploadFiles.h"
#include "resources/HandleObjectInfo.h"

#include <cstdio>
#include <memory>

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

bool EventLog_Store::UploadResource(const String& name, const Handle<EventStorage>& storageHandle, bool skipCurrentPage,
                                    bool noSend)
{
    NetworkResources* manager = GetNetworkResources();
    Ptr<ResourceConcreteLocation> temp = ResourceLocationFind(Symbol("<Temp>/"));
    EventStorage* storage = storageHandle.GetObject();
    if (manager == nullptr || !temp || storage == nullptr)
        return false;
    const String uploadName = EventLogUploadFiles::UploadName(name);
    const String stem = EventLogUploadFiles::FileStem(storageHandle);
    storage->WaitForFlush();
    bool result = false;
    for (int32_t i = 0; i < storage->mPages.GetSize(); ++i)
    {
        EventStoragePage* page = storage->mPages[i].mhPage.GetObject();
        if (page == nullptr)
            continue;
        char suffix[32];
        std::snprintf(suffix, sizeof(suffix), "_%d.tmp", i);
        uint64_t bytes = 0;
        manager->UploadObject(EventLogUploadFiles::WritePage(*temp, stem + suffix, *page, bytes), uploadName, true,
                              nullptr, nullptr);
        result = true;
    }
    if (!skipCurrentPage)
    {
        // Other threads add to the current page: a copy taken under the lock is written.
        std::unique_ptr<EventStoragePage> current;
        storage->GetLock().Enter();
        if (storage->mCurrentPage != nullptr)
            current.reset(new (std::nothrow) EventStoragePage(*storage->mCurrentPage));
        storage->GetLock().Leave();
        if (current != nullptr)
        {
            uint64_t bytes = 0;
            manager->UploadObject(EventLogUploadFiles::WritePage(*temp, stem + ".tmp", *current, bytes), uploadName,
                                  true, nullptr, nullptr);
            result = true;
        }
    }
    if (result && !noSend)
        result = manager->UploadPendingObjects(nullptr, nullptr);
    return result;
}

namespace EventLogStores
{
bool Upload(const String& name, bool skipCurrentPage, bool noSend)
{
    Ptr<EventLog_Store> store = Find(name);
    if (store.Get() == nullptr)
        return false;
    return EventLog_Store::UploadResource(name, store->GetStorageHandle(), skipCurrentPage, noSend);
}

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
