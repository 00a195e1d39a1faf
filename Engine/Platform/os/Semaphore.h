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

    Semaphore(int32_t initialCount, int32_t maximumCount);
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
    // Processor pauses a waiter spends looking for a count before it sleeps (a few microseconds).
    static constexpr int32_t kSpinTries = 256;

    // Taken and added to without a lock. A sleeper counts itself in mWaiters, reads mWakeSequence,
    // looks at the count, and sleeps only while the sequence is still the one it read; a Release
    // adds first, then looks at mWaiters and, when someone sleeps, advances the sequence and wakes
    // (all sequentially consistent). So either the sleeper sees the count, or the Release sees the
    // sleeper and its advance stops or ends the sleep. A Release that finds no sleeper makes no
    // system call.
    std::atomic<int64_t> mCount;
    std::atomic<int32_t> mWaiters{0};
    std::atomic<uint32_t> mWakeSequence{0};
    int64_t mMaximum;

    bool TakeOne();
    bool SpinForOne();
    // Sleeps until a count is taken (true) or the deadline passes (null: none).
    bool SleepForOne(const timespec* deadline);
};

} // namespace os
