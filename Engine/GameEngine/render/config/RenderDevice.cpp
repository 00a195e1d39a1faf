#include "render/config/RenderDevice.h"

#include "d3d11/D3DCommon.h"

#include "render/config/RenderDeviceRecord.h"
#include "render/config/RenderPrefs.h"

namespace
{
RenderDeviceRecord& DeviceRecord()
{
    return GetRenderDeviceRecord();
}

constexpr int32_t kRenderPlatformLevel = 8;

bool IsBitNumber(int32_t bit)
{
    return bit >= 0 && bit < 32;
}
} // namespace

RenderDeviceRecord& GetRenderDeviceRecord()
{
    static RenderDeviceRecord sRecord;
    return sRecord;
}

ID3D11Device1* RenderDevice::GetDevice()
{
    return DeviceRecord().device.load(std::memory_order_acquire);
}

ID3D11DeviceContext1* RenderDevice::GetContext()
{
    return DeviceRecord().context.load(std::memory_order_acquire);
}

D3D_FEATURE_LEVEL RenderDevice::GetFeatureLevel()
{
    return static_cast<D3D_FEATURE_LEVEL>(DeviceRecord().featureLevel.load(std::memory_order_relaxed));
}

int32_t RenderDevice::GetVendorId()
{
    return DeviceRecord().vendorId.load(std::memory_order_relaxed);
}

int32_t RenderDevice::GetGPUId()
{
    return DeviceRecord().gpuId.load(std::memory_order_relaxed);
}

uint64_t RenderDevice::GetTextureMemoryBudget()
{
    return DeviceRecord().textureMemoryBudget.load(std::memory_order_relaxed);
}

uint32_t RenderDevice::GetPlatformFeatureMask()
{
    return DeviceRecord().platformFeatures.load(std::memory_order_relaxed);
}

bool RenderDevice::HasPlatformFeature(int32_t bit)
{
    return IsBitNumber(bit) && (GetPlatformFeatureMask() & (1u << bit)) != 0;
}

void RenderDevice::SetPlatformFeature(int32_t bit)
{
    if (IsBitNumber(bit))
        DeviceRecord().platformFeatures.fetch_or(1u << bit, std::memory_order_relaxed);
}

void RenderDevice::ClearPlatformFeatures()
{
    DeviceRecord().platformFeatures.store(0, std::memory_order_relaxed);
}

void RenderDevice::GetRenderViewSize(int32_t& width, int32_t& height)
{
    width = DeviceRecord().viewWidth.load(std::memory_order_relaxed);
    height = DeviceRecord().viewHeight.load(std::memory_order_relaxed);
}

void RenderDevice::SetRenderViewSize(int32_t width, int32_t height)
{
    DeviceRecord().viewWidth.store(width, std::memory_order_relaxed);
    DeviceRecord().viewHeight.store(height, std::memory_order_relaxed);
}

bool RenderDevice::IsAtLeastLevel7()
{
    return GetRenderPlatformLevel() >= 7 || RenderPrefs::GetFeatureLevel() > 0;
}

bool RenderDevice::IsAboveLevel6()
{
    return GetRenderPlatformLevel() > 6 || RenderPrefs::GetFeatureLevel() > 0;
}

int32_t GetRenderPlatformLevel()
{
    return kRenderPlatformLevel;
}
