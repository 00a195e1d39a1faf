#pragma once

// The asynchronous load queue as the synchronous load sees it: while a queue is installed, a load
// of a record with a pending request first lets the queue finish that request (raised to the
// front, the caller blocking until it is done), so the record is never read twice. Until the
// asynchronous loader exists no queue is installed and records carry no requests.

class HandleObjectInfo;

class AsyncLoadQueue
{
public:
    // The installed queue, or null.
    static AsyncLoadQueue* Get();
    // Installs the queue (null removes it); the caller keeps ownership.
    static void Install(AsyncLoadQueue* pQueue);

    virtual ~AsyncLoadQueue() = default;
    // Finishes the record's pending request now; nothing when the record has none.
    virtual void FinishNow(HandleObjectInfo& record) = 0;
};
