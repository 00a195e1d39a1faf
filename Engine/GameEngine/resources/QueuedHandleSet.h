#pragma once

// The handles in use by the actions of a main-thread action queue, by record: a handle-free
// condition waits until its handle has left the set of its queue. Any thread; one lock.

class HandleBase;
class MTQueuedActionQueue;

class QueuedHandleSet
{
public:
    static void Add(const MTQueuedActionQueue* pQueue, const HandleBase& handle);
    static void Remove(const MTQueuedActionQueue* pQueue, const HandleBase& handle);
    static bool Has(const MTQueuedActionQueue* pQueue, const HandleBase& handle);
};
