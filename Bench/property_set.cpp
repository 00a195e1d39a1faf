// Property key lookup beside std::unordered_map over the same keys: a local hit in a set of 30
// keys, a hit four parents up, and a miss through 40 parents of 30 keys each (the unordered_map
// side does the same number of map probes). A set keeps its keys in a sorted index by name CRC,
// so a lookup is a binary search per set on the way.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/text/Symbol.h"
#include "properties/PropertiesStartUp.h"
#include "properties/PropertySet.h"

namespace
{
constexpr int kKeysPerSet = 30;
constexpr int kChainLength = 40;

std::vector<Symbol> MakeKeys(int count, uint64_t seed)
{
    std::vector<Symbol> keys;
    uint64_t state = seed;
    for (int i = 0; i < count; ++i)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        keys.emplace_back(state | 1);
    }
    return keys;
}

struct Fixture
{
    // mSets[0] is the child; mSets[i + 1] is the only parent of mSets[i].
    std::vector<std::unique_ptr<PropertySet>> mSets;
    std::vector<std::vector<Symbol>> mKeys;
    std::vector<std::unordered_map<uint64_t, int>> mMaps;

    Fixture()
    {
        StartUpToProperties();
        for (int i = 0; i <= kChainLength; ++i)
        {
            mSets.push_back(std::make_unique<PropertySet>());
            mKeys.push_back(MakeKeys(kKeysPerSet, 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(i) * 7919u));
            mMaps.emplace_back();
            for (int k = 0; k < kKeysPerSet; ++k)
            {
                mSets[i]->SetKeyValue(mKeys[i][k], k);
                mMaps[i].emplace(mKeys[i][k].GetCRC(), k);
            }
        }
        for (int i = 0; i < kChainLength; ++i)
            mSets[i]->AddParent(mSets[i + 1]->GetHandle(), false, true, false, false);
    }
};

Fixture& Get()
{
    static Fixture* sFixture = new Fixture();
    return *sFixture;
}

void BM_PropLocalHit_Engine(benchmark::State& state)
{
    Fixture& f = Get();
    PropertySet& set = *f.mSets[0];
    int k = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(set.GetKeyValuePtr(f.mKeys[0][k], true));
        k = k + 1 == kKeysPerSet ? 0 : k + 1;
    }
}
BENCHMARK(BM_PropLocalHit_Engine);

void BM_PropLocalHit_UnorderedMap(benchmark::State& state)
{
    Fixture& f = Get();
    auto& map = f.mMaps[0];
    int k = 0;
    for (auto _ : state)
    {
        auto it = map.find(f.mKeys[0][k].GetCRC());
        benchmark::DoNotOptimize(it == map.end() ? nullptr : &it->second);
        k = k + 1 == kKeysPerSet ? 0 : k + 1;
    }
}
BENCHMARK(BM_PropLocalHit_UnorderedMap);

void BM_PropFourParentsUp_Engine(benchmark::State& state)
{
    Fixture& f = Get();
    PropertySet& set = *f.mSets[0];
    int k = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(set.GetKeyValuePtr(f.mKeys[4][k], true));
        k = k + 1 == kKeysPerSet ? 0 : k + 1;
    }
}
BENCHMARK(BM_PropFourParentsUp_Engine);

// The same walk by hand: a probe of each map until the fifth.
void BM_PropFourParentsUp_UnorderedMap(benchmark::State& state)
{
    Fixture& f = Get();
    int k = 0;
    for (auto _ : state)
    {
        const uint64_t key = f.mKeys[4][k].GetCRC();
        const int* found = nullptr;
        for (int i = 0; i <= 4 && found == nullptr; ++i)
        {
            auto it = f.mMaps[i].find(key);
            if (it != f.mMaps[i].end())
                found = &it->second;
        }
        benchmark::DoNotOptimize(found);
        k = k + 1 == kKeysPerSet ? 0 : k + 1;
    }
}
BENCHMARK(BM_PropFourParentsUp_UnorderedMap);

void BM_PropMissThroughForty_Engine(benchmark::State& state)
{
    Fixture& f = Get();
    PropertySet& set = *f.mSets[0];
    const Symbol missing("a key no set has");
    for (auto _ : state)
        benchmark::DoNotOptimize(set.GetKeyValuePtr(missing, true));
}
BENCHMARK(BM_PropMissThroughForty_Engine);

void BM_PropMissThroughForty_UnorderedMap(benchmark::State& state)
{
    Fixture& f = Get();
    const uint64_t missing = Symbol("a key no set has").GetCRC();
    for (auto _ : state)
    {
        const int* found = nullptr;
        for (auto& map : f.mMaps)
        {
            auto it = map.find(missing);
            if (it != map.end())
            {
                found = &it->second;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PropMissThroughForty_UnorderedMap);
} // namespace

BENCHMARK_MAIN();
