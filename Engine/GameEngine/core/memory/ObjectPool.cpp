#include "core/memory/ObjectPool.h"

#include <cstring>
#include <new>

// One page of blocks. Records come from the general heap and are kept by their pool until the pool
// goes away, so that a Free walking the page list without the lock can always read them; the
// fields such a walker reads are atomics guarded by a sequence count that is odd while the record
// is being changed.
struct PoolPage
{
    std::atomic<uintptr_t> next{0}; // bit 0: removal mark
    int32_t firstFree = -1;
    int32_t blockSize = 0;
    HeapID heap = -2;
    uint8_t ownsMemory = 1;
    int32_t blockCount = 0;
    int32_t freeCount = 0;
    std::atomic<char*> memory{nullptr};

    std::atomic<char*> memoryEnd{nullptr};
    std::atomic<uint32_t> sequence{0};
    PoolPage* retiredNext = nullptr;
};

namespace
{
constexpr uint32_t kFreeMarker = 0x12345678u;
constexpr uintptr_t kRemovalMark = 1;
constexpr int32_t kMinBlockSize = 8;
constexpr int kMaxCacheSlots = kObjectPoolCacheSlots;
// A thread keeps at most this many bytes (and 64 blocks) of freed blocks per pool.
constexpr int32_t kCacheBytes = 16384;
constexpr int32_t kCacheMaxBlocks = 64;
constexpr int32_t kCacheMinBlocks = 4;

PoolPage* PageOf(uintptr_t link) { return reinterpret_cast<PoolPage*>(link & ~kRemovalMark); }

int32_t ReadWord(const void* block, size_t offset)
{
    int32_t value;
    std::memcpy(&value, static_cast<const char*>(block) + offset, sizeof(value));
    return value;
}
void WriteWord(void* block, size_t offset, uint32_t value)
{
    std::memcpy(static_cast<char*>(block) + offset, &value, sizeof(value));
}
// A block held in a thread's list keeps the link to the next one in its first 8 bytes.
void* ReadLink(const void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}
void WriteLink(void* block, void* next) { std::memcpy(block, &next, sizeof(next)); }

// The record's fields that lock-free readers see are then stored with release, so a reader that
// loads a changed field (with acquire) also sees the odd sequence count.
void BeginRecordChange(PoolPage* page)
{
    const uint32_t seq = page->sequence.load(std::memory_order_relaxed);
    page->sequence.store(seq + 1, std::memory_order_relaxed);
}
void EndRecordChange(PoolPage* page)
{
    const uint32_t seq = page->sequence.load(std::memory_order_relaxed);
    page->sequence.store(seq + 1, std::memory_order_release);
}

// Storage for one object that is never destroyed: static objects that go away after its owner may
// still use it at exit. *Tag* names the owner, so that every owner gets storage of its own.
template <class T, class Tag>
T* ImmortalStorage()
{
    alignas(T) static unsigned char storage[sizeof(T)];
    return reinterpret_cast<T*>(storage);
}

using CacheEntry = ObjectPoolCacheEntry;

// Links of a thread's entries in the list of all threads' entries.
struct ThreadCacheTable
{
    CacheEntry* entries = nullptr;
    ThreadCacheTable* prev = nullptr;
    ThreadCacheTable* next = nullptr;
};

enum : uint8_t
{
    kCacheUnregistered = 0,
    kCacheRegistered = 1,
    kCacheRetired = 2
};

thread_local ThreadCacheTable tCache;
thread_local uint8_t tCacheState = kCacheUnregistered;

struct PoolSpec
{
    const char* name;
    int32_t elementSize;
    int32_t firstPageBlocks;
    int32_t growthBlocks;
    HeapID heap;
};

constexpr PoolSpec kNamedPools[] = {
    {"Agent", 376, 1024, 256, -3},
    {"AnimationMixerBase", 88, 2048, 512, -3},
    {"AnimationMixerValueInfo", 88, 1024, 512, -2},
    {"FunctionBase", 32, 65536, 4096, -2},
    {"HandleObjectInfo", 112, 12288, 1024, -2},
    {"PropertySet::KeyCallbacks", 72, 98304, 4096, -2},
    {"PropertySet::KeyInfo", 88, 98304, 4096, -2},
    {"LUAFunction", 40, 512, 32, -2},
    {"LUAPropertyKeyCallback", 80, 1024, 512, -2},
    {"LightGroup", 280, 64, 32, -2},
    {"LightInstance", 432, 256, 64, -3},
    {"NavCam", 568, 64, 32, -2},
    {"Node", 176, 1024, 512, -3},
    {"PlaybackController", 240, 1024, 512, -2},
    {"PropertySet", 208, 6144, 512, -2},
    {"RenderObject_Mesh", 1456, 256, 32, -2},
    {"ScriptObject", 80, 2048, 1024, -2},
    {"Selectable", 232, 512, 128, -2},
    {"WeakPointerSlot", 16, 512, 256, -2},
};
static_assert(sizeof(kNamedPools) / sizeof(kNamedPools[0]) == static_cast<size_t>(NamedPool::Count),
              "one row per named pool");

constexpr PoolSpec kSizeClassPools[] = {
    {"Block8", 8, 256, 128, -2},      {"Block12", 12, 16384, 2048, -2}, {"Block20", 20, 49152, 2048, -2},
    {"Block24", 24, 6144, 1024, -2},  {"Block32", 32, 16384, 1024, -2}, {"Block40", 40, 10240, 1024, -2},
    {"Block48", 48, 8192, 1024, -2},  {"Block64", 64, 6144, 1024, -2},  {"Block80", 80, 1024, 512, -2},
    {"Block128", 128, 4096, 512, -2}, {"Block160", 160, 512, 256, -2},  {"Block256", 256, 1024, 512, -2},
    {"Block512", 512, 64, 32, -2},    {"Block768", 768, 256, 64, -2},
};
constexpr size_t kSizeClassCount = sizeof(kSizeClassPools) / sizeof(kSizeClassPools[0]);
} // namespace

