// Shader variant keys and names: a batch of 1000 draw requests (effect type, wanted static and dynamic
// features, quality) resolved to the program's static set and the variant's dynamic set, written as
// the variant name and hashed with CRC-64 as the effect cache does, beside a hand-written version: the
// same masks applied with one bit loop per set and the name built with snprintf. Both make the same
// names (checked before timing). Items are requests.

#include "core/hashing/CRC.h"
#include "render/config/RenderDevice.h"
#include "render/effects/EffectFeatureKey.h"
#include "render/effects/EffectMacroName.h"
#include "render/effects/EffectQuality.h"
#include "render/effects/EffectTechniqueTables.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

constexpr size_t kNameBenchRequests = 1000;

struct NameBenchRequest
{
    int32_t type;
    StaticFeatureSet wanted;
    DynamicFeatureSet wantedDynamic;
    int32_t quality;
    uint64_t materialKey;
};

const std::vector<NameBenchRequest>& NameBenchRequests()
{
    static const std::vector<NameBenchRequest> requests = [] {
        BuildRenderTechniqueTables();
        std::vector<NameBenchRequest> out;
        uint32_t x = 2463534242u;
        auto next = [&x] {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return x;
        };
        // Mostly the scene, particle and light types that draws ask for, with their allowed features.
        const int32_t types[] = {0, 1, 3, 8, 11, 12, 13, 27, 72, 75};
        for (size_t i = 0; i < kNameBenchRequests; ++i)
        {
            const int32_t type = types[next() % 10];
            const EffectTypeDesc* desc = GetEffectTypeDesc(type);
            const uint64_t bits = uint64_t{next()} << 32 | next();
            out.push_back({type, bits & desc->mStaticAllowed[0], next() & desc->mDynamicAllowed[0],
                           static_cast<int32_t>(next() % 4), (next() % 4 == 0) ? uint64_t{next()} : 0});
        }
        return out;
    }();
    return requests;
}

uint64_t EngineNameHash(const NameBenchRequest& r, char* name, uint32_t size)
{
    const StaticFeatureSet staticSet = EffectFeatureKey::MaskForEffect(r.type, r.wanted, r.quality);
    const DynamicFeatureSet dynamicSet =
        EffectFeatureKey::ResolveDynamic(r.type, staticSet, r.wantedDynamic, r.quality, kRenderRunningPlatform);
    const uint32_t length = BuildEffectMacroName(name, size, r.type, EffectFeatureKey::FromParts(staticSet, dynamicSet),
                                                 r.quality, r.materialKey, false, nullptr);
    return CRC64(0, name, length);
}

bool KeepsHand(const EffectFeatureDesc& f, uint64_t staticSet, int32_t quality, int32_t version)
{
    return (f.mExcludedQualities >> quality & 1u) == 0 && (f.mExcludedPlatforms >> kRenderRunningPlatform & 1u) == 0 &&
           (staticSet & f.mRequired) == f.mRequired && (f.mMinVersion == -1 || version >= f.mMinVersion) &&
           (f.mMaxVersion == -1 || version <= f.mMaxVersion);
}

// The same rules written out: one bit loop per set (the tables' requirements are never chained, so
// one pass in index order removes what the engine's restarted walk does), then snprintf per piece.
uint64_t HandNameHash(const NameBenchRequest& r, char* name, uint32_t size)
{
    const EffectTypeDesc* type = GetEffectTypeDesc(r.type);
    const int32_t version = GetEffectVersion();
    uint64_t staticSet = r.wanted & type->mStaticAllowed[r.quality];
    for (uint64_t rest = staticSet; rest != 0; rest &= rest - 1)
    {
        const int32_t i = std::countr_zero(rest);
        if (!KeepsHand(*GetEffectFeatureDesc(i), staticSet, r.quality, version))
            staticSet &= ~(uint64_t{1} << i);
    }
    uint32_t dynamicSet = r.wantedDynamic;
    for (uint64_t rest = staticSet; rest != 0; rest &= rest - 1)
        dynamicSet |= GetEffectFeatureDesc(std::countr_zero(rest))->mImplied;
    for (uint32_t rest = r.wantedDynamic; rest != 0; rest &= rest - 1)
        dynamicSet |= GetEffectFeatureDesc(kEffectStaticFeatureCount + std::countr_zero(rest))->mImplied;
    dynamicSet &= type->mDynamicAllowed[r.quality];
    for (uint32_t rest = dynamicSet; rest != 0; rest &= rest - 1)
    {
        const int32_t k = std::countr_zero(rest);
        if (!KeepsHand(*GetEffectFeatureDesc(kEffectStaticFeatureCount + k), staticSet, r.quality, version))
            dynamicSet &= ~(1u << k);
    }
    int length = std::snprintf(name, size, "%s", type->mName);
    for (uint64_t rest = staticSet; rest != 0; rest &= rest - 1)
        length +=
            std::snprintf(name + length, size - length, "%s", GetEffectFeatureDesc(std::countr_zero(rest))->mSuffix);
    for (uint32_t rest = dynamicSet; rest != 0; rest &= rest - 1)
        length += std::snprintf(name + length, size - length, "%s",
                                GetEffectFeatureDesc(kEffectStaticFeatureCount + std::countr_zero(rest))->mSuffix);
    if (r.materialKey != 0)
        length += std::snprintf(name + length, size - length, "_M%llx", static_cast<unsigned long long>(r.materialKey));
    length += std::snprintf(name + length, size - length, "%s_V%d", GetEffectQualityDesc(r.quality)->mSuffix, version);
    return CRC64(0, name, static_cast<uint32_t>(length));
}

// Both ways must name every request alike before either is timed.
void CheckNameBenchAgreement()
{
    static const bool bAgree = [] {
        char a[512];
        char b[512];
        for (const NameBenchRequest& r : NameBenchRequests())
        {
            if (EngineNameHash(r, a, sizeof(a)) != HandNameHash(r, b, sizeof(b)) || std::strcmp(a, b) != 0)
                return false;
        }
        return true;
    }();
    if (!bAgree)
        std::abort();
}

void BM_EffectVariantNames_Engine(benchmark::State& state)
{
    CheckNameBenchAgreement();
    const std::vector<NameBenchRequest>& requests = NameBenchRequests();
    char name[512];
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (const NameBenchRequest& r : requests)
            sum += EngineNameHash(r, name, sizeof(name));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * requests.size()));
}

void BM_EffectVariantNames_HandLoopSnprintf(benchmark::State& state)
{
    CheckNameBenchAgreement();
    const std::vector<NameBenchRequest>& requests = NameBenchRequests();
    char name[512];
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (const NameBenchRequest& r : requests)
            sum += HandNameHash(r, name, sizeof(name));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * requests.size()));
}

} // namespace

BENCHMARK(BM_EffectVariantNames_Engine);
BENCHMARK(BM_EffectVariantNames_HandLoopSnprintf);
