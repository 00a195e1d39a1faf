// Ordering one pass's records before they are issued: the engine walks the pass's draw list, keeps
// the visible draws of a drawing kind and sorts them by key (equal keys in insertion order), beside
// std::sort over ready-made {key, index} pairs. Both start from the same random keys; the issue
// step is left without a device, so it only turns each record down.

#include "core/memory/LinearHeap.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/frame/DrawSortKeys.h"
#include "render/frame/RenderGraphExecution.h"

#include "BenchScale.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
struct FrameGraphKeyIndex
{
    uint64_t key;
    uint32_t index;
};

std::vector<uint64_t> MakeFrameGraphKeys(size_t count)
{
    std::mt19937 random(11);
    std::vector<uint64_t> keys(count);
    for (uint64_t& key : keys)
        key = MakeDrawSortKey(static_cast<int32_t>(random() % 3), static_cast<int32_t>(random() % 64) - 32,
                              static_cast<int32_t>(random() % 1024), static_cast<float>(random() % 2000) * 0.1f);
    return keys;
}

void BM_FrameGraphPassSort_Engine(benchmark::State& state)
{
    const size_t count = BenchSize(static_cast<size_t>(state.range(0)));
    LinearHeap heap(1 << 20, -1, eMiscAlloc);
    RenderFrameTargets targets(heap);
    RenderFrameGraph graph(heap, 1, nullptr);
    RenderSceneRecord* record = graph.AddEmptySceneRecord();
    RenderView* view = graph.AddView(*record, RenderViewParams{});
    RenderPass* pass = view->AddPass(RenderPassParams(5), targets);
    for (uint64_t key : MakeFrameGraphKeys(count))
    {
        DrawCall* draw = pass->NewDraw();
        draw->mSortKey = key;
        draw->mPrimitiveKind = 4;
    }
    RenderExecuteState execute;
    for (auto _ : state)
    {
        ExecuteRenderPassRecords(*pass, *view, execute);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_FrameGraphPassSort_Engine)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_FrameGraphPassSort_StdSort(benchmark::State& state)
{
    const size_t count = BenchSize(static_cast<size_t>(state.range(0)));
    const std::vector<uint64_t> keys = MakeFrameGraphKeys(count);
    std::vector<FrameGraphKeyIndex> pairs;
    pairs.reserve(count);
    for (auto _ : state)
    {
        pairs.clear();
        for (size_t i = 0; i < count; ++i)
            pairs.push_back(FrameGraphKeyIndex{keys[i], static_cast<uint32_t>(i)});
        std::sort(pairs.begin(), pairs.end(), [](const FrameGraphKeyIndex& a, const FrameGraphKeyIndex& b) {
            return a.key != b.key ? a.key < b.key : a.index < b.index;
        });
        benchmark::DoNotOptimize(pairs.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_FrameGraphPassSort_StdSort)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
} // namespace
