#pragma once

// The one shared record of a resource: its name, the concrete location its data comes from, the
// loaded object and its type, state flags, reference and lock counts and the bookkeeping of the
// object cache and the asynchronous load queue. Handles point at records; the handle object table
// finds or creates them. Records are blocks of the pool "HandleObjectInfo".
//
// Counts change atomically from any thread; everything else (loading, unloading, attaching,
// saving) happens on the main thread. Another thread that needs the object queues the load on the
// main thread and waits for it.

#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "core/thread/FrameTimer.h"
#include "meta/MetaFwd.h"

#include <atomic>
#include <cstdint>

class MetaClassDescription;
class ResourceAddress;
class ResourceConcreteLocation;
class DataStream;
class MetaStream;
class AsyncLoadRequest;

class HandleObjectInfo
{
public:
    enum : uint32_t
    {
        eFlag_NonPurgable = 0x1,
        eFlag_InTable = 0x2,
        eFlag_ExternalObject = 0x4,
        eFlag_LoadOnAccess = 0x1000,
        eFlag_LoadFailed = 0x2000,
        eFlag_Loaded = 0x4000,
        eFlag_Unloaded = 0x8000,
        eFlag_Loading = 0x10000,
        eFlag_LocatedByName = 0x200000,
        eFlag_CacheRecord = 0x400000,
        eFlag_EmbeddedRegistered = 0x800000,
        eFlag_ClearedRun = 0x1000000,
        eFlag_CacheMarker = 0x4000000,
        eFlag_Temporary = 0x8000000,

        // Bits cleared when a load starts, when the record is marked for load, when an object is
        // attached.
        kResetMask = eFlag_LoadOnAccess | eFlag_LoadFailed | eFlag_Loaded | eFlag_Unloaded | eFlag_ClearedRun,
        kAttachClearMask = eFlag_LoadOnAccess | eFlag_LoadFailed | eFlag_Unloaded | eFlag_ClearedRun,
        kTemporaryFlags = eFlag_Temporary | eFlag_CacheRecord | eFlag_Loaded,
        // The flags the object cache's eviction walk decides by.
        kEvictionWalkFlags = eFlag_NonPurgable | eFlag_InTable | eFlag_ExternalObject | eFlag_Loaded | eFlag_Loading |
                             eFlag_EmbeddedRegistered | eFlag_CacheMarker,
    };

    // Frame and batch counters the records read. The render step advances the render frame; scene
    // opens and scripts advance the preload batch (it starts at 1).
    static std::atomic<int32_t> smRenderFrame;
    static std::atomic<int32_t> smCurrentPreloadBatch;

    // The cache's change count: it moves whenever a record is listed or unlisted, renamed, or its
    // object is attached, replaced, unloaded or deleted. A listed record may be kept without a
    // reference (so that its reference count keeps meaning what the cache reads into it) while
    // the count stays what it was: it is still listed, under its name, with the same object.
    static uint64_t GetChangeCount() { return smChangeCount.load(std::memory_order_acquire); }
    // The cache's release count: it moves whenever a reference count falls to 1 or 0, a lock count
    // to 0 or below, or a flag the eviction walk decides by is cleared. With the change count it
    // tells the walk whether a record it passed over may now be one it would act on.
    static uint64_t GetReleaseCount() { return smReleaseCount.load(std::memory_order_acquire); }

    // A new (not temporary) record from the pool, or null when the pool is exhausted.
    static HandleObjectInfo* Create(const ResourceAddress& address, MetaClassDescription* pType, void* pObject);
    // A new record from the pool with the temporary flag as given.
    static HandleObjectInfo* Create(const ResourceAddress& address, MetaClassDescription* pType, void* pObject,
                                    bool temporary);

    HandleObjectInfo(const ResourceAddress& address, MetaClassDescription* pType, void* pObject, bool temporary);
    HandleObjectInfo(const HandleObjectInfo&) = delete;
    HandleObjectInfo& operator=(const HandleObjectInfo&) = delete;

    // The shared empty record (no name, no type, no object; non-purgable and load-failed).
    static HandleObjectInfo* CreateSharedEmptyRecord();
    static void ReleaseSharedEmptyRecord();
    static HandleObjectInfo* GetSharedEmptyRecord();

