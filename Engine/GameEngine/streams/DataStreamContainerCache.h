#pragma once

// The global cache of recently decompressed container windows: a fixed number of entries in
// least-recently-used order, each holding the job whose result is one window, and an allocator of
// window buffers cut from one preallocated block (other sizes come from the heap).

#include "core/jobs/JobHandle.h"
#include "core/memory/PooledAllocation.h"
#include "core/memory/VHAllocator.h"
#include "core/object/Ptr.h"
#include "os/CriticalSection.h"
#include "streams/DataStreamContainerImpl.h"
#include "streams/DataStreamOp.h"

#include <atomic>
#include <cstdint>

struct ContainerCacheEntry
{
    ContainerCacheEntry* mpPrev = nullptr;
    ContainerCacheEntry* mpNext = nullptr;
    JobHandle<DataStreamOp> mHandle;
    Ptr<DataStreamContainerImpl> mpImpl;
    int32_t mIndex = -1;
    bool mbInList = false;

    POOLED_ALLOCATION("ContainerCacheEntry")
};

class DataStreamContainerCache : public VHAllocator
{
public:
    static constexpr uint32_t kEntrySize = 0x10000;
    static constexpr int32_t kEntryCount = 50;

    // Does nothing when the cache exists; false when it could not be made.
    static bool Create(uint32_t entrySize = kEntrySize, int32_t entryCount = kEntryCount);
    static void Destroy();
    static DataStreamContainerCache* Get();

    ~DataStreamContainerCache() override;
    void* Alloc(int32_t size, uint32_t alignment) override;
    void Free(void* block) override;

    // The handle of window b of impl when an entry holds it (the entry becomes the most recent).
    JobHandle<DataStreamOp> Lookup(DataStreamContainerImpl* impl, int32_t b);
    // Stores the handle as window b of impl; answers the handle the cache now holds for it (another
    // reader's when it cached the same window first). With every entry taken by insertions running
    // at once, the handle is used uncached.
    JobHandle<DataStreamOp> Insert(DataStreamContainerImpl* impl, int32_t b, const JobHandle<DataStreamOp>& handle);
    // An entry whose impl let go of it (its impl's lock is held): it goes to the least-recent end.
    void Retire(ContainerCacheEntry* entry);

    int32_t GetHeapAllocations() const { return mHeapAllocations.load(std::memory_order_relaxed); }
    int32_t GetFreeBufferCount();
    int32_t GetListCount();

private:
    DataStreamContainerCache() = default;
    bool Initialize(uint32_t entrySize, int32_t entryCount);
    void Unlink(ContainerCacheEntry* entry);
    void PushBack(ContainerCacheEntry* entry);
    void PushFront(ContainerCacheEntry* entry);

    uint8_t* mpBlock = nullptr;
    uint64_t mBlockSize = 0;
    uint32_t mEntrySize = kEntrySize;
    std::atomic<int32_t> mHeapAllocations{0};
    int32_t mListCount = 0;
    ContainerCacheEntry* mpLeastRecent = nullptr;
    ContainerCacheEntry* mpMostRecent = nullptr;
    CriticalSection mLruLock{4000};
    void** mpFreeBuffers = nullptr; // a ring of the free block buffers
    int32_t mFreeCount = 0;
    int32_t mFreeFirst = 0;
    int32_t mBufferCount = 0;
    CriticalSection mFreeLock{4000};
    ContainerCacheEntry** mpEntries = nullptr;
    int32_t mEntryCount = 0;
};
