#include "resources/eventstorage/EventStorage.h"

#include <atomic>
#include <ctime>
#include <new>

#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "core/diag/EventLogger.h"
#include "core/diag/EventLoggerEvent.h"
#include "core/thread/ThreadContext.h"
#include "meta/MetaOperations.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceInfoRequest.h"
#include "resources/eventstorage/EventLogQuery.h"
#include "resources/eventstorage/EventStorageSaving.h"

namespace
{
// The storage lock, with telemetry suspended on the thread while it is held: an event raised
// here would take the registry lock after the storage lock, against the order of every adding
// thread (registry, then storage).
class StorageLock
{
public:
    explicit StorageLock(CriticalSection& lock) : mLock(lock)
    {
        EventLogger::SuspendEvents();
        mLock.Enter();
    }
    ~StorageLock()
    {
        mLock.Leave();
        EventLogger::ResumeEvents();
    }
    StorageLock(const StorageLock&) = delete;
    StorageLock& operator=(const StorageLock&) = delete;

private:
    CriticalSection& mLock;
};

void StoreSaved(void* pObj)
{
    static_cast<EventStorage*>(pObj)->GetSaveJob().Reset();
}

ResourceAddress ChildAddress(ResourceConcreteLocation& location, const String& name)
{
    return location.GetAddress().CreateChild(Symbol(name));
}

// The name text without its extension.
String StemOf(const String& name)
{
    const size_t dot = name.rfind('.');
    return dot == String::npos ? name : name.substr(0, dot);
}
} // namespace

namespace
{
std::atomic<uint64_t>& SessionID()
{
    static std::atomic<uint64_t> sSessionID{static_cast<uint64_t>(std::time(nullptr))};
    return sSessionID;
}
} // namespace

uint64_t EventStorage::GetSessionID()
{
    return SessionID().load(std::memory_order_relaxed);
}

uint64_t EventStorage::AdvanceSessionID()
{
    return SessionID().fetch_add(1, std::memory_order_relaxed) + 1;
}

EventStorage::EventStorage(EventStorageBudget* budget) : mSessionID(GetSessionID()), mpFileBudget(budget) {}

EventStorage::~EventStorage()
{
    FlushPage(true);
    WaitForSave();
}

void PtrModifyRefCount(EventStorage* storage, int delta)
{
    storage->mRefCount.fetch_add(delta, std::memory_order_acq_rel);
}

uint32_t EventStorage::GetPageSize() const
{
    return mEventStoragePageSize != 0 ? static_cast<uint32_t>(mEventStoragePageSize)
                                      : EventStoragePage::kDefaultPageSize;
}

EventStoragePage& EventStorage::EnsureCurrentPage()
{
    if (!mCurrentPage)
    {
        mCurrentPage.reset(new EventStoragePage(GetPageSize()));
        mCurrentPage->mpFileBudget = mpFileBudget;
    }
    return *mCurrentPage;
}

void EventStorage::WaitForSave()
{
    WaitForSaveToken(mSaveJob);
}

uint32_t EventStorage::MapParentID(const EventLoggerEvent& parent)
{
    const uint32_t frontEndID = static_cast<uint32_t>(parent.mEventID);
    auto found = mIDMap.find(frontEndID);
    if (found != mIDMap.end())
        return found->second;
    const uint32_t id = NextID();
    mIDMap[frontEndID] = id;
    return id;
}

uint32_t EventStorage::MapEventID(const EventLoggerEvent& event)
{
    auto found = mIDMap.find(static_cast<uint32_t>(event.mEventID));
    return found != mIDMap.end() ? found->second : NextID();
}

void EventStorage::ForgetEventID(uint32_t frontEndID)
{
    StorageLock guard(mLock);
    mIDMap.erase(frontEndID);
}

int32_t EventStorage::GetMappedIDCount() const
{
    StorageLock guard(mLock);
    return static_cast<int32_t>(mIDMap.size());
}

