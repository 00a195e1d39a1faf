#include "os/Event.h"

#include <cerrno>
#include <sched.h>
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

Event::Event(bool initiallySet) : mSignaled(initiallySet)
{
    pthread_mutex_init(&mMutex, nullptr);
    InitMonotonicCondition(mCondition);
}

Event::~Event()
{
    // Only a Set that has already published the flag can still be running here (a Set after the
    // destruction began would be the owner's fault); it is one wake call away from done.
    while (mSetting.load(std::memory_order_acquire) != 0)
        sched_yield();
    pthread_cond_destroy(&mCondition);
    pthread_mutex_destroy(&mMutex);
}

void Event::Set()
{
    // Counted before the flag is published under the lock, so whoever sees the flag also sees
    // this call in progress.
    mSetting.fetch_add(1, std::memory_order_relaxed);
    pthread_mutex_lock(&mMutex);
    mSignaled = true;
    pthread_mutex_unlock(&mMutex);
    // Woken after the unlock: a waiter woken while the lock is still held would only go back to
    // sleep on it. A waiter cannot miss the wake: it tests the flag under the lock before it sleeps.
    pthread_cond_broadcast(&mCondition);
    mSetting.fetch_sub(1, std::memory_order_release);
}

void Event::Reset()
{
    pthread_mutex_lock(&mMutex);
    mSignaled = false;
    pthread_mutex_unlock(&mMutex);
}

bool Event::IsSet()
{
    pthread_mutex_lock(&mMutex);
    const bool signaled = mSignaled;
    pthread_mutex_unlock(&mMutex);
    return signaled;
}

void Event::Wait()
{
    pthread_mutex_lock(&mMutex);
    while (!mSignaled)
        pthread_cond_wait(&mCondition, &mMutex);
    pthread_mutex_unlock(&mMutex);
}

bool Event::WaitFor(uint32_t ms)
{
    if (ms == kInfinite)
    {
        Wait();
        return true;
    }
    const timespec deadline = MonotonicDeadline(ms);
    pthread_mutex_lock(&mMutex);
    while (!mSignaled)
    {
        if (pthread_cond_timedwait(&mCondition, &mMutex, &deadline) == ETIMEDOUT)
            break;
    }
    const bool signaled = mSignaled;
    pthread_mutex_unlock(&mMutex);
    return signaled;
}

} // namespace os
