#include "core/memory/ObjectPool.h"

#include <cstring>
#include <new>

// One page of blocks, with the chain of its free blocks (by index) and its links in the pool's
// list of pages that have free blocks. Changed only under the pool lock.
struct PoolPage
{
    char* memory = nullptr;
    char* memoryEnd = nullptr;
    int32_t blockCount = 0;
    int32_t freeCount = 0;
    // Blocks freed since the page was made, chained by index; then the never-used tail from
    // `untouched` on, handed out in address order without having been written before.
    int32_t firstFree = -1;
    int32_t untouched = 0;
    PoolPage* availablePrev = nullptr;
    PoolPage* availableNext = nullptr;
};

// One entry of a pool's page index: the page's block range, read by searches without the lock.
struct PoolPageSlot
{
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<PoolPage*> page{nullptr};
};

// The page index: a header and then *capacity* slots, sorted by range.
struct PoolPageIndex
{
    int32_t capacity = 0;
    PoolPageIndex* retiredNext = nullptr;

    PoolPageSlot* Slots() { return reinterpret_cast<PoolPageSlot*>(this + 1); }
};
static_assert(sizeof(PoolPageIndex) % alignof(PoolPageSlot) == 0, "slots follow the header aligned");

// The chains of blocks a pool holds between threads' lists; only the first ObjectPool::mBatches of
// each array are meaningful (the rest is never read, so it is left unwritten).
struct PoolBatchSlots
{
    void* first[ObjectPool::kBatchSlots];
    int32_t count[ObjectPool::kBatchSlots];
};

namespace
{
constexpr uint32_t kFreeMarker = 0x12345678u;
constexpr int32_t kMinBlockSize = 8;
constexpr int kMaxCacheSlots = kObjectPoolCacheSlots;
// A thread's list of freed blocks per pool holds at most this many bytes (and 128 blocks); with
// its spare list a thread keeps at most twice that.
constexpr int32_t kCacheBytes = 8192;
constexpr int32_t kCacheMaxBlocks = 128;
constexpr int32_t kCacheMinBlocks = 4;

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
void WriteLink(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(next));
}