void EventStorage::AddEvent(const EventLogTagFilter& filter, const EventLoggerEvent& event)
{
    StorageLock guard(mLock);
    if (!mCurrentPage)
    {
        mCurrentPage.reset(new (std::nothrow) EventStoragePage(GetPageSize()));
        if (!mCurrentPage)
            return;
        mCurrentPage->mpFileBudget = mpFileBudget;
    }
    const bool mainThread = IsMainThread();
    // A full page waits for the main thread to close it; it grows only so far meanwhile.
    if (!mainThread && mCurrentPage->GetHeapBytes() >= kMostWaitingPageBytes)
    {
        if (mpWaitingPage)
            return;
        BeginPageFlush();
        if (!mCurrentPage)
        {
            mCurrentPage.reset(new (std::nothrow) EventStoragePage(GetPageSize()));
            if (!mCurrentPage)
                return;
            mCurrentPage->mpFileBudget = mpFileBudget;
        }
    }
    mCurrentPage->AddEvent(*this, filter, event);
    if (!mpWaitingPage && mainThread && mCurrentPage->IsFull())
        BeginPageFlush();
}

void EventStorage::BeginPageFlush()
{
    const int32_t pageCount = mPages.GetSize();
    if (pageCount > 0 && mPages[pageCount - 1].mMaxEventID >= mLastEventID)
        return;
    if (!mCurrentPage)
        return;
    mpWaitingPage = std::move(mCurrentPage);
    mWaitingPageNumber = mLastEventID;
}

bool EventStorage::HasWaitingPage() const
{
    StorageLock guard(mLock);
    return mpWaitingPage != nullptr;
}

void EventStorage::FlushPage(bool finishOnly)
{
    if (!HasWaitingPage())
        return;
    if (mSaveJob.HasRecord())
    {
        if (!finishOnly)
            return;
        WaitForSave();
    }
    WriteWaitingPage();
}

void EventStorage::ForceFlushPage()
{
    FlushPage(true);
    {
        StorageLock guard(mLock);
        BeginPageFlush();
    }
    FlushPage(true);
    // The writes run as jobs: a forced flush waits for the store file and for every page file still
    // being written (the new page's, and those the store's save wrote again).
    WaitForSave();
    for (int32_t i = 0; i < mPages.GetSize(); ++i)
        if (HandleObjectInfo* record = mPages[i].mhPage.GetHandleObjectInfo())
            if (auto* page = static_cast<EventStoragePage*>(record->GetHandleObjectPointer()))
                page->WaitForSave();
}

void EventStorage::WriteWaitingPage()
{
    Ptr<ResourceConcreteLocation> location =
        mpHandleObjectInfo != nullptr ? mpHandleObjectInfo->GetLocation() : Ptr<ResourceConcreteLocation>();
    std::unique_ptr<EventStoragePage> page;
    uint32_t number = 0;
    {
        StorageLock guard(mLock);
        page = std::move(mpWaitingPage);
        number = mWaitingPageNumber;
        mWaitingPageNumber = 0;
    }
    if (!page)
        return;
    if (!location)
        return; // nowhere to write: the page and its events go

    const String name = PageFileName(mName, number);
    page->mFlushedNameOnDisk = name;
    Handle<EventStoragePage> handle;
    if (location->Create(name, ResourceOpenMode::Write))
    {
        ResourceSaveRequest save;
        save.mName = Symbol(name);
        save.mpLocation = location;
        ObjCacheMgr* cache = ObjCacheMgr::Get();
        if (cache != nullptr && EventStoragePage::Save(page.get(), GetMetaClassDescription<EventStoragePage>(), nullptr,
                                                       &save) == eMetaOp_Succeed)
        {
            HandleBase added = cache->AddObject(ChildAddress(*location, name), page.get(),
                                                GetMetaClassDescription<EventStoragePage>());
            if (!added.IsEmpty())
            {
                page.release(); // the object cache owns it now
                handle = Handle<EventStoragePage>(added.GetHandleObjectInfo());
            }
        }
    }
    page.reset(); // a page that could not be written loses its events

    StorageLock guard(mLock);
    PageEntry entry;
    entry.mhPage = handle;
    entry.mMaxEventID = number;
    mPages.Push(entry);
    // The store file is rewritten without the current page, which stays in memory.
    std::unique_ptr<EventStoragePage> current = std::move(mCurrentPage);
    if (mpHandleObjectInfo != nullptr)
        mpHandleObjectInfo->Save();
    mCurrentPage = std::move(current);
}

