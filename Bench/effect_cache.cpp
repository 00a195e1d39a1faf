// The effect cache on its two hot paths. Program hits: 1M GetProgram calls for Ready programs (256
// keys over 64 effect types and 4 dynamic sets), each building the set's variant name and hashing it
// with CRC-64 as every request does, beside a std::unordered_map from that same CRC-64 (and the
// dynamic set) to the program. Pack loading: a 10,000-program pack (one pass each over a table of
// 64 shaders) loaded into a fresh cache through a container stream, beside a hand-written parse of
// the same bytes into a vector of records and a hash map by key. Items are requests and programs.

#include "BenchSupport.h"
#include "core/hashing/CRC.h"
#include "render/effects/EffectMacroName.h"
#include "render/effects/EffectProgramProvider.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/effects/ShaderPack.h"
#include "support/ShaderPackWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int32_t kHitTypes = 64;
constexpr uint32_t kHitDynamicSets = 4;
constexpr int64_t kHitRequests = 1000000;
constexpr uint32_t kPackPrograms = 10000;

void StartEffectBench()
{
    static const bool started = [] {
        StartMetaStreamBench();
        BuildRenderTechniqueTables();
        return true;
    }();
    (void)started;
}

// The CRC-64 the cache keys a set by, computed as the alternative would: the variant name of the
// static features at the quality.
uint64_t SetHash(int32_t type, int32_t quality)
{
    char name[1024];
    const uint32_t length =
        BuildEffectMacroName(name, sizeof(name), type, EffectFeatureKey{}, quality, 0, false, nullptr);
    return CRC64(0, name, length);
}

void BM_EffectProgramHits_Engine(benchmark::State& state)
{
    StartEffectBench();
    QXEffectCache::Destroy();
    QXEffectCache::CreateEffectCache();
    const auto provider = std::make_unique<EffectProgramProvider>();
    SetEffectProgramProvider(provider.get());
    for (int32_t type = 0; type < kHitTypes; ++type)
        for (uint32_t d = 0; d < kHitDynamicSets; ++d)
            QXEffectCache::GetProgram(nullptr, 1, type, 0, d, 0);
    SetEffectProgramProvider(nullptr);
    int64_t found = 0;
    for (auto _ : state)
        for (int64_t i = 0; i < kHitRequests; ++i)
        {
            const int32_t type = static_cast<int32_t>(i % kHitTypes);
            const uint32_t d = static_cast<uint32_t>(i / kHitTypes % kHitDynamicSets);
            found += QXEffectCache::GetProgram(nullptr, 1, type, 0, d, 0) != nullptr;
        }
    if (found != kHitRequests * state.iterations())
        state.SkipWithError("a program was missing");
    state.SetItemsProcessed(state.iterations() * kHitRequests);
    QXEffectCache::Destroy();
}

void BM_EffectProgramHits_UnorderedMap(benchmark::State& state)
{
    StartEffectBench();
    struct Program
    {
        int32_t lastUsed = 0;
    };
    std::vector<Program> programs(kHitTypes * kHitDynamicSets);
    std::unordered_map<uint64_t, Program*> map;
    for (int32_t type = 0; type < kHitTypes; ++type)
        for (uint32_t d = 0; d < kHitDynamicSets; ++d)
            map[SetHash(type, 0) ^ (uint64_t{d} << 56)] = &programs[type * kHitDynamicSets + d];
    int64_t found = 0;
    for (auto _ : state)
        for (int64_t i = 0; i < kHitRequests; ++i)
        {
            const int32_t type = static_cast<int32_t>(i % kHitTypes);
            const uint32_t d = static_cast<uint32_t>(i / kHitTypes % kHitDynamicSets);
            const auto it = map.find(SetHash(type, 0) ^ (uint64_t{d} << 56));
            if (it != map.end())
            {
                it->second->lastUsed = 1;
                ++found;
            }
        }
    if (found != kHitRequests * state.iterations())
        state.SkipWithError("a program was missing");
    state.SetItemsProcessed(state.iterations() * kHitRequests);
}

