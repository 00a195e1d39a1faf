#include "core/memory/AsyncHeap.h"

#include <atomic>
#include <new>

#include "core/memory/MainHeap.h"
#include "core/memory/SubHeap.h"
#include "core/memory/VHAllocator.h"
#include "core/thread/ScopedLock.h"
#include "os/CriticalSection.h"

namespace
{
constexpr HeapID kSubHeapID = 0;        // "Heap GP1"
constexpr HeapID kAsyncRegionHeap = -1; // "Heap All"
constexpr uint64_t kHeaderBytes = 40;
constexpr float kPressureFraction = 0.9f;

// The five words before every block.
struct AsyncBlockHeader
{
    void* next;
    void* prev;
    AsyncHeapGroup* group;
    void* underlying;
    uint64_t totalSize;
};
static_assert(sizeof(AsyncBlockHeader) == kHeaderBytes, "40-byte block header");

struct AsyncHeapState
{
    CriticalSection lock{4000};
    SubHeap subHeap;
    void* region = nullptr;
    uint64_t fallbackBytes = 0;
};

std::atomic<AsyncHeapState*> gAsyncHeap{nullptr};

AsyncBlockHeader* HeaderOf(void* block)
{
    return reinterpret_cast<AsyncBlockHeader*>(static_cast<char*>(block) - kHeaderBytes);
}

void Unlink(AsyncHeapGroup* group, void* block)
{
    AsyncBlockHeader* header = HeaderOf(block);
    if (header->prev)
        HeaderOf(header->prev)->next = header->next;
    else
        group->mHead = header->next;
    if (header->next)
        HeaderOf(header->next)->prev = header->prev;
    else
        group->mTail = header->prev;
    header->next = nullptr;
    header->prev = nullptr;
    header->group = nullptr;
    --group->mCount;
}

// Gives the block's underlying memory back; the heap lock is held.
void ReleaseUnderlying(AsyncHeapState* heap, AsyncBlockHeader* header)
{
    if (heap->subHeap.Contains(header->underlying))
    {
        heap->subHeap.Free(header->underlying);
        return;
    }
    heap->fallbackBytes -= header->totalSize;
    MainHeapFree(header->underlying);
}

void* AllocateBlock(AsyncHeapGroup* group, uint64_t size, uint32_t alignment)
{
    AsyncHeapState* heap = gAsyncHeap.load(std::memory_order_acquire);
    if (heap == nullptr)
        return nullptr;
    if (alignment == 0)
        alignment = 1;
    if ((alignment & (alignment - 1)) != 0 || size > UINT32_MAX)
        return nullptr;
    const uint64_t total = size + alignment + (kHeaderBytes - 1);

    heap->lock.Enter();
    ScopedLock guard(&heap->lock);
    void* underlying = heap->subHeap.Alloc(static_cast<size_t>(total));
    if (underlying == nullptr)
    {
        // The general heap has its own lock; do not hold ours across it.
        heap->lock.Leave();
        underlying = MainHeapAlloc(static_cast<size_t>(total), AllocParams{kAsyncRegionHeap, 16});
        heap->lock.Enter();
        if (underlying == nullptr)
            return nullptr;
        heap->fallbackBytes += total;
    }

    const uintptr_t start = reinterpret_cast<uintptr_t>(underlying);
    const uintptr_t placed = (start + alignment + (kHeaderBytes - 1)) & ~(static_cast<uintptr_t>(alignment) - 1);
    void* block = reinterpret_cast<void*>(placed);
    AsyncBlockHeader* header = HeaderOf(block);
    header->next = nullptr;
    header->prev = nullptr;
    header->group = group;
    header->underlying = underlying;
    header->totalSize = total;

    if (group != nullptr)
    {
        header->next = group->mHead;
        if (group->mHead)
            HeaderOf(group->mHead)->prev = block;
        else
            group->mTail = block;
        group->mHead = block;
        ++group->mCount;
    }
    return block;
}
} // namespace

