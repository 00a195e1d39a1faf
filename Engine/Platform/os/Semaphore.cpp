#include "os/Semaphore.h"

#include "os/Event.h"
#include "os/Sleep.h"
#include "os/SystemInfo.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <climits>

namespace os
{

namespace
{
static_assert(std::endian::native == std::endian::little,
              "the futex word is the low half of the state, which lies first in memory");
static_assert(sizeof(std::atomic<uint64_t>) == sizeof(uint64_t) && std::atomic<uint64_t>::is_always_lock_free,
              "the state is a plain 64-bit word whose low half is slept on");

constexpr uint64_t kOneSleeper = uint64_t{1} << 32;

int32_t CountOf(uint64_t state)
{
    return static_cast<int32_t>(static_cast<uint32_t>(state));
}

bool HasSleepers(uint64_t state)
{
    return (state >> 32) != 0;
}

// The count's half of the state, as the kernel sees it.
int32_t* FutexWord(std::atomic<uint64_t>& state)
{
    return reinterpret_cast<int32_t*>(&state);
}

// Sleeps while the count still holds expected, until the absolute CLOCK_MONOTONIC deadline (null:
// none). Returns 0 when woken (or not asleep at all), else the error (ETIMEDOUT, EAGAIN, EINTR).
int FutexWait(std::atomic<uint64_t>& state, int32_t expected, const timespec* deadline)
{
    const long result = syscall(SYS_futex, FutexWord(state), FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, expected, deadline,
                                nullptr, FUTEX_BITSET_MATCH_ANY);
    return result == 0 ? 0 : errno;
}

// Only a system call on the address: the semaphore may be gone by now, which costs at most a
// spurious wake of whoever sleeps on that address later.
void FutexWake(std::atomic<uint64_t>& state, int32_t count)
{
    syscall(SYS_futex, FutexWord(state), FUTEX_WAKE | FUTEX_PRIVATE_FLAG, count, nullptr, nullptr, 0);
}
} // namespace

Semaphore::Semaphore(int32_t initialCount, int32_t maximumCount, WaitStyle style)
    : mMaximum(maximumCount < 1 ? 1 : maximumCount), mPauses(HasOneProcessorOnly()       ? 0
                                                             : style == WaitStyle::Pause ? kPauseOnlyTries
                                                                                         : kPauseThenYieldPauses),
      mYields(HasOneProcessorOnly() || style == WaitStyle::Pause ? 0 : kPauseThenYieldYields)
{
    int32_t count = initialCount < 0 ? 0 : initialCount;
    if (count > mMaximum)
        count = mMaximum;
    mState.store(static_cast<uint32_t>(count), std::memory_order_relaxed);
}

// One count if there is one. Reads before it writes, so pollers of an empty semaphore do not
// fight over its cache line.
bool Semaphore::TakeOne()
{
    // Sequentially consistent: a sleeper's look after counting itself pairs with Release's add.
    uint64_t state = mState.load(std::memory_order_seq_cst);
    while (CountOf(state) > 0)
    {
        if (mState.compare_exchange_weak(state, state - 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
    }
    return false;
}

// Before sleeping, a waiter looks for a count a little longer: between two busy threads handing
// counts back and forth the count usually arrives within a few microseconds, and taking it then
// costs neither a sleep nor the releaser's wake through the system. Pauses catch a count that is
// nearly there; yields (in the hand-off style) give the processor away between looks, since on a
// virtual machine whose host is busy a pausing processor keeps its host core from the thread that is
// to release, so the count comes later than it would have to a waiter that yields.
bool Semaphore::SpinForOne()
{
    for (int32_t i = 0; i < mPauses; ++i)
    {
        if (CountOf(mState.load(std::memory_order_relaxed)) > 0 && TakeOne())
            return true;
        CpuPause();
    }
    for (int32_t i = 0; i < mYields; ++i)
    {
        if (CountOf(mState.load(std::memory_order_relaxed)) > 0 && TakeOne())
            return true;
        YieldThread();
    }
    return false;
}

bool Semaphore::SleepForOne(const timespec* deadline)
{
    mState.fetch_add(kOneSleeper, std::memory_order_seq_cst);
    bool taken = false;
    for (;;)
    {
        if (TakeOne())
        {
            taken = true;
            break;
        }
        if (FutexWait(mState, 0, deadline) == ETIMEDOUT)
        {
            taken = TakeOne();
            break;
        }
    }
    mState.fetch_sub(kOneSleeper, std::memory_order_relaxed);
    return taken;
}

// The first look of a wait. Between two threads handing counts back and forth the semaphore's line
// was last written by the other thread's processor: a read to look, then a compare-and-swap to take,
// would fetch the line twice (once to share it, once to own it). A compare-and-swap that expects one
// count and no sleeper fetches it once, owned, and either takes that count or learns the state.
bool Semaphore::TakeFirst()
{
    uint64_t state = 1;
    for (;;)
    {
        if (mState.compare_exchange_weak(state, state - 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
        if (CountOf(state) <= 0)
            return false;
    }
}

void Semaphore::Wait()
{
    if (TakeFirst() || SpinForOne())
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
    // A look without waiting reads first, as TryWait does: a caller polling an empty semaphore then
    // leaves its line shared.
    if (ms == 0)
        return TakeOne();
    if (TakeFirst() || SpinForOne())
        return true;
    const timespec deadline = MonotonicDeadline(ms);
    return SleepForOne(&deadline);
}

bool Semaphore::Release(int32_t count)
{
    if (count <= 0)
        return false;
    // Expects no count and no sleeper, the usual state when the waiter keeps up: the first
    // compare-and-swap then fetches the line once, owned, rather than once to read and once to own.
    uint64_t state = 0;
    do
    {
        if (static_cast<int64_t>(CountOf(state)) + count > mMaximum)
            return false;
    } while (!mState.compare_exchange_weak(state, state + static_cast<uint32_t>(count), std::memory_order_seq_cst,
                                           std::memory_order_relaxed));
    // `state` is what the add replaced: whether anyone slept is known without looking again.
    if (HasSleepers(state))
        FutexWake(mState, count == 1 ? 1 : INT_MAX);
    return true;
}

} // namespace os
