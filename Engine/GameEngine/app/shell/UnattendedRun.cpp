#include "app/shell/UnattendedRun.h"

#include "app/shell/MessageLoop.h"
#include "core/diag/EngineClock.h"
#include "script/host/ScriptInterrupt.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace
{

constexpr uint64_t kVirtualTicksPerSecond = 1000000;

struct UnattendedState
{
    UnattendedRunOptions options;
    uint64_t startTicks = 0;
    std::thread watchdog;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
};

UnattendedState gRun;
std::atomic<int64_t> gFrames{0};
std::atomic<uint64_t> gVirtualTicks{0};
// Set by a termination signal until the loop's next pass takes it.
std::atomic<bool> gStopSignal{false};
// Set by the watchdog when a period passed without a frame; the run ends with kExitWatchdog.
std::atomic<bool> gWatchdogFired{false};
// Set when a limit or the watchdog ended the loop: the limits no longer stop scripts (the shutdown
// callbacks still run).
std::atomic<bool> gRunEnded{false};

uint64_t ReadVirtualClock()
{
    return gVirtualTicks.load(std::memory_order_acquire);
}

uint64_t StepTicks()
{
    return static_cast<uint64_t>(gRun.options.fixedStepSeconds * static_cast<double>(kVirtualTicksPerSecond) + 0.5);
}

bool UnattendedLimitReached()
{
    const bool frameLimit = gRun.options.frameLimit > 0 && gFrames.load() >= gRun.options.frameLimit;
    const bool timeLimit =
        gRun.options.timeLimitSeconds > 0.0 && UnattendedRun::GetElapsedSeconds() >= gRun.options.timeLimitSeconds;
    return frameLimit || timeLimit;
}

} // namespace

bool UnattendedRun::OnLoopPass(int& result)
{
    gFrames.fetch_add(1, std::memory_order_release);
    if (gRun.options.fixedStepSeconds > 0.0)
        gVirtualTicks.fetch_add(StepTicks(), std::memory_order_acq_rel);
    // The quit that the signal posted ends this pass.
    gStopSignal.store(false);
    if (gWatchdogFired.load())
        result = kExitWatchdog;
    else if (UnattendedLimitReached())
        result = kExitLimit;
    else
        return false;
    gRunEnded.store(true);
    return true;
}

void UnattendedRun::NoteStopSignal()
{
    gStopSignal.store(true);
}

const char* UnattendedRun::WhyScriptsMustStop()
{
    if (gStopSignal.load())
        return "the run was asked to stop";
    if (gWatchdogFired.load())
        return "no frame within the watchdog period";
    if (!gRunEnded.load() && UnattendedLimitReached())
        return "the run reached its limit";
    return nullptr;
}

namespace
{

void WatchFrames()
{
    const auto period = std::chrono::duration<double>(gRun.options.watchdogSeconds);
    int64_t seen = gFrames.load();
    std::unique_lock<std::mutex> lock(gRun.mutex);
    while (!gRun.stopping)
    {
        if (gRun.wake.wait_for(lock, period, [] { return gRun.stopping; }))
            return;
        const int64_t now = gFrames.load();
        if (now == seen)
        {
            // First the running script is stopped so that the loop can end the run; a second period
            // without a frame means the engine is stuck outside scripts.
            if (!gWatchdogFired.exchange(true))
            {
                static const char kStopText[] = "engine: no frame within the watchdog period; stopping the scripts\n";
                (void)!write(2, kStopText, sizeof(kStopText) - 1);
                continue;
            }
            static const char kText[] = "engine: no frame within the watchdog period; ending the run\n";
            (void)!write(2, kText, sizeof(kText) - 1);
            _exit(UnattendedRun::kExitWatchdog);
        }
        seen = now;
    }
}

} // namespace

void UnattendedRun::Start(const UnattendedRunOptions& options)
{
    Stop();
    gRun.options = options;
    gFrames.store(0);
    gStopSignal.store(false);
    gWatchdogFired.store(false);
    gRunEnded.store(false);
    SetScriptInterruptCheck(&WhyScriptsMustStop);
    if (options.fixedStepSeconds > 0.0)
    {
        // A clock of its own that only the loop moves; it starts where the real one is, so that
        // stamps taken before still read as the past, on the next whole millisecond: the frame
        // timer measures in whole milliseconds, so a start between two of them would shift which
        // frames measure a step of 1/30 s as 33 ms and which as 34, and a run would not repeat.
        gVirtualTicks.store((GetPerformanceCounterMilliseconds() + 1) * (kVirtualTicksPerSecond / 1000));
        SetEngineClockSource(&ReadVirtualClock, kVirtualTicksPerSecond);
    }
    gRun.startTicks = GetPerformanceCounter();
    SetMessageLoopPassHook(&OnLoopPass);
    if (options.watchdogSeconds > 0.0)
    {
        gRun.stopping = false;
        gRun.watchdog = std::thread(&WatchFrames);
    }
}

void UnattendedRun::Stop()
{
    if (gRun.watchdog.joinable())
    {
        {
            std::lock_guard<std::mutex> lock(gRun.mutex);
            gRun.stopping = true;
        }
        gRun.wake.notify_all();
        gRun.watchdog.join();
    }
    SetMessageLoopPassHook(nullptr);
    SetScriptInterruptCheck(nullptr);
    if (gRun.options.fixedStepSeconds > 0.0)
        SetEngineClockSource(nullptr, 0);
    gRun.options = UnattendedRunOptions();
}

int64_t UnattendedRun::GetFrameCount()
{
    return gFrames.load();
}

double UnattendedRun::GetElapsedSeconds()
{
    const uint64_t now = GetPerformanceCounter();
    return now > gRun.startTicks ? static_cast<double>(now - gRun.startTicks) * GetSecondsPerCycle() : 0.0;
}
