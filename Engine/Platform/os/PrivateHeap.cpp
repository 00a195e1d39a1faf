#include "os/PrivateHeap.h"

#include <atomic>
#include <cstdlib>
#include <pthread.h>

namespace os
{
namespace
{

// Statically initialised so that allocations made by static constructors find a working lock.
pthread_mutex_t gHeapMutex = PTHREAD_MUTEX_INITIALIZER;
std::atomic<uint32_t> gInjectedFailures{0};

bool TakeInjectedFailure()
{
    uint32_t pending = gInjectedFailures.load(std::memory_order_relaxed);
    while (pending != 0)
    {
        if (gInjectedFailures.compare_exchange_weak(pending, pending - 1, std::memory_order_relaxed))
            return true;
    }
    return false;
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
    if (TakeInjectedFailure())
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void* PrivateHeapRealloc(void* block, size_t size)
{
    if (TakeInjectedFailure())
        return nullptr;
    // realloc leaves the old block untouched when it fails, which is what callers rely on.
    return std::realloc(block, size == 0 ? 1 : size);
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
