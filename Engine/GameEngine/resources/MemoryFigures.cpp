#include "resources/MemoryFigures.h"

#include "core/memory/HeapFigures.h"
#include "resources/RenderServices.h"

uint64_t GetHeapBudgetBytes(int32_t category)
{
    return HeapFigures::GetHeapSize(category);
}

uint64_t GetHeapAllocatedBytes(int32_t category)
{
    const uint64_t allocated = HeapFigures::GetAllocatedBytes(category);
    if (RenderServices::GetGraphicsBudget() == 0)
        return allocated + RenderServices::GetGraphicsInUse();
    return allocated;
}

uint64_t GetHeapFreeBytes(int32_t category)
{
    const uint64_t size = GetHeapBudgetBytes(category);
    const uint64_t allocated = GetHeapAllocatedBytes(category);
    return size > allocated ? size - allocated : 0;
}

uint64_t GetVramBudgetBytes()
{
    return RenderServices::GetGraphicsBudget();
}

uint64_t GetVramAllocatedBytes()
{
    return RenderServices::GetGraphicsBudget() != 0 ? RenderServices::GetGraphicsInUse() : 0;
}

uint64_t GetVramFreeBytes()
{
    const uint64_t budget = GetVramBudgetBytes();
    const uint64_t used = GetVramAllocatedBytes();
    return budget > used ? budget - used : 0;
}

uint64_t FractionOfBytes(uint64_t bytes, float fraction)
{
    const float product = static_cast<float>(bytes) * fraction;
    if (!(product > 0.0f))
        return 0;
    if (product >= 18446744073709551616.0f)
        return ~uint64_t{0};
    return static_cast<uint64_t>(product);
}
