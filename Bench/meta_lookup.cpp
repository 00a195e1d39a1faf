// Type descriptions: finding a description by name Symbol and by resource extension, beside a
// std::unordered_map lookup; and the generic copy, equivalence and state CRC of a DCArray<int>
// through its description, beside the direct loops.

#include <cstring>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "containers/DCArray.h"
#include "containers/List.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/hashing/CRC.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/ContainerInstantiations.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaStartUp.h"

namespace
{
struct ResourceA
{
    int x;
};
struct ResourceB
{
    int x;
};
} // namespace

template <>
struct MetaTypeDescriber<ResourceA>
{
    static void Describe(MetaClassDescription* d)
    {
        d->Initialize("ResourceA");
        d->mpExt = "prop";
        d->mClassSize = sizeof(ResourceA);
    }
};
template <>
struct MetaTypeDescriber<ResourceB>
{
    static void Describe(MetaClassDescription* d)
    {
        d->Initialize("ResourceB");
        d->mpExt = "d3dmesh";
        d->mClassSize = sizeof(ResourceB);
    }
};

namespace
{
// A registry of the size start-up gives: intrinsics, core values and the container list.
std::vector<MetaClassDescription*>& Registry()
{
    static std::vector<MetaClassDescription*> all = [] {
        StartUpToMeta();
        RegisterContainerTypes();
        std::vector<MetaClassDescription*> list;
        list.push_back(GetMetaClassDescription<ResourceA>());
        list.push_back(GetMetaClassDescription<ResourceB>());
        for (const char* name : {"DCArray<String>", "Map<String,String,less<String>>", "int32", "Symbol", "String",
                                 "List<int>", "Set<Symbol,less<Symbol>>", "float"})
            list.push_back(FindMetaClassDescription(Symbol(name)));
        return list;
    }();
    return all;
}

void BM_FindByName_Engine(benchmark::State& state)
{
    Registry();
    const Symbol name("DCArray<String>");
    for (auto _ : state)
        benchmark::DoNotOptimize(FindMetaClassDescription(name));
}
BENCHMARK(BM_FindByName_Engine);

// Eight names in turn: the worst case of the move-to-front order for a working set of eight.
void BM_FindByNameRotating8_Engine(benchmark::State& state)
{
    std::vector<MetaClassDescription*>& all = Registry();
    std::vector<uint64_t> hashes;
    for (size_t i = 2; i < all.size(); ++i)
        hashes.push_back(all[i]->mHash);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(FindMetaClassDescription(hashes[i]));
        i = (i + 1) & 7;
    }
}
BENCHMARK(BM_FindByNameRotating8_Engine);

void BM_FindByName_UnorderedMap(benchmark::State& state)
{
    std::unordered_map<uint64_t, MetaClassDescription*> map;
    for (MetaClassDescription* d : Registry())
        map[d->mHash] = d;
    const uint64_t hash = Symbol("DCArray<String>").GetCRC();
    for (auto _ : state)
        benchmark::DoNotOptimize(map.find(hash)->second);
}
BENCHMARK(BM_FindByName_UnorderedMap);

void BM_FindByExtension_Engine(benchmark::State& state)
{
    Registry();
    for (auto _ : state)
        benchmark::DoNotOptimize(FindMetaClassDescriptionByExtension("prop"));
}
BENCHMARK(BM_FindByExtension_Engine);

void BM_FindByExtension_UnorderedMap(benchmark::State& state)
{
    std::unordered_map<std::string, MetaClassDescription*> map;
    map["prop"] = Registry()[0];
    map["d3dmesh"] = Registry()[1];
    const std::string ext("prop");
    for (auto _ : state)
        benchmark::DoNotOptimize(map.find(ext)->second);
}
BENCHMARK(BM_FindByExtension_UnorderedMap);

DCArray<int>& Source()
{
    static DCArray<int> array = [] {
        DCArray<int> a;
        for (int i = 0; i < 1000000; ++i)
            a.Push(i * 7);
        return a;
    }();
    return array;
}

void BM_Copy_Engine(benchmark::State& state)
{
    Registry();
    MetaClassDescription* d = GetMetaClassDescription<DCArray<int>>();
    alignas(DCArray<int>) unsigned char storage[sizeof(DCArray<int>)];
    for (auto _ : state)
    {
        d->CopyConstruct(storage, &Source());
        benchmark::ClobberMemory();
        d->Destroy(storage);
    }
}
BENCHMARK(BM_Copy_Engine);

void BM_Copy_Direct(benchmark::State& state)
{
    for (auto _ : state)
    {
        DCArray<int> copy(Source());
        benchmark::DoNotOptimize(copy.mpStorage);
    }
}
BENCHMARK(BM_Copy_Direct);

void BM_Equivalence_Engine(benchmark::State& state)
{
    Registry();
    DCArray<int> other(Source());
    MetaClassDescription* d = GetMetaClassDescription<DCArray<int>>();
    for (auto _ : state)
    {
        MetaOperationEquivalence record{false, &other};
        PerformMetaOperation(&Source(), d, nullptr, eMetaOpId_Equivalence, &MetaOperation_Equivalence_Default, &record);
        benchmark::DoNotOptimize(record.mbEqual);
    }
}
BENCHMARK(BM_Equivalence_Engine);

void BM_Equivalence_Direct(benchmark::State& state)
{
    DCArray<int> other(Source());
    for (auto _ : state)
    {
        bool equal = other.mSize == Source().mSize;
        for (int32_t i = 0; equal && i < other.mSize; ++i)
            equal = other[i] == Source()[i];
        benchmark::DoNotOptimize(equal);
    }
}
BENCHMARK(BM_Equivalence_Direct);

void BM_StateCrc_Engine(benchmark::State& state)
{
    Registry();
    MetaClassDescription* d = GetMetaClassDescription<DCArray<int>>();
    for (auto _ : state)
    {
        MetaOperationStateCrc crc;
        PerformMetaOperation(&Source(), d, nullptr, eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default, &crc);
        benchmark::DoNotOptimize(crc.mCrc);
    }
}
BENCHMARK(BM_StateCrc_Engine);

void BM_StateCrc_Direct(benchmark::State& state)
{
    for (auto _ : state)
    {
        uint32_t crc = 0;
        const DCArray<int>& a = Source();
        for (int32_t i = 0; i < a.mSize; ++i)
            crc = CRC32(crc, &a[i], 4) + 1;
        benchmark::DoNotOptimize(crc);
    }
}
BENCHMARK(BM_StateCrc_Direct);
} // namespace