// Constant-initialised and trivially destructible, so the hot path reaches it with a plain
// thread-local access.
thread_local constinit ObjectPoolCacheEntry tObjectPoolCache[kObjectPoolCacheSlots + 1];

// The registry of all pools, the size-class list and the per-thread slot table.
// Lock order: registry lock, then a pool lock, then the general heap's lock.
struct ObjectPoolRegistry
{
    static CriticalSection& Lock()
    {
        static CriticalSection* lock =
            new (ImmortalStorage<CriticalSection, ObjectPoolRegistry>()) CriticalSection(4000);
        return *lock;
    }

    static inline ObjectPool* first = nullptr;
    static inline ObjectPool* last = nullptr;
    static inline int32_t count = 0;
    static inline ObjectPool* sizeFirst = nullptr;
    static inline ObjectPool* sizeLast = nullptr;
    static inline int32_t sizeCount = 0;
    static inline ObjectPool* slots[kMaxCacheSlots] = {};
    static inline uint32_t lastId = 0;

    // The first size-class pool large enough whose blocks are aligned for an object of *size* bytes
    // (the object's natural alignment, the largest power of two dividing its size, up to 16).
    static ObjectPool* FindSizeClass(size_t size)
    {
        size_t alignment = size & (~size + 1);
        if (size == 0)
            alignment = 1;
        else if (alignment > 16)
            alignment = 16;

        ObjectPool* found = nullptr;
        Lock().Enter();
        for (ObjectPool* pool = sizeFirst; pool != nullptr; pool = pool->mSizeClassNext)
        {
            const size_t elementSize = static_cast<size_t>(pool->mElementSize);
            if (elementSize >= size && elementSize % alignment == 0)
            {
                found = pool;
                break;
            }
        }
        Lock().Leave();
        return found;
    }

    static void EnsureSizeClassPools()
    {
        static const bool built = [] {
            alignas(ObjectPool) static unsigned char storage[kSizeClassCount][sizeof(ObjectPool)];
            for (size_t i = 0; i < kSizeClassCount; ++i)
            {
                const PoolSpec& spec = kSizeClassPools[i];
                new (storage[i]) ObjectPool(true, spec.name, spec.elementSize, spec.firstPageBlocks,
                                            spec.growthBlocks, spec.heap);
            }
            return true;
        }();
        (void)built;
    }
};

// Owner of the calling thread's cache table: registers it for the byte counts and, when the thread
// ends, gives every cached block back to its pool.
struct ObjectPoolThreadCache
{
    static CriticalSection& ListLock()
    {
        static CriticalSection* lock =
            new (ImmortalStorage<CriticalSection, ObjectPoolThreadCache>()) CriticalSection(4000);
        return *lock;
    }
    static inline ThreadCacheTable* head = nullptr;