// The index's sequence count is odd while it changes. Every slot and count store that follows
// the odd store is a release, so a reader that loads a changed value (with acquire) also sees
// the odd count on its second read of it.
void BeginIndexChange(std::atomic<uint32_t>& sequence)
{
    sequence.store(sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
void EndIndexChange(std::atomic<uint32_t>& sequence)
{
    sequence.store(sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void CopySlot(PoolPageSlot& to, const PoolPageSlot& from)
{
    to.begin.store(from.begin.load(std::memory_order_relaxed), std::memory_order_release);
    to.end.store(from.end.load(std::memory_order_relaxed), std::memory_order_release);
    to.page.store(from.page.load(std::memory_order_relaxed), std::memory_order_release);
}

// Position of the last slot whose range begins at or below *address* among the first *count*
// (-1 when there is none).
int32_t SearchSlots(const PoolPageSlot* slots, int32_t count, uintptr_t address)
{
    int32_t low = 0;
    int32_t high = count;
    while (low < high)
    {
        const int32_t middle = low + (high - low) / 2;
        if (address < slots[middle].begin.load(std::memory_order_acquire))
            high = middle;
        else
            low = middle + 1;
    }
    return low - 1;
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

// Empties a thread's entry (dropping its blocks, which the caller has dealt with) and gives it to
// the pool of identity *poolId*.
void ResetEntry(CacheEntry& entry, uint32_t poolId)
{
    entry.head = nullptr;
    entry.count.store(0, std::memory_order_relaxed);
    entry.spare = nullptr;
    entry.spareCount.store(0, std::memory_order_relaxed);
    entry.poolId.store(poolId, std::memory_order_relaxed);
    entry.pageBegin = 0;
    entry.pageSize = 0;
    entry.pageSequence = 1;
}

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
    {"Agent", NamedPoolBlockSize(NamedPool::Agent), 1024, 256, -3},
    {"AnimationMixerBase", NamedPoolBlockSize(NamedPool::AnimationMixerBase), 2048, 512, -3},
    {"AnimationMixerValueInfo", NamedPoolBlockSize(NamedPool::AnimationMixerValueInfo), 1024, 512, -2},
    {"FunctionBase", NamedPoolBlockSize(NamedPool::FunctionBase), 65536, 4096, -2},
    {"HandleObjectInfo", NamedPoolBlockSize(NamedPool::HandleObjectInfo), 12288, 1024, -2},
    {"PropertySet::KeyCallbacks", NamedPoolBlockSize(NamedPool::PropertySetKeyCallbacks), 98304, 4096, -2},
    {"PropertySet::KeyInfo", NamedPoolBlockSize(NamedPool::PropertySetKeyInfo), 98304, 4096, -2},
    {"LUAFunction", NamedPoolBlockSize(NamedPool::LUAFunction), 512, 32, -2},
    {"LUAPropertyKeyCallback", NamedPoolBlockSize(NamedPool::LUAPropertyKeyCallback), 1024, 512, -2},
    {"LightGroup", NamedPoolBlockSize(NamedPool::LightGroup), 64, 32, -2},
    {"LightInstance", NamedPoolBlockSize(NamedPool::LightInstance), 256, 64, -3},
    {"NavCam", NamedPoolBlockSize(NamedPool::NavCam), 64, 32, -2},
    {"Node", NamedPoolBlockSize(NamedPool::Node), 1024, 512, -3},
    {"PlaybackController", NamedPoolBlockSize(NamedPool::PlaybackController), 1024, 512, -2},
    {"PropertySet", NamedPoolBlockSize(NamedPool::PropertySet), 6144, 512, -2},
    {"RenderObject_Mesh", NamedPoolBlockSize(NamedPool::RenderObject_Mesh), 256, 32, -2},
    {"ScriptObject", NamedPoolBlockSize(NamedPool::ScriptObject), 2048, 1024, -2},
    {"Selectable", NamedPoolBlockSize(NamedPool::Selectable), 512, 128, -2},
    {"WeakPointerSlot", NamedPoolBlockSize(NamedPool::WeakPointerSlot), 512, 256, -2},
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
// Lock order: registry lock, then a pool lock, then its chain lock or the general heap's lock.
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
                new (storage[i])
                    ObjectPool(true, spec.name, spec.elementSize, spec.firstPageBlocks, spec.growthBlocks, spec.heap);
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
            if (pool != nullptr && pool->mCacheId == id)
            {
                if (entry.head != nullptr)
                    pool->ReturnToPages(entry.head, entry.count.load(std::memory_order_relaxed));
                if (entry.spare != nullptr)
                    pool->ReturnToPages(entry.spare, entry.spareCount.load(std::memory_order_relaxed));
            }
            ResetEntry(entry, 0);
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
                total += entry.count.load(std::memory_order_relaxed) + entry.spareCount.load(std::memory_order_relaxed);
        }
        lock.Leave();
        return total;
    }
};

ObjectPool::ObjectPool(bool joinSizeClassList, const char* name, int32_t elementSize, int32_t firstPageBlocks,
                       int32_t growthBlocks, HeapID heap)
    : mLock(4000), mBatchLock(4000), mElementSize(elementSize < kMinBlockSize ? kMinBlockSize : elementSize),
      mFirstPageBlocks(firstPageBlocks), mGrowthCount(growthBlocks < 0 ? 0 : growthBlocks), mHeap(heap),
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
    // A pool without a slot shares the spare entry with every other such pool: it must never keep
    // blocks there, or one pool would hand out another's.
    if (mCacheSlot == kMaxCacheSlots)
        mCacheLimit = 0;
    registryLock.Leave();

    // A first page whose memory cannot be had leaves the pool empty; it grows on first use.
    mLock.Enter();
    if (mFirstPageBlocks > 0)
        CreatePageLocked(mFirstPageBlocks);
    mLock.Leave();
}

void ObjectPool::PublishNewestLocked(const PoolPage* page)
{
    const uint32_t seq = mNewestSequence.load(std::memory_order_relaxed);
    mNewestSequence.store(seq + 1, std::memory_order_relaxed);
    mNewestBegin.store(page ? reinterpret_cast<uintptr_t>(page->memory) : 0, std::memory_order_release);
    mNewestEnd.store(page ? reinterpret_cast<uintptr_t>(page->memoryEnd) : 0, std::memory_order_release);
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
    PoolPageIndex* index = mIndex.load(std::memory_order_relaxed);
    const int32_t pageCount = mPageCount.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < pageCount; ++i)
    {
        PoolPage* page = index->Slots()[i].page.load(std::memory_order_relaxed);
        MainHeapFree(page->memory);
        page->~PoolPage();
        MainHeapFree(page);
    }
    mPageCount.store(0, std::memory_order_relaxed);
    mIndex.store(nullptr, std::memory_order_relaxed);
    if (index != nullptr)
    {
        index->retiredNext = mRetiredIndexes;
        mRetiredIndexes = index;
    }
    while (mRetiredIndexes != nullptr)
    {
        PoolPageIndex* next = mRetiredIndexes->retiredNext;
        MainHeapFree(mRetiredIndexes);
        mRetiredIndexes = next;
    }
    mAvailable = nullptr;
    mNewest = nullptr;
    mLock.Leave();
    MainHeapFree(mBatchSlots);
    mBatchSlots = nullptr;
    mBatches = 0;
    mBatchedBlocks = 0;
}

