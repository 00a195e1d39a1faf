#include "streams/DataStreamContainerCache.h"

#include "core/memory/MainHeap.h"

#include <new>

namespace
{

DataStreamContainerCache* gCache = nullptr;

} // namespace

bool DataStreamContainerCache::Create(uint32_t entrySize, int32_t entryCount)
{
    if (gCache != nullptr)
        return true;
    DataStreamContainerCache* cache = new (std::nothrow) DataStreamContainerCache;
    if (cache == nullptr)
        return false;
    if (!cache->Initialize(entrySize, entryCount))
    {
        delete cache;
        return false;
    }
    gCache = cache;
    return true;
}

void DataStreamContainerCache::Destroy()
{
    delete gCache;
    gCache = nullptr;
}

DataStreamContainerCache* DataStreamContainerCache::Get()
{
    return gCache;
}

bool DataStreamContainerCache::Initialize(uint32_t entrySize, int32_t entryCount)
{
    if (entrySize == 0 || entryCount <= 0)
        return false;
    mEntrySize = entrySize;
    mBufferCount = entryCount + 2;
    mBlockSize = uint64_t(mBufferCount) * entrySize;
    mpBlock = static_cast<uint8_t*>(MainHeapAlloc(mBlockSize, AllocParams{-1, 32}));
    mpFreeBuffers = static_cast<void**>(MainHeapAlloc(sizeof(void*) * mBufferCount, AllocParams{}));
    mpEntries = static_cast<ContainerCacheEntry**>(MainHeapAlloc(sizeof(void*) * entryCount, AllocParams{}));
    if (mpBlock == nullptr || mpFreeBuffers == nullptr || mpEntries == nullptr)
        return false;
    for (int32_t i = 0; i < mBufferCount; ++i)
        mpFreeBuffers[i] = mpBlock + uint64_t(i) * entrySize;
    mFreeCount = mBufferCount;
    for (int32_t i = 0; i < entryCount; ++i)
    {
        ContainerCacheEntry* entry = new ContainerCacheEntry;
        if (entry == nullptr)
            return false;
        mpEntries[mEntryCount++] = entry;
        PushBack(entry);
    }
    return true;
}

DataStreamContainerCache::~DataStreamContainerCache()
{
    mLruLock.Enter();
    for (int32_t i = 0; i < mEntryCount; ++i)
    {
        ContainerCacheEntry* entry = mpEntries[i];
        if (entry->mpImpl)
        {
            DataStreamContainerImpl* impl = entry->mpImpl.Get();
            impl->mLock.Enter();
            if (entry->mIndex >= 0 && entry->mIndex < impl->mCacheEntries.GetSize() &&
                impl->mCacheEntries[entry->mIndex] == entry)
                impl->mCacheEntries[entry->mIndex] = nullptr;
            impl->mLock.Leave();
        }
        // The window's job returns its buffer to this cache while the block still exists.
        entry->mHandle.Release();
        entry->mpImpl = nullptr;
        delete entry;
    }
    mLruLock.Leave();
    if (mpEntries != nullptr)
        MainHeapFree(mpEntries);
    if (mpFreeBuffers != nullptr)
        MainHeapFree(mpFreeBuffers);
    if (mpBlock != nullptr)
        MainHeapFree(mpBlock);
}

