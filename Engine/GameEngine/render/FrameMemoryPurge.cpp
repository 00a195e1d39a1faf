#include "render/FrameMemoryPurge.h"

#include "render/GFXPlatform.h"
#include "render/GPUMemoryStats.h"
#include "resources/ObjCacheMgr.h"

namespace
{
uint64_t AtLeastTwice(uint64_t bytes)
{
    const uint64_t twice = bytes > UINT64_MAX / 2 ? UINT64_MAX : bytes * 2;
    return twice > kFrameMemoryPurgeMinimum ? twice : kFrameMemoryPurgeMinimum;
}
} // namespace

FrameMemoryPurge ComputeFrameMemoryPurge(int64_t generalBytes, int64_t deviceBytes, bool deviceHasBudget)
{
    uint64_t general = generalBytes > 0 ? static_cast<uint64_t>(generalBytes) : 0;
    const uint64_t device = deviceBytes > 0 ? static_cast<uint64_t>(deviceBytes) : 0;
    FrameMemoryPurge purge;
    if (deviceHasBudget)
        purge.mDeviceBytes = AtLeastTwice(device);
    else
        general += device;
    purge.mGeneralBytes = AtLeastTwice(general);
    return purge;
}

FrameMemoryPurge PurgeMemoryForFailedFrames(int64_t generalBytes, int64_t deviceBytes)
{
    const bool deviceHasBudget = GetGPUMemoryStats().mBudget.load(std::memory_order_relaxed) != 0;
    const FrameMemoryPurge purge = ComputeFrameMemoryPurge(generalBytes, deviceBytes, deviceHasBudget);
    if (ObjCacheMgr* cache = ObjCacheMgr::Get())
    {
        if (purge.mDeviceBytes != 0)
            cache->ReclaimVram(purge.mDeviceBytes, true);
        cache->Evict(purge.mGeneralBytes, -1, true);
    }
    return purge;
}
