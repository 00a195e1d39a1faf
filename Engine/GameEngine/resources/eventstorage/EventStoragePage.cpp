#include "resources/eventstorage/EventStoragePage.h"

#include <cstdint>
#include <new>
#include <utility>

#include "core/diag/EventLoggerEvent.h"
#include "core/memory/LinearHeap.h"
#include "meta/MetaOperations.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ResourceInfoRequest.h"
#include "resources/eventstorage/EventLogTagFilter.h"
#include "resources/eventstorage/EventRecordStoredForm.h"
#include "resources/eventstorage/EventStorage.h"
#include "resources/eventstorage/EventStorageSaving.h"
#include "streams/MetaStream.h"

namespace
{
// Page sizes come from stored stores: one past this bound gets the default, so a bad file never
// makes the first event ask for a huge memory page.
constexpr uint32_t kLargestEventHeapPage = 1u << 20;

uint32_t BucketOf(uint32_t id)
{
    return id % EventStoragePage::kBucketCount;
}

uint32_t StorageIDOf(const EventLoggerEvent* event)
{
    return static_cast<uint32_t>(event->mEventID);
}

const Symbol& ParentIDKey()
{
    static const Symbol sKey("EventParentID");
    return sKey;
}

void PageSaved(void* pObj)
{
    static_cast<EventStoragePage*>(pObj)->GetSaveJob().Reset();
}
} // namespace

bool EventLogTagFilter::AdmitsEvent(const EventLoggerEvent& event) const
{
    for (const EventKeyGroup* group = event.mpFirstGroup; group != nullptr; group = group->mpNext)
    {
        if (AdmitsKey(group->mKey))
            return true;
    }
    return false;
}

EventStoragePage::EventStoragePage(uint32_t pageSize) : mSessionID(EventStorage::GetSessionID()), mPageSize(pageSize) {}

EventStoragePage::EventStoragePage(const EventStoragePage& other)
    : mVersion(other.mVersion), mSessionID(other.mSessionID), mFlushedNameOnDisk(other.mFlushedNameOnDisk),
      mPageSize(other.mPageSize), mpFileBudget(other.mpFileBudget)
{
    CopyEventsFrom(other);
}

EventStoragePage::EventStoragePage(EventStoragePage&& other) noexcept
    : mVersion(other.mVersion), mSessionID(other.mSessionID), mFlushedNameOnDisk(std::move(other.mFlushedNameOnDisk)),
      mPageSize(other.mPageSize), mpFileBudget(other.mpFileBudget), mpEventHeap(std::move(other.mpEventHeap)),
      mpBuckets(std::move(other.mpBuckets)), mEventCount(std::exchange(other.mEventCount, 0)),
      mpFirstEvent(std::exchange(other.mpFirstEvent, nullptr)), mpLastEvent(std::exchange(other.mpLastEvent, nullptr))
{
}

EventStoragePage& EventStoragePage::operator=(const EventStoragePage& other)
{
    if (this == &other)
        return *this;
    mFlushedNameOnDisk = other.mFlushedNameOnDisk;
    mpFileBudget = other.mpFileBudget;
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
    mpFileBudget = other.mpFileBudget;
    mpEventHeap = std::move(other.mpEventHeap);
    mpBuckets = std::move(other.mpBuckets);
    mEventCount = std::exchange(other.mEventCount, 0);
    mpFirstEvent = std::exchange(other.mpFirstEvent, nullptr);
    mpLastEvent = std::exchange(other.mpLastEvent, nullptr);
    return *this;
}

EventStoragePage::~EventStoragePage()
{
    WaitForSave();
}

void EventStoragePage::WaitForSave()
{
    WaitForSaveToken(mSaveJob);
}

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
        InsertEvent(event);
    return event;
}

