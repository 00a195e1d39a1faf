// Handles against std::shared_ptr (copy and compare), and the handle object table's lookup by
// name and its creation of 100,000 records against std::unordered_map over the same names. A handle copy is one atomic
// add (and one subtract when the copy goes); a table lookup takes one shard lock, a probe of the shard's hash index and
// one reference for the caller; creating a record appends it to its shard.

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdint>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "BenchOrder.h"
#include "BenchScale.h"
#include "address/ResourceAddress.h"
#include "core/text/Symbol.h"
#include "resources/HandleBase.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ResourcesStartUp.h"

namespace
{
// At least 1,024: the comparison loops index the first 1,024 handles.
const size_t kHandlesRecords = std::max<size_t>(BenchSize(100000), 1024);

std::vector<Symbol> MakeNames(size_t count)
{
    std::vector<Symbol> names;
    names.reserve(count);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < count; ++i)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        names.emplace_back(state | 1);
    }
    return names;
}

struct HandlesFixture
{
    std::vector<Symbol> mNames = MakeNames(kHandlesRecords);
    std::vector<uint32_t> mOrder = MakeRandomOrder(1 << 16, kHandlesRecords);
    std::vector<HandleBase> mHandles;
    std::unordered_map<uint64_t, std::shared_ptr<int>> mMap;

    HandlesFixture()
    {
        // A second thread, once, so the standard library's shared_ptr counts atomically as the
        // handles always do (it skips atomics in a program that never started a thread).
        std::thread([] {}).join();
        StartUpToResources();
        mHandles.reserve(kHandlesRecords);
        mMap.reserve(kHandlesRecords);
        for (const Symbol& name : mNames)
        {
            mHandles.push_back(HandleObjectInfoTable::Get()->FindOrCreateHandle(ResourceAddress(name), nullptr));
            mMap.emplace(name.GetCRC(), std::make_shared<int>(0));
        }
    }
};

HandlesFixture& GetHandlesFixture()
{
    static HandlesFixture* sFixture = new HandlesFixture();
    return *sFixture;
}

void BM_HandleCopy_Engine(benchmark::State& state)
{
    const HandleBase& source = GetHandlesFixture().mHandles[kHandlesRecords / 8];
    for (auto _ : state)
    {
        HandleBase copy(source);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_HandleCopy_Engine);

void BM_HandleCopy_SharedPtr(benchmark::State& state)
{
    GetHandlesFixture();
    const std::shared_ptr<int> source = std::make_shared<int>(1);
    for (auto _ : state)
    {
        std::shared_ptr<int> copy(source);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_HandleCopy_SharedPtr);

void BM_HandleCompare_Engine(benchmark::State& state)
{
    const std::vector<HandleBase>& handles = GetHandlesFixture().mHandles;
    size_t i = 0;
    for (auto _ : state)
    {
        const bool equal = handles[i & 1023] == handles[(i * 7) & 1023];
        benchmark::DoNotOptimize(equal);
        ++i;
    }
}
BENCHMARK(BM_HandleCompare_Engine);

void BM_HandleCompare_SharedPtr(benchmark::State& state)
{
    std::vector<std::shared_ptr<int>> pointers;
    for (int i = 0; i < 1024; ++i)
        pointers.push_back(std::make_shared<int>(i));
    size_t i = 0;
    for (auto _ : state)
    {
        const bool equal = pointers[i & 1023] == pointers[(i * 7) & 1023];
        benchmark::DoNotOptimize(equal);
        ++i;
    }
}
BENCHMARK(BM_HandleCompare_SharedPtr);

// Name to handle in the table of 100,000 records (the handle's reference taken and dropped).
void BM_LookupByName_Engine(benchmark::State& state)
{
    HandlesFixture& f = GetHandlesFixture();
    HandleObjectInfoTable* table = HandleObjectInfoTable::Get();
    size_t i = 0;
    for (auto _ : state)
    {
        const Symbol name = f.mNames[f.mOrder[i & 0xFFFF]];
        HandleBase handle = table->FindOrCreateHandle(ResourceAddress(name), nullptr);
        benchmark::DoNotOptimize(handle);
        ++i;
    }
}
BENCHMARK(BM_LookupByName_Engine);

// The same names to a shared_ptr copy in std::unordered_map (no lock).
void BM_LookupByName_UnorderedMap(benchmark::State& state)
{
    HandlesFixture& f = GetHandlesFixture();
    size_t i = 0;
    for (auto _ : state)
    {
        const Symbol name = f.mNames[f.mOrder[i & 0xFFFF]];
        auto it = f.mMap.find(name.GetCRC());
        std::shared_ptr<int> copy = it->second;
        benchmark::DoNotOptimize(copy);
        ++i;
    }
}
BENCHMARK(BM_LookupByName_UnorderedMap);

// Creating 100,000 records of names the table has not seen (a handle kept for each), beside
// inserting the same keys with a shared_ptr each into a std::unordered_map that starts empty. Each
// iteration takes fresh names; the records are released outside the timing.
std::vector<Symbol> FreshRecordNames(size_t count, uint64_t round)
{
    std::vector<Symbol> names = MakeNames(count);
    const uint64_t salt = (round + 1) * 0xD1B54A32D192ED03ull;
    for (Symbol& name : names)
        name = Symbol((name.GetCRC() ^ salt) | 1);
    return names;
}

void BM_CreateRecords_Engine(benchmark::State& state)
{
    GetHandlesFixture();
    HandleObjectInfoTable* table = HandleObjectInfoTable::Get();
    std::vector<HandleBase> handles;
    handles.reserve(kHandlesRecords);
    uint64_t round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::vector<Symbol> names = FreshRecordNames(kHandlesRecords, round++);
        state.ResumeTiming();
        for (const Symbol& name : names)
            handles.push_back(table->FindOrCreateHandle(ResourceAddress(name), nullptr));
        benchmark::DoNotOptimize(handles.data());
        state.PauseTiming();
        for (HandleBase& handle : handles)
            table->ReleaseAndRemove(handle);
        handles.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kHandlesRecords));
}
BENCHMARK(BM_CreateRecords_Engine)->Unit(benchmark::kMillisecond);

void BM_CreateRecords_UnorderedMap(benchmark::State& state)
{
    uint64_t round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::vector<Symbol> names = FreshRecordNames(kHandlesRecords, round++);
        auto map = std::make_unique<std::unordered_map<uint64_t, std::shared_ptr<int>>>();
        state.ResumeTiming();
        for (const Symbol& name : names)
            map->emplace(name.GetCRC(), std::make_shared<int>(0));
        benchmark::DoNotOptimize(map->size());
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kHandlesRecords));
}
BENCHMARK(BM_CreateRecords_UnorderedMap)->Unit(benchmark::kMillisecond);
} // namespace
