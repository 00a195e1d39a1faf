#include "os/Semaphore.h"

#include "os/Event.h"

#include <cerrno>

namespace os
{

Semaphore::Semaphore(int32_t initialCount, int32_t maximumCount)
    : mCount(initialCount < 0 ? 0 : initialCount), mMaximum(maximumCount < 1 ? 1 : maximumCount)
{
    if (mCount.load(std::memory_order_relaxed) > mMaximum)
        mCount.store(mMaximum, std::memory_order_relaxed);
    pthread_mutex_init(&mMutex, nullptr);
    InitMonotonicCondition(mCondition);
}

Semaphore::~Semaphore()
{
    pthread_cond_destroy(&mCondition);
    pthread_mutex_destroy(&mMutex);
}

// One count if there is one. Reads before it writes, so pollers of an empty semaphore do not
// fight over its cache line.
bool Semaphore::TakeOne()
{
    // Sequentially consistent: a waiter's look after counting itself pairs with Release's add.
    int64_t count = mCount.load(std::memory_order_seq_cst);
    while (count > 0)
    {
        if (mCount.compare_exchange_weak(count, count - 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
    }
    return false;
}

void Semaphore::Wait()
{
    if (TakeOne())
        return;
    pthread_mutex_lock(&mMutex);
    mWaiters.fetch_add(1, std::memory_order_seq_cst);
    while (!TakeOne())
        pthread_cond_wait(&mCondition, &mMutex);
    mWaiters.fetch_sub(1, std::memory_order_relaxed);
    pthread_mutex_unlock(&mMutex);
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
    const timespec deadline = MonotonicDeadline(ms);
    pthread_mutex_lock(&mMutex);
    mWaiters.fetch_add(1, std::memory_order_seq_cst);
    bool taken = TakeOne();
    while (!taken)
    {
        const bool timedOut = pthread_cond_timedwait(&mCondition, &mMutex, &deadline) == ETIMEDOUT;
        taken = TakeOne();
        if (timedOut)
            break;
    }
    mWaiters.fetch_sub(1, std::memory_order_relaxed);
    pthread_mutex_unlock(&mMutex);
    return taken;
}

bool Semaphore::Release(int32_t count)
{
    if (count <= 0)
        return false;
    int64_t current = mCount.load(std::memory_order_relaxed);
    do
    {
        if (current + count > mMaximum)
            return false;
    } while (
        !mCount.compare_exchange_weak(current, current + count, std::memory_order_seq_cst, std::memory_order_relaxed));
    if (mWaiters.load(std::memory_order_seq_cst) == 0)
        return true;
    // Under the lock: a waiter that counted itself is either still before its look at the count
    // (and will see it) or asleep on the condition.
    pthread_mutex_lock(&mMutex);
    if (count == 1)
        pthread_cond_signal(&mCondition);
    else
        pthread_cond_broadcast(&mCondition);
    pthread_mutex_unlock(&mMutex);
    return true;
}

} // namespace os
