// A frame's buffer updates and the batch buffer cache, on the recording device (count-only log).
//
// FrameBufferUpdates: applying 1,000 recorded updates of 256 bytes, each to a parameter buffer of
// its own (the render thread's step: the CPU copy written, the buffer queued and flushed to the
// device), and 100 recorded uploads of 64 KiB, each to a 128x128 RGBA8 texture of its own (the
// surface handed to the device texture), beside memcpy of the same bytes into 1,000 blocks and 100
// surfaces. The recording is outside the timing, and so is its twin on every other side: each
// block and surface is first copied into a recorded block of its own, as the recording does, so
// that every side copies from bytes just written into destinations last written a round before
// (the recording leaves the caches that way, and a copy out of a cold source into warm
// destinations would cost less than the same copy after it). Memcpy is a floor: it leaves out the
// device calls (maps, unmaps and texture updates) and the flushed buffer's own CPU copy, which the
// engine must make. A third figure is the floor the device sets: the same 1,000 buffers mapped with
// discard, written and unmapped, and the same 100 surfaces updated, by a bare loop of device calls
// with nothing of the list around them. A fourth
// is the copies the list itself must make, bare: each 256-byte block from its recorded block into
// the buffer's CPU copy (a flushed buffer keeps one) and from there into the buffer's memory, and
// each surface once, from its recorded block (which its lock takes as it is) into the texture's
// memory.
//
// BatchCacheHit: a mesh batch asking again, with the reference it holds, for a block the cache holds
// and another holder shares (the slot found again by the values' hash and bytes; the cache keeps
// the reference's use rather than giving it back and taking it again), over 1,000 distinct blocks,
// beside std::unordered_map keyed by the same 104-byte blocks; the third figure is the 104-byte FNV-1
// hash alone, which the cache's hash must be; the fourth the least a hit that must hash its values
// that way can do: that hash, one probe of a flat table indexed by it, the 104 bytes compared and
// the use count given back and taken again, in a bare loop.

#include "core/memory/LinearHeap.h"
#include "d3d11/D3D11.h"
#include "d3d11/recording/RecordingControl.h"
#include "properties/PropertiesStartUp.h"
#include "render/EffectParameterBufferCache.h"
#include "render/GFXPlatform.h"
#include "render/ParameterBufferUploadList.h"
#include "render/QXEffectParameterBuffer.h"
#include "render/QXTexture.h"
#include "render/RenderDeviceCreation.h"
#include "render/RenderFrameUpdateList.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/effects/EffectParameterTypes.h"

#include "BenchScale.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
constexpr size_t kFrameUpdateCount = 1000;
constexpr uint32_t kFrameUpdateBytes = 256;
constexpr size_t kFrameTextureCount = 100;
constexpr uint32_t kFrameTextureSide = 128;
constexpr uint32_t kFrameTextureBytes = kFrameTextureSide * kFrameTextureSide * 4; // 64 KiB of RGBA8
constexpr size_t kBatchKeyCount = 1000;

// The recorded blocks of the sides without a list: each block and surface copied in one at a
// time, outside the timing, as the recording fills its blocks.
struct RecordedCopies
{
    std::vector<uint8_t> blocks;
    std::vector<uint8_t> surfaces;

    RecordedCopies(size_t count, size_t textureCount)
        : blocks(count * kFrameUpdateBytes), surfaces(textureCount * kFrameTextureBytes)
    {
    }
    void Record(const uint8_t* blockSource, const uint8_t* surfaceSource)
    {
        for (size_t at = 0; at < blocks.size(); at += kFrameUpdateBytes)
            std::memcpy(blocks.data() + at, blockSource + at, kFrameUpdateBytes);
        for (size_t at = 0; at < surfaces.size(); at += kFrameTextureBytes)
            std::memcpy(surfaces.data() + at, surfaceSource + at, kFrameTextureBytes);
        benchmark::ClobberMemory();
    }
};

bool StartFrameUpdateDevice()
{
    static const bool started = [] {
        StartUpToProperties();
        if (!CreateRenderDevice() || !StartGFXPlatform())
            return false;
        d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
        BuildEffectParameterTables();
        return true;
    }();
    return started;
}

struct FrameUpdateScene
{
    std::vector<QXEffectParameterBuffer*> buffers;
    std::vector<uint8_t> source;
    std::vector<QXTexture*> textures; // kept for the whole run, as the device is
    std::vector<uint8_t> surfaces;
    LinearHeap heap{0x80000, -1, eMiscAlloc};
};

