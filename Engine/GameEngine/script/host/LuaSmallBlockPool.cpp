#include "script/host/LuaSmallBlockPool.h"

#include "core/memory/MainHeap.h"

namespace
{

constexpr HeapID kPoolHeap = 1;
constexpr size_t kPoolAlignment = 32;

} // namespace

bool LuaSmallBlockPool::Create()
{
    if (sRegion != nullptr)
        return true;
    void* region = MainHeap::AllocTagged(kPoolHeap, kRegionBytes, kPoolAlignment);
    if (region == nullptr)
        return false;
    if (!sHeap.Initialize(kPoolHeap, region, static_cast<char*>(region) + kRegionBytes))
    {
        MainHeap::Free(region);
        return false;
    }
    sRegion = region;
    return true;
}