PoolPage* ObjectPool::CreatePageLocked(int32_t blocks)
{
    const uint64_t bytes = static_cast<uint64_t>(blocks) * static_cast<uint64_t>(mElementSize);
    if (blocks <= 0 || bytes >= (uint64_t(1) << 32))
        return nullptr;
    void* record = MainHeapAllocTagged(sizeof(PoolPage), mHeap);
    if (record == nullptr)
        return nullptr;
    char* memory = static_cast<char*>(MainHeapAlloc(static_cast<size_t>(bytes), AllocParams{mHeap, 32}));
    if (memory == nullptr)
    {
        MainHeapFree(record);
        return nullptr;
    }

    PoolPage* page = new (record) PoolPage();
    page->memory = memory;
    page->memoryEnd = memory + bytes;
    page->blockCount = blocks;
    page->freeCount = blocks;
    // Nothing of the page is written until its blocks are handed out, so its memory is touched
    // only as far as it is used.
    page->firstFree = -1;
    page->untouched = 0;
    if (!InsertPageLocked(page))
    {
        MainHeapFree(memory);
        page->~PoolPage();
        MainHeapFree(record);
        return nullptr;
    }
    page->availableNext = mAvailable;
    if (mAvailable)
        mAvailable->availablePrev = page;
    mAvailable = page;
    mNewest = page;
    PublishNewestLocked(page);
    return page;
}

bool ObjectPool::InsertPageLocked(PoolPage* page)
{
    PoolPageIndex* index = mIndex.load(std::memory_order_relaxed);
    const int32_t count = mPageCount.load(std::memory_order_relaxed);
    PoolPageIndex* grown = nullptr;
    if (index == nullptr || count == index->capacity)
    {
        // The index is built afresh, twice as large; readers may still search the old one.
        const int32_t capacity = index ? index->capacity * 2 : 8;
        void* memory = MainHeapAllocTagged(sizeof(PoolPageIndex) + sizeof(PoolPageSlot) * capacity, mHeap);
        // Without memory for a larger index the page serves nothing; it goes back at once.
        if (memory == nullptr)
            return false;
        grown = new (memory) PoolPageIndex();
        grown->capacity = capacity;
        PoolPageSlot* slots = grown->Slots();
        for (int32_t i = 0; i < capacity; ++i)
            new (&slots[i]) PoolPageSlot();
        for (int32_t i = 0; i < count; ++i)
            CopySlot(slots[i], index->Slots()[i]);
    }

    BeginIndexChange(mIndexSequence);
    if (grown != nullptr)
    {
        mIndex.store(grown, std::memory_order_release);
        if (index != nullptr)
        {
            index->retiredNext = mRetiredIndexes;
            mRetiredIndexes = index;
        }
        index = grown;
    }
    PoolPageSlot* slots = index->Slots();
    const uintptr_t begin = reinterpret_cast<uintptr_t>(page->memory);
    const int32_t position = SearchSlots(slots, count, begin) + 1;
    for (int32_t i = count; i > position; --i)
        CopySlot(slots[i], slots[i - 1]);
    slots[position].begin.store(begin, std::memory_order_release);
    slots[position].end.store(reinterpret_cast<uintptr_t>(page->memoryEnd), std::memory_order_release);
    slots[position].page.store(page, std::memory_order_release);
    mPageCount.store(count + 1, std::memory_order_release);
    EndIndexChange(mIndexSequence);
    return true;
}

