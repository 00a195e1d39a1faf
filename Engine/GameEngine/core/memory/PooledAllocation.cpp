#include "core/memory/PooledAllocation.h"

#include "core/memory/MainHeap.h"
#include "core/memory/ObjectPool.h"

#include <atomic>

namespace
{

// Pooled classes come in a handful of sizes; each size up to the largest size class (768 bytes)
// finds its size-class pool once.
constexpr size_t kCachedSizes = 769;
std::atomic<ObjectPool*> sPoolBySize[kCachedSizes];

ObjectPool* PoolForSize(size_t size)
{
    if (size >= kCachedSizes)
        return FindPoolForSize(size);
    ObjectPool* pool = sPoolBySize[size].load(std::memory_order_acquire);
    if (!pool)
    {
        // Racing first uses find and store the same pool.
        pool = FindPoolForSize(size);
        sPoolBySize[size].store(pool, std::memory_order_release);
    }
    return pool;
}

} // namespace

void* PooledAllocate(size_t size, const char* tag) noexcept
{
    if (ObjectPool* pool = PoolForSize(size))
        return pool->Allocate(size, tag);
    return MainHeapAlloc(size, AllocParams{});
}

void PooledFree(void* block, size_t size) noexcept
{
    if (block == nullptr)
        return;
    if (ObjectPool* pool = PoolForSize(size))
        pool->Free(block);
    else
        MainHeapFree(block);
}
