#include "core/jobs/JobCounter.h"

#include <thread>

#include "core/Assert.h"
#include "core/thread/ScopedLock.h"

JobCounter::JobCounter() : mEvent(EventPool::Acquire())
{
    EventPool::Signal(mEvent);
}

JobCounter::~JobCounter()
{
    Wait();
    EventPool::Release(mEvent);
}

void JobCounter::Begin()
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    if (mCount.fetch_add(1, std::memory_order_acq_rel) == 0)
        EventPool::Reset(mEvent);
}

void JobCounter::End(bool success)
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    const int32_t count = mCount.load(std::memory_order_acquire);
    ENGINE_ASSERT(count > 0);
    if (count <= 0)
        return;
    if (!success)
        mFailures.fetch_add(1, std::memory_order_acq_rel);
    mCount.store(count - 1, std::memory_order_release);
    if (count == 1)
        EventPool::Signal(mEvent);
}

bool JobCounter::Wait()
{
    for (;;)
    {
        if (mEvent.IsValid())
            EventPool::Wait(mEvent);
        else
            std::this_thread::yield(); // the pool had no event to sleep on
        mLock.Enter();
        ScopedLock guard(&mLock);
        if (mCount.load(std::memory_order_acquire) <= 0)
            return mFailures.load(std::memory_order_acquire) == 0;
    }
}
