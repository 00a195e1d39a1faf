#include "core/thread/FrameTimer.h"

#include "core/diag/EngineClock.h"

#include <atomic>
#include <cmath>

namespace
{

struct FrameTimerState
{
    uint64_t previousStamp = 0;
    float timeScale = 1.0f;
    bool averageReset = true;
    float history[FrameTimer::kHistorySize] = {};
    bool (*suspended)() = nullptr;
};

FrameTimerState gTimer;
// Read from other threads (jobs and loaders read the game clock).
std::atomic<float> gGameClock{0.0f};
std::atomic<float> gRawFrameTime{0.0f};
std::atomic<float> gAverageDelta{0.0f};

float ClampDelta(float elapsed)
{
    if (elapsed > FrameTimer::kStallSeconds)
        return 0.0f;
    return elapsed > FrameTimer::kMaxDelta ? FrameTimer::kMaxDelta : elapsed;
}

void AddToAverage(float delta, int32_t frame)
{
    if (gTimer.averageReset)
    {
        for (float& entry : gTimer.history)
            entry = 0.0f;
        gTimer.averageReset = false;
        return;
    }
    float& slot = gTimer.history[static_cast<uint32_t>(frame) % FrameTimer::kHistorySize];
    // A steady frame rate writes back the value the slot already holds: the window is unchanged, so
    // the average stored when it last changed stands (a cleared window always changes, as every
    // delta written is positive). Summing again would give the same bits.
    if (slot == delta)
        return;
    slot = delta;
    float sum = 0.0f;
    int32_t count = 0;
    for (float entry : gTimer.history)
    {
        if (entry > 0.0f)
        {
            sum += entry;
            ++count;
        }
    }
    if (count > 0)
        gAverageDelta.store(sum / static_cast<float>(count), std::memory_order_relaxed);
}

} // namespace

void FrameTimer::Wait()
{
    const int32_t frame = smFrameNumber.fetch_add(1, std::memory_order_relaxed) + 1;
    const uint64_t now = GetMillisecondTime();
    // A wrapped 32-bit counter gives a huge unsigned difference, which the clamp turns into 0.
    const uint64_t difference = now - gTimer.previousStamp;
    const float elapsed = static_cast<float>(difference) * 0.001f;
    gTimer.previousStamp = now;
    gRawFrameTime.store(elapsed, std::memory_order_relaxed);

    float delta = ClampDelta(elapsed) * gTimer.timeScale;
    if (gTimer.suspended != nullptr && gTimer.suspended())
        delta = 0.0f;
    smFrameDelta.store(delta, std::memory_order_relaxed);
    if (delta > 0.0f)
    {
        AddToAverage(delta, frame);
        gGameClock.store(gGameClock.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }
}

void FrameTimer::ResetPreviousStamp()
{
    gTimer.previousStamp = GetMillisecondTime();
}

float FrameTimer::GetRawFrameTime()
{
    return gRawFrameTime.load(std::memory_order_relaxed);
}

float FrameTimer::GetGameClock()
{
    return gGameClock.load(std::memory_order_relaxed);
}

float FrameTimer::GetAverageFrameDelta()
{
    return gAverageDelta.load(std::memory_order_relaxed);
}

float FrameTimer::GetTimeScale()
{
    return gTimer.timeScale;
}

void FrameTimer::SetTimeScale(float scale)
{
    if (!(scale > 0.0f)) // negative and not-a-number
        scale = 0.0f;
    gTimer.timeScale = scale > kMaxTimeScale ? kMaxTimeScale : scale;
    gTimer.averageReset = true;
}

void FrameTimer::RequestAverageReset()
{
    gTimer.averageReset = true;
}

void FrameTimer::SetSuspendedQuery(bool (*query)())
{
    gTimer.suspended = query;
}

void FrameTimer::Advance(float delta)
{
    smFrameNumber.fetch_add(1, std::memory_order_relaxed);
    smFrameDelta.store(delta, std::memory_order_relaxed);
    gGameClock.store(gGameClock.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}

void FrameTimer::ResetForTest()
{
    bool (*suspended)() = gTimer.suspended;
    gTimer = FrameTimerState();
    gTimer.suspended = suspended;
    smFrameNumber.store(0, std::memory_order_relaxed);
    gGameClock.store(0.0f, std::memory_order_relaxed);
    smFrameDelta.store(0.0f, std::memory_order_relaxed);
    gRawFrameTime.store(0.0f, std::memory_order_relaxed);
    gAverageDelta.store(0.0f, std::memory_order_relaxed);
}

uint32_t GetMillisecondTime()
{
    return static_cast<uint32_t>(GetPerformanceCounterMilliseconds());
}

uint64_t GetCyclesPerSecond()
{
    return static_cast<uint64_t>(std::llround(1.0 / GetSecondsPerCycle()));
}

int64_t GetCurrentTime64()
{
    return static_cast<int64_t>(std::time(nullptr));
}

std::tm GetLocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}
