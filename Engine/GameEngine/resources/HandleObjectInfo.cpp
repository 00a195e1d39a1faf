#include "resources/HandleObjectInfo.h"

#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "core/jobs/MTQueuedActionQueue.h"
#include "core/memory/ObjectPool.h"
#include "core/text/String.h"
#include "core/thread/FrameTimer.h"
#include "core/thread/ThreadContext.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/AsyncLoadQueue.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/EnsureIsLoaded.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/MemoryReclaim.h"
#include "resources/ResourceInfoRequest.h"

#include <new>

static_assert(sizeof(HandleObjectInfo) <= 112, "a record must fit one block of the HandleObjectInfo pool");

std::atomic<int32_t> HandleObjectInfo::smRenderFrame{0};
std::atomic<int32_t> HandleObjectInfo::smCurrentPreloadBatch{1};
std::atomic<uint64_t> HandleObjectInfo::smChangeCount{0};
std::atomic<uint64_t> HandleObjectInfo::smReleaseCount{0};

namespace
{
HandleObjectInfo* gSharedEmptyRecord = nullptr;

ObjectPool* RecordPool()
{
    return ObjectPool::GetNamedPool(NamedPool::HandleObjectInfo);
}
} // namespace

static_assert(ObjectFitsNamedPool<HandleObjectInfo>(NamedPool::HandleObjectInfo),
              "HandleObjectInfo outgrew the blocks of its pool");

HandleObjectInfo* HandleObjectInfo::Create(const ResourceAddress& address, MetaClassDescription* pType, void* pObject)
{
    return Create(address, pType, pObject, false);
}

HandleObjectInfo* HandleObjectInfo::Create(const ResourceAddress& address, MetaClassDescription* pType, void* pObject,
                                           bool temporary)
{
    ObjectPool* pool = RecordPool();
    void* block = pool ? pool->Allocate(sizeof(HandleObjectInfo), "HandleObjectInfo") : nullptr;
    if (block == nullptr)
        return nullptr;
    return ::new (block) HandleObjectInfo(address, pType, pObject, temporary);
}

HandleObjectInfo::HandleObjectInfo(const ResourceAddress& address, MetaClassDescription* pType, void* pObject,
                                   bool temporary)
    : mObjectName(address.GetResourceName()), mpObject(pObject), mpType(pType)
{
    if (temporary)
    {
        mFlags = kTemporaryFlags;
        return;
    }
    switch (address.GetScheme())
    {
    case ResourceAddress::eScheme_None: break;
    case ResourceAddress::eScheme_VHCache: mFlags = eFlag_LocatedByName | eFlag_CacheRecord; break;
    case ResourceAddress::eScheme_Locator:
        mFlags = eFlag_LocatedByName;
        if (!NeverLocatesByName())
        {
            Ptr<ResourceConcreteLocation> location = ResourceFindLocation(mObjectName);
            if (location)
                location->ModifyRefCount(1);
            mpLocation = location.Get();
        }
        break;
    default:
    {
        Ptr<ResourceConcreteLocation> location = ResourceConcreteLocationFindByAddress(*address.GetConcreteLocation());
        if (location)
        {
            location->ModifyRefCount(1);
            mpLocation = location.Get();
            // The object cache's own records are never in conflict yet: it is not built.
            Ptr<ResourceConcreteLocation> byName = ResourceFindLocation(mObjectName);
            if (byName)
                SetFlag(eFlag_LocatedByName, byName->GetAddress() == location->GetAddress());
        }
        break;
    }
    }
}

HandleObjectInfo* HandleObjectInfo::CreateSharedEmptyRecord()
{
    if (gSharedEmptyRecord == nullptr)
    {
        gSharedEmptyRecord = Create(ResourceAddress::sEmpty, nullptr, nullptr, false);
        if (gSharedEmptyRecord != nullptr)
        {
            gSharedEmptyRecord->mFlags = eFlag_NonPurgable | eFlag_LoadFailed;
            gSharedEmptyRecord->ModifyRefCount(1);
        }
    }
    return gSharedEmptyRecord;
}

void HandleObjectInfo::ReleaseSharedEmptyRecord()
{
    HandleObjectInfo* record = gSharedEmptyRecord;
    gSharedEmptyRecord = nullptr;
    if (record != nullptr)
        record->ModifyRefCount(-1);
}

HandleObjectInfo* HandleObjectInfo::GetSharedEmptyRecord()
{
    return gSharedEmptyRecord;
}

