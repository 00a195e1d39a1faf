// The audio thread's sound cache step with 2,000 keep-alive records and 200 queued preloads, beside
// a std::unordered_map of the same records walked for the same expiry test and a std::partial_sort
// picking the same ten earliest preloads. Both sides keep lower bounds over the records' times and
// batches and walk them only when one may have expired: here none does, so the step's cost is its
// preload queue. The preloads are event preloads of an event the catalogue
// does not hold, so that the step spends its time in the cache itself, not in opening files: each
// iteration queues the ten that the step before took, as a game asking every frame does.

#include "sound/AudioSoundCache.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <unordered_map>
#include <vector>

namespace
{
using SoundSystemInternal::AudioThread::SoundCache;
using SoundSystemInternal::AudioThread::SoundCacheClock;
using SoundSystemInternal::AudioThread::SoundKey;
using SoundSystemInternal::AudioThread::SoundRequestMode;

constexpr int32_t kCacheBenchRecords = 2000;
constexpr int32_t kCacheBenchPreloads = 200;
constexpr int32_t kCacheBenchPerStep = 10;
constexpr int32_t kCacheBenchBatch = 7;

constexpr int32_t kCacheBenchEventNames = 4096;

Symbol CacheBenchName(const char* kind, int32_t n)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%s%d", kind, n);
    return Symbol(text);
}

// The events the preloads name, made before the timing.
const std::vector<Symbol>& CacheBenchEvents()
{
    static const std::vector<Symbol> events = [] {
        std::vector<Symbol> out;
        for (int32_t i = 0; i < kCacheBenchEventNames; ++i)
            out.push_back(CacheBenchName("event", i));
        return out;
    }();
    return events;
}

// One timed step, apart so that instruction counts (callgrind) can be read per step.
[[gnu::noinline]] void CacheBenchEngineStep(SoundCache& cache, const SoundCacheClock& clock,
                                            const std::vector<Symbol>& events, int32_t& next, float& requestTime)
{
    cache.Step(clock);
    for (int32_t i = 0; i < kCacheBenchPerStep; ++i, ++next)
        cache.QueueEventPreload(events[static_cast<size_t>(next % kCacheBenchEventNames)], requestTime += 0.001f, -1.0f,
                                kCacheBenchBatch);
}

void BM_SoundCacheStep_Engine(benchmark::State& state)
{
    SoundCache cache;
    // No FMOD system: the records are kept for sounds whose opens failed, which the step walks as any.
    const Symbol location("<bench>");
    for (int32_t i = 0; i < kCacheBenchRecords; ++i)
        cache.Request(SoundKey{CacheBenchName("sound", i), location}, SoundRequestMode::Preload, false, 0.0f, -1.0f,
                      kCacheBenchBatch);
    float requestTime = 0.0f;
    int32_t next = 0;
    for (; next < kCacheBenchPreloads; ++next)
        cache.QueueEventPreload(CacheBenchEvents()[static_cast<size_t>(next)], requestTime += 0.001f, -1.0f,
                                kCacheBenchBatch);
    const SoundCacheClock clock{1.0f, kCacheBenchBatch};
    const std::vector<Symbol>& events = CacheBenchEvents();
    for (auto _ : state)
    {
        CacheBenchEngineStep(cache, clock, events, next, requestTime);
        benchmark::DoNotOptimize(cache.GetRecordCount());
    }
    if (cache.GetRecordCount() != static_cast<size_t>(kCacheBenchRecords) ||
        cache.GetPreloadCount() != static_cast<size_t>(kCacheBenchPreloads))
        state.SkipWithError("the step did not keep its records and preloads");
}
BENCHMARK(BM_SoundCacheStep_Engine);

struct CacheBenchRecord
{
    float requestTime = 0.0f;
    float keepUntil = -1.0f;
    int32_t frame = 0;
};