EventLoggerEvent* EventStoragePage::AddEvent(EventStorage& storage, const EventLogTagFilter& filter,
                                             const EventLoggerEvent& event)
{
    if (!filter.AdmitsEvent(event))
        return nullptr;
    const uint32_t parentID = event.mpOuterEvent.Get() != nullptr ? storage.MapParentID(*event.mpOuterEvent) : 0;
    LinearHeap* heap = GetEventHeap();
    EventLoggerEvent* copy = heap != nullptr ? EventRecords::NewRecord(*heap) : nullptr;
    if (copy == nullptr)
        return nullptr;
    copy->mMaxSeverity = event.mMaxSeverity;
    copy->mHoldCount = event.mHoldCount;
    copy->mEventID = static_cast<int32_t>(storage.MapEventID(event));
    for (const EventKeyGroup* group = event.mpFirstGroup; group != nullptr; group = group->mpNext)
    {
        if (!filter.AdmitsKey(group->mKey))
            continue;
        EventKeyGroup* kept = EventRecords::AppendKeyGroup(*heap, *copy, group->mKey);
        if (kept == nullptr)
            return nullptr;
        for (const EventValue* value = group->mpFirstValue; value != nullptr; value = value->mpNext)
        {
            if (EventRecords::AppendValue(*heap, *kept, *value) == nullptr)
                return nullptr;
        }
    }
    if (parentID != 0 && filter.AdmitsKey(ParentIDKey()) &&
        copy->AddValue(ParentIDKey(), EventValue::MakeInt(static_cast<int64_t>(parentID), 0), eEventMerge_Collect) ==
            nullptr)
        return nullptr;
    InsertEvent(copy);
    return copy;
}

void EventStoragePage::InsertEvent(EventLoggerEvent* event)
{
    LinearHeap* heap = GetEventHeap();
    if (!mpBuckets)
        mpBuckets.reset(new (std::nothrow) HashLink*[kBucketCount]());
    void* block = heap != nullptr && mpBuckets ? heap->Alloc(sizeof(HashLink), alignof(HashLink)) : nullptr;
    if (block != nullptr)
    {
        HashLink*& head = mpBuckets[BucketOf(StorageIDOf(event))];
        head = ::new (block) HashLink{head, event};
    }
    // Without memory for its link the event is still listed; only a lookup by id misses it.
    EventRecords::LinkAtTail(mpFirstEvent, mpLastEvent, mEventCount, event);
}

EventLoggerEvent* EventStoragePage::FindEvent(uint32_t id) const
{
    if (id == 0 || !mpBuckets)
        return nullptr;
    for (const HashLink* link = mpBuckets[BucketOf(id)]; link != nullptr; link = link->mpNext)
    {
        if (StorageIDOf(link->mpEvent) == id)
            return link->mpEvent;
    }
    return nullptr;
}

bool EventStoragePage::RemoveEvent(EventLoggerEvent* event)
{
    if (event == nullptr)
        return false;
    // A node that is neither head nor tail and lacks a link is not in the list.
    const bool listed =
        event == mpFirstEvent || event == mpLastEvent || (event->mpPrev != nullptr && event->mpNext != nullptr);
    if (!listed)
        return false;
    if (mpBuckets)
    {
        for (HashLink** link = &mpBuckets[BucketOf(StorageIDOf(event))]; *link != nullptr; link = &(*link)->mpNext)
        {
            if ((*link)->mpEvent == event)
            {
                *link = (*link)->mpNext;
                break;
            }
        }
    }
    if (event->mpPrev != nullptr)
        event->mpPrev->mpNext = event->mpNext;
    else
        mpFirstEvent = event->mpNext;
    if (event->mpNext != nullptr)
        event->mpNext->mpPrev = event->mpPrev;
    else
        mpLastEvent = event->mpPrev;
    event->mpPrev = nullptr;
    event->mpNext = nullptr;
    --mEventCount;
    return true;
}

bool EventStoragePage::DeleteEventsInRange(uint32_t first, uint32_t last)
{
    if (mpFirstEvent == nullptr)
        return true;
    if (StorageIDOf(mpFirstEvent) > last)
        return false;
    for (EventLoggerEvent* event = mpFirstEvent; event != nullptr;)
    {
        EventLoggerEvent* next = event->mpNext;
        const uint32_t id = StorageIDOf(event);
        if (id >= first && id <= last)
            RemoveEvent(event);
        event = next;
    }
    return mpFirstEvent == nullptr;
}

void EventStoragePage::Trim(bool all)
{
    LinearHeap* heap = mpEventHeap.get();
    while (heap != nullptr && heap->GetPageCount() > 0 &&
           ((heap->GetPageCount() > kFullMemoryPages - 1 && heap->GetBytesLeftInPage() < kFullBytesLeft) ||
            (all && mpFirstEvent != nullptr)))
    {
        for (EventLoggerEvent* event = mpFirstEvent; event != nullptr;)
        {
            EventLoggerEvent* next = event->mpNext;
            if (heap->IsInOldestPage(event))
                RemoveEvent(event);
            event = next;
        }
        heap->PopPage();
    }
    if (mpFirstEvent == nullptr)
        ResetLists();
}

