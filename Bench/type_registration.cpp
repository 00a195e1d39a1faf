// The master type registration: finding a description by name hash over every registered
// description and by extension without regard to case, a getter's fast path, and a whole shutdown
// and re-registration, each beside the standard alternative on the same keys. The re-registration
// pair also counts the heap calls (malloc and its family, which operator new reaches) its loop
// makes: the engine's registration should make none.

#include <atomic>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchHeapCalls.h"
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

#define BENCH_RESOURCE(Type, Name, Ext)               \
    template <>                                       \
    struct MetaTypeDescriber<Type>                    \
    {                                                 \
        static void Describe(MetaClassDescription* d) \
        {                                             \
            d->Initialize(Name);                      \
            d->mpExt = Ext;                           \
            d->mClassSize = sizeof(Type);             \
        }                                             \
    };
BENCH_RESOURCE(ExtensionTypeA, "BenchResourceA", "prop")
BENCH_RESOURCE(ExtensionTypeB, "BenchResourceB", "d3dmesh")
BENCH_RESOURCE(ExtensionTypeC, "BenchResourceC", "chore")
#undef BENCH_RESOURCE

// Heap calls are counted by standing in front of the C library's allocator (glibc exports the
// functions underneath), for every benchmark file (BenchHeapCalls.h).

#if !defined(BENCH_NO_HEAP_COUNT)
extern "C"
{
    void* __libc_malloc(size_t size);
    void* __libc_calloc(size_t count, size_t size);
    void* __libc_realloc(void* block, size_t size);
    void* __libc_memalign(size_t alignment, size_t size);

    void* malloc(size_t size)
    {
        CountHeapCall();
        return __libc_malloc(size);
    }
    void* calloc(size_t count, size_t size)
    {
        CountHeapCall();
        return __libc_calloc(count, size);
    }
    void* realloc(void* block, size_t size)
    {
        CountHeapCall();
        return __libc_realloc(block, size);
    }
    void* memalign(size_t alignment, size_t size)
    {
        CountHeapCall();
        return __libc_memalign(alignment, size);
    }
    void* aligned_alloc(size_t alignment, size_t size)
    {
        CountHeapCall();
        return __libc_memalign(alignment, size);
    }
    int posix_memalign(void** out, size_t alignment, size_t size)
    {
        CountHeapCall();
        void* block = __libc_memalign(alignment, size);
        if (!block)
            return 12; // ENOMEM
        *out = block;
        return 0;
    }
}
#endif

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

// The types that carry the looked-up extensions, registered again if a re-registration benchmark
// ran before (it rebuilds only the engine's own table); answers whether every spelling finds one.
bool ExtensionTypesRegistered()
{
    Registered();
    GetMetaClassDescription<ExtensionTypeA>();
    GetMetaClassDescription<ExtensionTypeB>();
    GetMetaClassDescription<ExtensionTypeC>();
    for (const char* extension : kExtensionsAsWritten)
        if (FindMetaClassDescriptionByExtension(extension) == nullptr)
            return false;
    return true;
}

void BM_FindByExtensionAnyCase_Engine(benchmark::State& state)
{
    if (!ExtensionTypesRegistered())
    {
        state.SkipWithError("an extension has no type");
        return;
    }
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
    if (!ExtensionTypesRegistered())
    {
        state.SkipWithError("an extension has no type");
        return;
    }
    std::unordered_map<std::string, MetaClassDescription*> map;
    std::vector<MetaClassDescription*> live(GetMetaClassDescriptions(nullptr, 0));
    live.resize(GetMetaClassDescriptions(live.data(), live.size()));
    for (MetaClassDescription* d : live)
        if (d->mpExt)
            map[d->mpExt] = d;
    for (const char* extension : kExtensionsAsWritten)
    {
        std::string folded(extension);
        for (char& c : folded)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (map.find(folded) == map.end())
        {
            state.SkipWithError("an extension is not in the map");
            return;
        }
    }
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
    // A first round outside the count: anything made once per process (a thread's telemetry
    // frame, say) is made here.
    MetaClassDescription::ShutdownAll();
    RegisterMetaTypes();
    double rounds = 0;
    HeapCallCount heap;
    for (auto _ : state)
    {
        MetaClassDescription::ShutdownAll();
        RegisterMetaTypes();
        ++rounds;
    }
    state.counters["heap_calls_per_round"] = rounds > 0 ? HeapCallsCounted(heap) / rounds : 0.0;
    state.counters["types"] = static_cast<double>(GetMetaClassDescriptions(nullptr, 0));
}
BENCHMARK(BM_ReRegister_Engine);

void BM_ReRegister_UnorderedMap(benchmark::State& state)
{
    const std::vector<std::string>& names = RegisteredNames();
    double rounds = 0;
    HeapCallCount heap;
    for (auto _ : state)
    {
        std::unordered_map<uint64_t, const std::string*> map;
        for (const std::string& name : names)
            map.emplace(Symbol(name.c_str()).GetCRC(), &name);
        benchmark::DoNotOptimize(map.size());
        ++rounds;
    }
    state.counters["heap_calls_per_round"] = rounds > 0 ? HeapCallsCounted(heap) / rounds : 0.0;
}
BENCHMARK(BM_ReRegister_UnorderedMap);
} // namespace