void* ObjectPool::PopFromPagesLocked()
{
    PoolPage* page = mAvailable;
    if (page == nullptr)
        return nullptr;
    char* block;
    if (page->firstFree >= 0)
    {
        block = page->memory + static_cast<size_t>(page->firstFree) * static_cast<size_t>(mElementSize);
        page->firstFree = ReadWord(block, 0);
    }
    else
        block = page->memory + static_cast<size_t>(page->untouched++) * static_cast<size_t>(mElementSize);
    WriteWord(block, 4, 0);
    if (--page->freeCount == 0)
    {
        mAvailable = page->availableNext;
        if (mAvailable)
            mAvailable->availablePrev = nullptr;
        page->availableNext = nullptr;
    }
    return block;
}

void ObjectPool::PushToPageLocked(PoolPage* page, void* block)
{
    WriteWord(block, 0, static_cast<uint32_t>(page->firstFree));
    WriteWord(block, 4, kFreeMarker);
    page->firstFree = static_cast<int32_t>((static_cast<char*>(block) - page->memory) / mElementSize);
    if (page->freeCount++ == 0)
    {
        page->availablePrev = nullptr;
        page->availableNext = mAvailable;
        if (mAvailable)
            mAvailable->availablePrev = page;
        mAvailable = page;
    }
}

PoolPage* ObjectPool::FindPageLocked(const void* block) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    PoolPageIndex* index = mIndex.load(std::memory_order_relaxed);
    if (index == nullptr)
        return nullptr;
    const PoolPageSlot* slots = index->Slots();
    const int32_t position = SearchSlots(slots, mPageCount.load(std::memory_order_relaxed), address);
    if (position < 0 || address >= slots[position].end.load(std::memory_order_relaxed))
        return nullptr;
    return slots[position].page.load(std::memory_order_relaxed);
}

PoolPage* ObjectPool::FindPage(const void* block) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const uint32_t before = mIndexSequence.load(std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;
        // Acquire loads keep the second read of the sequence count after them. An index and a
        // count read across a change may not match: the count is held to the index's own size.
        PoolPageIndex* index = mIndex.load(std::memory_order_acquire);
        int32_t count = mPageCount.load(std::memory_order_acquire);
        if (index == nullptr)
            count = 0;
        else if (count > index->capacity)
            count = index->capacity;
        PoolPage* found = nullptr;
        if (count > 0)
        {
            const PoolPageSlot* slots = index->Slots();
            const int32_t position = SearchSlots(slots, count, address);
            if (position >= 0 && address < slots[position].end.load(std::memory_order_acquire))
                found = slots[position].page.load(std::memory_order_acquire);
        }
        if (mIndexSequence.load(std::memory_order_relaxed) == before)
            return found;
    }
    // The index kept changing under the search: settle it under the lock.
    CriticalSection& lock = const_cast<CriticalSection&>(mLock);
    lock.Enter();
    PoolPage* found = FindPageLocked(block);
    lock.Leave();
    return found;
}

void ObjectPool::ReturnToPages(void* first, int32_t count)
{
    // Pages are found before the lock is taken: a block not yet returned keeps its page from
    // being trimmed, so what the search found stays valid.
    constexpr int32_t kChunk = 64;
    void* blocks[kChunk];
    PoolPage* pages[kChunk];
    void* block = first;
    while (count > 0 && block != nullptr)
    {
        int32_t gathered = 0;
        while (gathered < kChunk && count > 0 && block != nullptr)
        {
            blocks[gathered] = block;
            pages[gathered] = FindPage(block);
            ++gathered;
            --count;
            block = ReadLink(block);
        }
        mLock.Enter();
        for (int32_t i = 0; i < gathered; ++i)
            if (pages[i] != nullptr)
                PushToPageLocked(pages[i], blocks[i]);
        mLock.Leave();
    }
}

