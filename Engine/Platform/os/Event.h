#pragma once

#include <atomic>
#include <cstdint>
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
    pthread_mutex_t mMutex;
    pthread_cond_t mCondition;
    bool mSignaled;
    // Calls of Set still running. Set wakes the waiters after it lets go of the lock, so a waiter
    // that saw the flag may already be destroying the event: the destructor waits for this to
    // reach 0 before it destroys the condition variable.
    std::atomic<int32_t> mSetting{0};
};

// Absolute CLOCK_MONOTONIC time ms milliseconds from now, for timed waits.
timespec MonotonicDeadline(uint32_t ms);
// Initialises a condition variable that measures timeouts on CLOCK_MONOTONIC.
void InitMonotonicCondition(pthread_cond_t& condition);

} // namespace os
