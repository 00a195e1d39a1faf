#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>

namespace os
{

// A counting semaphore with a maximum count. Waits take one count, blocking while it is 0.
class Semaphore
{
public:
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    // How a waiter looks for a count before it sleeps. Pause: processor pauses only (a few
    // microseconds), which costs no system call, for waiters that mostly find nothing coming and
    // then sleep, such as idle workers. PauseThenYield: fewer pauses, then yields of the processor
    // between looks, for two threads handing counts back and forth every frame: on a busy host a
    // long pause loop keeps the releasing thread from running, and the count then comes later.
    enum class WaitStyle : uint8_t
    {
        Pause,
        PauseThenYield,
    };

    Semaphore(int32_t initialCount, int32_t maximumCount, WaitStyle style = WaitStyle::Pause);
    ~Semaphore() = default;
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Wait();
    bool TryWait();
    // True when a count was taken within ms milliseconds (kInfinite waits without limit).
    bool WaitFor(uint32_t ms);
    // Adds count; false (and no change) when count is not positive or the maximum would be passed.
    bool Release(int32_t count);

private:
    // A waiter looks for a count before it sleeps: this many processor pauses, then this many
    // yields of its processor (a few microseconds in all when nothing else is ready to run).
    static constexpr int32_t kPauseOnlyTries = 256;
    static constexpr int32_t kPauseThenYieldPauses = 32;
    static constexpr int32_t kPauseThenYieldYields = 32;

    // The count (low 32 bits, slept on as a plain 32-bit word) and the number of sleepers (high 32
    // bits) in one word, changed without a lock. A sleeper counts itself before it looks at the
    // count; a Release adds to the count and learns in the same atomic step whether anyone sleeps,
    // so either the sleeper sees the count, or the Release sees the sleeper and wakes it (a sleep
    // that has not begun yet finds the count no longer 0 and does not begin). After that step a
    // Release neither reads nor writes the semaphore: a waiter that took the count may already have
    // destroyed it. A Release that finds no sleeper makes no system call.
    std::atomic<uint64_t> mState;
    int32_t mMaximum;
    int32_t mPauses;
    int32_t mYields;

    bool TakeOne();
    bool TakeFirst();
    bool SpinForOne();
    // Sleeps until a count is taken (true) or the deadline passes (null: none).
    bool SleepForOne(const timespec* deadline);
};

} // namespace os
