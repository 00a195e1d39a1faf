#include "core/memory/VHAllocator.h"

#include "core/memory/MainHeap.h"

void* VHAllocator_Default::Alloc(int32_t size, uint32_t alignment)
{
    if (size < 0)
        return nullptr;
    return MainHeap::AllocTagged(-1, static_cast<size_t>(size), alignment);
}

void VHAllocator_Default::Free(void* block)
{
    MainHeap::Free(block);
}
