#pragma once

// Event-log stores: the telemetry back ends that keep the events their tag filters accept in an
// event storage, kept by name in one map (main thread only; the map has no lock). Each store is
// registered with the telemetry front end for its whole life and writes a waiting storage page
// every frame.

#include "containers/Map.h"
#include "containers/Set.h"
#include "core/diag/EventLog.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "resources/HandleLock.h"
#include "resources/eventstorage/EventLogTagFilter.h"
#include "resources/eventstorage/EventStorage.h"

class EventLog_Store : public EventLog
{
public:
    EventLog_Store() = default;
    // Writes a waiting page, then lets go of the storage; the base leaves the registry.
    ~EventLog_Store() override;

    int32_t OnImmediateValue(EventLoggerEvent* event, EventValue* value) override;
    int32_t OnEvent(EventLoggerEvent* event) override { return AddEvent(event); }
    void Update() override;

    // Moves the lock to the new storage record and loads the storage.
    void SetStorage(const Handle<EventStorage>& storage);
    // Copies an admitted event into the storage; the event's id is forgotten by the storage in any
    // case. Answers 1.
    int32_t AddEvent(EventLoggerEvent* event);
    void AddTags(const Set<Symbol>& eventTags, const Set<Symbol>& keyTags);

    // Writes the storage's written pages ("<stem>_<index>.tmp") and, unless skipped, its current
    // page ("<stem>.tmp") to "<Temp>/" as JSON and queues them under "elog_<name>"; unless noSend
    // they are sent at once. True when anything was queued, or, when sending, the send's result.
    static bool UploadResource(const String& name, const Handle<EventStorage>& storage, bool skipCurrentPage,
                               bool noSend);
    // The session log's upload of one store of the family base: the written pages not yet queued
    // in this run, and, for a store of an earlier run (not open), its inline current page. The
    // open store's current page is never uploaded. Same result as UploadResource.
    static bool Upload(const String& base, const Handle<EventStorage>& storage, bool storeIsOpen, bool noSend);

    // The storage, loaded on demand; null when it cannot be had.
    EventStorage* GetStorage() const;
    const HandleLock<EventStorage>& GetStorageHandle() const { return mhStorage; }
    EventLogTagFilter& GetEventFilter() { return mEventFilter; }
    EventLogTagFilter& GetKeyFilter() { return mKeyFilter; }

private:
    HandleLock<EventStorage> mhStorage;
    EventLogTagFilter mEventFilter;
    EventLogTagFilter mKeyFilter;
};

namespace EventLogStores
{
using StoreMap = Map<String, Ptr<EventLog_Store>>;

// Engine initialisation and shutdown. Shutdown finishes every store's waiting page, saves its
// storage with the current page inline, and deletes the stores in name order.
void Initialize();
void Shutdown();
bool IsInitialized();

// A store of that name taking the storage, with the tags as its event and key filters. A store
// already under the name is removed first (unregistered and deleted), so the new one replaces it.
bool Create(const String& name, const Handle<EventStorage>& storage, const Set<Symbol>& eventTags,
            const Set<Symbol>& keyTags);
Ptr<EventLog_Store> Find(const String& name);
// UploadResource of the named store's storage; false when there is no such store.
bool Upload(const String& name, bool skipCurrentPage, bool noSend);
// Makes the storage purgeable again, unlists and deletes the store, with telemetry suspended on
// the calling thread meanwhile. True.
bool Remove(const String& name);
// The map (null outside Initialize and Shutdown).
StoreMap* GetEventLogStores();
} // namespace EventLogStores

// The same map, under the name the engine's callers use.
inline EventLogStores::StoreMap* GetEventLogStores()
{
    return EventLogStores::GetEventLogStores();
}