    // Atomic add; answers the new count. At 0 the record is released (see the .cpp).
    int32_t ModifyRefCount(int32_t delta);
    // The handles' hot path: one atomic add; the release work runs only when the count reaches
    // the values where something may happen (1 for external records, 0 for all).
    void AddReference() { mRefCount.fetch_add(1, std::memory_order_relaxed); }
    void ReleaseReference()
    {
        const int32_t count = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count <= 1)
            OnReleased(count);
    }
    int32_t ModifyLockCount(int32_t delta)
    {
        const int32_t count = mLockCount.fetch_add(delta, std::memory_order_acq_rel) + delta;
        if (delta < 0 && count <= 0)
            NoteRelease();
        return count;
    }
    int32_t GetRefCount() const { return mRefCount.load(std::memory_order_acquire); }
    int32_t GetLockCount() const { return mLockCount.load(std::memory_order_acquire); }

    void SetObject(void* pObject);
    void* GetObject() const { return mpObject; }
    // Stamps the frame, loads when needed, answers the object (null when still missing). A loaded
    // object costs a stamp and a test here; only a missing one takes the call that may load.
    void* GetHandleObjectPointer()
    {
        TouchFrame();
        return mpObject != nullptr ? mpObject : GetMissingObjectPointer();
    }
    void EnsureLoaded();
    bool LoadOrQueue();
    // For a read that refers to this record: on the main thread a load now; elsewhere the record
    // goes to the asynchronous load queue with the meta stream being read (a child of the load
    // that reads it). True when loaded or queued.
    bool LoadOrQueueRead(MetaStream* pStream);
    bool Load(const void* pCipherContext = nullptr);
    bool CompleteAsyncLoad(void* pObject, uint64_t sizeBytes);
    bool Unload();
    bool Reload();
    void MarkForLoad();
    bool Exists();
    bool Save();
    bool Preload(float priority);
    // The bookkeeping of a load request without queueing: the preload batch is raised to the
    // current batch + batchCount, the requested load time kept as the earliest non-zero time, the
    // deadline and the index of its clock replaced. Defined with the asynchronous load queue.
    void NoteRequest(int32_t batchCount, float time, float deadline, int32_t requestIndex);

    void SetNonPurgable(bool set) { SetFlag(eFlag_NonPurgable, set); }
    void SetInTable(bool set)
    {
        SetFlag(eFlag_InTable, set);
        NoteChange();
    }
    void SetEmbeddedRegistered(bool set) { SetFlag(eFlag_EmbeddedRegistered, set); }
    void SetLoadFailed() { mFlags |= eFlag_LoadFailed; }
    void AddFlags(uint32_t flags) { mFlags |= flags; }
    bool IsLoaded() const { return (mFlags & eFlag_Loaded) != 0; }
    bool IsTemporary() const { return (mFlags & eFlag_Temporary) != 0; }
    bool HasAsyncRequest() const { return mpAsyncRequest != nullptr; }
    bool IsPreloadBatchStale() const;
    // What the object cache may unload: an object that is not loading, not external, not
    // non-purgable, not locked and not drawn in the current render frame.
    bool IsEvictable() const;
    // Game frames since the record was last touched (wrapping 32-bit difference).
    int32_t GetAge() const;

    void SetName(Symbol name)
    {
        mObjectName = name;
        NoteChange();
    }
    Symbol GetName() const { return mObjectName; }
    MetaClassDescription* GetType() const { return mpType; }
    void SetSizeBytes(uint64_t bytes);
    uint16_t GetSizeKB() const { return mSizeKB; }
    void TouchFrame() { mLastTouchedFrame = FrameTimer::GetFrameNumber(); }

    Ptr<ResourceConcreteLocation> GetLocation() const;
    ResourceAddress GetResourceAddress() const;
    ResourceAddress GetAddress() const;
    void ResolveLocation();
    void ReleaseLocatorLocation();
    void ReleaseLocation();
    // After a location was mounted or unmounted: a record found by name that holds no object lets
    // go of a location that is no longer enabled and resolves again; one whose location changed so
    // and whose last load failed is marked for loading. A loaded record keeps its location until it
    // unloads. Main thread.
    void RelocateAfterMount();

    // The flag word: an atomic whose writes that clear a flag the eviction walk decides by move
    // the release count.
    class FlagWord
    {
    public:
        constexpr FlagWord(uint32_t flags) : mBits(flags) {}
        FlagWord(const FlagWord&) = delete;
        FlagWord& operator=(const FlagWord&) = delete;

        operator uint32_t() const { return mBits.load(); }
        uint32_t load(std::memory_order order = std::memory_order_seq_cst) const { return mBits.load(order); }
        uint32_t operator|=(uint32_t flags) { return mBits.fetch_or(flags) | flags; }
        uint32_t operator&=(uint32_t mask)
        {
            const uint32_t old = mBits.fetch_and(mask);
            NoteCleared(old & ~mask);
            return old & mask;
        }
        uint32_t operator=(uint32_t flags)
        {
            NoteCleared(mBits.exchange(flags) & ~flags);
            return flags;
        }

    private:
        static void NoteCleared(uint32_t cleared)
        {
            if ((cleared & kEvictionWalkFlags) != 0)
                NoteRelease();
        }
        std::atomic<uint32_t> mBits;
    };

    // The name, flags and counts lead the record so that a lookup and its reference touch one
    // cache line. The flag word is atomic although only the main thread changes it: a release on
    // any thread reads it (temporary, external, non-purgable) to decide what the release sets off,
    // and a job may give back its reference just as the main thread unloads the record (a scene
    // preload job returns the package's lock first, so the cache may evict the package meanwhile).
    Symbol mObjectName;
    FlagWord mFlags{0};