struct CacheBenchPreload
{
    uint64_t guid = 0;
    float requestTime = 0.0f;
    float keepUntil = -1.0f;
    int32_t frame = 0;
};

using CacheBenchRecords = std::unordered_map<uint64_t, CacheBenchRecord>;

struct CacheBenchBounds
{
    float earliestKeepUntil = std::numeric_limits<float>::infinity();
    int32_t lowestFrame = std::numeric_limits<int32_t>::max();
    void Note(const CacheBenchRecord& record)
    {
        if (record.keepUntil >= 0.0f)
            earliestKeepUntil = std::min(earliestKeepUntil, record.keepUntil);
        lowestFrame = std::min(lowestFrame, record.frame);
    }
};

[[gnu::noinline]] void CacheBenchHandStep(CacheBenchRecords& records, CacheBenchBounds& bounds,
                                          const std::unordered_map<uint64_t, int32_t>& catalogue,
                                          std::vector<CacheBenchPreload>& preloads, const std::vector<Symbol>& events,
                                          int32_t& next, float& requestTime, int64_t& found)
{
    const float now = 1.0f;
    // The same bounds as the engine's: the walk only when a record may have expired.
    if (bounds.earliestKeepUntil < now || bounds.lowestFrame < kCacheBenchBatch - 1)
    {
        bounds = CacheBenchBounds();
        for (auto it = records.begin(); it != records.end();)
        {
            const CacheBenchRecord& record = it->second;
            const bool expired =
                (record.keepUntil >= 0.0f && record.keepUntil < now) || record.frame < kCacheBenchBatch - 1;
            if (!expired)
                bounds.Note(record);
            it = expired ? records.erase(it) : std::next(it);
        }
    }
    const auto taken = std::min<size_t>(preloads.size(), kCacheBenchPerStep);
    std::partial_sort(
        preloads.begin(), preloads.begin() + static_cast<std::ptrdiff_t>(taken), preloads.end(),
        [](const CacheBenchPreload& a, const CacheBenchPreload& b) { return a.requestTime < b.requestTime; });
    for (size_t i = 0; i < taken; ++i)
        found += static_cast<int64_t>(catalogue.count(preloads[i].guid));
    preloads.erase(preloads.begin(), preloads.begin() + static_cast<std::ptrdiff_t>(taken));
    for (int32_t i = 0; i < kCacheBenchPerStep; ++i, ++next)
        preloads.push_back({events[static_cast<size_t>(next % kCacheBenchEventNames)].GetCRC(), requestTime += 0.001f,
                            -1.0f, kCacheBenchBatch});
}

// The same step by hand: the expiry walk over the records, the earliest ten preloads by partial
// sort, each looked up in an (empty) catalogue and taken off the queue.
void BM_SoundCacheStep_UnorderedMapPartialSort(benchmark::State& state)
{
    CacheBenchRecords records;
    CacheBenchBounds bounds;
    for (int32_t i = 0; i < kCacheBenchRecords; ++i)
    {
        records[CacheBenchName("sound", i).GetCRC()] = CacheBenchRecord{0.0f, -1.0f, kCacheBenchBatch};
        bounds.Note(records[CacheBenchName("sound", i).GetCRC()]);
    }
    const std::unordered_map<uint64_t, int32_t> catalogue;
    std::vector<CacheBenchPreload> preloads;
    float requestTime = 0.0f;
    int32_t next = 0;
    for (; next < kCacheBenchPreloads; ++next)
        preloads.push_back(
            {CacheBenchEvents()[static_cast<size_t>(next)].GetCRC(), requestTime += 0.001f, -1.0f, kCacheBenchBatch});
    const std::vector<Symbol>& events = CacheBenchEvents();
    int64_t found = 0;
    for (auto _ : state)
    {
        CacheBenchHandStep(records, bounds, catalogue, preloads, events, next, requestTime, found);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(records.size());
    }
}
BENCHMARK(BM_SoundCacheStep_UnorderedMapPartialSort);

} // namespace
