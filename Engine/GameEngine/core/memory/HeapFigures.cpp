#include "core/memory/HeapFigures.h"

#include "core/memory/MainHeap.h"

#include <atomic>

namespace
{
std::atomic<HeapFigures::Reader> gHeapSize{nullptr};
std::atomic<HeapFigures::Reader> gAllocated{nullptr};
} // namespace

uint64_t HeapFigures::GetHeapSize(int32_t category)
{
    const Reader reader = gHeapSize.load(std::memory_order_acquire);
    return reader != nullptr ? reader(category) : MainHeap::GetHeapSize();
}

uint64_t HeapFigures::GetAllocatedBytes(int32_t category)
{
    const Reader reader = gAllocated.load(std::memory_order_acquire);
    return reader != nullptr ? reader(category) : MainHeap::GetAllocatedBytes();
}

void HeapFigures::SetSource(Reader heapSize, Reader allocatedBytes)
{
    gHeapSize.store(heapSize, std::memory_order_release);
    gAllocated.store(allocatedBytes, std::memory_order_release);
}
