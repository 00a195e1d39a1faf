#pragma once

#include <cstdint>

// The main heap's budget and allocated bytes as the object cache and the memory reclaim measure
// them. They read the general heap unless a source was injected (tests that drive memory pressure
// without allocating gigabytes). The category (-1 for all) does not change the answers.
class HeapFigures
{
public:
    using Reader = uint64_t (*)(int32_t category);

    static uint64_t GetHeapSize(int32_t category);
    static uint64_t GetAllocatedBytes(int32_t category);
    // Null readers restore the general heap's figures.
    static void SetSource(Reader heapSize, Reader allocatedBytes);
};
