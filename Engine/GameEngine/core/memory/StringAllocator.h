#pragma once

#include <cstddef>

// The string heap: one per process, shared by every thread. Long String texts take their blocks
// here so that the many small, short-lived texts of the engine stay off the general heap's lock.
// The heap is a TLSF allocator over a 1 MiB region taken from the general heap ("Heap GP2",
// alignment 32) on the first allocation; when that region is full, blocks come from the general
// heap ("Heap GP2Preferred", alignment 16) instead.
class StringAllocator
{
public:
    // A block of at least *bytes* bytes, or null when neither the region nor the general heap can
    // serve it.
    static void* Allocate(size_t bytes);
    // Gives back a block from Allocate; *bytes* is the size it was requested with. Null does nothing.
    static void Deallocate(void* block, size_t bytes);

    // True when *block* lies in the string heap's region (false before the region exists).
    static bool IsInRegion(const void* block);

    static constexpr size_t kRegionBytes = 1048576;
};
