#pragma once

// The lock of the Vulkan core. The immediate context takes it on nearly every call (every draw)
// and almost always finds it free, so taking a free lock is the case made cheap: one compare-and-
// swap on the lock word and one exchange to give it back, with no call into the thread library.
// It is recursive: a thread holding it may take it again (a reference released under it may
// destroy an object whose destructor takes it, and the core's own calls take it inside the
// context's). A thread that finds it held by another sleeps on the lock word until the holder
// gives it back; it never spins.

#include <atomic>
#include <cstdint>
#include <thread>

namespace vkdev
{
class CoreLock
{
public:
    CoreLock() = default;
    CoreLock(const CoreLock&) = delete;
    CoreLock& operator=(const CoreLock&) = delete;

    void lock()
    {
        const std::thread::id me = std::this_thread::get_id();
        // Only this thread can have stored its own id, so a stale value read here is never `me`.
        if (mOwner.load(std::memory_order_relaxed) == me)
        {
            ++mDepth;
            return;
        }
        uint32_t expected = kFree;
        if (!mState.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            WaitForIt();
        mOwner.store(me, std::memory_order_relaxed);
        mDepth = 1;
    }

    void unlock()
    {
        if (--mDepth != 0)
            return;
        mOwner.store(std::thread::id(), std::memory_order_relaxed);
        if (mState.exchange(kFree, std::memory_order_release) == kContended)
            mState.notify_one();
    }

private:
    // Held by another thread: marks the word contended (so that its holder wakes a sleeper when it
    // gives it back) and sleeps until it is free.
    void WaitForIt()
    {
        while (mState.exchange(kContended, std::memory_order_acquire) != kFree)
            mState.wait(kContended, std::memory_order_relaxed);
    }

    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kHeld = 1;      // held, and nobody sleeps on it
    static constexpr uint32_t kContended = 2; // held, and a thread may sleep on it
    std::atomic<uint32_t> mState{kFree};
    std::atomic<std::thread::id> mOwner{};
    uint32_t mDepth = 0; // only the holder reads or writes it
};
} // namespace vkdev