bool HandleObjectInfo::NeverLocatesByName() const
{
    if (mpType == nullptr)
        return false;
    if ((mpType->mFlags & MetaClassDescription::eFlag_NoResourceFile) != 0)
        return true;
    static const Symbol kLanguageRes("LanguageRes");
    static const Symbol kLanguageResource("LanguageResource");
    const Symbol name(mpType->mHash);
    return name == kLanguageRes || name == kLanguageResource;
}

void HandleObjectInfo::Free()
{
    this->~HandleObjectInfo();
    RecordPool()->Free(this);
}

int32_t HandleObjectInfo::ModifyRefCount(int32_t delta)
{
    // Taking a reference needs no ordering: the caller already reaches the record.
    if (delta >= 0)
        return mRefCount.fetch_add(delta, std::memory_order_relaxed) + delta;
    return OnReleased(mRefCount.fetch_add(delta, std::memory_order_acq_rel) + delta);
}

int32_t HandleObjectInfo::OnReleased(int32_t count)
{
    if (count <= 1)
        NoteRelease();
    if (IsTemporary())
    {
        if (count == 0)
        {
            if (mpObject != nullptr && (mFlags & eFlag_ExternalObject) == 0)
                RunDeleteObject(mpObject, mpType);
            ReleaseLocation();
            Free();
        }
        return count;
    }
    // A pinned external record (an embedded object registered by the cache) stays listed until
    // it is reset, although only the table holds it.
    if (count == 1 && (mFlags & (eFlag_ExternalObject | eFlag_NonPurgable)) == eFlag_ExternalObject)
    {
        HandleObjectInfoTable* table = HandleObjectInfoTable::Get();
        if (table != nullptr && table->RemoveUnreferenced(this))
            return 0;
    }
    if (count == 0)
    {
        ReleaseLocation();
        Free();
    }
    return count;
}

void HandleObjectInfo::SetObject(void* pObject)
{
    if (pObject == mpObject)
        return;
    if (pObject != nullptr)
    {
        mFlags = (mFlags & ~static_cast<uint32_t>(kAttachClearMask)) | eFlag_Loaded;
        if (IsPreloadBatchStale())
            mPreloadBatch = 0;
        RunHandleObjectSet(pObject, mpType, this);
    }
    else if (mpObject != nullptr && (mFlags & eFlag_ClearedRun) == 0)
    {
        RunHandleObjectCleared(mpObject, mpType, this);
    }
    mpObject = pObject;
    NoteChange();
}

void* HandleObjectInfo::GetMissingObjectPointer()
{
    if (!mObjectName.IsEmpty())
        EnsureLoaded();
    return mpObject;
}

void HandleObjectInfo::EnsureLoaded()
{
    if ((mFlags & (eFlag_LoadOnAccess | eFlag_Unloaded)) != 0)
        LoadOrQueue();
}

bool HandleObjectInfo::LoadOrQueue()
{
    if (IsMainThread())
        return Load();
    Ptr<EnsureIsLoaded<HandleObjectInfo>> action(new (std::nothrow) EnsureIsLoaded<HandleObjectInfo>(this));
    if (action)
        QueueMainThreadAction(action.Get());
    // The queue does not report the outcome: the record does.
    return IsLoaded();
}

bool HandleObjectInfo::LoadOrQueueRead(MetaStream* pStream)
{
    if (IsMainThread())
        return Load();
    AsyncLoadQueue* queue = AsyncLoadQueue::Get();
    return queue != nullptr && queue->QueueStream(pStream, this);
}

void HandleObjectInfo::DeleteCurrentObject()
{
    RunHandleObjectCleared(mpObject, mpType, this);
    // An external object belongs to someone else: it is detached, never deleted.
    if ((mFlags & eFlag_ExternalObject) == 0)
        RunDeleteObject(mpObject, mpType);
    mFlags |= eFlag_ClearedRun;
    mpObject = nullptr;
    NoteChange();
}