    ObjectPoolThreadCache()
    {
        CriticalSection& lock = ListLock();
        lock.Enter();
        tCache.entries = tObjectPoolCache;
        tCache.prev = nullptr;
        tCache.next = head;
        if (head)
            head->prev = &tCache;
        head = &tCache;
        lock.Leave();
        tCacheState = kCacheRegistered;
    }

    ~ObjectPoolThreadCache()
    {
        FlushThread();
        tCacheState = kCacheRetired;
        CriticalSection& lock = ListLock();
        lock.Enter();
        if (tCache.prev)
            tCache.prev->next = tCache.next;
        else
            head = tCache.next;
        if (tCache.next)
            tCache.next->prev = tCache.prev;
        lock.Leave();
    }

    static void EnsureRegistered()
    {
        if (tCacheState != kCacheUnregistered)
            return;
        static thread_local ObjectPoolThreadCache owner;
        (void)owner;
    }

    // Gives the calling thread's cached blocks back to their pools.
    static void FlushThread()
    {
        CriticalSection& registryLock = ObjectPoolRegistry::Lock();
        registryLock.Enter();
        for (int slot = 0; slot < kMaxCacheSlots; ++slot)
        {
            CacheEntry& entry = tObjectPoolCache[slot];
            const uint32_t id = entry.poolId.load(std::memory_order_relaxed);
            if (id == 0)
                continue;
            ObjectPool* pool = ObjectPoolRegistry::slots[slot];
            if (pool != nullptr && pool->mCacheId == id && entry.head != nullptr)
            {
                pool->mLock.Enter();
                pool->FlushCachedLocked(entry.head, entry.count.load(std::memory_order_relaxed));
                pool->mLock.Leave();
            }
            entry.head = nullptr;
            entry.count.store(0, std::memory_order_relaxed);
            entry.poolId.store(0, std::memory_order_relaxed);
        }
        registryLock.Leave();
    }

    // Blocks of *pool* held in every thread's list.
    static int64_t CountCached(const ObjectPool* pool)
    {
        if (pool->mCacheSlot >= kMaxCacheSlots)
            return 0;
        int64_t total = 0;
        CriticalSection& lock = ListLock();
        lock.Enter();
        for (ThreadCacheTable* table = head; table != nullptr; table = table->next)
        {
            const CacheEntry& entry = table->entries[pool->mCacheSlot];
            if (entry.poolId.load(std::memory_order_relaxed) == pool->mCacheId)
                total += entry.count.load(std::memory_order_relaxed);
        }
        lock.Leave();
        return total;
    }
};

ObjectPool::ObjectPool(bool joinSizeClassList, const char* name, int32_t elementSize, int32_t firstPageBlocks,
                       int32_t growthBlocks, HeapID heap)
    : mLock(4000),
      mElementSize(elementSize < kMinBlockSize ? kMinBlockSize : elementSize),
      mFirstPageBlocks(firstPageBlocks),
      mGrowthCount(growthBlocks < 0 ? 0 : growthBlocks),
      mHeap(heap),
      mInSizeClassList(joinSizeClassList)
{
    (void)name; // the name only documents the pool
    int32_t limit = kCacheBytes / mElementSize;
    mCacheLimit = limit > kCacheMaxBlocks ? kCacheMaxBlocks : (limit < kCacheMinBlocks ? kCacheMinBlocks : limit);

    CriticalSection& registryLock = ObjectPoolRegistry::Lock();
    registryLock.Enter();
    mRegistryPrev = ObjectPoolRegistry::last;
    if (ObjectPoolRegistry::last)
        ObjectPoolRegistry::last->mRegistryNext = this;
    else
        ObjectPoolRegistry::first = this;
    ObjectPoolRegistry::last = this;
    ++ObjectPoolRegistry::count;

    if (joinSizeClassList)
    {
        // Before the first pool whose element size is strictly larger: equal sizes keep their order.
        ObjectPool* before = ObjectPoolRegistry::sizeFirst;
        while (before != nullptr && before->mElementSize <= mElementSize)
            before = before->mSizeClassNext;
        mSizeClassNext = before;
        mSizeClassPrev = before ? before->mSizeClassPrev : ObjectPoolRegistry::sizeLast;
        if (mSizeClassPrev)
            mSizeClassPrev->mSizeClassNext = this;
        else
            ObjectPoolRegistry::sizeFirst = this;
        if (before)
            before->mSizeClassPrev = this;
        else
            ObjectPoolRegistry::sizeLast = this;
        ++ObjectPoolRegistry::sizeCount;
    }

    for (int slot = 0; slot < kMaxCacheSlots; ++slot)
    {
        if (ObjectPoolRegistry::slots[slot] == nullptr)
        {
            ObjectPoolRegistry::slots[slot] = this;
            mCacheSlot = slot;
            mCacheId = ++ObjectPoolRegistry::lastId;
            break;
        }
    }
    registryLock.Leave();

    mLock.Enter();
    PoolPage* page = CreatePageLocked(mFirstPageBlocks > 0 ? mFirstPageBlocks : 0);
    if (page == nullptr && mRetiredPages != nullptr)
    {
        // The memory could not be had: the first page stays, with no blocks.
        page = mRetiredPages;
        mRetiredPages = page->retiredNext;
    }
    if (page != nullptr)
    {
        page->next.store(mPages.load(std::memory_order_relaxed), std::memory_order_relaxed);
        mPages.store(reinterpret_cast<uintptr_t>(page), std::memory_order_release);
        PublishNewestLocked(page);
    }
    mLock.Leave();
}

