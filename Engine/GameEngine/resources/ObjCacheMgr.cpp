#include "resources/ObjCacheMgr.h"

#include "address/ResourceAddress.h"
#include "address/ResourceAddressString.h"
#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "core/jobs/JobScheduler.h"
#include "core/memory/ObjectPool.h"
#include "core/text/String.h"
#include "core/thread/ClockRegistry.h"
#include "core/thread/FrameTimer.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ObjCacheSettings.h"
#include "resources/RenderServices.h"
#include "resources/ResourceInfoRequest.h"
#include "resources/ScriptCollectorHook.h"
#include "resources/ScriptObjectUnbindHook.h"
#include "resources/StaleRecordCollector.h"

#include "streams/MetaStream.h"

#include <algorithm>
#include <new>
#include <vector>

namespace
{
std::atomic<ObjCacheMgr*> gCache{nullptr};

HandleObjectInfoTable* Table()
{
    return HandleObjectInfoTable::Get();
}

int32_t RemoveOrKeep(const HandleObjectInfo* pRecord)
{
    return pRecord->GetObject() == nullptr && pRecord->GetRefCount() == 1 ? HandleObjectInfoTable::eWalk_EraseContinue
                                                                          : HandleObjectInfoTable::eWalk_Continue;
}

// Unloads the evictable records a walk visits (of one type, or of one address, when given) and
// unlists those left without an object that only the table holds.
struct UnloadWalk
{
    MetaClassDescription* mpType = nullptr;
    const ResourceAddress* mpAddress = nullptr;
    bool mbEvictableOnlyForAddress = true;
    int32_t mUnloaded = 0;

    static int32_t Visit(HandleObjectInfo* pRecord, void* pUserData)
    {
        auto* walk = static_cast<UnloadWalk*>(pUserData);
        if (walk->mpType != nullptr && pRecord->GetType() != walk->mpType)
            return HandleObjectInfoTable::eWalk_Continue;
        if (walk->mpAddress != nullptr && !(pRecord->GetAddress() == *walk->mpAddress))
            return HandleObjectInfoTable::eWalk_Continue;
        if (pRecord->IsEvictable() && pRecord->Unload())
            ++walk->mUnloaded;
        return RemoveOrKeep(pRecord);
    }
};

int32_t ClearNonPurgable(HandleObjectInfo* pRecord, void*)
{
    pRecord->SetNonPurgable(false);
    return HandleObjectInfoTable::eWalk_Continue;
}

int32_t RemoveObjectless(HandleObjectInfo* pRecord, void* pUserData)
{
    const int32_t action = RemoveOrKeep(pRecord);
    if (action == HandleObjectInfoTable::eWalk_EraseContinue)
        ++*static_cast<int32_t*>(pUserData);
    return action;
}
} // namespace

bool ObjCacheMgr::Initialize()
{
    if (gCache.load(std::memory_order_acquire) != nullptr)
        return true;
    return new (std::nothrow) ObjCacheMgr() != nullptr;
}

void ObjCacheMgr::Destroy()
{
    ObjCacheMgr* cache = gCache.load(std::memory_order_acquire);
    if (cache == nullptr)
        return;
    cache->Shutdown();
    delete cache;
}

ObjCacheMgr* ObjCacheMgr::Get()
{
    return gCache.load(std::memory_order_acquire);
}

ObjCacheMgr::ObjCacheMgr() : mClockId(ClockRegistry::NewClockId()), mMainPool(EvictionPool::eMode_MainOnly, 0.15f)
{
    ClockRegistry::Add(mClockId, &mCacheTime);
    gCache.store(this, std::memory_order_release);
    HandleObjectInfo::CreateSharedEmptyRecord();
}

ObjCacheMgr::~ObjCacheMgr()
{
    Shutdown();
}

void ObjCacheMgr::Shutdown()
{
    if (mbShutDown)
        return;
    mbShutDown = true;
    RenderServices::AdvanceRenderFrame();
    HandleObjectInfo::ReleaseSharedEmptyRecord();
    RenderServices::AdvanceRenderFrame();
    if (Table() != nullptr)
        Table()->ForEach(&ClearNonPurgable, nullptr);
    FlushCache();
    mGraphicsPool.reset();
    ObjCacheMgr* self = this;
    gCache.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    ClockRegistry::Remove(mClockId);
}

