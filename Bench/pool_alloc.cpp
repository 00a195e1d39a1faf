// bench: threaded (scripts/bench.sh runs this file on every processor it is given).
// Size-class pool allocate+free beside glibc malloc+free of the same sizes. The global operator new
// goes to the engine heap, so the alternative is called as ::malloc/::free directly.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "core/memory/ObjectPool.h"

namespace
{
void BM_AllocPair_Engine(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    ObjectPool* pool = FindPoolForSize(size);
    for (auto _ : state)
    {
        void* p = pool->Allocate(size, nullptr);
        benchmark::DoNotOptimize(p);
        pool->Free(p);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AllocPair_Malloc(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state)
    {
        void* p = ::malloc(size);
        benchmark::DoNotOptimize(p);
        ::free(p);
    }
    state.SetItemsProcessed(state.iterations());
}

// 256 live blocks at a time, freed in allocation order: the pages and the lock are used too.
constexpr int kBatch = 256;

void BM_AllocBatch_Engine(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    ObjectPool* pool = FindPoolForSize(size);
    std::vector<void*> blocks(kBatch);
    for (auto _ : state)
    {
        for (void*& p : blocks)
            p = pool->Allocate(size, nullptr);
        benchmark::ClobberMemory();
        for (void* p : blocks)
            pool->Free(p);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_AllocBatch_Malloc(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<void*> blocks(kBatch);
    for (auto _ : state)
    {
        for (void*& p : blocks)
            p = ::malloc(size);
        benchmark::ClobberMemory();
        for (void* p : blocks)
            ::free(p);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
} // namespace

BENCHMARK(BM_AllocPair_Engine)->Arg(8)->Arg(16)->Arg(24)->Arg(64)->Arg(128)->Arg(768);
BENCHMARK(BM_AllocPair_Malloc)->Arg(8)->Arg(16)->Arg(24)->Arg(64)->Arg(128)->Arg(768);
BENCHMARK(BM_AllocPair_Engine)->Arg(64)->Threads(4);
BENCHMARK(BM_AllocPair_Malloc)->Arg(64)->Threads(4);
BENCHMARK(BM_AllocBatch_Engine)->Arg(24)->Arg(128)->Arg(768);
BENCHMARK(BM_AllocBatch_Malloc)->Arg(24)->Arg(128)->Arg(768);
BENCHMARK(BM_AllocBatch_Engine)->Arg(64)->Threads(4);
BENCHMARK(BM_AllocBatch_Malloc)->Arg(64)->Threads(4);
