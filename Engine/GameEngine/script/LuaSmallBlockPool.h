#pragma once

// The region that serves the script state's small blocks: 5 MiB taken once from the engine heap and
// managed as one TLSF sub-heap. Made by the first boot of the script state and kept across restarts.
// Main thread only (the script state's allocator is its only user).

#include <cstddef>
#include <cstdint>

class LuaSmallBlockPool
{
public:
    static constexpr size_t kRegionBytes = 0x500000;

    // Takes the region unless it exists; false when the heap has no room for it.
    static bool Create();
    static bool Exists();

    // Null when the pool does not exist or has no room.
    static void* Alloc(size_t size);
    // Null block: allocates. On failure null, and the block stays valid.
    static void* Realloc(void* block, size_t size);
    static void Free(void* block);
    static bool Contains(const void* block);
    static uint64_t GetUsedBytes();
    static float GetUsedFraction();
};
