#pragma once

// The resource cache: one instance on top of the handle object table that decides which loaded
// objects stay in memory. Every frame it advances its own clock, lets each eviction pool (the main
// heap's and, once the graphics device reports a budget, graphics memory's) walk a slice of the
// table for candidates and unload from the front of its ring while memory is short or a preload
// batch has gone stale. It also forwards the table's find-and-create operations, registers
// embedded objects, unloads and drops resources, and flushes everything at shutdown. The memory
// reclaim (HandleLowMemory, full evictions, forced passes) lives in MemoryReclaim and
// ObjCacheMgrReclaim.cpp.
//
// Main thread only, except the table operations it forwards.

#include "core/text/Symbol.h"
#include "resources/HandleBase.h"
#include "resources/ObjCacheEvictionPool.h"

#include <atomic>
#include <cstdint>
#include <memory>

class HandleObjectInfo;
class MetaClassDescription;
class ResourceAddress;
class ResourceAddressString;

class ObjCacheMgr
{
public:
    using EvictionPool = ObjCacheEvictionPool;

    // Start-up row: creates the cache after the handle table; the stop runs Shutdown and deletes it.
    static bool Initialize();
    static void Destroy();
    static ObjCacheMgr* Get();

    ObjCacheMgr();
    ~ObjCacheMgr();
    ObjCacheMgr(const ObjCacheMgr&) = delete;
    ObjCacheMgr& operator=(const ObjCacheMgr&) = delete;

    void Shutdown();
    // The per-frame step (after HandleLowMemory).
    void Update();
    void UpdatePool(EvictionPool& pool);

    // Forwarded to the handle object table.
    bool IsCached(const ResourceAddress& address);
    HandleBase FindOrCreate(const ResourceAddress& address, MetaClassDescription* pType);
    HandleBase AddObject(const ResourceAddress& address, void* pObject, MetaClassDescription* pType);
    HandleBase Find(const ResourceAddress& address);
    // HandleObjectInfoTable::FindOrInsertMade: the listed record, else one holding what pMake makes.
    HandleBase FindOrAddMade(const ResourceAddress& address, MetaClassDescription* pType, void* (*pMake)(void*),
                             void* pContext, void** ppMade);
    HandleBase FindByObject(const void* pObject);
    void RenameObject(const ResourceAddress& address, Symbol newName);

    // The record of the address's type (by the name's extension); the empty record without one.
    HandleBase FindOrCreateFromString(const ResourceAddressString& address);
    // Lists an object that lives inside another resource under the name: non-purgable, locked
    // once, and never owned by its record (the owner frees it).
    HandleBase RegisterEmbeddedObject(Symbol name, void* pObject, MetaClassDescription* pType);
    void ResetObject(HandleObjectInfo* pRecord);
    void ResetObjectByName(Symbol name);

    bool UnloadHandle(const HandleBase& handle);
    bool UnloadRecord(HandleObjectInfo* pRecord);
    static bool IsOnlyTableReference(const HandleBase& handle);
    static bool IsOnlyTableReference(const HandleObjectInfo* pRecord);
    bool ReleaseHandle(HandleBase& handle);
    bool RemoveRecord(HandleObjectInfo* pRecord);

    // Deletes the resource from its location (through the type's delete-resource operation) and
    // unloads and unlists its record; false when the location refused.
    bool DropObject(HandleObjectInfo* pRecord);
    bool ReleaseHandleObject(HandleBase& handle);
    bool DropObjectByAddress(const ResourceAddress& address);

    // Copies a resource to another address (a "vhcache" target gets a fresh object read from the
    // source); true when it did, or when the target is the resource itself.
    bool CopyResource(HandleObjectInfo* pRecord, const ResourceAddressString& target);
    bool CopyResource(const HandleBase& handle, const ResourceAddressString& target);

    int32_t UnloadAll();
    int32_t UnloadAllOfType(MetaClassDescription* pType);
    int32_t UnloadAddress(const ResourceAddress& address);
    void ResolveAllLocations();
    void MarkFailedForReload();
    // Unloads records untouched for minAge frames (and, with the flag, of preload batches before
    // the current one) and unlists records only the table holds.
    void UnloadStale(int32_t minAge, bool onlyDoneBatches);
    // The full collection (UnloadStale with the same arguments), then a report on the console of
    // what stays loaded: one line per type, the most memory first, and the total.
    void ReportMemory(int32_t minAge, bool onlyDoneBatches);
    void BeginEvictionPass();
    // Answers the number of records removed by its last walk.
    int32_t FlushCache();
    void ClearPool(EvictionPool& pool);
    void ClearPools();
    // What the tool-mode script function asks of the cache: nothing, the cache behaves the same
    // in tools.
    void EnterToolMode() {}

    // Memory reclaim (ObjCacheMgrReclaim.cpp).
    bool EnsureFreeMemory(uint64_t allowedAllocated, int32_t category, bool allowRecent);
    bool EnsureFreeVram(uint64_t allowedInUse, bool allowRecent);
    bool Evict(uint64_t bytes, int32_t category, bool allowRecent);
    bool ReclaimVram(uint64_t bytes, bool allowRecent);
    bool ForceMainPoolPass(float fraction, uint64_t wantedFree);
    bool ForceGraphicsPoolPass(float fraction, uint64_t wantedFree);
    bool ReduceMemory(uint64_t bytes);

    EvictionPool& GetMainPool() { return mMainPool; }
    EvictionPool* GetGraphicsPool() { return mGraphicsPool.get(); }
    float GetCacheTime() const { return mCacheTime; }
    float GetPublishedCacheTime() const { return mPublishedCacheTime.load(std::memory_order_acquire); }
    int32_t GetClockId() const { return mClockId; }

    // What the cache is working on for the current set-up step: a kind word and the object. A
    // module preparation that stops before it is done clears it (kind 0, no object), so nothing
    // takes the unfinished object for the current work.
    struct ActivityMarker
    {
        uint32_t mKind = 0;
        void* mpObject = nullptr;
    };
    void SetCurrentActivity(uint32_t kind, void* pObject) { mCurrentActivity = {kind, pObject}; }
    void ClearCurrentActivity() { mCurrentActivity = ActivityMarker(); }
    const ActivityMarker& GetCurrentActivity() const { return mCurrentActivity; }

    int32_t mLastWarningFrame = -1;

private:
    bool DropHeld(HandleBase& hold);
    bool ForcePoolPass(EvictionPool& pool, float fraction, uint64_t wantedFree, uint64_t (*freeBytes)());

    float mCacheTime = 0.0f;
    int32_t mClockId;
    std::atomic<float> mPublishedCacheTime{0.0f};
    EvictionPool mMainPool;
    std::unique_ptr<EvictionPool> mGraphicsPool;
    ActivityMarker mCurrentActivity;
    bool mbShutDown = false;
};
