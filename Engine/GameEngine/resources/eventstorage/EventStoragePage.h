#pragma once

// EventStoragePage: one page of an event log store, saved as a resource of its own. It keeps its
// event records in insertion order on a linear heap of its own, whose memory pages have the page
// size; the records go all at once, when the page is cleared or destroyed.

#include <cstdint>
#include <memory>

#include "core/text/String.h"
#include "meta/MetaFwd.h"

class EventLoggerEvent;
class LinearHeap;
class MetaStream;

class EventStoragePage
{
public:
    // The page size a store gives a page it makes without a size of its own.
    static constexpr uint32_t kDefaultPageSize = 8192;

    explicit EventStoragePage(uint32_t pageSize = kDefaultPageSize);
    // Copies the members and every event (a deep copy on the new page's own heap); events that no
    // memory is left for are not copied.
    EventStoragePage(const EventStoragePage& other);
    EventStoragePage(EventStoragePage&& other) noexcept;
    EventStoragePage& operator=(const EventStoragePage& other);
    EventStoragePage& operator=(EventStoragePage&& other) noexcept;
    ~EventStoragePage();

    int32_t mVersion = 0;
    uint64_t mSessionID = 0;
    String mFlushedNameOnDisk;

    // Not stored: the memory-page size of the event heap, fixed once the first event is placed.
    uint32_t mPageSize = kDefaultPageSize;

    int32_t GetEventCount() const { return mEventCount; }
    // The oldest event; the others follow through mpNext.
    EventLoggerEvent* GetFirstEvent() const { return mpFirstEvent; }
    // A new empty record appended to the page, or null when no memory is left. Its key groups and
    // values go on GetEventHeap().
    EventLoggerEvent* AddEmptyEvent();
    // A deep copy of event appended to the page, or null when no memory is left.
    EventLoggerEvent* AddCopyOfEvent(const EventLoggerEvent& event);
    // The heap that holds the page's events (made on first use); null when no memory is left.
    LinearHeap* GetEventHeap();
    // Forgets every event and gives their memory back.
    void ClearEvents();

    // The stored events after the members: a uint32 count, then the records in an array object
    // named "Events". A read replaces the page's events; it fails, leaving the page without
    // events, when a count does not fit the data left or memory runs out.
    bool SerializeEvents(MetaStream& stream);

private:
    void CopyEventsFrom(const EventStoragePage& other);

    std::unique_ptr<LinearHeap> mpEventHeap;
    int32_t mEventCount = 0;
    EventLoggerEvent* mpFirstEvent = nullptr;
    EventLoggerEvent* mpLastEvent = nullptr;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<EventStoragePage>)
{
    return "EventStoragePage";
}
template <>
MetaClassDescription* GetMetaClassDescription<EventStoragePage>();

// The meta operation id that a page answers by writing 1 into the integer it is given.
inline constexpr int32_t kEventStoragePageAnswersOneOperation = 69;