void ObjCacheMgr::Update()
{
    mCacheTime += FrameTimer::GetFrameDelta();
    mPublishedCacheTime.exchange(mCacheTime, std::memory_order_acq_rel);

    const IncrementalEvictionSettings& settings = GetIncrementalEvictionSettings();
    const uint64_t graphicsBudget = RenderServices::GetGraphicsBudget();
    if (mGraphicsPool == nullptr && graphicsBudget > 0)
    {
        mGraphicsPool.reset(new (std::nothrow) EvictionPool(EvictionPool::eMode_Graphics, 0.15f));
        if (mGraphicsPool != nullptr)
            mMainPool.mMode = EvictionPool::eMode_MainBesideGraphics;
    }
    else if (graphicsBudget > 0)
    {
        mGraphicsPool->mPressure = settings.mGraphicsPoolPressure;
        mMainPool.mPressure = settings.mMainPoolPressure;
    }
    else if (mGraphicsPool == nullptr)
    {
        mMainPool.mMode = EvictionPool::eMode_MainOnly;
        mMainPool.mPressure = settings.mMainOnlyPressure;
    }
    UpdatePool(mMainPool);
    if (mGraphicsPool != nullptr)
        UpdatePool(*mGraphicsPool);
}

void ObjCacheMgr::UpdatePool(EvictionPool& pool)
{
    pool.Step(GetIncrementalEvictionSettings());
}

bool ObjCacheMgr::IsCached(const ResourceAddress& address)
{
    return Table() != nullptr && Table()->Contains(address);
}

HandleBase ObjCacheMgr::FindOrCreate(const ResourceAddress& address, MetaClassDescription* pType)
{
    return Table() != nullptr ? Table()->FindOrCreateHandle(address, pType) : HandleBase();
}

HandleBase ObjCacheMgr::AddObject(const ResourceAddress& address, void* pObject, MetaClassDescription* pType)
{
    return Table() != nullptr ? Table()->InsertObject(address, pObject, pType) : HandleBase();
}

HandleBase ObjCacheMgr::Find(const ResourceAddress& address)
{
    return Table() != nullptr ? Table()->Find(address) : HandleBase();
}

HandleBase ObjCacheMgr::FindOrAddMade(const ResourceAddress& address, MetaClassDescription* pType,
                                      void* (*pMake)(void*), void* pContext, void** ppMade)
{
    *ppMade = nullptr;
    return Table() != nullptr ? Table()->FindOrInsertMade(address, pType, pMake, pContext, ppMade) : HandleBase();
}

HandleBase ObjCacheMgr::FindByObject(const void* pObject)
{
    return Table() != nullptr ? Table()->FindByObject(pObject) : HandleBase();
}

void ObjCacheMgr::RenameObject(const ResourceAddress& address, Symbol newName)
{
    if (Table() != nullptr)
        Table()->Rename(address, newName);
}

HandleBase ObjCacheMgr::FindOrCreateFromString(const ResourceAddressString& address)
{
    MetaClassDescription* type = FindMetaClassDescriptionByExtension(address.GetResourceName().Extension().c_str());
    if (type == nullptr)
        return HandleBase(HandleObjectInfo::GetSharedEmptyRecord());
    return FindOrCreate(ResourceAddress(address), type);
}

HandleBase ObjCacheMgr::RegisterEmbeddedObject(Symbol name, void* pObject, MetaClassDescription* pType)
{
    HandleBase handle = Find(ResourceAddress(name));
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    if (record == nullptr || !record->IsLoaded())
    {
        if (handle.IsEmpty())
        {
            handle = AddObject(ResourceAddress(name, ResourceAddress::eScheme_VHCache), pObject, pType);
            record = handle.GetHandleObjectInfo();
            if (handle.IsEmpty())
                return handle;
            // The object lives inside its owner: its record must never delete it.
            record->AddFlags(HandleObjectInfo::eFlag_ExternalObject | HandleObjectInfo::eFlag_Loaded);
        }
        else
        {
            record->MarkForLoad();
            record->mFlags &= ~static_cast<uint32_t>(HandleObjectInfo::eFlag_LoadOnAccess);
            record->AddFlags(HandleObjectInfo::eFlag_ExternalObject | HandleObjectInfo::eFlag_CacheRecord |
                             HandleObjectInfo::eFlag_Loaded);
            record->SetObject(pObject);
        }
    }
    if (record != nullptr && !handle.IsEmpty())
    {
        record->SetNonPurgable(true);
        record->ModifyLockCount(1);
    }
    return handle;
}

