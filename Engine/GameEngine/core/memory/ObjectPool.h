#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/memory/MainHeap.h"
#include "os/CriticalSection.h"

struct PoolPage;
struct PoolPageIndex;
struct PoolBatchSlots;

// The pools with a name of their own, one per pooled type; each type allocates and frees its
// objects through its pool (GetNamedPool).
enum class NamedPool : int32_t
{
    Agent,
    AnimationMixerBase,
    AnimationMixerValueInfo,
    FunctionBase,
    HandleObjectInfo,
    PropertySetKeyCallbacks,
    PropertySetKeyInfo,
    LUAFunction,
    LUAPropertyKeyCallback,
    LightGroup,
    LightInstance,
    NavCam,
    Node,
    PlaybackController,
    PropertySet,
    RenderObject_Mesh,
    ScriptObject,
    Selectable,
    WeakPointerSlot,
    Count
};

// The block size of each named pool, in the order of NamedPool. A type served by a named pool
// checks at compile time that it fits (ObjectFitsNamedPool): a type that outgrows its block fails
// the build instead of having every allocation refused.
inline constexpr int32_t kNamedPoolBlockSizes[] = {
    384,  // Agent
    88,   // AnimationMixerBase
    88,   // AnimationMixerValueInfo
    32,   // FunctionBase
    112,  // HandleObjectInfo
    72,   // PropertySetKeyCallbacks
    88,   // PropertySetKeyInfo
    40,   // LUAFunction
    80,   // LUAPropertyKeyCallback
    352,  // LightGroup
    448,  // LightInstance
    568,  // NavCam
    176,  // Node
    240,  // PlaybackController
    208,  // PropertySet
    1456, // RenderObject_Mesh
    80,   // ScriptObject
    232,  // Selectable
    16,   // WeakPointerSlot
};
static_assert(sizeof(kNamedPoolBlockSizes) / sizeof(kNamedPoolBlockSizes[0]) == static_cast<size_t>(NamedPool::Count),
              "one block size per named pool");

constexpr int32_t NamedPoolBlockSize(NamedPool pool)
{
    return kNamedPoolBlockSizes[static_cast<int32_t>(pool)];
}

// Whether an object of type T fits a block of the pool: its size, and its alignment as far as the
// blocks have it (block i lies at an address 32-byte aligned plus i x the block size).
template <class T>
constexpr bool ObjectFitsNamedPool(NamedPool pool)
{
    const int32_t block = NamedPoolBlockSize(pool);
    return sizeof(T) <= static_cast<size_t>(block) && (block % static_cast<int32_t>(alignof(T)) == 0);
}

// One entry of a thread's lists of freed blocks, one entry per pool slot: the blocks handed out
// next (linked through their first 8 bytes) and how many there are, a spare full list kept
// whole for when that one runs dry, and the identity of the pool they belong to. Only the owning
// thread changes an entry; others read the counts for the byte totals.
struct ObjectPoolCacheEntry
{
    void* head = nullptr;
    std::atomic<int32_t> count{0};
    std::atomic<uint32_t> poolId{0};
    void* spare = nullptr;
    std::atomic<int32_t> spareCount{0};
    // The page of this entry's pool that the thread last freed a block into: blocks freed in order
    // mostly share a page. Valid while the pool's page index keeps this (even) sequence count; the
    // odd start value never matches.
    uintptr_t pageBegin = 0;
    uintptr_t pageSize = 0;
    uint32_t pageSequence = 1;
};

inline constexpr int32_t kObjectPoolCacheSlots = 64;
// The calling thread's entries. The last entry is never taken by a pool: pools that found no slot
// point there and always miss.
extern thread_local constinit ObjectPoolCacheEntry tObjectPoolCache[kObjectPoolCacheSlots + 1];