void ObjectPool::PublishNewestLocked(const PoolPage* page)
{
    const uint32_t seq = mNewestSequence.load(std::memory_order_relaxed);
    mNewestSequence.store(seq + 1, std::memory_order_relaxed);
    mNewestBegin.store(page ? reinterpret_cast<uintptr_t>(page->memory.load(std::memory_order_relaxed)) : 0,
                       std::memory_order_release);
    mNewestEnd.store(page ? reinterpret_cast<uintptr_t>(page->memoryEnd.load(std::memory_order_relaxed)) : 0,
                     std::memory_order_release);
    mNewestSequence.store(seq + 2, std::memory_order_release);
}

ObjectPool::~ObjectPool()
{
    CriticalSection& registryLock = ObjectPoolRegistry::Lock();
    registryLock.Enter();
    if (mRegistryPrev)
        mRegistryPrev->mRegistryNext = mRegistryNext;
    else
        ObjectPoolRegistry::first = mRegistryNext;
    if (mRegistryNext)
        mRegistryNext->mRegistryPrev = mRegistryPrev;
    else
        ObjectPoolRegistry::last = mRegistryPrev;
    --ObjectPoolRegistry::count;
    if (mInSizeClassList)
    {
        if (mSizeClassPrev)
            mSizeClassPrev->mSizeClassNext = mSizeClassNext;
        else
            ObjectPoolRegistry::sizeFirst = mSizeClassNext;
        if (mSizeClassNext)
            mSizeClassNext->mSizeClassPrev = mSizeClassPrev;
        else
            ObjectPoolRegistry::sizeLast = mSizeClassPrev;
        --ObjectPoolRegistry::sizeCount;
    }
    if (mCacheSlot < kMaxCacheSlots)
        ObjectPoolRegistry::slots[mCacheSlot] = nullptr;
    registryLock.Leave();

    // Blocks still cached by threads belong to this pool's identity, which no later pool shares:
    // those lists are dropped, untouched, the next time their thread meets the slot.
    mLock.Enter();
    PublishNewestLocked(nullptr);
    PoolPage* page = PageOf(mPages.load(std::memory_order_relaxed));
    mPages.store(0, std::memory_order_relaxed);
    while (page != nullptr)
    {
        PoolPage* next = PageOf(page->next.load(std::memory_order_relaxed));
        MainHeapFree(page->memory.load(std::memory_order_relaxed));
        page->~PoolPage();
        MainHeapFree(page);
        page = next;
    }
    while (mRetiredPages != nullptr)
    {
        PoolPage* next = mRetiredPages->retiredNext;
        mRetiredPages->~PoolPage();
        MainHeapFree(mRetiredPages);
        mRetiredPages = next;
    }
    mLock.Leave();
}

