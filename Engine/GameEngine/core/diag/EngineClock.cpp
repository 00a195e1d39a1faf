#include "core/diag/EngineClock.h"

#include "os/Clock.h"

#include <atomic>

namespace
{
struct ClockState
{
    EngineClockSource mSource;
    uint64_t mTicksPerSecond;
};

// Source and rate change together: readers load one pointer to an immutable pair.
const ClockState kSystemClock{&os::MonotonicTicks, 0};
ClockState gInjected[2];
std::atomic<int> gInjectedSlot{0};
std::atomic<const ClockState*> gClock{&kSystemClock};

uint64_t TicksPerSecond(const ClockState* clock)
{
    return clock->mTicksPerSecond != 0 ? clock->mTicksPerSecond : os::MonotonicFrequency();
}
} // namespace

uint64_t GetPerformanceCounter()
{
    return gClock.load(std::memory_order_acquire)->mSource();
}

double GetSecondsPerCycle()
{
    return 1.0 / static_cast<double>(TicksPerSecond(gClock.load(std::memory_order_acquire)));
}

uint64_t GetPerformanceCounterMilliseconds()
{
    const ClockState* clock = gClock.load(std::memory_order_acquire);
    const unsigned __int128 ticks = clock->mSource();
    return static_cast<uint64_t>(ticks * 1000u / TicksPerSecond(clock));
}

double ElapsedSecondsSince(uint64_t start)
{
    const ClockState* clock = gClock.load(std::memory_order_acquire);
    const uint64_t now = clock->mSource();
    if (now <= start)
        return 0.0;
    return static_cast<double>(now - start) / static_cast<double>(TicksPerSecond(clock));
}

void SetEngineClockSource(EngineClockSource source, uint64_t ticksPerSecond)
{
    if (source == nullptr || ticksPerSecond == 0)
    {
        gClock.store(&kSystemClock, std::memory_order_release);
        return;
    }
    // Two slots alternate so that a reader of the previous pair never sees it rewritten under it
    // by the next call (injection is a test's single-threaded set-up).
    const int slot = gInjectedSlot.fetch_xor(1, std::memory_order_acq_rel);
    gInjected[slot] = ClockState{source, ticksPerSecond};
    gClock.store(&gInjected[slot], std::memory_order_release);
}
