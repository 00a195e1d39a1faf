#include "core/memory/ThreadTempAlloc.h"

#include "core/memory/MainHeap.h"
#include "core/thread/ThreadContext.h"

namespace
{

constexpr HeapID kScratchHeap = 1; // "Heap GP2"
constexpr size_t kScratchAlignment = 32;

} // namespace

void* ThreadTempAlloc(size_t size, size_t alignment)
{
    ThreadContext* context = GetThreadContext();
    if (context == nullptr)
        return nullptr;
    ThreadScratch& scratch = context->scratch;
    if (scratch.buffer == nullptr || scratch.locked)
        return nullptr;
    if (alignment == 0)
        alignment = 1;
    // Marks are 32-bit: the arithmetic works on the offset's low 32 bits.
    const uint64_t offset = static_cast<uint32_t>(scratch.offset);
    const uint64_t aligned = (offset + alignment - 1) & ~(static_cast<uint64_t>(alignment) - 1);
    if (aligned > scratch.size || scratch.size - aligned < size)
        return nullptr;
    scratch.offset = aligned + size;
    return scratch.buffer + aligned;
}

uint32_t ThreadTempGetMark()
{
    const ThreadContext* context = GetThreadContext();
    return context != nullptr ? static_cast<uint32_t>(context->scratch.offset) : 0;
}

void ThreadTempSetMark(uint32_t mark)
{
    if (ThreadContext* context = GetThreadContext())
        context->scratch.offset = mark;
}

uint64_t ThreadTempGetFree()
{
    const ThreadContext* context = GetThreadContext();
    if (context == nullptr || context->scratch.locked)
        return 0;
    const ThreadScratch& scratch = context->scratch;
    return scratch.offset < scratch.size ? scratch.size - scratch.offset : 0;
}

void* ThreadTempLock()
{
    ThreadContext* context = GetThreadContext();
    if (context == nullptr || context->scratch.buffer == nullptr)
        return nullptr;
    ThreadScratch& scratch = context->scratch;
    if (scratch.locked)
        return nullptr; // the free area already belongs to another caller
    if (scratch.offset > scratch.size)
        return nullptr;
    scratch.locked = 1;
    return scratch.buffer + scratch.offset;
}

void ThreadTempUnlock()
{
    if (ThreadContext* context = GetThreadContext())
        context->scratch.locked = 0;
}

bool ThreadTempIsLocked()
{
    const ThreadContext* context = GetThreadContext();
    return context != nullptr && context->scratch.locked != 0;
}

void ThreadTempCreate(ThreadContext& context, int64_t size)
{
    ThreadScratch& scratch = context.scratch;
    if (scratch.buffer != nullptr || size <= 0)
        return;
    scratch.buffer =
        static_cast<uint8_t*>(MainHeapAlloc(static_cast<size_t>(size), AllocParams{kScratchHeap, kScratchAlignment}));
    scratch.size = scratch.buffer != nullptr ? static_cast<uint64_t>(size) : 0;
    scratch.offset = 0;
    scratch.locked = 0;
}

void ThreadTempRelease(ThreadContext& context)
{
    ThreadScratch& scratch = context.scratch;
    MainHeapFree(scratch.buffer);
    scratch = ThreadScratch{};
}

void ThreadTempCreate(int64_t size)
{
    if (ThreadContext* context = GetThreadContext())
        ThreadTempCreate(*context, size);
}

void ThreadTempRelease()
{
    if (ThreadContext* context = GetThreadContext())
        ThreadTempRelease(*context);
}
