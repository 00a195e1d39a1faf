// The master type registration: finding a description by name hash over every registered
// description and by extension without regard to case, a getter's fast path, and a whole shutdown
// and re-registration, each beside the standard alternative on the same keys.

#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchOrder.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaTypeRegistration.h"
#include "streams/StreamsStartUp.h"

namespace
{
struct ExtensionTypeA
{
    int x;
};
struct ExtensionTypeB
{
    int x;
};
struct ExtensionTypeC
{
    int x;
};
} // namespace

#define BENCH_RESOURCE(Type, Name, Ext)                                                            \
    template <>                                                                                    \
    struct MetaTypeDescriber<Type>                                                                 \
    {                                                                                              \
        static void Describe(MetaClassDescription* d)                                              \
        {                                                                                          \
            d->Initialize(Name);                                                                   \
            d->mpExt = Ext;                                                                        \
            d->mClassSize = sizeof(Type);                                                          \
        }                                                                                          \
    };
BENCH_RESOURCE(ExtensionTypeA, "BenchResourceA", "prop")
BENCH_RESOURCE(ExtensionTypeB, "BenchResourceB", "d3dmesh")
BENCH_RESOURCE(ExtensionTypeC, "BenchResourceC", "chore")
#undef BENCH_RESOURCE

namespace
{
// Every registered description after start-up, and the resource types above.
std::vector<MetaClassDescription*>& Registered()
{
    static std::vector<MetaClassDescription*> all = [] {
        StartUpToStreams();
        GetMetaClassDescription<ExtensionTypeA>();
        GetMetaClassDescription<ExtensionTypeB>();
        GetMetaClassDescription<ExtensionTypeC>();
        std::vector<MetaClassDescription*> list(GetMetaClassDescriptions(nullptr, 0));
        list.resize(GetMetaClassDescriptions(list.data(), list.size()));
        std::vector<MetaClassDescription*> named;
        for (MetaClassDescription* d : list)
            if (d->mHash != 0)
                named.push_back(d);
        return named;
    }();
    return all;
}

// The name hashes of every registered description, visited in a fixed random order.
std::vector<uint64_t> Keys()
{
    const std::vector<MetaClassDescription*>& all = Registered();
    std::vector<uint64_t> keys;
    for (uint32_t index : MakeRandomOrder(4096, all.size()))
        keys.push_back(all[index]->mHash);
    return keys;
}

void BM_FindByNameAll_Engine(benchmark::State& state)
{
    const std::vector<uint64_t> keys = Keys();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(FindMetaClassDescription(keys[i]));
        if (++i == keys.size())
            i = 0;
    }
}
BENCHMARK(BM_FindByNameAll_Engine);

void BM_FindByNameAll_UnorderedMap(benchmark::State& state)
{
    std::unordered_map<uint64_t, MetaClassDescription*> map;
    for (MetaClassDescription* d : Registered())
        map[d->mHash] = d;
    const std::vector<uint64_t> keys = Keys();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(keys[i])->second);
        if (++i == keys.size())
            i = 0;
    }
}
BENCHMARK(BM_FindByNameAll_UnorderedMap);

const char* const kExtensionsAsWritten[] = {"PROP", "D3dMesh", "chore", "Prop", "CHORE", "d3dmesh"};

void BM_FindByExtensionAnyCase_Engine(benchmark::State& state)
{
    Registered();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(FindMetaClassDescriptionByExtension(kExtensionsAsWritten[i]));
        i = i == 5 ? 0 : i + 1;
    }
}
BENCHMARK(BM_FindByExtensionAnyCase_Engine);

// The alternative folds the case of the text before the lookup, as a case-insensitive map must.
void BM_FindByExtensionAnyCase_UnorderedMap(benchmark::State& state)
{
    std::unordered_map<std::string, MetaClassDescription*> map;
    for (MetaClassDescription* d : Registered())
        if (d->mpExt)
            map[d->mpExt] = d;
    size_t i = 0;
    std::string key;
    for (auto _ : state)
    {
        key.assign(kExtensionsAsWritten[i]);
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        benchmark::DoNotOptimize(map.find(key)->second);
        i = i == 5 ? 0 : i + 1;
    }
}
BENCHMARK(BM_FindByExtensionAnyCase_UnorderedMap);

void BM_GetterFastPath_Engine(benchmark::State& state)
{
    Registered();
    for (auto _ : state)
        benchmark::DoNotOptimize(GetMetaClassDescription<Vector3>());
}
BENCHMARK(BM_GetterFastPath_Engine);

struct PlainRecord
{
    int mValue = 1;
};
__attribute__((noinline)) PlainRecord* MakeRecord()
{
    static PlainRecord sRecord;
    return &sRecord;
}
// A function-local static pointer set on the first call (the compiler's thread-safe guard).
__attribute__((noinline)) PlainRecord* FunctionLocalStatic()
{
    static PlainRecord* const spRecord = MakeRecord();
    return spRecord;
}

void BM_GetterFastPath_FunctionStatic(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FunctionLocalStatic());
}
BENCHMARK(BM_GetterFastPath_FunctionStatic);

// The names of the registered descriptions, taken before any shutdown.
const std::vector<std::string>& RegisteredNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (MetaClassDescription* d : Registered())
            list.emplace_back(d->mpTypeInfoName);
        return list;
    }();
    return names;
}

// Shutting every description down and registering the start-up set again.
void BM_ReRegister_Engine(benchmark::State& state)
{
    RegisteredNames();
    for (auto _ : state)
    {
        MetaClassDescription::ShutdownAll();
        RegisterMetaTypes();
    }
    state.counters["types"] = static_cast<double>(GetMetaClassDescriptions(nullptr, 0));
}
BENCHMARK(BM_ReRegister_Engine);

void BM_ReRegister_UnorderedMap(benchmark::State& state)
{
    const std::vector<std::string>& names = RegisteredNames();
    for (auto _ : state)
    {
        std::unordered_map<uint64_t, const std::string*> map;
        for (const std::string& name : names)
            map.emplace(Symbol(name.c_str()).GetCRC(), &name);
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(BM_ReRegister_UnorderedMap);
} // namespace
