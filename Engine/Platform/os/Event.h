#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <pthread.h>

namespace os
{

// A manual-reset event: once set it stays signalled, releasing every waiter, until it is reset.
class Event
{
public:
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    explicit Event(bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet();
    void Wait();
    // True when the event was signalled within ms milliseconds (kInfinite waits without limit).
    bool WaitFor(uint32_t ms);

private:
    // The flag (low 32 bits, 0 or 1, slept on as a plain 32-bit word) and the number of sleepers
    // (high 32 bits) in one word, changed without a lock, as the semaphore keeps its count. A sleeper
    // counts itself before it looks at the flag; Set raises the flag and learns in the same atomic
    // step whether anyone sleeps, so either the sleeper sees the flag or Set sees the sleeper and
    // wakes it (a sleep that has not begun finds the flag raised and does not begin). After that
    // step Set touches the event only through the wake's system call on its address: a waiter that
    // saw the flag may already be destroying it, which costs at most a spurious wake of whoever
    // sleeps on that address later. A Set that finds nobody asleep makes no system call, and a
    // waiter woken takes no lock on its way out.
    std::atomic<uint64_t> mState;

    // Sleeps until the flag is raised (true) or the deadline passes (null: none).
    bool SleepUntilSet(const timespec* deadline);
};

// Absolute CLOCK_MONOTONIC time ms milliseconds from now, for timed waits.
timespec MonotonicDeadline(uint32_t ms);
// Initialises a condition variable that measures timeouts on CLOCK_MONOTONIC.
void InitMonotonicCondition(pthread_cond_t& condition);

} // namespace os