PoolPage* ObjectPool::CreatePageLocked(int32_t blocks)
{
    PoolPage* page = mRetiredPages;
    if (page != nullptr)
        mRetiredPages = page->retiredNext;
    else
    {
        void* record = MainHeapAllocTagged(sizeof(PoolPage), mHeap);
        if (record == nullptr)
            return nullptr;
        page = new (record) PoolPage();
    }

    char* memory = nullptr;
    const uint64_t bytes = static_cast<uint64_t>(blocks < 0 ? 0 : blocks) * static_cast<uint64_t>(mElementSize);
    if (blocks > 0 && bytes < (uint64_t(1) << 32))
        memory = static_cast<char*>(MainHeapAlloc(static_cast<size_t>(bytes), AllocParams{mHeap, 32}));

    BeginRecordChange(page);
    page->retiredNext = nullptr;
    page->blockSize = mElementSize;
    page->heap = mHeap;
    page->ownsMemory = 1;
    page->blockCount = memory ? blocks : 0;
    page->freeCount = page->blockCount;
    page->firstFree = page->blockCount > 0 ? 0 : -1;
    for (int32_t i = 0; i < page->blockCount; ++i)
    {
        char* block = memory + static_cast<size_t>(i) * static_cast<size_t>(mElementSize);
        WriteWord(block, 0, static_cast<uint32_t>(i + 1 < page->blockCount ? i + 1 : -1));
        WriteWord(block, 4, kFreeMarker);
    }
    page->memory.store(memory, std::memory_order_release);
    page->memoryEnd.store(memory ? memory + bytes : nullptr, std::memory_order_release);
    page->next.store(mPages.load(std::memory_order_relaxed), std::memory_order_release);
    EndRecordChange(page);

    if (blocks > 0 && memory == nullptr)
    {
        // No memory for the blocks: keep the record for reuse and report failure.
        page->retiredNext = mRetiredPages;
        mRetiredPages = page;
        return nullptr;
    }
    return page;
}

void* ObjectPool::PopFromPagesLocked()
{
    for (PoolPage* page = PageOf(mPages.load(std::memory_order_relaxed)); page != nullptr;
         page = PageOf(page->next.load(std::memory_order_relaxed)))
    {
        if (page->freeCount <= 0)
            continue;
        char* block = page->memory.load(std::memory_order_relaxed) +
                      static_cast<size_t>(page->firstFree) * static_cast<size_t>(page->blockSize);
        page->firstFree = ReadWord(block, 0);
        WriteWord(block, 4, 0);
        --page->freeCount;
        return block;
    }
    return nullptr;
}

void ObjectPool::PushToPageLocked(PoolPage* page, void* block)
{
    char* memory = page->memory.load(std::memory_order_relaxed);
    WriteWord(block, 0, static_cast<uint32_t>(page->firstFree));
    WriteWord(block, 4, kFreeMarker);
    page->firstFree = static_cast<int32_t>((static_cast<char*>(block) - memory) / page->blockSize);
    ++page->freeCount;
}

PoolPage* ObjectPool::FindPageLocked(const void* block) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    for (PoolPage* page = PageOf(mPages.load(std::memory_order_relaxed)); page != nullptr;
         page = PageOf(page->next.load(std::memory_order_relaxed)))
    {
        const uintptr_t begin = reinterpret_cast<uintptr_t>(page->memory.load(std::memory_order_relaxed));
        const uintptr_t end = reinterpret_cast<uintptr_t>(page->memoryEnd.load(std::memory_order_relaxed));
        if (begin != 0 && address >= begin && address < end)
            return page;
    }
    return nullptr;
}

bool ObjectPool::PagesContain(const void* block) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        bool torn = false;
        uintptr_t link = mPages.load(std::memory_order_acquire);
        while (PoolPage* page = PageOf(link))
        {
            const uint32_t before = page->sequence.load(std::memory_order_acquire);
            // Acquire loads keep the second read of the sequence count after them.
            const uintptr_t begin = reinterpret_cast<uintptr_t>(page->memory.load(std::memory_order_acquire));
            const uintptr_t end = reinterpret_cast<uintptr_t>(page->memoryEnd.load(std::memory_order_acquire));
            const uintptr_t next = page->next.load(std::memory_order_acquire);
            const uint32_t after = page->sequence.load(std::memory_order_relaxed);
            if (before != after || (before & 1u) != 0)
            {
                torn = true;
                break;
            }
            if (begin != 0 && address >= begin && address < end)
                return true;
            link = next;
        }
        if (!torn)
            return false;
    }
    // A page record kept changing under the search: settle it under the lock.
    CriticalSection& lock = const_cast<CriticalSection&>(mLock);
    lock.Enter();
    const bool found = FindPageLocked(block) != nullptr;
    lock.Leave();
    return found;
}

