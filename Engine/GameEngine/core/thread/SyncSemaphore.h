#pragma once

#include "os/Semaphore.h"

#include <cstdint>

// A counting semaphore (maximum count 2147483647). Each wait takes one count.
class SyncSemaphore
{
public:
    static constexpr int32_t kMaximumCount = 0x7fffffff;

    explicit SyncSemaphore(int32_t initialCount = 0, os::Semaphore::WaitStyle style = os::Semaphore::WaitStyle::Pause)
        : mSemaphore(initialCount, kMaximumCount, style)
    {
    }
    SyncSemaphore(const SyncSemaphore&) = delete;
    SyncSemaphore& operator=(const SyncSemaphore&) = delete;

    void Wait() { mSemaphore.Wait(); }
    // True when a count was taken without waiting.
    bool TryWait() { return mSemaphore.TryWait(); }
    // True when a count was taken within ms milliseconds.
    bool WaitFor(uint32_t ms) { return mSemaphore.WaitFor(ms); }
    // Adds count; false (no change) when count is not positive or would pass the maximum.
    bool Release(int32_t count = 1) { return mSemaphore.Release(count); }
    // True only when a count was taken within ms. The engine runs without a window message queue on
    // this platform, so no message can cut the wait short.
    bool WaitForWithMessages(uint32_t ms) { return mSemaphore.WaitFor(ms); }

private:
    os::Semaphore mSemaphore;
};