FrameUpdateScene* GetFrameUpdateScene()
{
    static FrameUpdateScene* scene = []() -> FrameUpdateScene* {
        if (!StartFrameUpdateDevice())
            return nullptr;
        static FrameUpdateScene made;
        const size_t count = BenchSize(kFrameUpdateCount);
        made.source.resize(count * kFrameUpdateBytes);
        for (size_t i = 0; i < made.source.size(); ++i)
            made.source[i] = static_cast<uint8_t>(i * 13);
        for (size_t i = 0; i < count; ++i)
        {
            auto* buffer = new QXEffectParameterBuffer;
            buffer->SetSize(kFrameUpdateBytes / 4, eEffectParameterBufferUsage_Flushed);
            buffer->ModifyRefCount(1);
            made.buffers.push_back(buffer);
            // Made on the device from the first block, as the first frame would.
            ParameterBufferUploadList first;
            if (!first.Write(buffer, made.source.data() + i * kFrameUpdateBytes, kFrameUpdateBytes, 0))
                return nullptr;
        }
        const size_t textureCount = BenchSize(kFrameTextureCount);
        made.surfaces.resize(textureCount * kFrameTextureBytes);
        for (size_t i = 0; i < made.surfaces.size(); ++i)
            made.surfaces[i] = static_cast<uint8_t>(i * 7 + 1);
        for (size_t i = 0; i < textureCount; ++i)
        {
            auto* texture = new QXTexture();
            QXTextureCreateParams params;
            params.mSurfaceFormat = eSurface_RGBA8;
            params.mWidth = params.mHeight = kFrameTextureSide;
            params.mNumMipLevels = 1;
            if (!texture->Create(params))
                return nullptr;
            made.textures.push_back(texture);
        }
        return &made;
    }();
    return scene;
}

void BM_FrameBufferUpdates_Engine(benchmark::State& state)
{
    FrameUpdateScene* scene = GetFrameUpdateScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    const size_t count = scene->buffers.size();
    const size_t textureCount = scene->textures.size();
    int32_t frame = 2;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene->heap.Reset();
        auto* list = scene->heap.New<RenderFrameUpdateList>(16, &scene->heap, nullptr, frame++, 0);
        for (size_t i = 0; i < count; ++i)
            std::memcpy(list->UpdateBuffer(scene->buffers[i], 0, kFrameUpdateBytes, -1),
                        scene->source.data() + i * kFrameUpdateBytes, kFrameUpdateBytes);
        for (size_t i = 0; i < textureCount; ++i)
        {
            TextureSurfaceLayout layout;
            void* block = list->UploadTexture(layout, scene->textures[i], kFrameTextureSide, kFrameTextureSide, 1,
                                              eSurface_RGBA8, 1.0f);
            if (block == nullptr || layout.mSlicePitch != kFrameTextureBytes)
            {
                state.SkipWithError("no upload block");
                return;
            }
            std::memcpy(block, scene->surfaces.data() + i * kFrameTextureBytes, kFrameTextureBytes);
        }
        state.ResumeTiming();
        RenderFrameFailedMemory failed;
        if (list->Apply(failed, eRenderFrameApply_Normal, frame, 0) != eRenderFrameApply_Done ||
            list->GetTextureUploads().GetHead() != nullptr)
        {
            state.SkipWithError("not applied");
            return;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * (count * kFrameUpdateBytes + textureCount * kFrameTextureBytes)));
}
BENCHMARK(BM_FrameBufferUpdates_Engine)->Unit(benchmark::kMicrosecond);

void BM_FrameBufferUpdates_Memcpy(benchmark::State& state)
{
    const size_t count = BenchSize(kFrameUpdateCount);
    const size_t textureCount = BenchSize(kFrameTextureCount);
    std::vector<uint8_t> source(count * kFrameUpdateBytes, 7);
    std::vector<uint8_t> surfaceSource(textureCount * kFrameTextureBytes, 9);
    std::vector<std::unique_ptr<uint8_t[]>> blocks;
    for (size_t i = 0; i < count; ++i)
        blocks.emplace_back(new uint8_t[kFrameUpdateBytes]);
    std::vector<std::unique_ptr<uint8_t[]>> surfaces;
    for (size_t i = 0; i < textureCount; ++i)
        surfaces.emplace_back(new uint8_t[kFrameTextureBytes]);
    RecordedCopies recorded(count, textureCount);
    for (auto _ : state)
    {
        state.PauseTiming();
        recorded.Record(source.data(), surfaceSource.data());
        state.ResumeTiming();
        for (size_t i = 0; i < count; ++i)
            std::memcpy(blocks[i].get(), recorded.blocks.data() + i * kFrameUpdateBytes, kFrameUpdateBytes);
        for (size_t i = 0; i < textureCount; ++i)
            std::memcpy(surfaces[i].get(), recorded.surfaces.data() + i * kFrameTextureBytes, kFrameTextureBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * (count * kFrameUpdateBytes + textureCount * kFrameTextureBytes)));
}
// bench goal: FrameBufferUpdates Memcpy <= 1.5 (floor)
BENCHMARK(BM_FrameBufferUpdates_Memcpy)->Unit(benchmark::kMicrosecond);

