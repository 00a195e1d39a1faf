// Writes into dynamic GPU buffers, the path of per-frame geometry (text, particles, debug lines), on
// the recording device (count-only log): 100k writes of 256 bytes, alternately the whole buffer
// and its second half, through UpdatePlatformBuffer, beside a hand-written loop issuing the very
// device calls it ends up making (map with the same map type, copy, unmap). The ratio is what the
// clipping and the choice of the map type cost per write.

#include "d3d11/D3D11.h"
#include "d3d11/recording/RecordingControl.h"
#include "properties/PropertiesStartUp.h"
#include "render/GFXPlatform.h"
#include "render/RenderDeviceCreation.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/GFXPlatformBuffers.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"

#include "BenchScale.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
constexpr size_t kWriteCount = 100000;
constexpr uint32_t kBufferBytes = 256;

struct BufferBenchScene
{
    GFXPlatformContext_DX11* context = nullptr;
    GFXPlatformBuffer* buffer = nullptr;
    uint8_t contents[kBufferBytes] = {};
};

BufferBenchScene* MakeBufferBenchScene()
{
    StartUpToProperties();
    if (!CreateRenderDevice() || !StartGFXPlatform())
        return nullptr;
    d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
    static BufferBenchScene scene;
    scene.context = GetGFXPlatformContext();
    GFXPlatformBufferDesc desc;
    desc.mResourceUsage = 1;
    desc.mBufferUsage = eGFXBufferUsage_Vertex;
    desc.mStride = 16;
    desc.mSize = kBufferBytes;
    scene.buffer = CreatePlatformBuffer(desc);
    if (scene.buffer == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < kBufferBytes; ++i)
        scene.contents[i] = static_cast<uint8_t>(i);
    return &scene;
}

BufferBenchScene* GetBufferBenchScene()
{
    static BufferBenchScene* scene = MakeBufferBenchScene();
    return scene;
}

void BM_GFXBufferWrites_Engine(benchmark::State& state)
{
    BufferBenchScene* scene = GetBufferBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    const size_t count = BenchSize(kWriteCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t offset = (i & 1) != 0 ? kBufferBytes / 2 : 0;
            GFXPlatformBufferUpdate update{scene->contents, kBufferBytes - offset, offset};
            benchmark::DoNotOptimize(UpdatePlatformBuffer(scene->buffer, update));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_GFXBufferWrites_Engine)->Unit(benchmark::kMillisecond);

void BM_GFXBufferWrites_HandLoop(benchmark::State& state)
{
    BufferBenchScene* scene = GetBufferBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    ID3D11DeviceContext1* device = scene->context->mpContext;
    ID3D11Buffer* buffer = scene->buffer->mpBuffer;
    const size_t count = BenchSize(kWriteCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const bool half = (i & 1) != 0;
            const uint32_t offset = half ? kBufferBytes / 2 : 0;
            D3D11_MAPPED_SUBRESOURCE mapped{};
            if (SUCCEEDED(
                    device->Map(buffer, 0, half ? D3D11_MAP_WRITE_NO_OVERWRITE : D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
            {
                std::memcpy(static_cast<uint8_t*>(mapped.pData) + offset, scene->contents, kBufferBytes - offset);
                device->Unmap(buffer, 0);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_GFXBufferWrites_HandLoop)->Unit(benchmark::kMillisecond);
} // namespace
