// TLSF sub-heap allocate+free beside glibc malloc+free of the same sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "core/memory/MainHeap.h"
#include "core/memory/SubHeap.h"

namespace
{
constexpr size_t kRegionBytes = 8 * 1024 * 1024;
constexpr int kSizes = 1024;

std::vector<size_t> MakeSizes(size_t largest)
{
    std::mt19937 rng(42);
    std::vector<size_t> sizes(kSizes);
    for (size_t& s : sizes)
        s = 8 + rng() % largest;
    return sizes;
}

struct Region
{
    Region() : memory(MainHeapAlloc(kRegionBytes, AllocParams{-1, 32}))
    {
        heap.Initialize(0, memory, static_cast<char*>(memory) + kRegionBytes);
    }
    ~Region()
    {
        heap.Reset();
        MainHeapFree(memory);
    }
    void* memory;
    SubHeap heap;
};

void BM_HeapPair_Engine(benchmark::State& state)
{
    Region region;
    const std::vector<size_t> sizes = MakeSizes(static_cast<size_t>(state.range(0)));
    size_t i = 0;
    for (auto _ : state)
    {
        void* p = region.heap.Alloc(sizes[i++ & (kSizes - 1)]);
        benchmark::DoNotOptimize(p);
        region.heap.Free(p);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_HeapPair_Malloc(benchmark::State& state)
{
    const std::vector<size_t> sizes = MakeSizes(static_cast<size_t>(state.range(0)));
    size_t i = 0;
    for (auto _ : state)
    {
        void* p = ::malloc(sizes[i++ & (kSizes - 1)]);
        benchmark::DoNotOptimize(p);
        ::free(p);
    }
    state.SetItemsProcessed(state.iterations());
}

// A window of live blocks of mixed sizes, the oldest freed as each new one is made.
constexpr size_t kLive = 512;

void BM_HeapWindow_Engine(benchmark::State& state)
{
    Region region;
    const std::vector<size_t> sizes = MakeSizes(static_cast<size_t>(state.range(0)));
    std::vector<void*> live(kLive, nullptr);
    size_t i = 0;
    for (auto _ : state)
    {
        void*& slot = live[i % kLive];
        region.heap.Free(slot);
        slot = region.heap.Alloc(sizes[i & (kSizes - 1)]);
        benchmark::DoNotOptimize(slot);
        ++i;
    }
    for (void* p : live)
        region.heap.Free(p);
    state.SetItemsProcessed(state.iterations());
}

void BM_HeapWindow_Malloc(benchmark::State& state)
{
    const std::vector<size_t> sizes = MakeSizes(static_cast<size_t>(state.range(0)));
    std::vector<void*> live(kLive, nullptr);
    size_t i = 0;
    for (auto _ : state)
    {
        void*& slot = live[i % kLive];
        ::free(slot);
        slot = ::malloc(sizes[i & (kSizes - 1)]);
        benchmark::DoNotOptimize(slot);
        ++i;
    }
    for (void* p : live)
        ::free(p);
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(BM_HeapPair_Engine)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_HeapPair_Malloc)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_HeapWindow_Engine)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_HeapWindow_Malloc)->Arg(64)->Arg(512)->Arg(4096);