// A pool of fixed-size blocks carved from pages of many blocks. Freed blocks are chained by index
// inside the blocks themselves (first word: next free index, -1 ends; second word: 0x12345678),
// so blocks cost no header; a page's never-used blocks follow them in address order, handed out by
// an index into the page's untouched tail, so a new page costs no write to its blocks. A pool grows by whole pages of
// the growth count (never, when that is 0: a full pool then serves blocks from the general heap), and TrimAll gives
// back pages that have become entirely free. Blocks lie at memory + i * element size, so they are only as aligned as
// their size allows.
//
// Every operation may be called from any thread. Each thread keeps a short list of blocks it
// freed to each pool and hands those out again first, so the common allocate/free pair touches
// no lock. A list that fills up is set aside whole as the thread's spare (the previous spare goes
// to the pool), and an empty one takes the spare back, so a thread that allocates and frees
// about a list's worth at a time keeps its own blocks. Blocks move between a thread and the pool
// only in whole pre-linked chains (one short lock, O(1), no page touched); the pool lock (a
// critical section, spin count 4000) is taken only to cut chains from the pages or give blocks
// back to them, to grow, to trim and to count. A block's page is found by binary search in an
// address-sorted page index, without the lock.
class ObjectPool
{
public:
    // Builds the pool and its first page (a page whose memory cannot be had keeps 0 blocks).
    // A pool that joins the size-class list is found by FindPoolForSize.
    ObjectPool(bool joinSizeClassList, const char* name, int32_t elementSize, int32_t firstPageBlocks,
               int32_t growthBlocks, HeapID heap);
    // Frees every page and its memory whether or not blocks are still in use, and leaves the
    // registry and the size-class list.
    ~ObjectPool();

    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // A block of the element size, or null when the pool cannot grow for lack of memory.
    // *size* (the caller's object size) and *tag* (a type name, or null) describe the request;
    // a size larger than the element size is refused with null.
    void* Allocate(size_t size, const char* tag);
    // True when the block was taken back (or, in a pool that never grows, passed to the general
    // heap); false when a growing pool holds it in none of its pages (nothing is done then).
    bool Free(void* block);

    // Gives back the entirely free pages of every pool; the newest page of each pool stays.
    static void TrimAll();

    // Sum over the pages of block count x block size.
    uint64_t GetCapacityBytes();
    // Bytes of blocks handed out and not yet freed.
    uint64_t GetUsedBytes();

    int32_t GetElementSize() const { return mElementSize; }
    int32_t GetGrowthCount() const { return mGrowthCount; }
    HeapID GetHeap() const { return mHeap; }

    // The named pool, built on first use.
    static ObjectPool* GetNamedPool(NamedPool pool);

private:
    friend struct ObjectPoolRegistry;
    friend struct ObjectPoolThreadCache;
    friend struct PoolBatchSlots;

    void* AllocateSlow(size_t size);
    bool FreeSlow(void* block);
    bool InNewestPage(const void* block) const;
    bool InRecentPage(const ObjectPoolCacheEntry& entry, const void* block) const;
    void RememberPage(ObjectPoolCacheEntry& entry, const PoolPage* page, uint32_t sequence) const;
    void PublishNewestLocked(const PoolPage* page);
    bool FreeOutsidePages(void* block);
    PoolPage* FindPage(const void* block) const;
    PoolPage* FindPageLocked(const void* block) const;
    PoolPage* CreatePageLocked(int32_t blocks);
    bool InsertPageLocked(PoolPage* page);
    void* PopFromPagesLocked();
    void PushToPageLocked(PoolPage* page, void* block);
    void ReturnToPages(void* first, int32_t count);
    bool PushBatch(void* first, int32_t count);
    bool PopBatch(void*& first, int32_t& count);
    void ReturnBatchesToPages();
    void TrimLocked();

    // Registry of all pools, and the size-class list (ascending element size).
    ObjectPool* mRegistryPrev = nullptr;
    ObjectPool* mRegistryNext = nullptr;
    ObjectPool* mSizeClassPrev = nullptr;
    ObjectPool* mSizeClassNext = nullptr;

    CriticalSection mLock;
    // The pages, sorted by address, so that a block's page is found by binary search. Readers
    // search without the lock: the sequence count is odd while the index changes, and an index
    // outgrown by its pages is kept (in the retired list) until the pool goes away, so a reader
    // still searching it reads memory that stays valid.
    std::atomic<PoolPageIndex*> mIndex{nullptr};
    std::atomic<int32_t> mPageCount{0};
    std::atomic<uint32_t> mIndexSequence{0};
    PoolPageIndex* mRetiredIndexes = nullptr;
    // Pages with at least one free block (the one that last gained a free block first), and the
    // newest page, which is never trimmed.
    PoolPage* mAvailable = nullptr;
    PoolPage* mNewest = nullptr;

