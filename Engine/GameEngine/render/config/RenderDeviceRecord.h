#pragma once

// The fields behind RenderDevice, for the code that writes them: device creation and release
// (render/RenderDeviceCreation.cpp) and the GPU model detection (render/GPUModels.cpp).

#include <atomic>
#include <cstdint>

struct ID3D11Device1;
struct ID3D11DeviceContext1;

struct RenderDeviceRecord
{
    std::atomic<ID3D11Device1*> device{nullptr};
    std::atomic<ID3D11DeviceContext1*> context{nullptr};
    std::atomic<uint32_t> featureLevel{0};
    std::atomic<int32_t> vendorId{0};
    std::atomic<int32_t> gpuId{0};
    std::atomic<uint64_t> textureMemoryBudget{0};
    std::atomic<uint32_t> platformFeatures{0};
    std::atomic<int32_t> viewWidth{0};
    std::atomic<int32_t> viewHeight{0};
};

RenderDeviceRecord& GetRenderDeviceRecord();
