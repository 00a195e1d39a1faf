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
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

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
// What one thread of the process has taken so far, as the kernel counts it: its time on the
// processor and its context switches (it went to sleep, or was put off the processor).
struct IdleFrameThreadFigures
{
    double seconds = 0.0;
    int64_t switches = 0;
    int64_t sleeps = 0; // the voluntary ones among the switches
};

// The thread of the process with the given name (its first, by task number), 0 when there is none.
pid_t FindIdleFrameThread(const char* name)
{
    pid_t found = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return 0;
    while (const dirent* entry = readdir(tasks))
    {
        const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (tid <= 0)
            continue;
        char path[64];
        std::snprintf(path, sizeof(path), "/proc/self/task/%d/comm", static_cast<int>(tid));
        char comm[32] = {};
        if (std::FILE* file = std::fopen(path, "r"))
        {
            if (std::fgets(comm, sizeof(comm), file) != nullptr)
                comm[std::strcspn(comm, "\n")] = '\0';
            std::fclose(file);
        }
        if (std::strcmp(comm, name) == 0 && (found == 0 || tid < found))
            found = tid;
    }
    closedir(tasks);
    return found;
}

IdleFrameThreadFigures ReadIdleFrameThread(pid_t tid)
{
    IdleFrameThreadFigures figures;
    if (tid <= 0)
        return figures;
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/self/task/%d/schedstat", static_cast<int>(tid));
    if (std::FILE* file = std::fopen(path, "r"))
    {
        unsigned long long onProcessor = 0;
        if (std::fscanf(file, "%llu", &onProcessor) == 1)
            figures.seconds = static_cast<double>(onProcessor) * 1e-9;
        std::fclose(file);
    }
    std::snprintf(path, sizeof(path), "/proc/self/task/%d/status", static_cast<int>(tid));
    if (std::FILE* file = std::fopen(path, "r"))
    {
        char line[128];
        while (std::fgets(line, sizeof(line), file) != nullptr)
        {
            long long count = 0;
            if (std::sscanf(line, "voluntary_ctxt_switches: %lld", &count) == 1)
            {
                figures.switches += count;
                figures.sleeps += count;
            }
            else if (std::sscanf(line, "nonvoluntary_ctxt_switches: %lld", &count) == 1)
                figures.switches += count;
        }
        std::fclose(file);
    }
    return figures;
}

// The threads a side of the pair hands its frames to, named as the side names them: their time and
// switches a frame are counted beside the main thread's, read around the timed loop (not in it).
struct IdleFrameThreads
{
    const char* render = nullptr;
    const char* audio = nullptr;
};

template <class Frame>
void TimeIdleFrames(benchmark::State& state, double (*clock)(), const IdleFrameThreads& threads, Frame&& frame)
{
    const pid_t tids[3] = {static_cast<pid_t>(gettid()),
                           threads.render != nullptr ? FindIdleFrameThread(threads.render) : 0,
                           threads.audio != nullptr ? FindIdleFrameThread(threads.audio) : 0};
    IdleFrameThreadFigures before[3];
    for (int32_t i = 0; i < 3; ++i)
        before[i] = ReadIdleFrameThread(tids[i]);
    const int64_t switchesBefore = IdleFrameContextSwitches();
    for (auto _ : state)
    {
        const double start = clock();
        for (int32_t i = 0; i < kIdleFramesPerBatch; ++i)
            frame();
        state.SetIterationTime((clock() - start) / kIdleFramesPerBatch);
    }
    const int64_t frames = static_cast<int64_t>(state.iterations()) * kIdleFramesPerBatch;
    if (frames <= 0)
        return;
    const auto perFrame = [&](double value) { return value / static_cast<double>(frames); };
    state.counters["switches_per_frame"] = perFrame(static_cast<double>(IdleFrameContextSwitches() - switchesBefore));
    static const char* const kNames[3][3] = {{"main_us", "main_cs", "main_sleeps"},
                                             {"render_us", "render_cs", "render_sleeps"},
                                             {"audio_us", "audio_cs", "audio_sleeps"}};
    for (int32_t i = 0; i < 3; ++i)
    {
        if (tids[i] <= 0)
            continue;
        const IdleFrameThreadFigures after = ReadIdleFrameThread(tids[i]);
        state.counters[kNames[i][0]] = perFrame((after.seconds - before[i].seconds) * 1e6);
        state.counters[kNames[i][1]] = perFrame(static_cast<double>(after.switches - before[i].switches));
        state.counters[kNames[i][2]] = perFrame(static_cast<double>(after.sleeps - before[i].sleeps));
    }
}

// The engine's render and audio threads, as they name themselves.
constexpr IdleFrameThreads kEngineIdleThreads{"RenderThread", "Audio Thread"};
// The floor's two threads, named by the benchmark so that they are told from the engine's (which
// stay started beside them).
constexpr IdleFrameThreads kFloorIdleThreads{"FloorRender", "FloorAudio"};

void RunEngineIdleFrames(benchmark::State& state, double (*clock)())
{
    FrameClock frameClock;
    ShellLives lives;
    for (int32_t i = 0; i < 4; ++i)
    {
        frameClock.Next();
        GameEngine::Loop(); // the first frames load what every later frame finds in place
    }
    TimeIdleFrames(state, clock, kEngineIdleThreads, [&] {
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
    pthread_setname_np(floor.renderThread.Native(), kFloorIdleThreads.render);
    pthread_setname_np(floor.audioThread.Native(), kFloorIdleThreads.audio);
    TimeIdleFrames(state, &IdleFrameProcessSeconds, kFloorIdleThreads, [&] {
        frameClock.Next();
        FloorIdleFrame(floor);
    });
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
