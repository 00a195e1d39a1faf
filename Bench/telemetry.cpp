// The telemetry front end's hot path while no event log is registered, so every event is dropped
// without a number: an event opened and closed, an event with one value, and an event with an
// integer and a Symbol value. Beside it, the same record kept the ordinary way: a
// std::unordered_map of two keys filled and cleared per event (the same work: a record opened, two
// keyed values stored, the record dropped); and a std::mutex round trip, the least a locked
// recorder would pay, a floor that leaves the record out: no event carved, no key group or value
// stored, no thread's event frame found (the engine's recorder takes no lock, but reads the
// thread's frame at each of its four calls) and no heap reset when the event closes.

#include "core/diag/EventLogger.h"
#include "core/thread/ThreadContext.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace
{

const Symbol kTime("Time");
const Symbol kResource("Resource");
const Symbol kValue("texture.d3dtx");

// One event opened and closed per iteration, carrying `Values` values (0, 1 or 2).
template <int Values>
void MeasureEventNoLog(benchmark::State& state)
{
    GetThreadContext();
    EventLogger::Initialize();
    [[maybe_unused]] int64_t i = 0;
    for (auto _ : state)
    {
        EventLogger::BeginEvent(__FILE__, __LINE__);
        if constexpr (Values >= 1)
            EventLogger::AddValue(kTime, ++i, 10, eEventMerge_Replace);
        if constexpr (Values >= 2)
            EventLogger::AddValue(kResource, kValue, 0, eEventMerge_Collect);
        benchmark::DoNotOptimize(EventLogger::EndEvent());
    }
    EventLogger::Shutdown();
}

void BM_EmptyEvent_Engine(benchmark::State& state)
{
    MeasureEventNoLog<0>(state);
}
BENCHMARK(BM_EmptyEvent_Engine);

void BM_OneValueEvent_Engine(benchmark::State& state)
{
    MeasureEventNoLog<1>(state);
}
BENCHMARK(BM_OneValueEvent_Engine);

void BM_RecordEvent_Engine(benchmark::State& state)
{
    MeasureEventNoLog<2>(state);
}
BENCHMARK(BM_RecordEvent_Engine);

void BM_RecordEvent_UnorderedMap(benchmark::State& state)
{
    std::unordered_map<uint64_t, int64_t> record;
    record.reserve(8);
    int64_t i = 0;
    for (auto _ : state)
    {
        record[kTime.GetCRC()] = ++i;
        record[kResource.GetCRC()] = static_cast<int64_t>(kValue.GetCRC());
        benchmark::DoNotOptimize(record.size());
        record.clear();
    }
}
BENCHMARK(BM_RecordEvent_UnorderedMap);
// bench goal: RecordEvent UnorderedMap <= 1.0

void BM_RecordEvent_MutexRoundTrip(benchmark::State& state)
{
    std::mutex mutex;
    for (auto _ : state)
    {
        mutex.lock();
        benchmark::ClobberMemory();
        mutex.unlock();
    }
}
BENCHMARK(BM_RecordEvent_MutexRoundTrip);
// bench goal: RecordEvent MutexRoundTrip (floor)

} // namespace
