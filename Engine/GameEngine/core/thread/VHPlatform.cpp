#include "core/thread/VHPlatform.h"

#include "core/thread/PlatformProcessorInfo.h"

#include <atomic>

namespace {
std::atomic<VHPlatform*> gPlatform{nullptr};
}

VHPlatform* VHPlatform::Get()
{
    return gPlatform.load(std::memory_order_acquire);
}

void VHPlatform::Set(VHPlatform* platform)
{
    gPlatform.store(platform, std::memory_order_release);
}

void VHPlatform::QueryDeviceInfo(PlatformProcessorInfo& info)
{
    if (VHPlatform* platform = Get())
        platform->GetDeviceInfo(info);
    else
        GetPCDeviceInfo(info);
}
