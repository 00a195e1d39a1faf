#include "resources/async/AsyncLoadQueueState.h"

#include "resources/HandleObjectInfo.h"
#include "resources/async/AsyncLoadRequest.h"

#include <new>

// The ready heap is a binary min-heap on mTime. A request moves up only while strictly earlier
// than its parent and down only while strictly later than the earlier child (the left one on equal
// times), so requests of equal times keep their arrival order as far as a heap can.

void AsyncLoadMakeReady(AsyncLoadQueueState& state, AsyncLoadRequest* pRequest)
{
    --state.mPendingCount;
    state.mReadyCount.fetch_add(1, std::memory_order_acq_rel);
    // The held request is never displaced: a request made ready earlier is finished first.
    if (state.mpNextReady == nullptr)
    {
        state.mpNextReady = pRequest;
        return;
    }
    std::vector<AsyncLoadRequest*>& heap = state.mReadyHeap;
    heap.push_back(pRequest);
    size_t index = heap.size() - 1;
    while (index > 0)
    {
        const size_t parent = (index - 1) / 2;
        if (!(heap[index]->mTime < heap[parent]->mTime))
            break;
        std::swap(heap[index], heap[parent]);
        index = parent;
    }
}

void AsyncLoadPopReady(AsyncLoadQueueState& state)
{
    state.mReadyCount.fetch_sub(1, std::memory_order_acq_rel);
    std::vector<AsyncLoadRequest*>& heap = state.mReadyHeap;
    if (heap.empty())
    {
        state.mpNextReady = nullptr;
        return;
    }
    state.mpNextReady = heap.front();
    heap.front() = heap.back();
    heap.pop_back();
    size_t index = 0;
    for (;;)
    {
        const size_t left = index * 2 + 1;
        if (left >= heap.size())
            break;
        size_t child = left;
        if (left + 1 < heap.size() && heap[left + 1]->mTime < heap[left]->mTime)
            child = left + 1;
        if (!(heap[index]->mTime > heap[child]->mTime))
            break;
        std::swap(heap[index], heap[child]);
        index = child;
    }
}

void AsyncLoadAddDependent(AsyncLoadRequest* pRequest, AsyncLoadRequest* pDependent)
{
    if (pRequest->mpDependents == nullptr)
    {
        pRequest->mpDependents = new (std::nothrow) Set<AsyncLoadRequest*>();
        if (pRequest->mpDependents == nullptr)
            return;
    }
    if (pRequest->mpDependents->insert(pDependent).second)
        pDependent->mWaitCount.fetch_add(1, std::memory_order_acq_rel);
}

void AsyncLoadReleaseDependent(AsyncLoadQueueState& state, AsyncLoadRequest* pDependent, bool takeLock)
{
    if (pDependent->mWaitCount.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        return;
    if (!takeLock)
    {
        AsyncLoadMakeReady(state, pDependent);
        return;
    }
    AsyncLoadQueueLock lock(state);
    AsyncLoadMakeReady(state, pDependent);
}

void AsyncLoadReleaseDependents(AsyncLoadQueueState& state, AsyncLoadRequest* pRequest)
{
    Set<AsyncLoadRequest*>* dependents = pRequest->mpDependents;
    pRequest->mpDependents = nullptr;
    if (dependents == nullptr)
        return;
    for (AsyncLoadRequest* dependent : *dependents)
        AsyncLoadReleaseDependent(state, dependent, false);
    delete dependents;
}

void AsyncLoadFreeRequest(AsyncLoadQueueState& state, AsyncLoadRequest* pRequest)
{
    state.mLive.erase(pRequest);
    delete pRequest->mpDependents;
    pRequest->mpDependents = nullptr;
    HandleObjectInfo* record = pRequest->mpHandleObjectInfo;
    delete pRequest;
    if (record != nullptr)
    {
        record->mpAsyncRequest = nullptr;
        record->ModifyRefCount(-1);
    }
}
