#include "render/RenderDeviceCreation.h"

#include "core/diag/Diagnostics.h"
#include "core/object/HookSlot.h"
#include "core/text/String.h"
#include "core/text/Utf16Text.h"
#include "d3d11/D3D11.h"
#include "d3d11/Dxgi.h"
#include "render/GFXPlatform.h"
#include "render/GPUClasses.h"
#include "render/GPUModels.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderDeviceRecord.h"

namespace
{
HookSlot<RenderDeviceFailureHook> gFailureHook;

constexpr D3D_FEATURE_LEVEL kRequestedLevels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0};
constexpr uint64_t kEnoughForHighEnd = 2ull << 30;

template <class T>
void ReleaseAndClear(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// The device's adapter, through its DXGI face; false when there is none.
bool ReadAdapterDescription(ID3D11Device* device, DXGI_ADAPTER_DESC1& desc)
{
    IDXGIDevice1* dxgiDevice = nullptr;
    if (FAILED(device->QueryInterface(IID_IDXGIDevice1, reinterpret_cast<void**>(&dxgiDevice))) ||
        dxgiDevice == nullptr)
        return false;
    IDXGIAdapter1* adapter = nullptr;
    const HRESULT parent = dxgiDevice->GetParent(IID_IDXGIAdapter1, reinterpret_cast<void**>(&adapter));
    ReleaseAndClear(dxgiDevice);
    if (FAILED(parent) || adapter == nullptr)
        return false;
    desc = DXGI_ADAPTER_DESC1{};
    const bool read = SUCCEEDED(adapter->GetDesc1(&desc));
    ReleaseAndClear(adapter);
    return read;
}

// The GPU id of an adapter the model table does not know: its model number, else its kind.
int32_t ClassifyUnknownModel(const String& description, const DXGI_ADAPTER_DESC1& desc, int32_t vendorId,
                             D3D_FEATURE_LEVEL level)
{
    const int32_t byWords = ClassifyGPUByWords(description);
    if (byWords != 0)
        return byWords;
    if ((desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0 || vendorId == 5)
        return kGPUIdGenericLowEndDesktop;
    if (level > D3D_FEATURE_LEVEL_11_0 && desc.DedicatedVideoMemory >= kEnoughForHighEnd)
        return kGPUIdGenericHighEndStandard;
    return kGPUIdGenericMediumStandard;
}

void Classify(ID3D11Device* device, D3D_FEATURE_LEVEL level)
{
    RenderDeviceRecord& record = GetRenderDeviceRecord();
    DXGI_ADAPTER_DESC1 desc{};
    if (!ReadAdapterDescription(device, desc))
    {
        // No adapter is no error: a medium class, the vendor as it was.
        record.gpuId.store(kGPUIdGenericMediumStandard, std::memory_order_relaxed);
        return;
    }
    const int32_t vendorId = GetGPUVendorIdOfPCIVendor(desc.VendorId);
    record.vendorId.store(vendorId, std::memory_order_relaxed);
    record.textureMemoryBudget.store(GetTextureMemoryBudget(desc.DedicatedVideoMemory), std::memory_order_relaxed);
    const String description = Utf8FromUtf16(desc.Description, sizeof(desc.Description) / sizeof(desc.Description[0]));
    int32_t gpuId = RenderDevice::DetectGPUModel(description);
    if (gpuId == 0)
        gpuId = ClassifyUnknownModel(description, desc, vendorId, level);
    record.gpuId.store(gpuId, std::memory_order_relaxed);
    EngineLog(LogLevel::Diagnostic, "Render", "Render device: %s (%s, GPU %d, %s)\n", description.c_str(),
              GetGPUVendorName(vendorId), static_cast<int>(gpuId), GetGPUClassName(gpuId));
}
} // namespace

void SetRenderDeviceFailureHook(RenderDeviceFailureHook hook)
{
    gFailureHook.Set(hook);
}

bool CreateRenderDevice()
{
    RenderDeviceRecord& record = GetRenderDeviceRecord();
    if (record.device.load(std::memory_order_acquire) != nullptr)
        return true;

    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    D3D_FEATURE_LEVEL level{};
    const HRESULT result =
        D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                          kRequestedLevels, 2, D3D11_SDK_VERSION, &device, &level, &context);
    if (FAILED(result) || device == nullptr)
    {
        ReleaseAndClear(context);
        ReleaseAndClear(device);
        if (RenderDeviceFailureHook hook = gFailureHook.Get())
            hook(result);
        return false;
    }

    // Only the 11.1 interfaces are held. Without both, nothing is: the next call tries again.
    ID3D11Device1* device1 = nullptr;
    ID3D11DeviceContext1* context1 = nullptr;
    device->QueryInterface(IID_ID3D11Device1, reinterpret_cast<void**>(&device1));
    if (device1 != nullptr && context != nullptr)
        context->QueryInterface(IID_ID3D11DeviceContext1, reinterpret_cast<void**>(&context1));
    if (device1 == nullptr || context1 == nullptr)
    {
        ReleaseAndClear(context1);
        ReleaseAndClear(device1);
    }
    record.featureLevel.store(level, std::memory_order_relaxed);
    record.context.store(context1, std::memory_order_release);
    record.device.store(device1, std::memory_order_release);

    Classify(device, level);
    ReleaseAndClear(context);
    ReleaseAndClear(device);
    return true;
}

void ReleaseRenderDevice()
{
    // The graphics platform context drives the device: it goes first.
    StopGFXPlatform();
    RenderDeviceRecord& record = GetRenderDeviceRecord();
    ID3D11DeviceContext1* context = record.context.exchange(nullptr, std::memory_order_acq_rel);
    ID3D11Device1* device = record.device.exchange(nullptr, std::memory_order_acq_rel);
    ReleaseAndClear(context);
    ReleaseAndClear(device);
    record.featureLevel.store(0, std::memory_order_relaxed);
    record.vendorId.store(0, std::memory_order_relaxed);
    record.gpuId.store(0, std::memory_order_relaxed);
    record.textureMemoryBudget.store(0, std::memory_order_relaxed);
}