uint64_t EventStorage::GetApproxSizeOnDisk()
{
    return MeasureStoredBytes(this, GetMetaClassDescription<EventStorage>(),
                              Symbol("EventStorage::GetApproxSizeOnDisk()"));
}

String EventStorage::PageFileName(const String& storeName, uint32_t number)
{
    String name = StemOf(storeName);
    name += "_Page";
    name += String(static_cast<uint64_t>(number));
    name += ".epage";
    return name;
}

// Walks.

EventLogQuery EventStorage::BeginQuery()
{
    WaitForFlush();
    EventLogQuery query;
    query.mpStorage = this;
    query.mPageIndex = 0;
    query.MoveToPage(true);
    return query;
}

EventLogQuery EventStorage::GetLastEvent()
{
    WaitForFlush();
    EventLogQuery query;
    query.mpStorage = this;
    const int32_t count = static_cast<int32_t>(mPages.GetSize());
    {
        StorageLock guard(mLock);
        query.mPageIndex = mCurrentPage && mCurrentPage->GetEventCount() > 0 ? count : count - 1;
    }
    query.MoveToPage(false);
    return query;
}

void EventLogQuery::End()
{
    mpLastSeen = nullptr;
    mhPage.Clear();
    mpStorage = nullptr;
    mPageIndex = 0;
    mpEvent = nullptr;
}

void EventLogQuery::MoveToPage(bool forward)
{
    EventStorage* storage = mpStorage.Get();
    mpEvent = nullptr;
    while (storage != nullptr)
    {
        const int32_t count = static_cast<int32_t>(storage->mPages.GetSize());
        if (mPageIndex < 0 || mPageIndex > count)
            break;
        if (mPageIndex == count)
        {
            mhPage.Clear();
            StorageLock guard(storage->GetLock());
            EventStoragePage* page = storage->mCurrentPage.get();
            if (page != nullptr)
            {
                mpEvent = forward ? page->GetFirstEvent() : page->GetLastEvent();
                mpLastSeen = page->GetLastEvent();
            }
            if (mpEvent != nullptr)
                return;
            if (!forward)
            {
                --mPageIndex;
                continue;
            }
            break;
        }
        const Handle<EventStoragePage>& handle = storage->mPages[mPageIndex].mhPage;
        EventStoragePage* page = handle.IsEmpty() ? nullptr : handle.GetObject();
        if (page != nullptr && page->GetEventCount() > 0)
        {
            mhPage = handle;
            mpEvent = forward ? page->GetFirstEvent() : page->GetLastEvent();
            return;
        }
        mPageIndex += forward ? 1 : -1;
    }
    End();
}

void EventLogQuery::NextSlow()
{
    EventStorage* storage = mpStorage.Get();
    if (storage == nullptr || mpEvent == nullptr)
        return;
    if (mPageIndex == static_cast<int32_t>(storage->mPages.GetSize()) && mpEvent == mpLastSeen)
    {
        // Only the link after the newest event seen may be changing: adders append under the lock.
        StorageLock guard(storage->GetLock());
        mpEvent = mpEvent->mpNext;
        if (EventStoragePage* page = storage->mCurrentPage.get())
            mpLastSeen = page->GetLastEvent();
    }
    else
    {
        mpEvent = mpEvent->mpNext;
    }
    if (mpEvent == nullptr)
    {
        ++mPageIndex;
        MoveToPage(true);
    }
}

