// The engine's general heap (its lock, block header and running total, small blocks carved from
// huge-page chunks) allocating and freeing beside glibc malloc and free of the same sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "core/memory/MainHeap.h"

namespace
{

constexpr size_t kSizes = 1024;

std::vector<size_t> MakeSizes(size_t largest)
{
    std::mt19937 rng(7);
    std::vector<size_t> sizes(kSizes);
    for (size_t& s : sizes)
        s = 8 + rng() % largest;
    return sizes;
}

void BM_GeneralHeapPair_Engine(benchmark::State& state)
{
    const std::vector<size_t> sizes = MakeSizes(static_cast<size_t>(state.range(0)));
    size_t i = 0;
    for (auto _ : state)
    {
        void* p = MainHeap::Alloc(sizes[i++ & (kSizes - 1)], 16);
        benchmark::DoNotOptimize(p);
        MainHeap::Free(p);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_GeneralHeapPair_Malloc(benchmark::State& state)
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

void BM_GeneralHeapWindow_Engine(benchmark::State& state)
{
    const std::vector<size_t> sizes = MakeSizes(static_cast<size_t>(state.range(0)));
    std::vector<void*> live(kLive, nullptr);
    size_t i = 0;
    for (auto _ : state)
    {
        void*& slot = live[i % kLive];
        MainHeap::Free(slot);
        slot = MainHeap::Alloc(sizes[i & (kSizes - 1)], 16);
        benchmark::DoNotOptimize(slot);
        ++i;
    }
    for (void* p : live)
        MainHeap::Free(p);
    state.SetItemsProcessed(state.iterations());
}

void BM_GeneralHeapWindow_Malloc(benchmark::State& state)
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

BENCHMARK(BM_GeneralHeapPair_Engine)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_GeneralHeapPair_Malloc)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_GeneralHeapWindow_Engine)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_GeneralHeapWindow_Malloc)->Arg(64)->Arg(512)->Arg(4096);
