#include "os/Semaphore.h"

#include "os/Event.h"
#include "os/Sleep.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace os
{

namespace
{
static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t) && std::atomic<int32_t>::is_always_lock_free,
              "the count is slept on as a plain 32-bit word");

// Sleeps while *word still holds expected, until the absolute CLOCK_MONOTONIC deadline (null: none).
// Returns 0 when woken (or not asleep at all), else the error (ETIMEDOUT, EAGAIN, EINTR).
int FutexWait(std::atomic<int32_t>& word, int32_t expected, const timespec* deadline)
{
    const long result = syscall(SYS_futex, reinterpret_cast<int32_t*>(&word), FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG,
                                expected, deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
    return result == 0 ? 0 : errno;
}

// Only a system call on the address: the semaphore may be gone by now, which costs at most a
// spurious wake of whoever sleeps on that address later.
void FutexWake(std::atomic<int32_t>& word, int32_t count)
{
    syscall(SYS_futex, reinterpret_cast<int32_t*>(&word), FUTEX_WAKE | FUTEX_PRIVATE_FLAG, count, nullptr, nullptr, 0);
}
} // namespace

Semaphore::Semaphore(int32_t initialCount, int32_t maximumCount)
    : mCount(initialCount < 0 ? 0 : initialCount), mMaximum(maximumCount < 1 ? 1 : maximumCount)
{
    if (mCount.load(std::memory_order_relaxed) > mMaximum)
        mCount.store(mMaximum, std::memory_order_relaxed);
}

// One count if there is one. Reads before it writes, so pollers of an empty semaphore do not
// fight over its cache line.
bool Semaphore::TakeOne()
{
    // Sequentially consistent: a sleeper's look after counting itself pairs with Release's add.
    int32_t count = mCount.load(std::memory_order_seq_cst);
    while (count > 0)
    {
        if (mCount.compare_exchange_weak(count, count - 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
    }
    return false;
}

// Before sleeping, a waiter spins briefly: between two busy threads handing counts back and forth
// the count usually arrives within a few microseconds, and taking it then costs neither a sleep nor
// the releaser's wake through the system.
bool Semaphore::SpinForOne()
{
    for (int32_t i = 0; i < kSpinTries; ++i)
    {
        if (mCount.load(std::memory_order_relaxed) > 0 && TakeOne())
            return true;
        CpuPause();
    }
    return false;
}

bool Semaphore::SleepForOne(const timespec* deadline)
{
    mWaiters.fetch_add(1, std::memory_order_seq_cst);
    bool taken = false;
    for (;;)
    {
        if (TakeOne())
        {
            taken = true;
            break;
        }
        if (FutexWait(mCount, 0, deadline) == ETIMEDOUT)
        {
            taken = TakeOne();
            break;
        }
    }
    mWaiters.fetch_sub(1, std::memory_order_relaxed);
    return taken;
}

void Semaphore::Wait()
{
    if (TakeOne() || SpinForOne())
        return;
    SleepForOne(nullptr);
}

bool Semaphore::TryWait()
{
    return TakeOne();
}

bool Semaphore::WaitFor(uint32_t ms)
{
    if (ms == kInfinite)
    {
        Wait();
        return true;
    }
    if (TakeOne())
        return true;
    if (ms == 0)
        return false;
    if (SpinForOne())
        return true;
    const timespec deadline = MonotonicDeadline(ms);
    return SleepForOne(&deadline);
}

bool Semaphore::Release(int32_t count)
{
    if (count <= 0)
        return false;
    int32_t current = mCount.load(std::memory_order_relaxed);
    do
    {
        if (static_cast<int64_t>(current) + count > mMaximum)
            return false;
    } while (
        !mCount.compare_exchange_weak(current, current + count, std::memory_order_seq_cst, std::memory_order_relaxed));
    if (mWaiters.load(std::memory_order_seq_cst) != 0)
        FutexWake(mCount, count == 1 ? 1 : INT_MAX);
    return true;
}

} // namespace os
