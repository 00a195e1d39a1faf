#pragma once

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
};

// Absolute CLOCK_MONOTONIC time ms milliseconds from now, for timed waits.
timespec MonotonicDeadline(uint32_t ms);
// Initialises a condition variable that measures timeouts on CLOCK_MONOTONIC.
void InitMonotonicCondition(pthread_cond_t& condition);

} // namespace os