void BM_FrameBufferUpdates_DeviceMaps(benchmark::State& state)
{
    FrameUpdateScene* scene = GetFrameUpdateScene();
    if (scene == nullptr || scene->buffers.empty() || scene->buffers[0]->mpPlatformBuffer == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    ID3D11DeviceContext1* device = GetGFXPlatformContext()->mpContext;
    const size_t count = scene->buffers.size();
    const size_t textureCount = scene->textures.size();
    RecordedCopies recorded(count, textureCount);
    for (auto _ : state)
    {
        state.PauseTiming();
        recorded.Record(scene->source.data(), scene->surfaces.data());
        state.ResumeTiming();
        for (size_t i = 0; i < count; ++i)
        {
            ID3D11Buffer* buffer = scene->buffers[i]->mpPlatformBuffer->mpBuffer;
            D3D11_MAPPED_SUBRESOURCE mapped{};
            if (SUCCEEDED(device->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
            {
                std::memcpy(mapped.pData, recorded.blocks.data() + i * kFrameUpdateBytes, kFrameUpdateBytes);
                device->Unmap(buffer, 0);
            }
        }
        for (size_t i = 0; i < textureCount; ++i)
            device->UpdateSubresource(scene->textures[i]->GetD3DTexture(), 0, nullptr,
                                      recorded.surfaces.data() + i * kFrameTextureBytes, kFrameTextureSide * 4,
                                      kFrameTextureBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * (count * kFrameUpdateBytes + textureCount * kFrameTextureBytes)));
}
BENCHMARK(BM_FrameBufferUpdates_DeviceMaps)->Unit(benchmark::kMicrosecond);

void BM_FrameBufferUpdates_ListCopies(benchmark::State& state)
{
    const size_t count = BenchSize(kFrameUpdateCount);
    const size_t textureCount = BenchSize(kFrameTextureCount);
    std::vector<uint8_t> source(count * kFrameUpdateBytes, 7);
    std::vector<uint8_t> surfaceSource(textureCount * kFrameTextureBytes, 9);
    std::vector<std::unique_ptr<uint8_t[]>> cpuCopies;
    std::vector<std::unique_ptr<uint8_t[]>> blocks;
    for (size_t i = 0; i < count; ++i)
    {
        cpuCopies.emplace_back(new uint8_t[kFrameUpdateBytes]);
        blocks.emplace_back(new uint8_t[kFrameUpdateBytes]);
    }
    std::vector<std::unique_ptr<uint8_t[]>> surfaces;
    for (size_t i = 0; i < textureCount; ++i)
        surfaces.emplace_back(new uint8_t[kFrameTextureBytes]);
    RecordedCopies recorded(count, textureCount);
    for (auto _ : state)
    {
        state.PauseTiming();
        recorded.Record(source.data(), surfaceSource.data());
        state.ResumeTiming();
        for (size_t i = 0; i < count; ++i)
        {
            std::memcpy(cpuCopies[i].get(), recorded.blocks.data() + i * kFrameUpdateBytes, kFrameUpdateBytes);
            benchmark::ClobberMemory();
            std::memcpy(blocks[i].get(), cpuCopies[i].get(), kFrameUpdateBytes);
        }
        for (size_t i = 0; i < textureCount; ++i)
            std::memcpy(surfaces[i].get(), recorded.surfaces.data() + i * kFrameTextureBytes, kFrameTextureBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * (count * kFrameUpdateBytes + textureCount * kFrameTextureBytes)));
}
BENCHMARK(BM_FrameBufferUpdates_ListCopies)->Unit(benchmark::kMicrosecond);

using BatchBlock = std::array<float, kBatchValueWords>;

std::vector<BatchBlock> MakeBatchBlocks()
{
    std::vector<BatchBlock> blocks(BenchSize(kBatchKeyCount));
    for (size_t i = 0; i < blocks.size(); ++i)
        for (uint32_t w = 0; w < kBatchValueWords; ++w)
            blocks[i][w] = static_cast<float>(i) * 0.25f + static_cast<float>(w);
    return blocks;
}

struct BatchCacheScene
{
    std::vector<BatchBlock> blocks = MakeBatchBlocks();
    EffectParameterBufferCache cache;
    LinearHeap heap{0x80000, -1, eMiscAlloc};
    std::vector<EffectParameterSlotRef> held;
    std::vector<EffectParameterSlotRef> asked;
};

BatchCacheScene* GetBatchCacheScene()
{
    static BatchCacheScene* scene = []() -> BatchCacheScene* {
        if (!StartFrameUpdateDevice())
            return nullptr;
        static BatchCacheScene made;
        RenderFrameUpdateList list(&made.heap, nullptr, 2, 0);
        made.held.resize(made.blocks.size());
        made.asked.resize(made.blocks.size());
        // Each block held once for good and once by the reference the loop asks with.
        for (size_t i = 0; i < made.blocks.size(); ++i)
        {
            made.cache.Get(made.held[i], nullptr, list, made.blocks[i].data());
            made.cache.Get(made.asked[i], nullptr, list, made.blocks[i].data());
        }
        return &made;
    }();
    return scene;
}

void BM_BatchCacheHit_Engine(benchmark::State& state)
{
    BatchCacheScene* scene = GetBatchCacheScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    RenderFrameUpdateList list(&scene->heap, nullptr, 3, 0);
    const size_t count = scene->blocks.size();
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
            scene->cache.Get(scene->asked[i], nullptr, list, scene->blocks[i].data());
        benchmark::DoNotOptimize(scene->asked.data());
    }
    if (list.GetBufferUpdates().GetCount() != 0)
        state.SkipWithError("a lookup missed");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_BatchCacheHit_Engine)->Unit(benchmark::kMicrosecond);

struct BatchBlockHash
{
    size_t operator()(const BatchBlock& block) const
    {
        return std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(block.data()), sizeof(BatchBlock)));
    }
};