void ObjCacheMgr::ResetObject(HandleObjectInfo* pRecord)
{
    if (pRecord == nullptr || pRecord == HandleObjectInfo::GetSharedEmptyRecord())
        return;
    pRecord->SetNonPurgable(false);
    pRecord->ModifyLockCount(-1);
    pRecord->mFlags = (pRecord->mFlags & ~static_cast<uint32_t>(HandleObjectInfo::eFlag_Loaded)) |
                      HandleObjectInfo::eFlag_LoadOnAccess | HandleObjectInfo::eFlag_Unloaded;
    // Detached, not deleted: the object belongs to the resource it is embedded in.
    pRecord->SetObject(nullptr);
    pRecord->mFlags &= ~static_cast<uint32_t>(HandleObjectInfo::eFlag_ExternalObject);
}

void ObjCacheMgr::ResetObjectByName(Symbol name)
{
    HandleBase handle = Find(ResourceAddress(name, ResourceAddress::eScheme_VHCache));
    if (!handle.IsEmpty())
        ResetObject(handle.GetHandleObjectInfo());
}

bool ObjCacheMgr::UnloadHandle(const HandleBase& handle)
{
    return UnloadRecord(handle.GetHandleObjectInfo());
}

bool ObjCacheMgr::UnloadRecord(HandleObjectInfo* pRecord)
{
    return pRecord != nullptr && pRecord->Unload();
}

bool ObjCacheMgr::IsOnlyTableReference(const HandleBase& handle)
{
    return IsOnlyTableReference(handle.GetHandleObjectInfo());
}

bool ObjCacheMgr::IsOnlyTableReference(const HandleObjectInfo* pRecord)
{
    return pRecord != nullptr && pRecord->GetObject() == nullptr && pRecord->GetRefCount() == 1;
}

bool ObjCacheMgr::ReleaseHandle(HandleBase& handle)
{
    HandleObjectInfo* record = handle.Detach();
    if (record == nullptr)
        return false;
    const int32_t left = record->ModifyRefCount(-1);
    return left > 0 && Table() != nullptr && Table()->RemoveUnreferenced(record);
}

bool ObjCacheMgr::RemoveRecord(HandleObjectInfo* pRecord)
{
    return pRecord != nullptr && Table() != nullptr && Table()->RemoveUnreferenced(pRecord);
}

bool ObjCacheMgr::DropObject(HandleObjectInfo* pRecord)
{
    HandleBase hold(pRecord);
    return DropHeld(hold);
}

bool ObjCacheMgr::ReleaseHandleObject(HandleBase& handle)
{
    HandleBase hold(std::move(handle));
    return DropHeld(hold);
}

bool ObjCacheMgr::DropObjectByAddress(const ResourceAddress& address)
{
    HandleBase handle = Find(address);
    return ReleaseHandleObject(handle);
}

bool ObjCacheMgr::DropHeld(HandleBase& hold)
{
    HandleObjectInfo* record = hold.GetHandleObjectInfo();
    if (hold.IsEmpty())
        return false;
    Ptr<ResourceConcreteLocation> location = record->GetLocation();
    if (location)
    {
        ResourceDeleteRequest request{record, record->GetName(), location.Get()};
        if (RunDeleteResource(record->GetType(), &request) != eMetaOp_Succeed)
            return false;
    }
    RunScriptObjectUnbind(record);
    record->SetNonPurgable(false);
    record->Unload();
    // The hold goes first so that the table's reference is the only one left to test; a record
    // that is not listed is freed by it.
    const bool listed = (record->mFlags & HandleObjectInfo::eFlag_InTable) != 0;
    hold.Clear();
    if (listed && IsOnlyTableReference(record))
        RemoveRecord(record);
    return true;
}

