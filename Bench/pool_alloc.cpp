// Size-class pool allocate+free beside glibc malloc+free of the same sizes. The global operator new
// goes to the engine heap, so the alternative is called as ::malloc/::free directly.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "core/memory/ObjectPool.h"

namespace
{
void PoolPair(benchmark::State& state)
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

void MallocPair(benchmark::State& state)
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

void PoolBatch(benchmark::State& state)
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

void MallocBatch(benchmark::State& state)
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

BENCHMARK(PoolPair)->Arg(8)->Arg(16)->Arg(24)->Arg(64)->Arg(128)->Arg(768);
BENCHMARK(MallocPair)->Arg(8)->Arg(16)->Arg(24)->Arg(64)->Arg(128)->Arg(768);
BENCHMARK(PoolPair)->Arg(64)->Threads(4);
BENCHMARK(MallocPair)->Arg(64)->Threads(4);
BENCHMARK(PoolBatch)->Arg(24)->Arg(128)->Arg(768);
BENCHMARK(MallocBatch)->Arg(24)->Arg(128)->Arg(768);
BENCHMARK(PoolBatch)->Arg(64)->Threads(4);
BENCHMARK(MallocBatch)->Arg(64)->Threads(4);