const ShaderPackWriter::Bytes& BenchPack()
{
    static const ShaderPackWriter::Bytes bytes = [] {
        ShaderPackWriter::Pack pack;
        for (uint32_t i = 0; i < 64; ++i)
        {
            ShaderPackWriter::Shader shader;
            shader.stage = i % 2;
            shader.mask[0] = 1u << (i % 32);
            shader.bytes.assign(64, uint8_t(i));
            pack.shaders.push_back(shader);
        }
        for (uint32_t i = 0; i < kPackPrograms; ++i)
        {
            ShaderPackWriter::Program program;
            program.effectType = static_cast<int32_t>(i % kEffectTypeCount);
            program.quality = static_cast<int32_t>(i / kEffectTypeCount % 4);
            program.materialKey = i; // every record a set of its own
            ShaderPackWriter::Pass pass;
            pass.shaders[0] = static_cast<int32_t>(i % 32 * 2);
            pass.shaders[1] = static_cast<int32_t>(i % 32 * 2 + 1);
            pass.groupSize[0] = 1;
            pass.computeShader = 0;
            program.compute = GetEffectTypeDesc(program.effectType)->mCategory == kEffectCategoryCompute;
            program.passes.push_back(pass);
            pack.programs.push_back(program);
        }
        return ShaderPackWriter::Write(pack);
    }();
    return bytes;
}

void BM_EffectPackLoad_Engine(benchmark::State& state)
{
    StartEffectBench();
    const ShaderPackWriter::Bytes& bytes = BenchPack();
    for (auto _ : state)
    {
        QXEffectCache::CreateEffectCache();
        Ptr<DataStream> stream =
            CreateBufferStream(ResourceAddress(Symbol("bench.qxfxpack"), ResourceAddress::eScheme_Memory),
                               const_cast<uint8_t*>(bytes.data()), bytes.size());
        if (!LoadShaderPack(stream))
            state.SkipWithError("the pack was refused");
        stream = nullptr;
        QXEffectCache::Destroy();
    }
    state.SetItemsProcessed(state.iterations() * kPackPrograms);
}

// The same bytes parsed by hand: header, shader records, program records into a vector, indexed by
// the CRC-64 of each set's variant name and the dynamic set.
void BM_EffectPackLoad_HandParse(benchmark::State& state)
{
    StartEffectBench();
    const ShaderPackWriter::Bytes& bytes = BenchPack();
    struct Record
    {
        int32_t type;
        uint32_t features[3];
        uint64_t materialKey;
        int32_t quality;
        uint32_t shaders[3];
        uint32_t mask[4];
    };
    for (auto _ : state)
    {
        const uint8_t* p = bytes.data() + 12; // past the container header
        auto u32 = [&p] {
            uint32_t v;
            std::memcpy(&v, p, 4);
            p += 4;
            return v;
        };
        const uint8_t* start = p;
        u32();
        u32();
        const uint32_t programs = u32();
        const uint32_t shaders = u32();
        u32();
        std::vector<uint32_t> shaderMasks(shaders * 4);
        for (uint32_t i = 0; i < shaders; ++i)
        {
            u32();
            for (int k = 0; k < 4; ++k)
                shaderMasks[i * 4 + k] = u32();
            u32();
            u32();
        }
        std::vector<Record> records(programs);
        std::unordered_map<uint64_t, Record*> index;
        index.reserve(programs);
        for (Record& r : records)
        {
            r.type = static_cast<int32_t>(u32());
            for (uint32_t& f : r.features)
                f = u32();
            r.materialKey = u32();
            r.materialKey |= uint64_t{u32()} << 32;
            r.quality = static_cast<int32_t>(u32());
            const uint32_t passes = u32();
            p += 12 * u32(); // the sampler overrides
            const bool compute = GetEffectTypeDesc(r.type)->mCategory == kEffectCategoryCompute;
            for (uint32_t k = 0; k < passes; ++k)
            {
                if (compute)
                {
                    p += 12;
                    r.shaders[0] = u32();
                    continue;
                }
                p += 24;
                for (uint32_t& s : r.shaders)
                    s = u32();
            }
            std::memset(r.mask, 0, sizeof(r.mask));
            for (uint32_t s : r.shaders)
                if (s < shaders)
                    for (int k = 0; k < 4; ++k)
                        r.mask[k] |= shaderMasks[s * 4 + k];
            char name[1024];
            const uint32_t length = BuildEffectMacroName(name, sizeof(name), r.type, EffectFeatureKey{}, r.quality,
                                                         r.materialKey, false, nullptr);
            index[CRC64(0, name, length)] = &r;
        }
        benchmark::DoNotOptimize(index.size());
        benchmark::DoNotOptimize(start);
    }
    state.SetItemsProcessed(state.iterations() * kPackPrograms);
}
} // namespace

BENCHMARK(BM_EffectProgramHits_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectProgramHits_UnorderedMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectPackLoad_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectPackLoad_HandParse)->Unit(benchmark::kMillisecond);
