// Per-draw uniform blocks written through a frame's uniform upload space: 1,000 blocks of 256
// bytes, each a region handed out by the frame update list from a chunk of the frame's transient
// parameter buffers, beside memcpy of the same bytes into one buffer. Each pass is one frame: the
// list is made on the frame heap, filled, and its chunks go back to the pools for the next frame,
// so the ratio is what handing out the regions and recycling the chunks costs. The heap calls of
// the measured loop are counted (none in steady frames).

#include "BenchHeapCalls.h"
#include "BenchScale.h"

#include "core/memory/LinearHeap.h"
#include "core/memory/MainHeap.h"
#include "properties/PropertiesStartUp.h"
#include "render/GFXTransientPools.h"
#include "render/RenderFrameUpdateList.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr size_t kUploadCount = 1000;
constexpr uint32_t kBlockBytes = 256;

struct UploadBenchFrame
{
    LinearHeap mHeap{0x100000, -1, eMiscAlloc};
    GFXTransientFrameLists mLists;
};

uint8_t gUploadBlock[kBlockBytes];

// One frame: false when the upload space could not be had.
bool UploadFrame(UploadBenchFrame& frame, int32_t number, size_t count)
{
    frame.mHeap.Reset();
    RenderFrameUpdateList* list =
        frame.mHeap.New<RenderFrameUpdateList>(alignof(RenderFrameUpdateList), &frame.mHeap, &frame.mLists, number, 0);
    if (list == nullptr)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        UniformUploadSpace space;
        if (!list->AllocateUploadSpace(space, kBlockBytes / 4))
            return false;
        std::memcpy(space.mpWrite, gUploadBlock, kBlockBytes);
    }
    GFXTransientPools::ReturnFrameListsAfter(frame.mLists, number + 1);
    return true;
}

void BM_DynamicUpload_Engine(benchmark::State& state)
{
    StartUpToProperties();
    if (!CreateGFXTransientPools())
    {
        state.SkipWithError("no transient pools");
        return;
    }
    for (uint32_t i = 0; i < kBlockBytes; ++i)
        gUploadBlock[i] = static_cast<uint8_t>(i);
    const size_t count = BenchSize(kUploadCount);
    UploadBenchFrame frame;
    int32_t number = 2;
    // Warm: the heap has its page and the pools their chunks.
    if (!UploadFrame(frame, number++, count))
    {
        state.SkipWithError("no upload space");
        return;
    }
    HeapCallCount heapCalls;
    for (auto _ : state)
    {
        if (!UploadFrame(frame, number++, count))
        {
            state.SkipWithError("no upload space");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.counters["heap_calls"] = HeapCallsCounted(heapCalls);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * count * kBlockBytes));
    frame.mHeap.Reset();
    DestroyGFXTransientPools();
}
BENCHMARK(BM_DynamicUpload_Engine);

void BM_DynamicUpload_Memcpy(benchmark::State& state)
{
    for (uint32_t i = 0; i < kBlockBytes; ++i)
        gUploadBlock[i] = static_cast<uint8_t>(i);
    const size_t count = BenchSize(kUploadCount);
    std::vector<uint8_t> destination(count * kBlockBytes);
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
            std::memcpy(destination.data() + i * kBlockBytes, gUploadBlock, kBlockBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * count * kBlockBytes));
}
BENCHMARK(BM_DynamicUpload_Memcpy);
} // namespace
