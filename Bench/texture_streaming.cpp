// bench: threaded (scripts/bench.sh runs this file on every processor it is given): the streaming's
// reads run on the job workers while the loading thread waits for them, as a player's machine runs
// them beside the game thread rather than taking turns with it on one processor.
// Textures onto the recording device (count-only log). Streaming: 100 loads of a stored 2048x2048
// DXT1 texture with its 12 mips (2,796,216 bytes of blocks) from memory, each read from its d3dtx
// bytes, streamed whole (three asynchronous reads on the job workers, the completions here, every
// surface uploaded) and released, beside memcpy of the same pixel bytes. The stored texture is a
// System one (its surfaces must be readable for the writer), so each streamed surface is read into
// the mapped device texture; a third figure is that device work alone (the texture made, each mip
// mapped, filled and unmapped, the texture released), with nothing of the engine around it: the
// recording device's own copies bound the engine's figure from below. Uploads: 100 surfaces of
// 64 KiB (128x128 RGBA8) filled through a lock and uploaded when it ends, as the frame update list
// uploads texture data, beside memcpy of the same bytes; beside the two copies such a lock makes,
// bare (the pixels into a block of the lock's layout, that block into the surface's memory); and
// beside the device work alone (the pixels copied into a block kept for the run, and that block
// handed to the device texture), which bounds the engine's figure from below.

#include "core/jobs/CallbackQueues.h"
#include "core/jobs/JobScheduler.h"
#include "d3d11/D3D11.h"
#include "d3d11/recording/RecordingControl.h"
#include "meta/MetaOperations.h"
#include "properties/PropertiesStartUp.h"
#include "render/GFXPlatform.h"
#include "render/QXTexture.h"
#include "render/RenderContainers.h"
#include "render/RenderDeviceCreation.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include "BenchScale.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr size_t kStreamedTextureCount = 100;
constexpr uint64_t kStreamedChainBytes = 2796216;
constexpr uint32_t kTextureUploadBytes = 128 * 128 * 4;

struct TextureBenchScene
{
    std::vector<uint8_t> stored;
    std::vector<uint8_t> pixels;
    QXTexture* upload = nullptr; // kept for the whole run, as the device is
};

std::vector<uint8_t> TextureBenchBytes(const Ptr<DataStream>& stream)
{
    std::vector<uint8_t> bytes(stream->GetSize());
    DataStreamOp op;
    op.mpBuffer = bytes.data();
    op.mSize = static_cast<uint32_t>(bytes.size());
    stream->Read(op);
    return bytes;
}

TextureBenchScene* MakeTextureBenchScene()
{
    StartUpToProperties();
    if (JobScheduler::Get() == nullptr)
        JobScheduler::Create(2);
    if (GetCallbackQueues() == nullptr)
        CallbackQueues::Create();
    RegisterRenderContainers();
    if (!CreateRenderDevice() || !StartGFXPlatform())
        return nullptr;
    d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
    static TextureBenchScene scene;
    QXTexture texture;
    texture.mSurfaceFormat = eSurface_DXT1;
    texture.mWidth = texture.mHeight = 2048;
    texture.mNumMipLevels = 12;
    texture.mResourceUsage = eResourceUsage_System;
    if (!texture.CreateD3DTexture(nullptr, 0))
        return nullptr;
    texture.mNumSurfacesLoaded = texture.mNumSurfacesRequested = texture.mNumSurfacesRequired = 12;
    for (int32_t mip = 0; mip < 12; ++mip)
    {
        QXTextureLockParams request;
        request.mMipLevel = mip;
        request.mUpload = true;
        QXTextureLockedRegion region;
        if (void* data = texture.Lock(region, request))
            std::memset(data, mip * 29 + 3, static_cast<size_t>(region.mSlicePitch));
        texture.Unlock(region);
    }
    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("bench.d3dtx"), ResourceAddress::eScheme_Memory), nullptr);
    MetaStream writer;
    writer.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    if (MetaSerializeObject(&writer, &texture, GetMetaClassDescription<QXTexture>()) != eMetaOp_Succeed)
        return nullptr;
    writer.Close();
    scene.stored = TextureBenchBytes(target);
    scene.pixels.assign(kStreamedChainBytes, 7);

    scene.upload = new QXTexture();
    QXTextureCreateParams params;
    params.mSurfaceFormat = eSurface_RGBA8;
    params.mWidth = params.mHeight = 128;
    params.mNumMipLevels = 1;
    if (!scene.upload->Create(params))
        return nullptr;
    return &scene;
}

TextureBenchScene* GetTextureBenchScene()
{
    static TextureBenchScene* scene = MakeTextureBenchScene();
    return scene;
}