void ObjectPool::ReturnBlockLocked(void* block)
{
    if (PoolPage* page = FindPageLocked(block))
        PushToPageLocked(page, block);
}

void ObjectPool::FlushCachedLocked(void* first, int32_t count)
{
    void* block = first;
    for (int32_t i = 0; i < count && block != nullptr; ++i)
    {
        void* next = ReadLink(block);
        ReturnBlockLocked(block);
        block = next;
    }
}

void* ObjectPool::AllocateSlow(size_t size)
{
    if (size > static_cast<size_t>(mElementSize))
        return nullptr;
    CacheEntry* entry = nullptr;
    if (mCacheSlot < kMaxCacheSlots && tCacheState != kCacheRetired)
    {
        ObjectPoolThreadCache::EnsureRegistered();
        entry = &tObjectPoolCache[mCacheSlot];
        if (entry->poolId.load(std::memory_order_relaxed) != mCacheId)
        {
            // A list left by an earlier pool of this slot: its blocks went with that pool.
            entry->head = nullptr;
            entry->count.store(0, std::memory_order_relaxed);
            entry->poolId.store(mCacheId, std::memory_order_relaxed);
        }
    }

    mLock.Enter();
    void* block = PopFromPagesLocked();
    if (block == nullptr)
    {
        if (mGrowthCount == 0)
        {
            void* heapBlock = MainHeapAllocTagged(static_cast<size_t>(mElementSize), mHeap);
            mLock.Leave();
            return heapBlock;
        }
        PoolPage* page = CreatePageLocked(mGrowthCount);
        if (page == nullptr)
        {
            mLock.Leave();
            return nullptr;
        }
        mPages.store(reinterpret_cast<uintptr_t>(page), std::memory_order_release);
        PublishNewestLocked(page);
        block = PopFromPagesLocked();
    }

    if (entry != nullptr && entry->head == nullptr)
    {
        // Take a few more blocks for this thread, kept in page order.
        void* chainHead = nullptr;
        void* chainTail = nullptr;
        int32_t taken = 0;
        const int32_t want = mCacheLimit / 2;
        while (taken < want)
        {
            void* extra = PopFromPagesLocked();
            if (extra == nullptr)
                break;
            WriteLink(extra, nullptr);
            if (chainTail)
                WriteLink(chainTail, extra);
            else
                chainHead = extra;
            chainTail = extra;
            ++taken;
        }
        entry->head = chainHead;
        entry->count.store(taken, std::memory_order_relaxed);
    }
    mLock.Leave();
    return block;
}

bool ObjectPool::FreeOutsidePages(void* block)
{
    if (mGrowthCount != 0)
        return false;
    MainHeapFree(block);
    return true;
}

bool ObjectPool::FreeSlow(void* block)
{
    if (!PagesContain(block))
        return FreeOutsidePages(block);
    if (mCacheSlot >= kMaxCacheSlots || tCacheState == kCacheRetired)
    {
        mLock.Enter();
        ReturnBlockLocked(block);
        mLock.Leave();
        return true;
    }

    ObjectPoolThreadCache::EnsureRegistered();
    CacheEntry& entry = tObjectPoolCache[mCacheSlot];
    if (entry.poolId.load(std::memory_order_relaxed) != mCacheId)
    {
        entry.head = nullptr;
        entry.count.store(0, std::memory_order_relaxed);
        entry.poolId.store(mCacheId, std::memory_order_relaxed);
    }
    int32_t count = entry.count.load(std::memory_order_relaxed);
    if (count >= mCacheLimit)
    {
        // Keep the most recently freed half; the rest goes back to the pages.
        const int32_t keep = mCacheLimit / 2;
        void* cut = entry.head;
        for (int32_t i = 1; i < keep && cut != nullptr; ++i)
            cut = ReadLink(cut);
        void* rest = keep > 0 && cut != nullptr ? ReadLink(cut) : entry.head;
        if (keep > 0 && cut != nullptr)
            WriteLink(cut, nullptr);
        else
            entry.head = nullptr;
        mLock.Enter();
        FlushCachedLocked(rest, count - keep);
        mLock.Leave();
        count = keep;
    }
    WriteLink(block, entry.head);
    entry.head = block;
    entry.count.store(count + 1, std::memory_order_relaxed);
    return true;
}

