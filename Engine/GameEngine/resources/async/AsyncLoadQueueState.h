#pragma once

// The queue's shared state: counts, the held next-ready request and the ready heap, all guarded by
// mLock (recursive), which also guards every request's links, priority and time.

#include "os/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <vector>

class AsyncLoadRequest;

struct AsyncLoadQueueState
{
    CriticalSection mLock;
    int64_t mPendingCount = 0;
    AsyncLoadRequest* mpNextReady = nullptr;
    std::atomic<int32_t> mReadyCount{0};
    std::vector<AsyncLoadRequest*> mReadyHeap;
    // Every request with a record, so that shutdown can free those whose job never ran.
    std::set<AsyncLoadRequest*> mLive;
    uint64_t mSequence = 0;
};

// Locks the queue for a scope.
class AsyncLoadQueueLock
{
public:
    explicit AsyncLoadQueueLock(AsyncLoadQueueState& state) : mState(state) { mState.mLock.Enter(); }
    ~AsyncLoadQueueLock() { mState.mLock.Leave(); }
    AsyncLoadQueueLock(const AsyncLoadQueueLock&) = delete;
    AsyncLoadQueueLock& operator=(const AsyncLoadQueueLock&) = delete;

private:
    AsyncLoadQueueState& mState;
};

// Ready list operations (under the lock): MakeReady counts the request out of the pending and into
// the ready requests and holds it as next when none is held, else heaps it on its time; PopReady
// takes the held one away and holds the heap's earliest.
void AsyncLoadMakeReady(AsyncLoadQueueState& state, AsyncLoadRequest* pRequest);
void AsyncLoadPopReady(AsyncLoadQueueState& state);
// Adds dependent to the request's dependents (raising its wait count when newly added).
void AsyncLoadAddDependent(AsyncLoadRequest* pRequest, AsyncLoadRequest* pDependent);
// Lowers the dependent's wait count; at 0 it becomes ready (under the lock when takeLock).
void AsyncLoadReleaseDependent(AsyncLoadQueueState& state, AsyncLoadRequest* pDependent, bool takeLock);
void AsyncLoadReleaseDependents(AsyncLoadQueueState& state, AsyncLoadRequest* pRequest);
// Frees the request's parts and the request; clears the record's link and drops its reference.
void AsyncLoadFreeRequest(AsyncLoadQueueState& state, AsyncLoadRequest* pRequest);
