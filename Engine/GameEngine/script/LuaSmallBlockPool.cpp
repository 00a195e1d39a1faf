#include "script/LuaSmallBlockPool.h"

#include "core/memory/MainHeap.h"
#include "core/memory/SubHeap.h"

namespace {

constexpr HeapID kPoolHeap = 1;
constexpr size_t kPoolAlignment = 32;

// The region lives as long as the process: blocks of a closed state are all freed by then, and the
// next state starts in the same region.
SubHeap gPool;
void* gRegion = nullptr;

} // namespace

bool LuaSmallBlockPool::Create()
{
    if (gRegion != nullptr)
        return true;
    void* region = MainHeap::AllocTagged(kPoolHeap, kRegionBytes, kPoolAlignment);
    if (region == nullptr)
        return false;
    if (!gPool.Initialize(kPoolHeap, region, static_cast<char*>(region) + kRegionBytes))
    {
        MainHeap::Free(region);
        return false;
    }
    gRegion = region;
    return true;
}

bool LuaSmallBlockPool::Exists()
{
    return gRegion != nullptr;
}

void* LuaSmallBlockPool::Alloc(size_t size)
{
    return gRegion != nullptr ? gPool.Alloc(size) : nullptr;
}

void* LuaSmallBlockPool::Realloc(void* block, size_t size)
{
    if (gRegion == nullptr)
        return nullptr;
    return block == nullptr ? gPool.Alloc(size) : gPool.Realloc(block, size);
}

void LuaSmallBlockPool::Free(void* block)
{
    gPool.Free(block);
}

bool LuaSmallBlockPool::Contains(const void* block)
{
    return gPool.Contains(block);
}

uint64_t LuaSmallBlockPool::GetUsedBytes()
{
    return gPool.GetUsedBytes();
}

float LuaSmallBlockPool::GetUsedFraction()
{
    return gPool.GetUsedFraction();
}