bool HandleObjectInfo::Load(const void* pCipherContext)
{
    if ((mFlags & eFlag_Loading) != 0)
        return false;
    // A pending asynchronous request is finished first, so the data is not read a second time.
    if (mpAsyncRequest != nullptr)
    {
        if (AsyncLoadQueue* queue = AsyncLoadQueue::Get())
            queue->FinishNow(*this);
    }
    if ((mFlags & (eFlag_Loaded | eFlag_LoadFailed)) == 0)
        HandleLowMemory(0);
    if ((mFlags & eFlag_LoadFailed) != 0)
        return false;
    TouchFrame();
    // Scripts may move the counter to either end of its range: the step back is taken wider.
    const int64_t batch = static_cast<int64_t>(smCurrentPreloadBatch.load(std::memory_order_relaxed)) - 1;
    if (mPreloadBatch < batch)
        mPreloadBatch = static_cast<int32_t>(batch);
    mLoadDeadline = 0.0f;
    mRequestIndex = 0;
    if ((mFlags & eFlag_Loaded) != 0)
        return true;

    mFlags = (mFlags & ~static_cast<uint32_t>(kResetMask)) | eFlag_Loading;
    if (mpObject != nullptr)
        DeleteCurrentObject();

    bool loaded = false;
    if (mpType != nullptr && (mpLocation != nullptr || (mFlags & eFlag_LocatedByName) != 0))
    {
        ResourceInfoRequest request;
        request.mMode = ResourceInfoRequest::eMode_Read;
        request.mName = mObjectName;
        request.mpLocation = mpLocation;
        request.mpCipherContext = pCipherContext;
        const int32_t result =
            PerformMetaOperation(nullptr, mpType, nullptr, eMetaOpId_GetResourceInfo, &OpenResourceForInfo, &request);
        if (result == eMetaOp_Succeed && request.mpObject != nullptr)
        {
            mFlags |= eFlag_Loaded;
            ResourceConcreteLocation* location = request.mpLocation.Get();
            if (location != mpLocation)
            {
                if (location != nullptr)
                    location->ModifyRefCount(1);
                ReleaseLocation();
                mpLocation = location;
            }
            SetSizeBytes(request.mSize);
            SetObject(request.mpObject);
            loaded = true;
        }
        else if (request.mpObject != nullptr)
        {
            RunDeleteObject(request.mpObject, mpType);
        }
    }
    if (!loaded)
        mFlags |= eFlag_LoadFailed;
    mFlags &= ~static_cast<uint32_t>(eFlag_Loading);
    return (mFlags & eFlag_LoadFailed) == 0;
}

bool HandleObjectInfo::CompleteAsyncLoad(void* pObject, uint64_t sizeBytes)
{
    TouchFrame();
    if ((mFlags & eFlag_Loaded) != 0)
        return true;
    mFlags &= ~static_cast<uint32_t>(kResetMask);
    if (mpObject != nullptr)
        DeleteCurrentObject();
    mFlags |= eFlag_Loaded;
    SetSizeBytes(sizeBytes);
    SetObject(pObject);
    return true;
}

bool HandleObjectInfo::Unload()
{
    if (mpObject == nullptr || GetLockCount() >= 1 ||
        mLastRenderedFrame == smRenderFrame.load(std::memory_order_relaxed) ||
        (mFlags & (eFlag_NonPurgable | eFlag_LoadFailed | eFlag_LoadOnAccess)) != 0)
        return false;
    mFlags = (mFlags & ~static_cast<uint32_t>(eFlag_Loaded)) | eFlag_LoadOnAccess | eFlag_Unloaded;
    if ((mFlags & eFlag_ExternalObject) == 0)
    {
        RunHandleObjectCleared(mpObject, mpType, this);
        RunDeleteObject(mpObject, mpType);
        mFlags |= eFlag_ClearedRun;
    }
    SetObject(nullptr);
    mRequestedLoadTime = 0.0f;
    mLoadDeadline = 0.0f;
    mRequestIndex = 0;
    if (mpLocation != nullptr && !mpLocation->IsEnabled())
    {
        ReleaseLocatorLocation();
        ResolveLocation();
    }
    return true;
}

bool HandleObjectInfo::Reload()
{
    MarkForLoad();
    Load();
    return true;
}

void HandleObjectInfo::MarkForLoad()
{
    mFlags = (mFlags & ~static_cast<uint32_t>(kResetMask)) | eFlag_LoadOnAccess;
}

bool HandleObjectInfo::Exists()
{
    if (mObjectName.IsEmpty())
        return false;
    ResourceInfoRequest request;
    request.mMode = ResourceInfoRequest::eMode_Exists;
    request.mName = mObjectName;
    request.mpLocation = mpLocation;
    const int32_t result =
        PerformMetaOperation(nullptr, mpType, nullptr, eMetaOpId_GetResourceInfo, &OpenResourceForInfo, &request);
    return result == eMetaOp_Succeed && request.mbResult;
}

bool HandleObjectInfo::Save()
{
    TouchFrame();
    if (mpObject == nullptr && !mObjectName.IsEmpty() && (mFlags & (eFlag_LoadOnAccess | eFlag_Unloaded)) != 0)
        LoadOrQueue();
    if (mpObject == nullptr)
        return false;
    ResourceSaveRequest request;
    request.mpRecord = this;
    request.mName = mObjectName;
    request.mpLocation = mpLocation;
    if (PerformMetaOperation(mpObject, mpType, nullptr, eMetaOpId_Save, &SaveResourceToLocation, &request) !=
        eMetaOp_Succeed)
        return false;
    ResourceConcreteLocation* location = request.mpLocation.Get();
    if (location != mpLocation)
    {
        if (location != nullptr)
            location->ModifyRefCount(1);
        ReleaseLocation();
        mpLocation = location;
    }
    return true;
}

