#include "streams/CachePageAllocator.h"

#include "core/memory/MainHeap.h"
#include "core/thread/ScopedLock.h"

#include <atomic>
#include <new>

namespace
{

std::atomic<CachePageAllocator*> gCachePageAllocator{nullptr};

} // namespace

CachePageAllocator::~CachePageAllocator()
{
    TrimPages(~uint64_t(0));
}

void* CachePageAllocator::Alloc(int32_t, uint32_t)
{
    {
        mLock.Enter();
        ScopedLock guard(&mLock);
        if (FreePage* page = mpFirst)
        {
            mpFirst = page->mpNext;
            if (mpFirst != nullptr)
                mpFirst->mpPrev = nullptr;
            else
                mpLast = nullptr;
            --mFreeCount;
            return page;
        }
    }
    return MainHeapAlloc(kPageSize, AllocParams{-1, 8});
}

void CachePageAllocator::Free(void* block)
{
    if (block == nullptr)
        return;
    mLock.Enter();
    ScopedLock guard(&mLock);
    FreePage* page = static_cast<FreePage*>(block);
    page->mpPrev = nullptr;
    page->mpNext = mpFirst;
    if (mpFirst != nullptr)
        mpFirst->mpPrev = page;
    else
        mpLast = page;
    mpFirst = page;
    ++mFreeCount;
}

void CachePageAllocator::TrimPages(uint64_t bytes)
{
    uint64_t released = 0;
    while (released < bytes)
    {
        FreePage* page = nullptr;
        {
            mLock.Enter();
            ScopedLock guard(&mLock);
            page = mpFirst;
            if (page == nullptr)
                break;
            mpFirst = page->mpNext;
            if (mpFirst != nullptr)
                mpFirst->mpPrev = nullptr;
            else
                mpLast = nullptr;
            --mFreeCount;
        }
        MainHeapFree(page);
        released += kPageSize;
    }
}

void CachePageAllocator::Create()
{
    if (gCachePageAllocator.load(std::memory_order_acquire) != nullptr)
        return;
    auto* allocator = new (std::nothrow) CachePageAllocator();
    CachePageAllocator* expected = nullptr;
    if (allocator != nullptr && !gCachePageAllocator.compare_exchange_strong(expected, allocator))
        delete allocator;
}

void CachePageAllocator::Destroy()
{
    delete gCachePageAllocator.exchange(nullptr);
}

CachePageAllocator* CachePageAllocator::Get()
{
    return gCachePageAllocator.load(std::memory_order_acquire);
}

void CachePageAllocator::Trim(uint64_t bytes)
{
    if (CachePageAllocator* allocator = Get())
        allocator->TrimPages(bytes);
}
