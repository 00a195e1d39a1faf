#include "os/PrivateHeap.h"

#include "os/PagePopulate.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <pthread.h>
#include <unistd.h>

namespace os
{
namespace
{

// Statically initialised so that allocations made by static constructors find a working lock.
pthread_mutex_t gHeapMutex = PTHREAD_MUTEX_INITIALIZER;
std::atomic<uint32_t> gInjectedFailures{0};

// A child forked while another thread holds the heap lock would find it held for ever, by a thread
// the child does not have: a fork waits for the lock, and parent and child each let it go after.
void LockHeapForFork()
{
    pthread_mutex_lock(&gHeapMutex);
}
void UnlockHeapAfterFork()
{
    pthread_mutex_unlock(&gHeapMutex);
}
const bool gHeapForkHandlers = pthread_atfork(&LockHeapForFork, &UnlockHeapAfterFork, &UnlockHeapAfterFork) == 0;

} // namespace

bool PrivateHeapTakeInjectedFailure()
{
    uint32_t pending = gInjectedFailures.load(std::memory_order_relaxed);
    while (pending != 0)
    {
        if (gInjectedFailures.compare_exchange_weak(pending, pending - 1, std::memory_order_relaxed))
            return true;
    }
    return false;
}

namespace
{

// The C library's main heap grows at its top by moving the program break, into pages the kernel
// then hands over one fault trap at a time as blocks are carved from them: some hundred and fifty
// traps before the first frame. The pages just past the highest block handed out so far are the
// ones the next blocks are carved from, so a small window of them is populated at a time, ahead of
// the carving. The window is kept small because a large block carved next may cover it and leave
// its inside unwritten: two pages cut the start's traps in the heap by half for some twenty pages
// it would not have touched, where eight pages cut a little more for seventy. Blocks from elsewhere
// (mapped on their own, or from another thread's heap) lie outside the break's range and are left
// alone, as are the insides of blocks. Changed under the heap lock.
constexpr uintptr_t kGrowthWindowBytes = 8 * 1024;
uintptr_t gBreakFloor = 0;   // the break when first looked at: the heap's blocks lie above it
uintptr_t gPopulatedTop = 0; // populated up to here

void PopulateAheadOfGrowth(const void* block, size_t size)
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t end = start + size;
    const uintptr_t brk = reinterpret_cast<uintptr_t>(sbrk(0));
    if (gBreakFloor == 0)
        gBreakFloor = brk;
    if (start < gBreakFloor || end > brk)
        return;
    // The heap gives memory back at its top when much of it is free: what lies above the break
    // now is fresh when the break comes back.
    if (gPopulatedTop > brk)
        gPopulatedTop = brk;
    if (end + kGrowthWindowBytes / 2 <= gPopulatedTop)
        return;
    const uintptr_t from = end > gPopulatedTop ? end : gPopulatedTop;
    const uintptr_t wanted = end + kGrowthWindowBytes;
    const uintptr_t to = wanted < brk ? wanted : brk;
    if (to > from && PopulatePagesForWrite(reinterpret_cast<void*>(from), to - from))
        gPopulatedTop = to;
}

} // namespace

void PrivateHeapLock()
{
    pthread_mutex_lock(&gHeapMutex);
}

void PrivateHeapUnlock()
{
    pthread_mutex_unlock(&gHeapMutex);
}

void* PrivateHeapAlloc(size_t size)
{
    if (PrivateHeapTakeInjectedFailure())
        return nullptr;
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr)
        PopulateAheadOfGrowth(block, size);
    return block;
}

void* PrivateHeapRealloc(void* block, size_t size)
{
    if (PrivateHeapTakeInjectedFailure())
        return nullptr;
    // realloc leaves the old block untouched when it fails, which is what callers rely on.
    void* moved = std::realloc(block, size == 0 ? 1 : size);
    if (moved != nullptr)
        PopulateAheadOfGrowth(moved, size);
    return moved;
}

void PrivateHeapFree(void* block)
{
    std::free(block);
}

void PrivateHeapInjectFailures(uint32_t count)
{
    gInjectedFailures.store(count, std::memory_order_relaxed);
}

} // namespace os
