#include "os/Event.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <time.h>

namespace os
{

timespec MonotonicDeadline(uint32_t ms)
{
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(ms / 1000);
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

void InitMonotonicCondition(pthread_cond_t& condition)
{
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&condition, &attr);
    pthread_condattr_destroy(&attr);
}

namespace
{
static_assert(std::endian::native == std::endian::little,
              "the futex word is the low half of the state, which lies first in memory");
static_assert(sizeof(std::atomic<uint64_t>) == sizeof(uint64_t) && std::atomic<uint64_t>::is_always_lock_free,
              "the state is a plain 64-bit word whose low half is slept on");

constexpr uint64_t kRaised = 1;
constexpr uint64_t kOneEventSleeper = uint64_t{1} << 32;

bool IsRaised(uint64_t state)
{
    return (state & kRaised) != 0;
}

bool HasEventSleepers(uint64_t state)
{
    return (state >> 32) != 0;
}

int32_t* EventFutexWord(std::atomic<uint64_t>& state)
{
    return reinterpret_cast<int32_t*>(&state);
}
} // namespace

Event::Event(bool initiallySet) : mState(initiallySet ? kRaised : 0) {}

Event::~Event() = default;

void Event::Set()
{
    // Sequentially consistent: pairs with a sleeper's count before its look at the flag.
    const uint64_t before = mState.fetch_or(kRaised, std::memory_order_seq_cst);
    // Nobody can be asleep on a flag that was already raised: a sleep begins only while it is down.
    if (!IsRaised(before) && HasEventSleepers(before))
        syscall(SYS_futex, EventFutexWord(mState), FUTEX_WAKE | FUTEX_PRIVATE_FLAG, INT_MAX, nullptr, nullptr, 0);
}

void Event::Reset()
{
    mState.fetch_and(~kRaised, std::memory_order_seq_cst);
}

bool Event::IsSet()
{
    return IsRaised(mState.load(std::memory_order_acquire));
}

bool Event::SleepUntilSet(const timespec* deadline)
{
    mState.fetch_add(kOneEventSleeper, std::memory_order_seq_cst);
    bool signaled = false;
    for (;;)
    {
        if (IsRaised(mState.load(std::memory_order_seq_cst)))
        {
            signaled = true;
            break;
        }
        // Sleeps only while the flag is still down; a wake, a raised flag or a signal ends it.
        const long result = syscall(SYS_futex, EventFutexWord(mState), FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, 0,
                                    deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
        if (result != 0 && errno == ETIMEDOUT)
        {
            signaled = IsRaised(mState.load(std::memory_order_seq_cst));
            break;
        }
    }
    mState.fetch_sub(kOneEventSleeper, std::memory_order_relaxed);
    return signaled;
}

void Event::Wait()
{
    if (IsRaised(mState.load(std::memory_order_acquire)))
        return;
    SleepUntilSet(nullptr);
}

bool Event::WaitFor(uint32_t ms)
{
    if (ms == kInfinite)
    {
        Wait();
        return true;
    }
    if (IsRaised(mState.load(std::memory_order_acquire)))
        return true;
    if (ms == 0)
        return false;
    const timespec deadline = MonotonicDeadline(ms);
    return SleepUntilSet(&deadline);
}

} // namespace os