void BM_TextureStreaming_Engine(benchmark::State& state)
{
    TextureBenchScene* scene = GetTextureBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    const size_t count = BenchSize(kStreamedTextureCount);
    Ptr<DataStream> source = CreateBufferStream(ResourceAddress(Symbol("bench.d3dtx"), ResourceAddress::eScheme_Memory),
                                                scene->stored.data(), scene->stored.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            QXTexture texture;
            MetaStream reader;
            reader.Attach(source, eMetaStreamMode_Read, MetaStreamParams());
            MetaSerializeObject(&reader, &texture, GetMetaClassDescription<QXTexture>());
            texture.MakeFullyResident();
            if (texture.mNumSurfacesLoaded != 12)
            {
                state.SkipWithError("not streamed whole");
                return;
            }
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * count * kStreamedChainBytes));
}

void BM_TextureStreaming_Memcpy(benchmark::State& state)
{
    TextureBenchScene* scene = GetTextureBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    const size_t count = BenchSize(kStreamedTextureCount);
    std::vector<uint8_t> target(kStreamedChainBytes);
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            std::memcpy(target.data(), scene->pixels.data(), kStreamedChainBytes);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * count * kStreamedChainBytes));
}

void BM_TextureStreaming_DeviceCalls(benchmark::State& state)
{
    TextureBenchScene* scene = GetTextureBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    GFXPlatformContext_DX11* context = GetGFXPlatformContext();
    const size_t count = BenchSize(kStreamedTextureCount);
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = desc.Height = 2048;
    desc.MipLevels = 12;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_BC1_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_STAGING;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            ID3D11Texture2D* texture = nullptr;
            if (FAILED(context->mpDevice->CreateTexture2D(&desc, nullptr, &texture)))
            {
                state.SkipWithError("no device texture");
                return;
            }
            uint64_t offset = 0;
            for (UINT mip = 0; mip < 12; ++mip)
            {
                const UINT blocks = std::max(2048u >> mip, 4u) / 4;
                const size_t bytes = static_cast<size_t>(blocks) * blocks * 8;
                D3D11_MAPPED_SUBRESOURCE mapped{};
                if (SUCCEEDED(context->mpContext->Map(texture, mip, D3D11_MAP_READ_WRITE, 0, &mapped)))
                {
                    std::memcpy(mapped.pData, scene->pixels.data() + offset, bytes);
                    context->mpContext->Unmap(texture, mip);
                }
                offset += bytes;
            }
            texture->Release();
            if (offset != kStreamedChainBytes)
            {
                state.SkipWithError("not the whole chain");
                return;
            }
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * count * kStreamedChainBytes));
}

void BM_TextureUploads_Engine(benchmark::State& state)
{
    TextureBenchScene* scene = GetTextureBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    const size_t count = BenchSize(kStreamedTextureCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            QXTextureLockParams request;
            request.mUpload = true;
            QXTextureLockedRegion region;
            if (void* data = scene->upload->Lock(region, request))
                std::memcpy(data, scene->pixels.data(), kTextureUploadBytes);
            scene->upload->Unlock(region);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * count * kTextureUploadBytes));
}

void BM_TextureUploads_Memcpy(benchmark::State& state)
{
    TextureBenchScene* scene = GetTextureBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    const size_t count = BenchSize(kStreamedTextureCount);
    std::vector<uint8_t> target(kTextureUploadBytes);
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            std::memcpy(target.data(), scene->pixels.data(), kTextureUploadBytes);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * count * kTextureUploadBytes));
}

void BM_TextureUploads_TwoCopies(benchmark::State& state)
{
    TextureBenchScene* scene = GetTextureBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    const size_t count = BenchSize(kStreamedTextureCount);
    std::vector<uint8_t> block(kTextureUploadBytes);
    std::vector<uint8_t> surface(kTextureUploadBytes);
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            std::memcpy(block.data(), scene->pixels.data(), kTextureUploadBytes);
            benchmark::ClobberMemory();
            std::memcpy(surface.data(), block.data(), kTextureUploadBytes);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * count * kTextureUploadBytes));
}

void BM_TextureUploads_DeviceCalls(benchmark::State& state)
{
    TextureBenchScene* scene = GetTextureBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    ID3D11DeviceContext1* context = GetGFXPlatformContext()->mpContext;
    ID3D11Resource* texture = scene->upload->GetD3DTexture();
    const size_t count = BenchSize(kStreamedTextureCount);
    std::vector<uint8_t> block(kTextureUploadBytes);
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            std::memcpy(block.data(), scene->pixels.data(), kTextureUploadBytes);
            context->UpdateSubresource(texture, 0, nullptr, block.data(), 128 * 4, kTextureUploadBytes);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * count * kTextureUploadBytes));
}

} // namespace

BENCHMARK(BM_TextureStreaming_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureStreaming_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureStreaming_DeviceCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureUploads_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextureUploads_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextureUploads_TwoCopies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextureUploads_DeviceCalls)->Unit(benchmark::kMicrosecond);
