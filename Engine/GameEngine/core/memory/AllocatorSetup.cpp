#include "core/memory/AllocatorSetup.h"

#include "core/memory/ThreadTempAlloc.h"
#include "core/memory/VHAllocator.h"
#include "core/thread/ThreadContext.h"

#include <new>

namespace
{

constexpr int64_t kMainThreadScratchSize = 4194304;

// The allocator objects live in static storage: they are constructed in place and destroyed by
// calling their destructors, never through delete.
alignas(VHAllocator_Default) unsigned char gDefaultStorage[sizeof(VHAllocator_Default)];
alignas(VHAllocator_AsyncHeap) unsigned char gAsyncStorage[sizeof(VHAllocator_AsyncHeap)];
VHAllocator* gDefaultAllocator = nullptr;
VHAllocator* gAsyncHeapAllocator = nullptr;

} // namespace

void InitializeAllocators()
{
    ThreadContext* context = GetThreadContext();
    if (context != nullptr && context->scratch.buffer == nullptr)
        ThreadTempCreate(*context, kMainThreadScratchSize);
    if (gDefaultAllocator == nullptr)
        gDefaultAllocator = new (gDefaultStorage) VHAllocator_Default;
    if (gAsyncHeapAllocator == nullptr)
        gAsyncHeapAllocator = new (gAsyncStorage) VHAllocator_AsyncHeap;
}

void ShutdownAllocators()
{
    if (gDefaultAllocator != nullptr)
        gDefaultAllocator->~VHAllocator();
    if (gAsyncHeapAllocator != nullptr)
        gAsyncHeapAllocator->~VHAllocator();
    gDefaultAllocator = nullptr;
    gAsyncHeapAllocator = nullptr;
}

VHAllocator* GetDefaultAllocator()
{
    return gDefaultAllocator;
}

VHAllocator* GetAsyncHeapAllocator()
{
    return gAsyncHeapAllocator;
}