bool ObjectPool::PushBatch(void* first, int32_t count)
{
    bool taken = false;
    mBatchLock.Enter();
    if (mBatchSlots == nullptr)
        mBatchSlots = static_cast<PoolBatchSlots*>(MainHeapAllocTagged(sizeof(PoolBatchSlots), mHeap));
    // Without memory for the slots the caller gives the blocks back to the pages.
    if (mBatchSlots != nullptr && mBatches < kBatchSlots)
    {
        mBatchSlots->first[mBatches] = first;
        mBatchSlots->count[mBatches] = count;
        ++mBatches;
        mBatchedBlocks += count;
        taken = true;
    }
    mBatchLock.Leave();
    return taken;
}

bool ObjectPool::PopBatch(void*& first, int32_t& count)
{
    bool found = false;
    mBatchLock.Enter();
    if (mBatches > 0)
    {
        --mBatches;
        first = mBatchSlots->first[mBatches];
        count = mBatchSlots->count[mBatches];
        mBatchedBlocks -= count;
        found = true;
    }
    mBatchLock.Leave();
    return found;
}

void ObjectPool::ReturnBatchesToPages()
{
    void* first = nullptr;
    int32_t count = 0;
    while (PopBatch(first, count))
        ReturnToPages(first, count);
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
        // A list left by an earlier pool of this slot: its blocks went with that pool.
        if (entry->poolId.load(std::memory_order_relaxed) != mCacheId)
            ResetEntry(*entry, mCacheId);
    }

    if (entry != nullptr && entry->head == nullptr)
    {
        void* first = entry->spare;
        int32_t count = entry->spareCount.load(std::memory_order_relaxed);
        if (first != nullptr)
        {
            // The spare list becomes the one handed out.
            entry->spare = nullptr;
            entry->spareCount.store(0, std::memory_order_relaxed);
        }
        if (first != nullptr || PopBatch(first, count))
        {
            entry->head = ReadLink(first);
            entry->count.store(count - 1, std::memory_order_relaxed);
            WriteWord(first, 4, 0);
            return first;
        }
    }

    mLock.Enter();
    void* block = PopFromPagesLocked();
    if (block == nullptr)
    {
        if (mGrowthCount == 0)
        {
            mLock.Leave();
            return MainHeapAllocTagged(static_cast<size_t>(mElementSize), mHeap);
        }
        if (CreatePageLocked(mGrowthCount) == nullptr)
        {
            mLock.Leave();
            return nullptr;
        }
        block = PopFromPagesLocked();
    }

    if (entry != nullptr && entry->head == nullptr)
    {
        // Fill this thread's list from the pages, kept in page order.
        void* chainHead = nullptr;
        void* chainTail = nullptr;
        int32_t taken = 0;
        const int32_t want = mCacheLimit - 1;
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

void ObjectPool::RememberPage(ObjectPoolCacheEntry& entry, const PoolPage* page, uint32_t sequence) const
{
    // Only a page found while the index stood still may be remembered under its count.
    if ((sequence & 1u) != 0 || mIndexSequence.load(std::memory_order_acquire) != sequence)
        return;
    entry.pageBegin = reinterpret_cast<uintptr_t>(page->memory);
    entry.pageSize = static_cast<uintptr_t>(page->memoryEnd - page->memory);
    entry.pageSequence = sequence;
}

bool ObjectPool::FreeSlow(void* block)
{
    const uint32_t sequence = mIndexSequence.load(std::memory_order_acquire);
    PoolPage* page = FindPage(block);
    if (page == nullptr)
        return FreeOutsidePages(block);
    if (mCacheSlot >= kMaxCacheSlots || tCacheState == kCacheRetired)
    {
        mLock.Enter();
        PushToPageLocked(page, block);
        mLock.Leave();
        return true;
    }

    ObjectPoolThreadCache::EnsureRegistered();
    CacheEntry& entry = tObjectPoolCache[mCacheSlot];
    if (entry.poolId.load(std::memory_order_relaxed) != mCacheId)
        ResetEntry(entry, mCacheId);
    // The newest page has a quick test of its own.
    if (!InNewestPage(block))
        RememberPage(entry, page, sequence);
    int32_t count = entry.count.load(std::memory_order_relaxed);
    if (count >= mCacheLimit)
    {
        // The full list is set aside whole as the spare; the spare it replaces is left to the
        // pool as one chain.
        if (entry.spare != nullptr)
        {
            const int32_t spareCount = entry.spareCount.load(std::memory_order_relaxed);
            if (!PushBatch(entry.spare, spareCount))
                ReturnToPages(entry.spare, spareCount);
        }
        entry.spare = entry.head;
        entry.spareCount.store(count, std::memory_order_relaxed);
        entry.head = nullptr;
        count = 0;
        entry.count.store(0, std::memory_order_relaxed);
    }
    WriteLink(block, entry.head);
    entry.head = block;
    entry.count.store(count + 1, std::memory_order_relaxed);
    return true;
}

void ObjectPool::TrimLocked()
{
    PoolPageIndex* index = mIndex.load(std::memory_order_relaxed);
    if (index == nullptr)
        return;
    PoolPageSlot* slots = index->Slots();
    const int32_t count = mPageCount.load(std::memory_order_relaxed);
    // Entirely free pages other than the newest are dropped from the index first (readers never
    // find them again: none of their blocks is held), then released.
    auto removable = [this](const PoolPage* page) { return page != mNewest && page->freeCount == page->blockCount; };
    int32_t firstRemovable = 0;
    while (firstRemovable < count && !removable(slots[firstRemovable].page.load(std::memory_order_relaxed)))
        ++firstRemovable;
    if (firstRemovable == count)
        return; // searches running meanwhile need not start again
    PoolPage* released = nullptr;
    int32_t kept = firstRemovable;
    BeginIndexChange(mIndexSequence);
    for (int32_t i = firstRemovable; i < count; ++i)
    {
        PoolPage* page = slots[i].page.load(std::memory_order_relaxed);
        if (removable(page))
        {
            if (page->availablePrev)
                page->availablePrev->availableNext = page->availableNext;
            else
                mAvailable = page->availableNext;
            if (page->availableNext)
                page->availableNext->availablePrev = page->availablePrev;
            page->availableNext = released;
            released = page;
            continue;
        }
        if (kept != i)
            CopySlot(slots[kept], slots[i]);
        ++kept;
    }
    mPageCount.store(kept, std::memory_order_release);
    EndIndexChange(mIndexSequence);

    while (released != nullptr)
    {
        PoolPage* next = released->availableNext;
        MainHeapFree(released->memory);
        released->~PoolPage();
        MainHeapFree(released);
        released = next;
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
        pool->ReturnBatchesToPages();
        pool->mLock.Enter();
        pool->TrimLocked();
        pool->mLock.Leave();
    }
    registryLock.Leave();
}

uint64_t ObjectPool::GetCapacityBytes()
{
    int64_t blocks = 0;
    mLock.Enter();
    if (PoolPageIndex* index = mIndex.load(std::memory_order_relaxed))
        for (int32_t i = 0; i < mPageCount.load(std::memory_order_relaxed); ++i)
            blocks += index->Slots()[i].page.load(std::memory_order_relaxed)->blockCount;
    mLock.Leave();
    return static_cast<uint64_t>(blocks) * static_cast<uint64_t>(mElementSize);
}

uint64_t ObjectPool::GetUsedBytes()
{
    int64_t blocks = 0;
    mLock.Enter();
    if (PoolPageIndex* index = mIndex.load(std::memory_order_relaxed))
        for (int32_t i = 0; i < mPageCount.load(std::memory_order_relaxed); ++i)
        {
            const PoolPage* page = index->Slots()[i].page.load(std::memory_order_relaxed);
            blocks += page->blockCount - page->freeCount;
        }
    blocks -= ObjectPoolThreadCache::CountCached(this);
    mBatchLock.Enter();
    blocks -= mBatchedBlocks;
    mBatchLock.Leave();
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