bool ObjCacheMgr::CopyResource(const HandleBase& handle, const ResourceAddressString& target)
{
    return CopyResource(handle.GetHandleObjectInfo(), target);
}

bool ObjCacheMgr::CopyResource(HandleObjectInfo* pRecord, const ResourceAddressString& target)
{
    if (pRecord == nullptr || pRecord->GetType() == nullptr)
        return false;
    MetaClassDescription* type = pRecord->GetType();
    Ptr<ResourceConcreteLocation> source = pRecord->GetLocation();
    const ResourceAddress targetAddress(target);
    const bool toCache = targetAddress.GetScheme() == ResourceAddress::eScheme_VHCache;
    const ResourceAddress* targetConcrete = target.GetConcreteLocation();
    Ptr<ResourceConcreteLocation> destination = targetConcrete != nullptr
                                                    ? ResourceConcreteLocationFindByAddress(*targetConcrete)
                                                    : Ptr<ResourceConcreteLocation>();
    if (!source || (!destination && !toCache))
        return false;
    const Symbol targetName = targetAddress.GetResourceName();
    if (source.Get() == destination.Get() && targetName == pRecord->GetName())
        return true;

    HandleBase existing = Find(targetAddress);
    if (!existing.IsEmpty() && existing.IsLoaded())
        existing.GetHandleObjectInfo()->Unload();
    // Lists the copy under the target, or hands it to the target's record.
    auto place = [&](void* pObject) {
        if (existing.IsEmpty())
            existing = AddObject(targetAddress, pObject, type);
        else
            existing.GetHandleObjectInfo()->SetObject(pObject);
    };

    if (toCache)
    {
        void* object = type->New();
        if (object == nullptr)
            return false;
        Ptr<DataStream> stream =
            source->Open(pRecord->GetName(), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
        if (stream)
        {
            MetaStream reader;
            if (reader.Attach(stream, eMetaStreamMode_Read, MetaStreamParams()))
                MetaSerializeObject(&reader, object, type);
            reader.Close();
        }
        String nameText = target.GetResourceName();
        PerformMetaOperation(object, type, nullptr, eMetaOpId_SetObjectName, nullptr, &nameText);
        place(object);
        if (!existing.IsEmpty())
            existing.GetHandleObjectInfo()->SetNonPurgable(true);
        return true;
    }

    ResourceCopyRequest request;
    request.mpRecord = pRecord;
    request.mTargetName = targetName;
    request.mpTargetNameText = &target.GetResourceName();
    request.mpSource = source.Get();
    request.mpTarget = destination.Get();
    const int32_t result =
        PerformMetaOperation(pRecord->GetObject(), type, nullptr, eMetaOpId_CopyResource, nullptr, &request);
    if (result == eMetaOp_Succeed && request.mpNewObject != nullptr)
    {
        place(request.mpNewObject);
        return true;
    }
    if (request.mpNewObject != nullptr)
        type->Delete(request.mpNewObject);
    return false;
}

int32_t ObjCacheMgr::UnloadAll()
{
    return UnloadAllOfType(nullptr);
}

int32_t ObjCacheMgr::UnloadAllOfType(MetaClassDescription* pType)
{
    UnloadWalk walk;
    walk.mpType = pType;
    if (Table() != nullptr)
        Table()->ForEach(&UnloadWalk::Visit, &walk);
    return walk.mUnloaded;
}

int32_t ObjCacheMgr::UnloadAddress(const ResourceAddress& address)
{
    UnloadWalk walk;
    walk.mpAddress = &address;
    if (Table() != nullptr)
        Table()->ForEach(&UnloadWalk::Visit, &walk);
    return walk.mUnloaded;
}

void ObjCacheMgr::ResolveAllLocations()
{
    if (Table() == nullptr)
        return;
    Table()->ForEach(
        [](HandleObjectInfo* pRecord, void*) {
            pRecord->ResolveLocation();
            return static_cast<int32_t>(HandleObjectInfoTable::eWalk_Continue);
        },
        nullptr);
}

void ObjCacheMgr::MarkFailedForReload()
{
    if (Table() == nullptr)
        return;
    Table()->ForEach(
        [](HandleObjectInfo* pRecord, void*) {
            if (pRecord->GetType() != nullptr && (pRecord->mFlags & HandleObjectInfo::eFlag_LoadFailed) != 0)
                pRecord->MarkForLoad();
            return static_cast<int32_t>(HandleObjectInfoTable::eWalk_Continue);
        },
        nullptr);
}

void ObjCacheMgr::UnloadStale(int32_t minAge, bool onlyDoneBatches)
{
    RunScriptGarbageCollect(1);
    JobScheduler* scheduler = JobScheduler::Get();
    if (scheduler != nullptr)
        scheduler->PausePriority(1);
    ObjectPool::TrimAll();
    if (scheduler != nullptr)
        scheduler->ResumePriority(1);
    StaleRecordCollector collector;
    collector.mMinAge = minAge;
    collector.mbOnlyDoneBatches = onlyDoneBatches;
    if (Table() != nullptr)
        Table()->ForEach(&StaleRecordCollector::Visit, &collector);
}

namespace
{
struct TypeMemoryFigures
{
    MetaClassDescription* mpType = nullptr;
    int32_t mCount = 0;
    uint64_t mBytes = 0;
};

// Adds a loaded record's object to the figures of its type (user data: the list of figures).
int32_t CountLoadedRecord(HandleObjectInfo* pRecord, void* pUserData)
{
    auto* figures = static_cast<std::vector<TypeMemoryFigures>*>(pUserData);
    MetaClassDescription* type = pRecord->GetType();
    if (type == nullptr || pRecord->GetObject() == nullptr)
        return HandleObjectInfoTable::eWalk_Continue;
    auto found =
        std::find_if(figures->begin(), figures->end(), [type](const TypeMemoryFigures& f) { return f.mpType == type; });
    if (found == figures->end())
    {
        figures->push_back(TypeMemoryFigures{type, 0, 0});
        found = figures->end() - 1;
    }
    ++found->mCount;
    found->mBytes += static_cast<uint64_t>(pRecord->GetSizeKB()) * 1024 +
                     static_cast<uint64_t>(MetaGetMemorySize(pRecord->GetObject(), type));
    return HandleObjectInfoTable::eWalk_Continue;
}
} // namespace

void ObjCacheMgr::ReportMemory(int32_t minAge, bool onlyDoneBatches)
{
    UnloadStale(minAge, onlyDoneBatches);
    if (Table() == nullptr)
        return;
    std::vector<TypeMemoryFigures> figures;
    Table()->ForEach(&CountLoadedRecord, &figures);
    std::stable_sort(figures.begin(), figures.end(),
                     [](const TypeMemoryFigures& a, const TypeMemoryFigures& b) { return a.mBytes > b.mBytes; });
    int32_t count = 0;
    uint64_t bytes = 0;
    // Detail for whoever chases memory (the console's "ObjCacheMgr" trace), not a fault.
    for (const TypeMemoryFigures& f : figures)
    {
        EngineLog(LogLevel::Diagnostic, "ObjCacheMgr", "%s: %d loaded, %llu bytes\n", f.mpType->GetName().c_str(),
                  f.mCount, static_cast<unsigned long long>(f.mBytes));
        count += f.mCount;
        bytes += f.mBytes;
    }
    EngineLog(LogLevel::Diagnostic, "ObjCacheMgr", "Total: %d loaded, %llu bytes\n", count,
              static_cast<unsigned long long>(bytes));
}

void ObjCacheMgr::BeginEvictionPass()
{
    RenderServices::AdvanceRenderFrame();
    if (Table() != nullptr)
        Table()->ForEach(&ClearNonPurgable, nullptr);
}

int32_t ObjCacheMgr::FlushCache()
{
    ClearPools();
    int32_t removed = 0;
    if (Table() != nullptr)
    {
        for (;;)
        {
            UnloadWalk walk;
            Table()->ForEach(&UnloadWalk::Visit, &walk);
            if (walk.mUnloaded == 0)
                break;
        }
        Table()->ForEach(&RemoveObjectless, &removed);
    }
    RenderServices::Flush();
    return removed;
}

void ObjCacheMgr::ClearPool(EvictionPool& pool)
{
    pool.Clear();
}

void ObjCacheMgr::ClearPools()
{
    ClearPool(mMainPool);
    if (mGraphicsPool != nullptr)
        ClearPool(*mGraphicsPool);
}
