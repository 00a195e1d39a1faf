// The whole program's idle frame: the processor time of every thread of the process for one frame of
// an engine life on the small game with nothing loaded (the main thread's steps, and what the render
// and audio threads do with the frame and the heartbeat they are handed, their wake-ups included),
// as /usr/bin/time counts a program pinned to one processor. Beside it, the same time of the
// required-steps floor with its own two threads taking the same hand-offs, and the engine's frames
// again with the main thread's time alone.
//
// The clock is read around a batch of frames: reading the process's time is a system call (near a
// microsecond on a virtual machine), which a batch spreads over its frames instead of adding it to
// each. An iteration's time is a frame's share of its batch; the minimum time counts those shares,
// so it is a sixteenth of the frames' own time.
#include <benchmark/benchmark.h>

#include "ShellBenchFrames.h"

#include "app/GameEngine.h"
#include "core/diag/EngineClock.h"
#include "resources/HandleObjectInfoTable.h"

#include <cstdint>
#include <ctime>
#include <pthread.h>
#include <sys/resource.h>

namespace
{

using shellbench::CollectFloorRecord;
using shellbench::FloorIdleFrame;
using shellbench::FrameClock;
using shellbench::FrameFloorState;
using shellbench::ShellLives;

constexpr int32_t kIdleFramesPerBatch = 16;
// Half a second of frames a repetition, as the library's default minimum gives other benchmarks.
constexpr double kIdleFrameMinTime = 0.5 / kIdleFramesPerBatch;

double IdleFrameProcessSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

double ClockSeconds(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

double IdleFrameMainThreadSeconds()
{
    return ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// Each iteration is a batch of frames; its time is the clock's advance over the batch, a frame's share.
// The process's context switches so far, voluntary (a thread went to sleep) and not.
int64_t IdleFrameContextSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<int64_t>(usage.ru_nvcsw) + static_cast<int64_t>(usage.ru_nivcsw);
}

// Each iteration is a batch of frames; its time is the clock's advance over the batch, a frame's
// share. The context switches a frame takes (every wake-up of a thread that slept is one, and its
// sleep another) are counted beside.
template <class Frame>
void TimeIdleFrames(benchmark::State& state, double (*clock)(), Frame&& frame)
{
    const int64_t switchesBefore = IdleFrameContextSwitches();
    for (auto _ : state)
    {
        const double start = clock();
        for (int32_t i = 0; i < kIdleFramesPerBatch; ++i)
            frame();
        state.SetIterationTime((clock() - start) / kIdleFramesPerBatch);
    }
    const int64_t frames = static_cast<int64_t>(state.iterations()) * kIdleFramesPerBatch;
    if (frames > 0)
        state.counters["switches_per_frame"] =
            static_cast<double>(IdleFrameContextSwitches() - switchesBefore) / static_cast<double>(frames);
}

void RunEngineIdleFrames(benchmark::State& state, double (*clock)())
{
    FrameClock frameClock;
    ShellLives lives;
    for (int32_t i = 0; i < 4; ++i)
    {
        frameClock.Next();
        GameEngine::Loop(); // the first frames load what every later frame finds in place
    }
    TimeIdleFrames(state, clock, [&] {
        frameClock.Next();
        benchmark::DoNotOptimize(GameEngine::Loop());
    });
}

void BM_IdleFrame_Engine(benchmark::State& state)
{
    RunEngineIdleFrames(state, &IdleFrameProcessSeconds);
}
BENCHMARK(BM_IdleFrame_Engine)->UseManualTime()->MinTime(kIdleFrameMinTime);

// The required steps of an idle frame at their cheapest (FloorIdleFrame, ShellBenchFrames.h, says
// what they are and what the floor leaves out), with the same hand-offs: a render thread that takes
// each frame and gives a slot back, and an audio thread woken once a frame.
// bench goal: IdleFrame HandOffFloor <= 1.5 (floor)
void BM_IdleFrame_HandOffFloor(benchmark::State& state)
{
    FrameClock frameClock;
    ShellLives lives;
    for (int32_t i = 0; i < 4; ++i)
    {
        frameClock.Next();
        GameEngine::Loop(); // as the engine's side: its first frames have settled the table
    }
    FrameFloorState floor;
    if (!floor.device.IsReady())
    {
        state.SkipWithError("the floor's own recording device did not start");
        return;
    }
    if (HandleObjectInfoTable* table = HandleObjectInfoTable::Get())
        table->ForEach(&CollectFloorRecord, &floor);
    floor.previousStamp = GetPerformanceCounter();
    // Each thread's share: the render and audio threads' least beside the main thread's.
    clockid_t renderClock{};
    clockid_t audioClock{};
    const bool perThread = pthread_getcpuclockid(floor.renderThread.Native(), &renderClock) == 0 &&
                           pthread_getcpuclockid(floor.audioThread.Native(), &audioClock) == 0;
    const double mainBefore = IdleFrameMainThreadSeconds();
    const double renderBefore = perThread ? ClockSeconds(renderClock) : 0.0;
    const double audioBefore = perThread ? ClockSeconds(audioClock) : 0.0;
    TimeIdleFrames(state, &IdleFrameProcessSeconds, [&] {
        frameClock.Next();
        FloorIdleFrame(floor);
    });
    const double frames = static_cast<double>(state.iterations()) * kIdleFramesPerBatch;
    if (frames > 0.0 && perThread)
    {
        state.counters["main_us"] = (IdleFrameMainThreadSeconds() - mainBefore) * 1e6 / frames;
        state.counters["render_us"] = (ClockSeconds(renderClock) - renderBefore) * 1e6 / frames;
        state.counters["audio_us"] = (ClockSeconds(audioClock) - audioBefore) * 1e6 / frames;
    }
}
BENCHMARK(BM_IdleFrame_HandOffFloor)->UseManualTime()->MinTime(kIdleFrameMinTime);

// The engine's frames again, timed by the main thread's own processor time: not other work, but the
// share of the frame the main thread takes, so that the ratio is the whole program's time a frame
// over the main thread's.
// bench goal: IdleFrame MainThread <= 2
void BM_IdleFrame_MainThread(benchmark::State& state)
{
    RunEngineIdleFrames(state, &IdleFrameMainThreadSeconds);
}
BENCHMARK(BM_IdleFrame_MainThread)->UseManualTime()->MinTime(kIdleFrameMinTime);

} // namespace
