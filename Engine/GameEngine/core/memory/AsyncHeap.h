#pragma once

#include <cstddef>
#include <cstdint>

// A caller-owned list of async-heap blocks that are freed together (AsyncHeap::FreeGroup).
// Starts empty; new blocks are linked at the head. Changed only under the async heap's lock.
struct AsyncHeapGroup
{
    int32_t mCount = 0;
    void* mTail = nullptr;
    void* mHead = nullptr;
};

// The asynchronous heap: one global object from engine start-up to shutdown, serving stream
// pages, frame update lists, the disk cache and decompressor working memory. It is a sub-heap over
// an 8 MiB region of the general heap; when the region is full, blocks come from the general heap
// ("fallback" blocks). Every block carries a 40-byte header just before it: next and previous
// block of its group, the group, the underlying block and that block's total size.
// All operations may be called from any thread; while the heap does not exist, allocations give
// null and frees do nothing.
class AsyncHeap
{
public:
    static constexpr size_t kRegionBytes = 8388608;

    // Builds the heap (once; later calls do nothing). False when its region cannot be had.
    static bool Create();
    // Frees the region, the lock and the object. Blocks must not be used afterwards.
    static void Destroy();

    // A block of *size* bytes aligned to *alignment* (a power of two; 0 counts as 1), or null.
    static void* Alloc(uint64_t size, uint32_t alignment);
    // As Alloc, and links the block at the head of *group*.
    static void* AllocInGroup(AsyncHeapGroup* group, uint64_t size, uint32_t alignment);
    // Null is ignored. A block of a group leaves its group.
    static void Free(void* block);
    // Frees every block of the group and leaves it empty.
    static void FreeGroup(AsyncHeapGroup* group);

    // True when the heap does not exist, while any block lives in the general heap, or when the
    // region is more than 90 % used.
    static bool IsUnderPressure();

    // Total size of the live blocks that came from the general heap.
    static uint64_t GetFallbackBytes();
};