void EventStorage::DeleteEventsInRange(uint32_t first, uint32_t last)
{
    WaitForFlush();
    bool stoppedEarly = false;
    for (int32_t i = 0; i < mPages.GetSize(); ++i)
    {
        PageEntry& entry = mPages[i];
        if (entry.mMaxEventID >= first && !entry.mhPage.IsEmpty())
        {
            if (EventStoragePage* page = entry.mhPage.GetObject())
                page->DeleteEventsInRange(first, last);
        }
        if (entry.mMaxEventID >= last)
        {
            stoppedEarly = true;
            break;
        }
    }
    if (!stoppedEarly)
    {
        StorageLock guard(mLock);
        if (mCurrentPage && mLastEventID >= first && mCurrentPage->DeleteEventsInRange(first, last))
            mCurrentPage->Trim(true);
    }
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    for (int32_t i = mPages.GetSize(); i-- > 0;)
    {
        Handle<EventStoragePage> handle = mPages[i].mhPage;
        EventStoragePage* page = handle.IsEmpty() ? nullptr : handle.GetObject();
        if (page == nullptr || page->GetEventCount() > 0)
            continue;
        mPages.RemoveElement(i);
        if (cache != nullptr)
            cache->ReleaseHandleObject(handle);
    }
}

// Meta operations.

int32_t EventStorage::Save(void* pObj, MetaClassDescription* pType, MetaMemberDescription*, void* pUserData)
{
    auto* store = static_cast<EventStorage*>(pObj);
    auto* request = static_cast<ResourceSaveRequest*>(pUserData);
    if (store == nullptr || request == nullptr)
        return eMetaOp_Fail;
    if (!SaveEventResource(store, pType, *request, store->mSaveJob, &StoreSaved, store->mpFileBudget, store->mName))
        return eMetaOp_Fail;
    if (store->mpFileBudget != nullptr)
        return eMetaOp_Succeed;
    // Without a budget the written pages are saved with the store.
    bool all = true;
    for (int32_t i = 0; i < store->mPages.GetSize(); ++i)
    {
        Handle<EventStoragePage>& page = store->mPages[i].mhPage;
        if (!page.IsEmpty() && page.IsLoaded() && !page.Save())
            all = false;
    }
    return all ? eMetaOp_Succeed : eMetaOp_Fail;
}

int32_t EventStorage::CopyTo(void* pObj, MetaClassDescription* pType, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ResourceCopyRequest*>(pUserData);
    auto* source = static_cast<EventStorage*>(pObj);
    if (request == nullptr || request->mpTarget == nullptr)
        return eMetaOp_Fail;
    if (source == nullptr && request->mpRecord != nullptr)
        source = static_cast<EventStorage*>(request->mpRecord->GetHandleObjectPointer());
    if (source == nullptr)
        return eMetaOp_Fail;
    source->WaitForFlush();
    const String targetName = request->mpTargetNameText != nullptr ? *request->mpTargetNameText : String();
    if (!request->mpTarget->Create(targetName, ResourceOpenMode::Write))
        return eMetaOp_Fail;
    auto* copy = new (std::nothrow) EventStorage(nullptr);
    if (copy == nullptr)
        return eMetaOp_Fail;
    request->mpNewObject = copy;
    copy->mVersion = source->mVersion;
    copy->mLastEventID = source->mLastEventID;
    copy->mEventStoragePageSize = source->mEventStoragePageSize;
    // A copy is a session of its own.
    copy->mSessionID = static_cast<uint64_t>(std::time(nullptr));
    copy->mName = targetName;
    {
        StorageLock guard(source->mLock);
        if (source->mCurrentPage)
        {
            copy->mCurrentPage.reset(new (std::nothrow) EventStoragePage(copy->GetPageSize()));
            if (copy->mCurrentPage)
            {
                copy->mCurrentPage->mpFileBudget = source->mCurrentPage->mpFileBudget;
                copy->mCurrentPage->CopyEventsFrom(*source->mCurrentPage);
            }
        }
    }
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    bool all = true;
    for (int32_t i = 0; i < source->mPages.GetSize(); ++i)
    {
        PageEntry entry;
        entry.mMaxEventID = source->mPages[i].mMaxEventID;
        const Handle<EventStoragePage>& from = source->mPages[i].mhPage;
        const String pageName = PageFileName(targetName, entry.mMaxEventID);
        ResourceCopyRequest pageCopy;
        pageCopy.mpRecord = from.GetHandleObjectInfo();
        pageCopy.mTargetName = Symbol(pageName);
        pageCopy.mpTargetNameText = &pageName;
        pageCopy.mpSource = nullptr;
        pageCopy.mpTarget = request->mpTarget;
        EventStoragePage* page = from.IsEmpty() ? nullptr : from.GetObject();
        if (page != nullptr && cache != nullptr &&
            EventStoragePage::CopyTo(page, GetMetaClassDescription<EventStoragePage>(), nullptr, &pageCopy) ==
                eMetaOp_Succeed)
        {
            auto* newPage = static_cast<EventStoragePage*>(pageCopy.mpNewObject);
            newPage->mSessionID = copy->mSessionID;
            HandleBase added = cache->AddObject(ChildAddress(*request->mpTarget, pageName), newPage,
                                                GetMetaClassDescription<EventStoragePage>());
            if (added.IsEmpty())
            {
                delete newPage;
                all = false;
            }
            else
            {
                entry.mhPage = Handle<EventStoragePage>(added.GetHandleObjectInfo());
            }
        }
        else
        {
            delete static_cast<EventStoragePage*>(pageCopy.mpNewObject);
            all = false;
        }
        copy->mPages.Push(entry);
    }
    if (!all)
        return eMetaOp_Fail;
    ResourceSaveRequest save;
    save.mName = request->mTargetName;
    save.mpLocation = Ptr<ResourceConcreteLocation>(request->mpTarget);
    return Save(copy, pType, nullptr, &save);
}