bool EventStoragePage::IsFull() const
{
    const LinearHeap* heap = mpEventHeap.get();
    return heap != nullptr && heap->GetPageCount() >= kFullMemoryPages && heap->GetBytesLeftInPage() < kFullBytesLeft;
}

int32_t EventStoragePage::GetHeapBytes() const
{
    return mpEventHeap ? mpEventHeap->GetTotalBytes() : 0;
}

void EventStoragePage::CopyEventsFrom(const EventStoragePage& other)
{
    mVersion = other.mVersion;
    mSessionID = other.mSessionID;
    for (const EventLoggerEvent* event = other.mpFirstEvent; event != nullptr; event = event->mpNext)
    {
        if (AddCopyOfEvent(*event) == nullptr)
            return;
    }
}

void EventStoragePage::ResetLists()
{
    mpBuckets.reset();
    mEventCount = 0;
    mpFirstEvent = nullptr;
    mpLastEvent = nullptr;
}

void EventStoragePage::ClearEvents()
{
    mpEventHeap.reset();
    ResetLists();
}

uint64_t EventStoragePage::GetApproxSizeOnDisk()
{
    return MeasureStoredBytes(this, GetMetaClassDescription<EventStoragePage>(),
                              Symbol("EventStoragePage::GetApproxSizeOnDisk()"));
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
        LinearHeap* heap = GetEventHeap();
        if (reading)
            event = heap != nullptr ? EventRecords::NewRecord(*heap) : nullptr;
        ok = event != nullptr && heap != nullptr;
        if (!ok)
            break;
        const int token = stream.BeginAnonObject(event);
        ok = EventRecords::Serialize(stream, *event, *heap);
        stream.EndAnonObject(token);
        if (reading && ok)
            InsertEvent(event);
        event = reading ? nullptr : event->mpNext;
    }
    stream.EndObject("Events");
    if (!ok && reading)
        ClearEvents();
    return ok;
}

int32_t EventStoragePage::Save(void* pObj, MetaClassDescription* pType, MetaMemberDescription*, void* pUserData)
{
    auto* page = static_cast<EventStoragePage*>(pObj);
    auto* request = static_cast<ResourceSaveRequest*>(pUserData);
    if (page == nullptr || request == nullptr)
        return eMetaOp_Fail;
    return SaveEventResource(page, pType, *request, page->mSaveJob, &PageSaved, page->mpFileBudget,
                             page->mFlushedNameOnDisk)
               ? eMetaOp_Succeed
               : eMetaOp_Fail;
}

int32_t EventStoragePage::CopyTo(void* pObj, MetaClassDescription* pType, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ResourceCopyRequest*>(pUserData);
    auto* page = static_cast<EventStoragePage*>(pObj);
    if (request == nullptr || request->mpTarget == nullptr)
        return eMetaOp_Fail;
    if (page == nullptr && request->mpRecord != nullptr)
        page = static_cast<EventStoragePage*>(request->mpRecord->GetHandleObjectPointer());
    const String targetName = request->mpTargetNameText != nullptr ? *request->mpTargetNameText : String();
    if (page == nullptr || !request->mpTarget->Create(targetName, ResourceOpenMode::Write))
        return eMetaOp_Fail;
    auto* copy = new (std::nothrow) EventStoragePage(kDefaultPageSize);
    if (copy == nullptr)
        return eMetaOp_Fail;
    copy->mpFileBudget = page->mpFileBudget;
    copy->CopyEventsFrom(*page);
    copy->mFlushedNameOnDisk = targetName;
    request->mpNewObject = copy;
    ResourceSaveRequest save;
    save.mName = request->mTargetName;
    save.mpLocation = Ptr<ResourceConcreteLocation>(request->mpTarget);
    return Save(copy, pType, nullptr, &save);
}

int32_t EventStoragePage::DeleteResource(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pContext,
                                         void* pUserData)
{
    auto* request = static_cast<ResourceDeleteRequest*>(pUserData);
    auto* page = static_cast<EventStoragePage*>(pObj);
    if (page == nullptr && request != nullptr && request->mpRecord != nullptr)
        page = static_cast<EventStoragePage*>(request->mpRecord->GetObject());
    if (page != nullptr)
        page->WaitForSave();
    return DeleteResourceAtLocation(pObj, pType, pContext, pUserData);
}