bool AsyncHeap::Create()
{
    if (gAsyncHeap.load(std::memory_order_acquire) != nullptr)
        return true;
    void* memory = MainHeapAlloc(sizeof(AsyncHeapState), AllocParams{kAsyncRegionHeap, alignof(AsyncHeapState)});
    if (memory == nullptr)
        return false;
    AsyncHeapState* heap = new (memory) AsyncHeapState();
    heap->region = MainHeapAlloc(kRegionBytes, AllocParams{kAsyncRegionHeap, 32});
    if (heap->region == nullptr ||
        !heap->subHeap.Initialize(kSubHeapID, heap->region, static_cast<char*>(heap->region) + kRegionBytes))
    {
        MainHeapFree(heap->region);
        heap->~AsyncHeapState();
        MainHeapFree(memory);
        return false;
    }
    AsyncHeapState* expected = nullptr;
    if (!gAsyncHeap.compare_exchange_strong(expected, heap, std::memory_order_acq_rel))
    {
        // Another thread created it first.
        MainHeapFree(heap->region);
        heap->~AsyncHeapState();
        MainHeapFree(memory);
    }
    return true;
}

void AsyncHeap::Destroy()
{
    AsyncHeapState* heap = gAsyncHeap.exchange(nullptr, std::memory_order_acq_rel);
    if (heap == nullptr)
        return;
    heap->subHeap.Reset();
    MainHeapFree(heap->region);
    heap->lock.Delete();
    heap->~AsyncHeapState();
    MainHeapFree(heap);
}

void* AsyncHeap::Alloc(uint64_t size, uint32_t alignment)
{
    return AllocateBlock(nullptr, size, alignment);
}

void* AsyncHeap::AllocInGroup(AsyncHeapGroup* group, uint64_t size, uint32_t alignment)
{
    return AllocateBlock(group, size, alignment);
}

void AsyncHeap::Free(void* block)
{
    AsyncHeapState* heap = gAsyncHeap.load(std::memory_order_acquire);
    if (heap == nullptr || block == nullptr)
        return;
    heap->lock.Enter();
    ScopedLock guard(&heap->lock);
    AsyncBlockHeader* header = HeaderOf(block);
    if (header->group != nullptr)
        Unlink(header->group, block);
    ReleaseUnderlying(heap, header);
}

void AsyncHeap::FreeGroup(AsyncHeapGroup* group)
{
    AsyncHeapState* heap = gAsyncHeap.load(std::memory_order_acquire);
    if (heap == nullptr || group == nullptr)
        return;
    heap->lock.Enter();
    ScopedLock guard(&heap->lock);
    while (group->mCount != 0 && group->mHead != nullptr)
    {
        void* block = group->mHead;
        Unlink(group, block);
        ReleaseUnderlying(heap, HeaderOf(block));
    }
    group->mCount = 0;
    group->mHead = nullptr;
    group->mTail = nullptr;
}

bool AsyncHeap::IsUnderPressure()
{
    AsyncHeapState* heap = gAsyncHeap.load(std::memory_order_acquire);
    if (heap == nullptr)
        return true;
    heap->lock.Enter();
    ScopedLock guard(&heap->lock);
    return heap->fallbackBytes != 0 || heap->subHeap.GetUsedFraction() > kPressureFraction;
}

uint64_t AsyncHeap::GetFallbackBytes()
{
    AsyncHeapState* heap = gAsyncHeap.load(std::memory_order_acquire);
    if (heap == nullptr)
        return 0;
    heap->lock.Enter();
    ScopedLock guard(&heap->lock);
    return heap->fallbackBytes;
}

void* VHAllocator_AsyncHeap::Alloc(int32_t size, uint32_t alignment)
{
    if (size < 0)
        return nullptr;
    return AsyncHeap::Alloc(static_cast<uint64_t>(size), alignment);
}

void VHAllocator_AsyncHeap::Free(void* block)
{
    AsyncHeap::Free(block);
}
