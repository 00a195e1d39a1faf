#pragma once

// EventStoragePage: one page of an event log store, saved as a resource of its own. It keeps its
// event records in insertion order on a linear heap of its own, whose memory pages have the page
// size, and finds them by storage id through a hash of 10007 buckets whose links live on the same
// heap. Records go only with whole memory pages (Trim) or with the heap.

#include <cstdint>
#include <memory>

#include "core/jobs/CallbackQueues.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

class EventLoggerEvent;
class EventLogTagFilter;
class EventStorage;
class EventStorageBudget;
class LinearHeap;
class MetaStream;

class EventStoragePage
{
public:
    // The page size a store gives a page it makes without a size of its own.
    static constexpr uint32_t kDefaultPageSize = 8192;
    static constexpr uint32_t kBucketCount = 10007;
    // Full: at least this many memory pages and less than this many bytes left in the last.
    static constexpr int32_t kFullMemoryPages = 4;
    static constexpr int32_t kFullBytesLeft = 2048;

    explicit EventStoragePage(uint32_t pageSize = kDefaultPageSize);
    // Copies the members and every event (a deep copy on the new page's own heap); events that no
    // memory is left for are not copied. A pending save is not copied.
    EventStoragePage(const EventStoragePage& other);
    EventStoragePage(EventStoragePage&& other) noexcept;
    EventStoragePage& operator=(const EventStoragePage& other);
    EventStoragePage& operator=(EventStoragePage&& other) noexcept;
    // Waits for a pending save first.
    ~EventStoragePage();

    int32_t mVersion = 0;
    uint64_t mSessionID = 0;
    String mFlushedNameOnDisk;

    // Not stored: the memory-page size of the event heap, fixed once the first event is placed,
    // and the disk budget the page's saves ask (null for none).
    uint32_t mPageSize = kDefaultPageSize;
    EventStorageBudget* mpFileBudget = nullptr;

    int32_t GetEventCount() const { return mEventCount; }
    // The oldest event; the others follow through mpNext.
    EventLoggerEvent* GetFirstEvent() const { return mpFirstEvent; }
    EventLoggerEvent* GetLastEvent() const { return mpLastEvent; }
    // A new empty record appended to the page, or null when no memory is left. Its key groups and
    // values go on GetEventHeap(); it is hashed by InsertEvent once its id is known.
    EventLoggerEvent* AddEmptyEvent();
    // A deep copy of event appended to the page and hashed, or null when no memory is left.
    EventLoggerEvent* AddCopyOfEvent(const EventLoggerEvent& event);
    // The filtered copy of a delivered event that a store keeps: null when the filter refuses the
    // event (or memory ran out). The copy takes a storage id, its admitted keys in order and, for
    // an event with a parent, the parent's storage id under "EventParentID" when admitted.
    EventLoggerEvent* AddEvent(EventStorage& storage, const EventLogTagFilter& filter, const EventLoggerEvent& event);
    // Hashes the event by its id and appends it to the list.
    void InsertEvent(EventLoggerEvent* event);
    // The event of that storage id; null for 0 or none.
    EventLoggerEvent* FindEvent(uint32_t id) const;
    // Unhashes and unlinks the event; its memory stays on the heap. False when it was not listed.
    bool RemoveEvent(EventLoggerEvent* event);
    // Removes the events with ids in [first, last]; true when the page is then empty. A page whose
    // first event's id is past last is left alone (false).
    bool DeleteEventsInRange(uint32_t first, uint32_t last);
    // Frees the oldest memory pages (with every event whose record lies there) while the heap is
    // full past 3 memory pages, or, with all, while any event is left.
    void Trim(bool all);
    bool IsFull() const;
    // Bytes of memory pages the heap holds.
    int32_t GetHeapBytes() const;
    // Replaces the events with deep copies of other's, with its version and session id.
    void CopyEventsFrom(const EventStoragePage& other);
    // The bytes of the page's stored form.
    uint64_t GetApproxSizeOnDisk();
    // The heap that holds the page's events (made on first use); null when no memory is left.
    LinearHeap* GetEventHeap();
    // Forgets every event and gives their memory back.
    void ClearEvents();

    // The stored events after the members: a uint32 count, then the records in an array object
    // named "Events". A read replaces the page's events; it fails, leaving the page without
    // events, when a count does not fit the data left or memory runs out.
    bool SerializeEvents(MetaStream& stream);

    // The pending asynchronous write of the page (cleared by its completion).
    CallbackToken& GetSaveJob() { return mSaveJob; }
    bool HasPendingSave() const { return mSaveJob.HasRecord(); }
    // Waits until a pending write has finished and its completion has run.
    void WaitForSave();

    // Meta operations: save (asking the budget first), copy to another name and location, delete.
    static MetaOperationFn Save;
    static MetaOperationFn CopyTo;
    static MetaOperationFn DeleteResource;

private:
    struct HashLink
    {
        HashLink* mpNext;
        EventLoggerEvent* mpEvent;
    };

    void ResetLists();

    std::unique_ptr<LinearHeap> mpEventHeap;
    std::unique_ptr<HashLink*[]> mpBuckets;
    int32_t mEventCount = 0;
    EventLoggerEvent* mpFirstEvent = nullptr;
    EventLoggerEvent* mpLastEvent = nullptr;
    CallbackToken mSaveJob;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<EventStoragePage>)
{
    return "EventStoragePage";
}
template <>
MetaClassDescription* GetMetaClassDescription<EventStoragePage>();

// The meta operation id that a page answers by writing 1 into the integer it is given.
inline constexpr int32_t kEventStoragePageAnswersOneOperation = 69;