int32_t EventStorage::DeleteResource(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pContext,
                                     void* pUserData)
{
    auto* request = static_cast<ResourceDeleteRequest*>(pUserData);
    auto* store = static_cast<EventStorage*>(pObj);
    if (store == nullptr && request != nullptr && request->mpRecord != nullptr)
        store = static_cast<EventStorage*>(request->mpRecord->GetObject());
    if (store != nullptr)
        store->WaitForSave();
    if (DeleteResourceAtLocation(pObj, pType, pContext, pUserData) != eMetaOp_Succeed)
        return eMetaOp_Fail;
    if (store == nullptr)
        return eMetaOp_Succeed;
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    bool all = true;
    for (int32_t i = 0; i < store->mPages.GetSize(); ++i)
    {
        Handle<EventStoragePage> page = store->mPages[i].mhPage;
        if (page.IsEmpty())
            continue;
        if (cache == nullptr || !cache->ReleaseHandleObject(page))
            all = false;
    }
    return all ? eMetaOp_Succeed : eMetaOp_Fail;
}

int32_t EventStorage::OnHandleObjectSet(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                        void* pUserData)
{
    const int32_t result = RegisterEmbeddedResources(pObj, pType, pMember, pUserData);
    auto* store = static_cast<EventStorage*>(pObj);
    auto* record = static_cast<HandleObjectInfo*>(pUserData);
    if (result != eMetaOp_Succeed || store == nullptr || record == nullptr)
        return result;
    store->mpHandleObjectInfo = record;
    Ptr<ResourceConcreteLocation> location = record->GetLocation();
    if (!location)
        return result;
    // Written pages are found beside their store file.
    for (int32_t i = 0; i < store->mPages.GetSize(); ++i)
    {
        Handle<EventStoragePage>& page = store->mPages[i].mhPage;
        HandleObjectInfo* pageRecord = page.GetHandleObjectInfo();
        if (page.IsEmpty() || page.IsLoaded() || pageRecord->GetLocation())
            continue;
        const Symbol name = pageRecord->GetName();
        if (location->HasResource(name))
            page = Handle<EventStoragePage>(location->GetAddress().CreateChild(name));
    }
    return result;
}
