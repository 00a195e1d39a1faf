#include "resources/AsyncLoadQueue.h"

#include "resources/async/AsyncLoadHooks.h"
#include "resources/async/AsyncLoadQueueState.h"
#include "resources/async/AsyncLoadRequest.h"

#include <atomic>
#include <new>

namespace
{
std::atomic<AsyncLoadQueue*> gQueue{nullptr};
// The queue made by Create (Install may put another one in front of it).
AsyncLoadQueue* gOwnQueue = nullptr;
} // namespace

AsyncLoadQueue* AsyncLoadQueue::Get()
{
    return gQueue.load(std::memory_order_acquire);
}

void AsyncLoadQueue::Install(AsyncLoadQueue* pQueue)
{
    gQueue.store(pQueue, std::memory_order_release);
}

bool AsyncLoadQueue::Create()
{
    if (gOwnQueue != nullptr || Get() != nullptr)
    {
        if (Get() == nullptr)
            Install(gOwnQueue);
        return true;
    }
    gOwnQueue = new (std::nothrow) AsyncLoadQueue();
    if (gOwnQueue == nullptr || gOwnQueue->mpState == nullptr)
    {
        delete gOwnQueue;
        gOwnQueue = nullptr;
        return false;
    }
    Install(gOwnQueue);
    return true;
}

void AsyncLoadQueue::Shutdown()
{
    AsyncLoadQueue* queue = gOwnQueue;
    if (queue == nullptr)
        return;
    if (Get() == queue)
        Install(nullptr);
    gOwnQueue = nullptr;
    delete queue;
}

AsyncLoadQueue::AsyncLoadQueue() : mpState(new (std::nothrow) AsyncLoadQueueState())
{
    if (mpState != nullptr)
        mpState->mLock.Initialize();
}

AsyncLoadQueue::~AsyncLoadQueue()
{
    if (mpState == nullptr)
        return;
    DiscardAll();
    mpState->mLock.Delete();
    delete mpState;
}

AsyncLoadHooks& GetAsyncLoadHooks()
{
    static AsyncLoadHooks hooks;
    return hooks;
}

int64_t AsyncLoadQueue::GetPendingCount() const
{
    AsyncLoadQueueLock lock(*mpState);
    return mpState->mPendingCount;
}

int32_t AsyncLoadQueue::GetReadyCount() const
{
    return mpState->mReadyCount.load(std::memory_order_acquire);
}

AsyncLoadRequest* AsyncLoadQueue::GetNextReady() const
{
    AsyncLoadQueueLock lock(*mpState);
    return mpState->mpNextReady;
}
