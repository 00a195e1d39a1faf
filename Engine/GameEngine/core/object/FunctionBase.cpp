#include "core/object/FunctionBase.h"

#include "core/memory/MainHeap.h"
#include "core/memory/ObjectPool.h"

#include <atomic>

namespace {

// Delegates come in a handful of sizes; each size finds its size-class pool once.
constexpr size_t kCachedSizes = 65;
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

}  // namespace

void* FunctionBase::AllocateBlock(size_t size, const char* tag) noexcept
{
    if (ObjectPool* pool = PoolForSize(size))
        return pool->Allocate(size, tag);
    return MainHeapAllocTagged(size, -2);
}

void FunctionBase::FreeBlock(void* pBlock, size_t size) noexcept
{
    if (!pBlock)
        return;
    if (ObjectPool* pool = PoolForSize(size))
        pool->Free(pBlock);
    else
        MainHeapFree(pBlock);
}
