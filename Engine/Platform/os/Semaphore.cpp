#include "os/Semaphore.h"

#include "os/Event.h"

#include <cerrno>

namespace os {

Semaphore::Semaphore(int32_t initialCount, int32_t maximumCount)
    : mCount(initialCount < 0 ? 0 : initialCount), mMaximum(maximumCount < 1 ? 1 : maximumCount)
{
    if (mCount > mMaximum)
        mCount = mMaximum;
    pthread_mutex_init(&mMutex, nullptr);
    InitMonotonicCondition(mCondition);
}

Semaphore::~Semaphore()
{
    pthread_cond_destroy(&mCondition);
    pthread_mutex_destroy(&mMutex);
}

void Semaphore::Wait()
{
    pthread_mutex_lock(&mMutex);
    while (mCount == 0)
        pthread_cond_wait(&mCondition, &mMutex);
    --mCount;
    pthread_mutex_unlock(&mMutex);
}

bool Semaphore::TryWait()
{
    pthread_mutex_lock(&mMutex);
    const bool taken = mCount > 0;
    if (taken)
        --mCount;
    pthread_mutex_unlock(&mMutex);
    return taken;
}

bool Semaphore::WaitFor(uint32_t ms)
{
    if (ms == kInfinite)
    {
        Wait();
        return true;
    }
    const timespec deadline = MonotonicDeadline(ms);
    pthread_mutex_lock(&mMutex);
    while (mCount == 0)
    {
        if (pthread_cond_timedwait(&mCondition, &mMutex, &deadline) == ETIMEDOUT)
            break;
    }
    const bool taken = mCount > 0;
    if (taken)
        --mCount;
    pthread_mutex_unlock(&mMutex);
    return taken;
}

bool Semaphore::Release(int32_t count)
{
    if (count <= 0)
        return false;
    pthread_mutex_lock(&mMutex);
    const bool fits = mCount + count <= mMaximum;
    if (fits)
    {
        mCount += count;
        if (count == 1)
            pthread_cond_signal(&mCondition);
        else
            pthread_cond_broadcast(&mCondition);
    }
    pthread_mutex_unlock(&mMutex);
    return fits;
}

} // namespace os
