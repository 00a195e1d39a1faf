// bench: threaded (scripts/bench.sh runs this file on every processor it is given; give it two).
// A round trip to the idle audio thread (a sound event's length asked from the main thread and
// answered by the audio thread) beside a bare two-thread ping-pong on an event and an atomic slot.
// Both sides hand work between two threads, so they are measured on two processors: on one the
// figure would be the scheduler's hand-off, not the round trip.

#include "core/thread/SyncEvent.h"
#include "sound/MessageQueue.h"
#include "sound/SoundStartUp.h"
#include "sound/SoundSystem.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace
{

void BM_SoundEventLengthRoundTrip_Engine(benchmark::State& state)
{
    StartUpToSound();
    SoundSystem::Initialize();
    SoundSystem* system = SoundSystem::Get();
    for (auto _ : state)
        benchmark::DoNotOptimize(SoundSystem::QuerySoundEventLength(system, Symbol("bench event")));
    SoundSystem::Shutdown();
}
BENCHMARK(BM_SoundEventLengthRoundTrip_Engine)->UseRealTime();

void BM_SoundEventLengthRoundTrip_PingPong(benchmark::State& state)
{
    SyncEvent wake;
    std::atomic<float*> slot{nullptr};
    std::atomic<bool> quit{false};
    std::thread answerer([&] {
        while (!quit.load())
        {
            if (!wake.WaitFor(20))
                continue;
            wake.Reset();
            if (float* result = slot.load())
            {
                *result = 0.0f;
                slot.store(nullptr);
            }
        }
    });
    for (auto _ : state)
    {
        float result = -1.0f;
        slot.store(&result);
        wake.Set();
        for (uint32_t attempt = 0; slot.load() != nullptr;)
            MessageBackOff(attempt);
        benchmark::DoNotOptimize(result);
    }
    quit.store(true);
    wake.Set();
    answerer.join();
}
BENCHMARK(BM_SoundEventLengthRoundTrip_PingPong)->UseRealTime();

} // namespace
