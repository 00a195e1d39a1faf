#pragma once

// EventStorage: an event log store. It fills one open page (the current page) with the events its
// store back end accepts, closes a full page on the main thread (the waiting page), and writes that
// page to a file of its own on the next flush, listing it by the highest storage id it holds. The
// store file lists the written pages and, when saved whole, holds the current page inline.
//
// Locking: the storage lock guards the pages, the page list and the id map. Adding runs on
// whichever thread closed an event, under the telemetry registry lock, so the lock order is the
// registry's, then the storage's; the storage raises no telemetry while it holds its lock.

#include <atomic>
#include <cstdint>
#include <memory>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/jobs/CallbackQueues.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"
#include "os/CriticalSection.h"
#include "resources/Handle.h"
#include "resources/eventstorage/EventStoragePage.h"

class EventLogQuery;
class EventLogTagFilter;
class EventStorageBudget;
class HandleObjectInfo;

class EventStorage
{
public:
    struct PageEntry
    {
        Handle<EventStoragePage> mhPage;
        uint32_t mMaxEventID = 0;
    };

    // A waiting page that the main thread has not closed grows to this many heap bytes at most;
    // past it the page is closed on the adding thread, or, with a page already waiting, the event
    // is dropped.
    static constexpr int32_t kMostWaitingPageBytes = 4 << 20;
    // The seconds since 1970 at the first call: fixed at the first engine start and kept across
    // restarts of the engine in the same process.
    static uint64_t GetSessionID();
    // Moves the session id one second on and answers it: a run whose session's store already
    // exists (another run of the game started in the same second on the same user folder) takes
    // the next free second, so that two runs never write one store.
    static uint64_t AdvanceSessionID();

    explicit EventStorage(EventStorageBudget* budget = nullptr);
    // Finishes a waiting flush and waits for a pending save.
    ~EventStorage();
    EventStorage(const EventStorage&) = delete;
    EventStorage& operator=(const EventStorage&) = delete;

    int32_t mVersion = 0;
    uint64_t mSessionID = 0;
    DCArray<PageEntry> mPages;
    String mName;
    uint32_t mLastEventID = 0;
    int32_t mEventStoragePageSize = 0;

    // Not stored as members: the page being filled (stored after the members when present), the
    // record that owns the store (not counted) and the disk budget (null for none).
    std::unique_ptr<EventStoragePage> mCurrentPage;
    HandleObjectInfo* mpHandleObjectInfo = nullptr;
    EventStorageBudget* mpFileBudget = nullptr;

    // The current page, made with the store's page size (or the default) when there is none.
    EventStoragePage& EnsureCurrentPage();
    uint32_t GetPageSize() const;

    // Copies an accepted event into the current page (the back end's filter decides the keys);
    // closes the page when it is full and the caller is the main thread.
    void AddEvent(const EventLogTagFilter& filter, const EventLoggerEvent& event);
    // Storage ids: a parent's is entered in the id map so that the parent, stored later, takes it.
    uint32_t MapParentID(const EventLoggerEvent& parent);
    uint32_t MapEventID(const EventLoggerEvent& event);
    void ForgetEventID(uint32_t frontEndID);
    int32_t GetMappedIDCount() const;

    // Closes the current page (caller holds the lock); nothing when no event came since the last.
    void BeginPageFlush();
    // Writes a waiting page. finishOnly waits for the store's pending save first; otherwise the
    // write waits for a later frame while that save is pending.
    void FlushPage(bool finishOnly);
    void WaitForFlush() { FlushPage(true); }
    // Closes the current page and writes it now: the page file and the store file that lists it are
    // on disk when this returns, so a process ended right after keeps the events.
    void ForceFlushPage();
    bool HasWaitingPage() const;
    uint64_t GetApproxSizeOnDisk();

    // Walks: the first event, the newest event (the query's end when none).
    EventLogQuery BeginQuery();
    EventLogQuery GetLastEvent();
    // Deletes the events with storage ids in [first, last]; pages left empty lose their entries
    // and files. The changed pages and list are written with the next flush or save.
    void DeleteEventsInRange(uint32_t first, uint32_t last);

    // "<store name without extension>_Page<number>.epage".
    static String PageFileName(const String& storeName, uint32_t number);

    CriticalSection& GetLock() { return mLock; }
    CallbackToken& GetSaveJob() { return mSaveJob; }
    void WaitForSave();

    // Holders (queries); reaching 0 frees nothing, the object cache owns the store.
    std::atomic<int32_t> mRefCount{0};

    static MetaOperationFn Save;
    static MetaOperationFn CopyTo;
    static MetaOperationFn DeleteResource;
    static MetaOperationFn OnHandleObjectSet;

private:
    // Writes the waiting page; the caller made sure no store save is pending.
    void WriteWaitingPage();
    uint32_t NextID() { return ++mLastEventID; }

    mutable CriticalSection mLock{CriticalSection::kDefaultSpinCount};
    Map<uint32_t, uint32_t> mIDMap;
    std::unique_ptr<EventStoragePage> mpWaitingPage;
    uint32_t mWaitingPageNumber = 0;
    CallbackToken mSaveJob;
};

void PtrModifyRefCount(EventStorage* storage, int delta);

constexpr const char* MetaTypeNameOf(MetaTypeTag<EventStorage>)
{
    return "EventStorage";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<EventStorage::PageEntry>)
{
    return "EventStorage::PageEntry";
}
template <>
MetaClassDescription* GetMetaClassDescription<EventStorage>();
template <>
MetaClassDescription* GetMetaClassDescription<EventStorage::PageEntry>();
