#include "core/memory/QXAllocator.h"

#include "core/memory/MainHeap.h"
#include "core/memory/ThreadTempAlloc.h"

void* QXHeapAllocator::Allocate(int32_t size)
{
    return size < 0 ? nullptr : MainHeap::Alloc(static_cast<size_t>(size), 16);
}

void QXHeapAllocator::Free(void* block)
{
    MainHeapFree(block);
}

void* QXFastTempAllocator::Allocate(int32_t size)
{
    return size < 0 ? nullptr : ThreadTempAlloc(static_cast<size_t>(size), 4);
}

void QXFastTempAllocator::Free(void*) {}

void* QXNullAllocator::Allocate(int32_t)
{
    return nullptr;
}

void QXNullAllocator::Free(void*) {}
