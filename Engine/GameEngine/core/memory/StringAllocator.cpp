#include "core/memory/StringAllocator.h"

#include <atomic>
#include <cstdint>
#include <new>

#include "core/memory/MainHeap.h"
#include "core/memory/RegionGrowthEdge.h"
#include "core/memory/TLSF.h"
#include "os/CriticalSection.h"

namespace
{
constexpr HeapID kStringRegionHeap = 1; // "Heap GP2"
constexpr HeapID kFallbackHeap = -2;    // "Heap GP2Preferred"

// The region pointer is published once and never changes, so Deallocate can decide where a block
// belongs before it takes the lock.
std::atomic<char*> gRegion{nullptr};
tlsf_t gControl = nullptr;
RegionGrowthEdge gGrowthEdge; // under the string lock

CriticalSection& StringLock()
{
    // Made on first use (thread-safe) and never destroyed: strings in static objects are released
    // during process exit, possibly after this file's statics would have gone.
    alignas(CriticalSection) static unsigned char storage[sizeof(CriticalSection)];
    static CriticalSection* lock = new (storage) CriticalSection(4000);
    return *lock;
}

bool InRegion(const char* region, const void* block)
{
    const auto address = reinterpret_cast<uintptr_t>(block);
    const auto begin = reinterpret_cast<uintptr_t>(region);
    return region != nullptr && address >= begin && address < begin + StringAllocator::kRegionBytes;
}
} // namespace

void* StringAllocator::Allocate(size_t bytes)
{
    CriticalSection& lock = StringLock();
    lock.Enter();
    if (gControl == nullptr)
    {
        void* region = MainHeapAlloc(kRegionBytes, AllocParams{kStringRegionHeap, 32});
        if (region != nullptr)
        {
            gControl = tlsf_create_with_pool(region, kRegionBytes);
            if (gControl != nullptr)
            {
                gGrowthEdge.Reset(static_cast<char*>(region), static_cast<char*>(region) + kRegionBytes);
                gRegion.store(static_cast<char*>(region), std::memory_order_release);
            }
            else
                MainHeapFree(region);
        }
    }
    if (gControl != nullptr)
    {
        if (void* block = tlsf_malloc(gControl, bytes))
        {
            gGrowthEdge.AfterCarve(block, bytes);
            lock.Leave();
            return block;
        }
    }
    lock.Leave();
    return MainHeapAllocTagged(bytes, kFallbackHeap);
}

void StringAllocator::Deallocate(void* block, size_t bytes)
{
    (void)bytes;
    if (block == nullptr)
        return;
    if (!InRegion(gRegion.load(std::memory_order_acquire), block))
    {
        MainHeapFree(block);
        return;
    }
    CriticalSection& lock = StringLock();
    lock.Enter();
    tlsf_free(gControl, block);
    lock.Leave();
}

bool StringAllocator::IsInRegion(const void* block)
{
    return InRegion(gRegion.load(std::memory_order_acquire), block);
}
