#pragma once

// The region that serves the script state's small blocks: 5 MiB taken once from the engine heap and
// managed as one TLSF sub-heap. Made by the first boot of the script state and kept across restarts.
// Main thread only (the script state's allocator is its only user). The forwards are inline: they
// sit on the path of nearly every allocation a script makes.

#include "core/memory/SubHeap.h"

#include <cstddef>
#include <cstdint>

class LuaSmallBlockPool
{
public:
    static constexpr size_t kRegionBytes = 0x500000;

    // Takes the region unless it exists; false when the heap has no room for it.
    static bool Create();
    static bool Exists() { return sRegion != nullptr; }

    // Null when the pool does not exist or has no room (a sub-heap without a region serves nothing).
    static void* Alloc(size_t size) { return sHeap.Alloc(size); }
    // Null block: allocates. On failure null, and the block stays valid.
    static void* Realloc(void* block, size_t size)
    {
        return block == nullptr ? sHeap.Alloc(size) : sHeap.Realloc(block, size);
    }
    static void Free(void* block) { sHeap.Free(block); }
    static bool Contains(const void* block) { return sHeap.Contains(block); }
    static uint64_t GetUsedBytes() { return sHeap.GetUsedBytes(); }
    static float GetUsedFraction() { return sHeap.GetUsedFraction(); }

private:
    // The region lives as long as the process: blocks of a closed state are all freed by then, and
    // the next state starts in the same region.
    static inline SubHeap sHeap;
    static inline void* sRegion = nullptr;
};
