#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace os
{

// A counting semaphore with a maximum count. Waits take one count, blocking while it is 0.
class Semaphore
{
public:
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    Semaphore(int32_t initialCount, int32_t maximumCount);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Wait();
    bool TryWait();
    // True when a count was taken within ms milliseconds (kInfinite waits without limit).
    bool WaitFor(uint32_t ms);
    // Adds count; false (and no change) when count is not positive or the maximum would be passed.
    bool Release(int32_t count);

private:
    pthread_mutex_t mMutex;
    pthread_cond_t mCondition;
    // Taken and added to without the lock. A waiter counts itself in mWaiters before it looks at
    // the count under the lock; a Release adds first and then looks at mWaiters (both sequentially
    // consistent), so either the waiter sees the count or the Release sees the waiter and signals it
    // under the lock. A Release that finds no waiter touches neither the lock nor the condition.
    std::atomic<int64_t> mCount;
    std::atomic<int32_t> mWaiters{0};
    int64_t mMaximum;

    bool TakeOne();
};

} // namespace os