    // Chains of blocks (linked as in a thread's list) passed whole between threads' lists and the
    // pool, each under its own short lock: a thread whose list runs dry takes a chain, a thread
    // whose list is full leaves one, and neither touches the pages.
    // The chains' slots are made by the first chain stored: most pools never pass one, and the
    // 12 KiB of slots would otherwise be memory touched by making the pool.
    static constexpr int32_t kBatchSlots = 1024;
    CriticalSection mBatchLock;
    PoolBatchSlots* mBatchSlots = nullptr;
    int32_t mBatches = 0;
    int32_t mBatchedBlocks = 0;

    int32_t mElementSize;
    int32_t mFirstPageBlocks;
    int32_t mGrowthCount;
    HeapID mHeap;

    bool mInSizeClassList;
    // Per-thread block lists: the pool's slot in each thread's table (kObjectPoolCacheSlots when
    // it has none: every operation then goes through the lock) and its identity, never reused by
    // a later pool.
    int32_t mCacheSlot = kObjectPoolCacheSlots;
    uint32_t mCacheId = 0;
    int32_t mCacheLimit = 0;

    // Block range of the newest page (which is never trimmed), for the quick membership test of
    // Free; the sequence count is odd while the range changes.
    std::atomic<uint32_t> mNewestSequence{0};
    std::atomic<uintptr_t> mNewestBegin{0};
    std::atomic<uintptr_t> mNewestEnd{0};
};

inline bool ObjectPool::InNewestPage(const void* block) const
{
    // Acquire loads of the range keep the second read of the sequence after them (no fences:
    // the thread sanitizer does not model them).
    const uint32_t before = mNewestSequence.load(std::memory_order_acquire);
    const uintptr_t begin = mNewestBegin.load(std::memory_order_acquire);
    const uintptr_t end = mNewestEnd.load(std::memory_order_acquire);
    const uint32_t after = mNewestSequence.load(std::memory_order_relaxed);
    return before == after && (before & 1u) == 0 && reinterpret_cast<uintptr_t>(block) - begin < end - begin;
}

// A block in the range of the entry's remembered page belongs to that page as long as no page has
// been added or removed since: a block of the general heap at that address could only have been had
// after the page was removed, which changed the count.
inline bool ObjectPool::InRecentPage(const ObjectPoolCacheEntry& entry, const void* block) const
{
    return reinterpret_cast<uintptr_t>(block) - entry.pageBegin < entry.pageSize &&
           mIndexSequence.load(std::memory_order_acquire) == entry.pageSequence;
}

inline void* ObjectPool::Allocate(size_t size, const char* tag)
{
    (void)tag;
    ObjectPoolCacheEntry& entry = tObjectPoolCache[mCacheSlot];
    void* block = entry.head;
    if (block != nullptr && size <= static_cast<size_t>(mElementSize) &&
        entry.poolId.load(std::memory_order_relaxed) == mCacheId)
    {
        void* next;
        std::memcpy(&next, block, sizeof(next));
        entry.head = next;
        // The next block is most often one another thread freed a moment ago: ask for its line now,
        // so the next allocation does not wait for it.
        if (next != nullptr)
            __builtin_prefetch(next, 1);
        entry.count.store(entry.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        const uint32_t handedOut = 0; // the marker word of a block in use
        std::memcpy(static_cast<char*>(block) + 4, &handedOut, sizeof(handedOut));
        return block;
    }
    return AllocateSlow(size);
}

inline bool ObjectPool::Free(void* block)
{
    ObjectPoolCacheEntry& entry = tObjectPoolCache[mCacheSlot];
    const int32_t count = entry.count.load(std::memory_order_relaxed);
    if (count < mCacheLimit && entry.poolId.load(std::memory_order_relaxed) == mCacheId &&
        (InNewestPage(block) || InRecentPage(entry, block)))
    {
        std::memcpy(block, &entry.head, sizeof(void*));
        entry.head = block;
        entry.count.store(count + 1, std::memory_order_relaxed);
        return true;
    }
    return FreeSlow(block);
}

// The first pool of the size-class list whose element size is at least *size* and whose blocks are
// aligned for an object of that size (up to 16 bytes), or null when *size* exceeds 768.
ObjectPool* FindPoolForSize(size_t size);

// FindPoolForSize, looked up once per object size and shared by every type of that size.
template <size_t Size>
ObjectPool* GetPoolForSize()
{
    static std::atomic<ObjectPool*> sPool{nullptr};
    ObjectPool* pool = sPool.load(std::memory_order_acquire);
    if (pool == nullptr)
    {
        // Racing first uses find and store the same pool.
        pool = FindPoolForSize(Size);
        sPool.store(pool, std::memory_order_release);
    }
    return pool;
}
