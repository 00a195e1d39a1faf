#include "resources/eventstorage/EventStoragePage.h"

#include <cstdint>
#include <new>
#include <utility>

#include "core/diag/EventLoggerEvent.h"
#include "core/memory/LinearHeap.h"
#include "resources/eventstorage/EventRecordStoredForm.h"
#include "streams/MetaStream.h"

namespace
{
// Page sizes come from stored stores: one past this bound gets the default, so a bad file never
// makes the first event ask for a huge memory page.
constexpr uint32_t kLargestEventHeapPage = 1u << 20;
} // namespace

EventStoragePage::EventStoragePage(uint32_t pageSize) : mPageSize(pageSize) {}

EventStoragePage::EventStoragePage(const EventStoragePage& other)
    : mVersion(other.mVersion), mSessionID(other.mSessionID), mFlushedNameOnDisk(other.mFlushedNameOnDisk),
      mPageSize(other.mPageSize)
{
    CopyEventsFrom(other);
}

EventStoragePage::EventStoragePage(EventStoragePage&& other) noexcept
    : mVersion(other.mVersion), mSessionID(other.mSessionID), mFlushedNameOnDisk(std::move(other.mFlushedNameOnDisk)),
      mPageSize(other.mPageSize), mpEventHeap(std::move(other.mpEventHeap)),
      mEventCount(std::exchange(other.mEventCount, 0)), mpFirstEvent(std::exchange(other.mpFirstEvent, nullptr)),
      mpLastEvent(std::exchange(other.mpLastEvent, nullptr))
{
}

EventStoragePage& EventStoragePage::operator=(const EventStoragePage& other)
{
    if (this == &other)
        return *this;
    mVersion = other.mVersion;
    mSessionID = other.mSessionID;
    mFlushedNameOnDisk = other.mFlushedNameOnDisk;
    ClearEvents();
    mPageSize = other.mPageSize;
    CopyEventsFrom(other);
    return *this;
}

EventStoragePage& EventStoragePage::operator=(EventStoragePage&& other) noexcept
{
    if (this == &other)
        return *this;
    mVersion = other.mVersion;
    mSessionID = other.mSessionID;
    mFlushedNameOnDisk = std::move(other.mFlushedNameOnDisk);
    mPageSize = other.mPageSize;
    mpEventHeap = std::move(other.mpEventHeap);
    mEventCount = std::exchange(other.mEventCount, 0);
    mpFirstEvent = std::exchange(other.mpFirstEvent, nullptr);
    mpLastEvent = std::exchange(other.mpLastEvent, nullptr);
    return *this;
}

EventStoragePage::~EventStoragePage() = default;

LinearHeap* EventStoragePage::GetEventHeap()
{
    if (!mpEventHeap)
    {
        const uint32_t size = mPageSize > 0 && mPageSize <= kLargestEventHeapPage ? mPageSize : kDefaultPageSize;
        mpEventHeap.reset(new (std::nothrow) LinearHeap(static_cast<int32_t>(size), -1, eMiscAlloc));
    }
    return mpEventHeap.get();
}

EventLoggerEvent* EventStoragePage::AddEmptyEvent()
{
    LinearHeap* heap = GetEventHeap();
    EventLoggerEvent* event = heap != nullptr ? EventRecords::NewRecord(*heap) : nullptr;
    if (event != nullptr)
        EventRecords::LinkAtTail(mpFirstEvent, mpLastEvent, mEventCount, event);
    return event;
}

EventLoggerEvent* EventStoragePage::AddCopyOfEvent(const EventLoggerEvent& source)
{
    LinearHeap* heap = GetEventHeap();
    EventLoggerEvent* event = heap != nullptr ? EventRecords::CopyRecord(*heap, source) : nullptr;
    if (event != nullptr)
        EventRecords::LinkAtTail(mpFirstEvent, mpLastEvent, mEventCount, event);
    return event;
}

void EventStoragePage::CopyEventsFrom(const EventStoragePage& other)
{
    for (const EventLoggerEvent* event = other.mpFirstEvent; event != nullptr; event = event->mpNext)
    {
        if (AddCopyOfEvent(*event) == nullptr)
            return;
    }
}

void EventStoragePage::ClearEvents()
{
    mpEventHeap.reset();
    mEventCount = 0;
    mpFirstEvent = nullptr;
    mpLastEvent = nullptr;
}

bool EventStoragePage::SerializeEvents(MetaStream& stream)
{
    // A count the data ends before keeps a value no data can hold (a short read leaves a value as
    // it was), which fails.
    const bool reading = stream.IsRead();
    uint32_t count = reading ? UINT32_MAX : static_cast<uint32_t>(mEventCount);
    stream.SerializeUInt32(&count);
    stream.BeginObject("Events", this);
    stream.SetObjectAsArrayType();
    bool ok = true;
    if (reading)
    {
        ClearEvents();
        ok = stream.CountFits(count, EventRecords::kMinimumRecordBytes);
    }
    EventLoggerEvent* event = reading ? nullptr : mpFirstEvent;
    for (uint32_t i = 0; ok && i < count; ++i)
    {
        if (reading)
            event = AddEmptyEvent();
        LinearHeap* heap = GetEventHeap();
        ok = event != nullptr && heap != nullptr;
        if (!ok)
            break;
        const int token = stream.BeginAnonObject(event);
        ok = EventRecords::Serialize(stream, *event, *heap);
        stream.EndAnonObject(token);
        event = event->mpNext;
    }
    stream.EndObject("Events");
    if (!ok && reading)
        ClearEvents();
    return ok;
}