private:
    std::atomic<int32_t> mRefCount{0};
    std::atomic<int32_t> mLockCount{0};

public:
    int32_t mLastTouchedFrame = -1;
    int32_t mLastRenderedFrame = -1;
    int32_t mPreloadBatch = 0;
    float mRequestedLoadTime = 0.0f;
    float mLoadDeadline = 0.0f;
    int32_t mRequestIndex = 0;
    int32_t mScriptLockCount = 0;
    AsyncLoadRequest* mpAsyncRequest = nullptr;

private:
    static std::atomic<uint64_t> smChangeCount;
    static std::atomic<uint64_t> smReleaseCount;
    static void NoteChange() { smChangeCount.fetch_add(1, std::memory_order_acq_rel); }
    static void NoteRelease() { smReleaseCount.fetch_add(1, std::memory_order_acq_rel); }

    void SetFlag(uint32_t flag, bool set) { mFlags = set ? (mFlags | flag) : (mFlags & ~flag); }
    bool NeverLocatesByName() const;
    // The rest of GetHandleObjectPointer once the object is missing: a named record loads on demand.
    void* GetMissingObjectPointer();
    void DeleteCurrentObject();
    // What a decrease to `count` sets off: freeing at 0, the table's removal of external records
    // at 1. Answers the count as ModifyRefCount reports it.
    int32_t OnReleased(int32_t count);
    void Free();

    ResourceConcreteLocation* mpLocation = nullptr;
    void* mpObject = nullptr;
    MetaClassDescription* mpType = nullptr;
    uint16_t mSizeKB = 0;
};

// The record's description: "HandleObjectInfo" with the members mObjectName (Symbol) and mFlags
// (Flags), and its script lock, script unlock, text and name operations (the name is
// "Cached Object: " and the name's decimal CRC).
constexpr const char* MetaTypeNameOf(MetaTypeTag<HandleObjectInfo>)
{
    return "HandleObjectInfo";
}
template <>
MetaClassDescription* GetMetaClassDescription<HandleObjectInfo>();

// Ptr<HandleObjectInfo> copies count nothing: only handles count records.
inline void PtrModifyRefCount(HandleObjectInfo*, int) {}

// The Symbol of "res<object address hex><type hash hex>" for objects handed in without a name.
Symbol GenerateTemporaryResourceName(const void* pObject, const MetaClassDescription* pType);
