#include "os/Event.h"

#include <cerrno>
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
    pthread_cond_destroy(&mCondition);
    pthread_mutex_destroy(&mMutex);
}

void Event::Set()
{
    pthread_mutex_lock(&mMutex);
    mSignaled = true;
    pthread_cond_broadcast(&mCondition);
    pthread_mutex_unlock(&mMutex);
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