void ObjectPool::TrimLocked()
{
    PoolPage* prev = PageOf(mPages.load(std::memory_order_relaxed));
    if (prev == nullptr)
        return;
    PoolPage* page = PageOf(prev->next.load(std::memory_order_relaxed));
    while (page != nullptr)
    {
        const uintptr_t nextLink = page->next.load(std::memory_order_relaxed) & ~kRemovalMark;
        if (page->freeCount != page->blockCount)
        {
            prev = page;
            page = PageOf(nextLink);
            continue;
        }
        // Mark the page's own link, then swing the predecessor past it. A Free still searching
        // may stand on the record; the record stays readable (it is only reused, never released
        // before the pool), and its emptied range matches no block.
        page->next.store(nextLink | kRemovalMark, std::memory_order_release);
        prev->next.store(nextLink, std::memory_order_release);

        char* memory = page->memory.load(std::memory_order_relaxed);
        BeginRecordChange(page);
        page->memoryEnd.store(nullptr, std::memory_order_release);
        page->memory.store(nullptr, std::memory_order_release);
        page->blockCount = 0;
        page->freeCount = 0;
        page->firstFree = -1;
        EndRecordChange(page);
        MainHeapFree(memory);

        page->retiredNext = mRetiredPages;
        mRetiredPages = page;
        page = PageOf(nextLink);
    }
}

void ObjectPool::TrimAll()
{
    // Blocks the calling thread keeps for reuse would hold their pages.
    if (tCacheState == kCacheRegistered)
        ObjectPoolThreadCache::FlushThread();

    CriticalSection& registryLock = ObjectPoolRegistry::Lock();
    registryLock.Enter();
    for (ObjectPool* pool = ObjectPoolRegistry::first; pool != nullptr; pool = pool->mRegistryNext)
    {
        pool->mLock.Enter();
        pool->TrimLocked();
        pool->mLock.Leave();
    }
    registryLock.Leave();
}

uint64_t ObjectPool::GetCapacityBytes()
{
    uint64_t total = 0;
    mLock.Enter();
    for (PoolPage* page = PageOf(mPages.load(std::memory_order_relaxed)); page != nullptr;
         page = PageOf(page->next.load(std::memory_order_relaxed)))
        total += static_cast<uint64_t>(page->blockCount) * static_cast<uint64_t>(page->blockSize);
    mLock.Leave();
    return total;
}

uint64_t ObjectPool::GetUsedBytes()
{
    int64_t blocks = 0;
    mLock.Enter();
    for (PoolPage* page = PageOf(mPages.load(std::memory_order_relaxed)); page != nullptr;
         page = PageOf(page->next.load(std::memory_order_relaxed)))
        blocks += page->blockCount - page->freeCount;
    blocks -= ObjectPoolThreadCache::CountCached(this);
    mLock.Leave();
    return blocks > 0 ? static_cast<uint64_t>(blocks) * static_cast<uint64_t>(mElementSize) : 0;
}

ObjectPool* ObjectPool::GetNamedPool(NamedPool which)
{
    const int32_t index = static_cast<int32_t>(which);
    if (index < 0 || index >= static_cast<int32_t>(NamedPool::Count))
        return nullptr;
    constexpr size_t kCount = static_cast<size_t>(NamedPool::Count);
    static std::atomic<ObjectPool*> pools[kCount];
    alignas(ObjectPool) static unsigned char storage[kCount][sizeof(ObjectPool)];

    ObjectPool* pool = pools[index].load(std::memory_order_acquire);
    if (pool != nullptr)
        return pool;
    CriticalSection& registryLock = ObjectPoolRegistry::Lock();
    registryLock.Enter();
    pool = pools[index].load(std::memory_order_relaxed);
    if (pool == nullptr)
    {
        const PoolSpec& spec = kNamedPools[index];
        pool = new (storage[index])
            ObjectPool(false, spec.name, spec.elementSize, spec.firstPageBlocks, spec.growthBlocks, spec.heap);
        pools[index].store(pool, std::memory_order_release);
    }
    registryLock.Leave();
    return pool;
}

ObjectPool* FindPoolForSize(size_t size)
{
    ObjectPoolRegistry::EnsureSizeClassPools();
    return ObjectPoolRegistry::FindSizeClass(size);
}
