#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory/MainHeap.h"
#include "core/memory/RegionGrowthEdge.h"

// One TLSF allocator over one region of memory that its owner provides, with byte accounting.
// A sub-heap has no lock of its own: its owner serialises every call.
//
// Freed blocks of up to 1024 bytes are first kept in short lists by exact block size and handed out
// again to requests of that size, which spares the split and merge work of the common
// allocate-free pattern; whenever TLSF cannot serve a request, those blocks are released to it
// (and merged) and the request is tried again. Unless asked not to, the sub-heap makes the region's
// pages resident a small window at a time ahead of the blocks carved from it (RegionGrowthEdge).
class SubHeap
{
public:
    SubHeap() = default;
    SubHeap(const SubHeap&) = delete;
    SubHeap& operator=(const SubHeap&) = delete;

    // TLSF control and one pool over [start, end). False (and an empty sub-heap) when the region is
    // unsuitable (not 8-byte aligned, too small or too large). Without populateAhead the pages fault
    // in as blocks reach them (memory whose first touch makes much more than a page resident).
    bool Initialize(HeapID heap, void* start, void* end, bool populateAhead = true);
    // Adds [end of the region, newEnd) as more room: the region then ends at newEnd. False, with the
    // sub-heap unchanged, when there is no region, newEnd is not past its end, or the added room is
    // unsuitable (too small or too large for a pool).
    bool Extend(void* newEnd);
    // Forgets the region: the sub-heap then contains nothing and serves nothing.
    void Reset();

    // Null when the region has no room (or the size is 0 or 2^32 or more).
    void* Alloc(size_t size);
    // As Alloc, aligned to *alignment* (a power of two).
    void* AllocAligned(size_t size, size_t alignment);
    // Null block: allocates. Size 0: frees and returns null. Grows in place when the next block is
    // free and large enough. On failure returns null and the block stays valid.
    void* Realloc(void* block, size_t size);
    // Null, and blocks outside the region, are ignored.
    void Free(void* block);

    // True when the region is set, the block is not null and lies within the region.
    bool Contains(const void* block) const;

    // Starts at 8 and changes by (TLSF block size + 16) per block.
    uint64_t GetUsedBytes() const { return mUsedBytes; }
    uint64_t GetCapacity() const { return mCapacity; }
    // Used bytes / capacity (0 for an empty sub-heap).
    float GetUsedFraction() const;
    HeapID GetHeap() const { return mHeap; }

private:
    void Account(void* block, bool adding);
    void ReleaseQuickBlocks();

    static constexpr int kQuickLists = 126; // block sizes 24, 32, ..., 1024

    HeapID mHeap = -1;
    void* mControl = nullptr;
    uint64_t mCapacity = 0;
    uint64_t mUsedBytes = 0;
    char* mStart = nullptr;
    char* mEnd = nullptr;
    RegionGrowthEdge mGrowthEdge;
    bool mPopulateAhead = true;
    void* mQuickHead[kQuickLists] = {};
    int32_t mQuickCount[kQuickLists] = {};
    bool mQuickAny = false;
};
