// Map<Symbol, T> against std::map<Symbol, T>: the same tree, so the difference is the node
// allocation and the layout that follows from it. Map takes size-class pool blocks; std::map with
// its default allocator goes through the global operator new (the engine heap in any program
// linked with the engine), and a third variant calls glibc malloc directly.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <vector>

#include "containers/Map.h"
#include "core/text/Symbol.h"

namespace
{
// Keys spread like real symbol CRCs, in a fixed pseudo-random order.
std::vector<Symbol> MakeKeys(size_t count)
{
    std::vector<Symbol> keys;
    keys.reserve(count);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < count; ++i)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        keys.emplace_back(state);
    }
    return keys;
}

// The C library's allocator, for the plain-malloc comparison.
template <class T>
struct MallocAllocator
{
    using value_type = T;
    MallocAllocator() = default;
    template <class U>
    MallocAllocator(const MallocAllocator<U>&)
    {
    }
    T* allocate(size_t n)
    {
        if (void* p = std::malloc(n * sizeof(T)))
            return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, size_t) { std::free(p); }
    template <class U>
    bool operator==(const MallocAllocator<U>&) const
    {
        return true;
    }
};

template <class MapType>
void BM_Insert(benchmark::State& state)
{
    const std::vector<Symbol> keys = MakeKeys(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        MapType m;
        for (size_t i = 0; i < keys.size(); ++i)
            m[keys[i]] = static_cast<int>(i);
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class MapType>
void BM_Find(benchmark::State& state)
{
    const std::vector<Symbol> keys = MakeKeys(static_cast<size_t>(state.range(0)));
    MapType m;
    for (size_t i = 0; i < keys.size(); ++i)
        m[keys[i]] = static_cast<int>(i);
    // Look the keys up in another order than they went in.
    std::vector<Symbol> probes(keys.rbegin(), keys.rend());
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (const Symbol& key : probes)
        {
            auto it = m.find(key);
            sum += it->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class MapType>
void BM_InsertErase(benchmark::State& state)
{
    const std::vector<Symbol> keys = MakeKeys(static_cast<size_t>(state.range(0)));
    MapType m;
    for (size_t i = 0; i < keys.size(); ++i)
        m[keys[i]] = static_cast<int>(i);
    size_t next = 0;
    for (auto _ : state)
    {
        // Steady state: one entry leaves and comes back, as in maps that churn.
        const Symbol& key = keys[next];
        m.erase(key);
        m.emplace(key, 1);
        next = next + 1 == keys.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

// On a busy machine the fastest of several repetitions is the steadier figure.
double Fastest(const std::vector<double>& runs)
{
    return runs.empty() ? 0.0 : *std::min_element(runs.begin(), runs.end());
}

using EngineMap = Map<Symbol, int>;
using StdMap = std::map<Symbol, int>;
using MallocMap = std::map<Symbol, int, std::less<Symbol>, MallocAllocator<std::pair<const Symbol, int>>>;
} // namespace

BENCHMARK_TEMPLATE(BM_Insert, EngineMap)->Arg(64)->Arg(1024)->Arg(16384)->ComputeStatistics("min", Fastest);
BENCHMARK_TEMPLATE(BM_Insert, StdMap)->Arg(64)->Arg(1024)->Arg(16384)->ComputeStatistics("min", Fastest);
BENCHMARK_TEMPLATE(BM_Insert, MallocMap)->Arg(64)->Arg(1024)->Arg(16384)->ComputeStatistics("min", Fastest);
BENCHMARK_TEMPLATE(BM_Find, EngineMap)->Arg(64)->Arg(1024)->Arg(16384)->ComputeStatistics("min", Fastest);
BENCHMARK_TEMPLATE(BM_Find, StdMap)->Arg(64)->Arg(1024)->Arg(16384)->ComputeStatistics("min", Fastest);
BENCHMARK_TEMPLATE(BM_Find, MallocMap)->Arg(64)->Arg(1024)->Arg(16384)->ComputeStatistics("min", Fastest);
BENCHMARK_TEMPLATE(BM_InsertErase, EngineMap)->Arg(1024)->ComputeStatistics("min", Fastest);
BENCHMARK_TEMPLATE(BM_InsertErase, StdMap)->Arg(1024)->ComputeStatistics("min", Fastest);
BENCHMARK_TEMPLATE(BM_InsertErase, MallocMap)->Arg(1024)->ComputeStatistics("min", Fastest);