void BM_BatchCacheHit_UnorderedMap(benchmark::State& state)
{
    const std::vector<BatchBlock> blocks = MakeBatchBlocks();
    std::unordered_map<BatchBlock, uint32_t, BatchBlockHash> map;
    for (size_t i = 0; i < blocks.size(); ++i)
        map.emplace(blocks[i], 0u);
    for (auto _ : state)
    {
        for (const BatchBlock& block : blocks)
        {
            auto it = map.find(block);
            --it->second; // the reference given back
            ++it->second; // and taken again
            benchmark::DoNotOptimize(it);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * blocks.size()));
}
BENCHMARK(BM_BatchCacheHit_UnorderedMap)->Unit(benchmark::kMicrosecond);

void BM_BatchCacheHit_FNVHashOnly(benchmark::State& state)
{
    const std::vector<BatchBlock> blocks = MakeBatchBlocks();
    for (auto _ : state)
    {
        for (const BatchBlock& block : blocks)
            benchmark::DoNotOptimize(HashParameterBlockValues(block.data(), sizeof(BatchBlock)));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * blocks.size()));
}
BENCHMARK(BM_BatchCacheHit_FNVHashOnly)->Unit(benchmark::kMicrosecond);

void BM_BatchCacheHit_HashProbeFloor(benchmark::State& state)
{
    struct Entry
    {
        uint32_t hash = 0;
        uint32_t index = UINT32_MAX; // none: empty
    };
    struct Held
    {
        BatchBlock values;
        uint32_t uses = 2;
    };
    const std::vector<BatchBlock> blocks = MakeBatchBlocks();
    std::vector<Held> held(blocks.size());
    // A power of two at least twice the count, probed in order from a multiplicative mix.
    uint32_t bits = 1;
    while ((1u << bits) < blocks.size() * 2)
        ++bits;
    const uint32_t mask = (1u << bits) - 1;
    std::vector<Entry> table(mask + 1);
    for (uint32_t i = 0; i < blocks.size(); ++i)
    {
        const uint32_t hash = HashParameterBlockValues(blocks[i].data(), sizeof(BatchBlock));
        uint32_t at = (hash * 0x9E3779B1u) >> (32 - bits);
        while (table[at].index != UINT32_MAX)
            at = (at + 1) & mask;
        table[at] = Entry{hash, i};
        held[i].values = blocks[i];
    }
    size_t found = 0;
    for (auto _ : state)
    {
        for (const BatchBlock& block : blocks)
        {
            const uint32_t hash = HashParameterBlockValues(block.data(), sizeof(BatchBlock));
            for (uint32_t at = (hash * 0x9E3779B1u) >> (32 - bits); table[at].index != UINT32_MAX; at = (at + 1) & mask)
            {
                if (table[at].hash != hash)
                    continue;
                Held& slot = held[table[at].index];
                if (std::memcmp(slot.values.data(), block.data(), sizeof(BatchBlock)) == 0)
                {
                    --slot.uses; // the reference given back
                    ++slot.uses; // and taken again
                    benchmark::DoNotOptimize(slot);
                    ++found;
                    break;
                }
            }
        }
    }
    if (found != state.iterations() * blocks.size())
        state.SkipWithError("a lookup missed");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * blocks.size()));
}
BENCHMARK(BM_BatchCacheHit_HashProbeFloor)->Unit(benchmark::kMicrosecond);
} // namespace