void* DataStreamContainerCache::Alloc(int32_t size, uint32_t alignment)
{
    if (size <= 0)
        return nullptr;
    if (static_cast<uint32_t>(size) == mEntrySize && alignment <= 32)
    {
        mFreeLock.Enter();
        void* buffer = nullptr;
        if (mFreeCount > 0)
        {
            buffer = mpFreeBuffers[mFreeFirst];
            mFreeFirst = (mFreeFirst + 1) % mBufferCount;
            --mFreeCount;
        }
        mFreeLock.Leave();
        if (buffer != nullptr)
            return buffer;
    }
    void* block = MainHeapAlloc(static_cast<size_t>(size), AllocParams{-1, alignment < 16 ? 16 : alignment});
    if (block != nullptr)
        mHeapAllocations.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void DataStreamContainerCache::Free(void* block)
{
    if (block == nullptr)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(block);
    if (bytes >= mpBlock && bytes < mpBlock + mBlockSize)
    {
        mFreeLock.Enter();
        mpFreeBuffers[(mFreeFirst + mFreeCount) % mBufferCount] = block;
        ++mFreeCount;
        mFreeLock.Leave();
        return;
    }
    mHeapAllocations.fetch_sub(1, std::memory_order_relaxed);
    MainHeapFree(block);
}

int32_t DataStreamContainerCache::GetFreeBufferCount()
{
    mFreeLock.Enter();
    const int32_t count = mFreeCount;
    mFreeLock.Leave();
    return count;
}

int32_t DataStreamContainerCache::GetListCount()
{
    mLruLock.Enter();
    const int32_t count = mListCount;
    mLruLock.Leave();
    return count;
}

void DataStreamContainerCache::Unlink(ContainerCacheEntry* entry)
{
    if (!entry->mbInList)
        return;
    if (entry->mpPrev != nullptr)
        entry->mpPrev->mpNext = entry->mpNext;
    else
        mpLeastRecent = entry->mpNext;
    if (entry->mpNext != nullptr)
        entry->mpNext->mpPrev = entry->mpPrev;
    else
        mpMostRecent = entry->mpPrev;
    entry->mpPrev = entry->mpNext = nullptr;
    entry->mbInList = false;
    --mListCount;
}

void DataStreamContainerCache::PushBack(ContainerCacheEntry* entry)
{
    entry->mpPrev = mpMostRecent;
    entry->mpNext = nullptr;
    if (mpMostRecent != nullptr)
        mpMostRecent->mpNext = entry;
    else
        mpLeastRecent = entry;
    mpMostRecent = entry;
    entry->mbInList = true;
    ++mListCount;
}

void DataStreamContainerCache::PushFront(ContainerCacheEntry* entry)
{
    entry->mpNext = mpLeastRecent;
    entry->mpPrev = nullptr;
    if (mpLeastRecent != nullptr)
        mpLeastRecent->mpPrev = entry;
    else
        mpMostRecent = entry;
    mpLeastRecent = entry;
    entry->mbInList = true;
    ++mListCount;
}

JobHandle<DataStreamOp> DataStreamContainerCache::Lookup(DataStreamContainerImpl* impl, int32_t b)
{
    JobHandle<DataStreamOp> handle;
    impl->mLock.Enter();
    ContainerCacheEntry* entry = b >= 0 && b < impl->mCacheEntries.GetSize() ? impl->mCacheEntries[b] : nullptr;
    if (entry != nullptr)
        handle = entry->mHandle;
    impl->mLock.Leave();
    if (entry == nullptr)
        return handle;
    // Entries are pool blocks that live as long as the cache, so touching one that was reused
    // meanwhile only changes the order of the list.
    mLruLock.Enter();
    if (entry->mbInList)
    {
        Unlink(entry);
        PushBack(entry);
    }
    mLruLock.Leave();
    return handle;
}

JobHandle<DataStreamOp> DataStreamContainerCache::Insert(DataStreamContainerImpl* impl, int32_t b,
                                                         const JobHandle<DataStreamOp>& handle)
{
    mLruLock.Enter();
    ContainerCacheEntry* entry = mpLeastRecent;
    if (entry != nullptr)
        Unlink(entry);
    mLruLock.Leave();
    // Every entry is being filled by another insertion: use the window without caching it.
    if (entry == nullptr)
        return handle;

    // The entry is off the list: only this thread touches its fields now.
    if (DataStreamContainerImpl* old = entry->mpImpl.Get())
    {
        old->mLock.Enter();
        if (entry->mIndex >= 0 && entry->mIndex < old->mCacheEntries.GetSize() &&
            old->mCacheEntries[entry->mIndex] == entry)
            old->mCacheEntries[entry->mIndex] = nullptr;
        old->mLock.Leave();
        entry->mpImpl = nullptr;
    }
    entry->mHandle = handle;
    entry->mpImpl = impl;
    entry->mIndex = b;

    JobHandle<DataStreamOp> result = handle;
    bool lost = false;
    impl->mLock.Enter();
    ContainerCacheEntry* existing = impl->mCacheEntries[b];
    if (existing != nullptr)
    {
        result = existing->mHandle;
        lost = true;
    }
    else
        impl->mCacheEntries[b] = entry;
    impl->mLock.Leave();

    if (lost)
    {
        entry->mHandle.Release();
        entry->mpImpl = nullptr;
        entry->mIndex = -1;
    }
    mLruLock.Enter();
    if (lost)
        PushFront(entry);
    else
        PushBack(entry);
    mLruLock.Leave();
    return result;
}

void DataStreamContainerCache::Retire(ContainerCacheEntry* entry)
{
    mLruLock.Enter();
    // An entry off the list belongs to an insertion under way, which finds its slot cleared.
    if (entry->mbInList)
    {
        Unlink(entry);
        entry->mpImpl = nullptr;
        entry->mIndex = -1;
        PushFront(entry);
    }
    mLruLock.Leave();
}