bool HandleObjectInfo::Preload(float)
{
    return true;
}

bool HandleObjectInfo::IsPreloadBatchStale() const
{
    const int32_t current = smCurrentPreloadBatch.load(std::memory_order_relaxed);
    return mPreloadBatch > 0 && current > 4 && static_cast<int64_t>(mPreloadBatch) + 3 < current;
}

bool HandleObjectInfo::IsEvictable() const
{
    return (mFlags & (eFlag_Loading | eFlag_ExternalObject | eFlag_NonPurgable)) == 0 && GetLockCount() <= 0 &&
           mpObject != nullptr && mLastRenderedFrame != smRenderFrame.load(std::memory_order_relaxed);
}

int32_t HandleObjectInfo::GetAge() const
{
    return static_cast<int32_t>(static_cast<uint32_t>(FrameTimer::GetFrameNumber()) -
                                static_cast<uint32_t>(mLastTouchedFrame));
}

void HandleObjectInfo::SetSizeBytes(uint64_t bytes)
{
    const uint64_t kb = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
    mSizeKB = static_cast<uint16_t>(kb > 0xFFFF ? 0xFFFF : kb);
}

Ptr<ResourceConcreteLocation> HandleObjectInfo::GetLocation() const
{
    return Ptr<ResourceConcreteLocation>(mpLocation);
}

ResourceAddress HandleObjectInfo::GetResourceAddress() const
{
    return mpLocation != nullptr ? mpLocation->GetAddress() : ResourceAddress::sEmpty;
}

ResourceAddress HandleObjectInfo::GetAddress() const
{
    if ((mFlags & eFlag_CacheRecord) != 0)
        return ResourceAddress(mObjectName, ResourceAddress::eScheme_VHCache);
    if (mpLocation != nullptr)
        return mpLocation->GetAddress().CreateChild(mObjectName);
    return ResourceAddress::sEmpty;
}

void HandleObjectInfo::ResolveLocation()
{
    if (mpLocation != nullptr || (mFlags & eFlag_CacheRecord) != 0 || (mFlags & eFlag_LocatedByName) == 0 ||
        NeverLocatesByName())
        return;
    Ptr<ResourceConcreteLocation> location = ResourceFindLocation(mObjectName);
    if (location)
    {
        location->ModifyRefCount(1);
        mpLocation = location.Get();
    }
}

void HandleObjectInfo::RelocateAfterMount()
{
    if ((mFlags & (eFlag_CacheRecord | eFlag_Loading)) != 0 || (mFlags & eFlag_LocatedByName) == 0 ||
        mpObject != nullptr || mpAsyncRequest != nullptr)
        return;
    ResourceConcreteLocation* before = mpLocation;
    if (mpLocation != nullptr && !mpLocation->IsEnabled())
        ReleaseLocatorLocation();
    ResolveLocation();
    if (mpLocation != before && mpLocation != nullptr && mpType != nullptr && (mFlags & eFlag_LoadFailed) != 0)
        MarkForLoad();
}

void HandleObjectInfo::ReleaseLocatorLocation()
{
    if ((mFlags & eFlag_LocatedByName) != 0)
        ReleaseLocation();
}

void HandleObjectInfo::ReleaseLocation()
{
    ResourceConcreteLocation* location = mpLocation;
    mpLocation = nullptr;
    if (location != nullptr)
        location->ModifyRefCount(-1);
}

Symbol GenerateTemporaryResourceName(const void* pObject, const MetaClassDescription* pType)
{
    const uint64_t address = reinterpret_cast<uintptr_t>(pObject);
    const uint64_t typeHash = pType != nullptr ? pType->mHash : 0;
    char text[3 + 16 + 1 + 16 + 1];
    static const char kDigits[] = "0123456789abcdef";
    char* out = text;
    *out++ = 'r';
    *out++ = 'e';
    *out++ = 's';
    for (int i = 0; i < 8; ++i)
    {
        const uint8_t byte = static_cast<uint8_t>(address >> (8 * i));
        *out++ = kDigits[byte >> 4];
        *out++ = kDigits[byte & 15];
    }
    *out++ = '.';
    for (int i = 0; i < 8; ++i)
    {
        const uint8_t byte = static_cast<uint8_t>(typeHash >> (8 * i));
        *out++ = kDigits[byte >> 4];
        *out++ = kDigits[byte & 15];
    }
    *out = '\0';
    return Symbol(text);
}
