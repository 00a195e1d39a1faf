#pragma once

// The asynchronous load queue: loads resource objects in the background. A request names a
// record; a job opens the record's data, creates the object and runs the first serialisation pass
// on a worker; the main thread then finishes read objects in UpdateAsyncLoads (second pass, attach)
// within a per-frame budget. Resources queued while another one is being read become its children
// and are finished first. A synchronous load of a record with a pending request first lets the
// queue finish that request (FinishNow), so the record is never read twice.
//
// One queue runs per engine (Create / Shutdown); Get answers it. Queueing works from any thread;
// finishing, waiting and shutdown run on the main thread. Without a job scheduler the reading step
// runs on the queueing thread.

#include "core/object/Ptr.h"
#include "meta/MetaFwd.h"

#include <cstdint>
#include <vector>

class HandleBase;
class HandleObjectInfo;
class MetaStream;
class ResourceAddress;
class AsyncLoadRequest;
struct AsyncLoadQueueState;

// The handles queued by one preload, with the clock its times count on: times are offsets from
// mTimeBase, and mClockId becomes the request index of the queued records.
struct AsyncPreloadList
{
    int32_t mClockId = 0;
    float mTimeBase = 0.0f;
    std::vector<HandleBase> mHandles;
};

class AsyncLoadQueue
{
public:
    // The installed queue, or null.
    static AsyncLoadQueue* Get();
    // Installs the queue (null removes it); the caller keeps ownership.
    static void Install(AsyncLoadQueue* pQueue);
    // Makes and installs the engine's queue (nothing when one is installed); false when out of
    // memory.
    static bool Create();
    // Waits for the requests in flight (50 ms steps), discards what they read without attaching
    // it, and destroys the engine's queue.
    static void Shutdown();

    AsyncLoadQueue();
    virtual ~AsyncLoadQueue();
    AsyncLoadQueue(const AsyncLoadQueue&) = delete;
    AsyncLoadQueue& operator=(const AsyncLoadQueue&) = delete;

    // Raises the record's pending request to the front and blocks until it is finished; nothing
    // when the record has none.
    virtual void FinishNow(HandleObjectInfo& record);

    // Not null, no object, not failed, not a cache record, not the empty record.
    static bool CanQueue(const HandleObjectInfo* pRecord);
    // Queues the record at game time + timeOffset, with the deadline game time + deadlineOffset
    // (none for -1). Types that are missing or never load asynchronously are refused. When nothing
    // is queued but the record has its object, the record is touched and the request noted.
    bool QueueHandle(HandleObjectInfo* pRecord, int32_t priority, float timeOffset, float deadlineOffset,
                     int32_t batchCount);
    bool QueueHandleCopy(const HandleBase& handle, int32_t priority, float timeOffset, float deadlineOffset,
                         int32_t batchCount);
    // A preload package's entry: offsets count from the list's time base on its clock. Sound data
    // and sound events go to the sound system's preload hooks unless skipSound; other types that
    // never load asynchronously are ignored; the rest is found or created, added to the list and
    // queued.
    bool QueuePreloadResource(AsyncPreloadList& list, const ResourceAddress& address, MetaClassDescription* pType,
                              int32_t priority, float timeOffset, float deadlineOffset, int32_t batchCount,
                              bool skipSound, bool soundOption);
    // Nothing: the preload code calls it after queueing a package.
    void Kick() {}
    // Blocks the main thread until every listed record's pending request is finished.
    void WaitForHandles(const std::vector<HandleBase>& handles);
    // Queues the record from inside a read on a loader thread: the request that the meta stream is
    // reading (if any) becomes its parent; priority -1, no time, no deadline.
    bool QueueStream(MetaStream* pStream, HandleObjectInfo* pRecord);
    // A handle read from pStream names pRecord: when the calling thread is reading pStream for a
    // queued load, the record is queued as that load's child (QueueStream on the load's queue), so
    // what a resource refers to finishes before it. Records of types that never load
    // asynchronously are left alone. False when nothing was queued.
    static bool QueueReadReference(MetaStream* pStream, HandleObjectInfo* pRecord);

    // Finishes ready requests (main thread): at least one per call, all that are due within a
    // second, and about a twentieth of the ready count per second of slack for later ones.
    void UpdateAsyncLoads();
    // The per-frame budget test: false when the request, due later, may wait for the next frame
    // after `finished` requests in this call.
    bool IsWithinBudget(const AsyncLoadRequest* pRequest, int32_t finished) const;

    // Counts, for tools and tests.
    int64_t GetPendingCount() const;
    int32_t GetReadyCount() const;
    AsyncLoadRequest* GetNextReady() const;

    AsyncLoadQueueState* mpState;

private:
    // Waits for the requests in flight, then frees every request without attaching its object.
    void DiscardAll();
};

// The common queueing step: true when the record was accepted (a new request or a merge into its
// pending one). pParent: the request being read that refers to the record, or null.
bool QueueAsyncLoad(AsyncLoadQueue* pQueue, AsyncLoadRequest* pParent, HandleObjectInfo* pRecord, int32_t priority,
                    float time, float deadline, int32_t batchCount, int32_t requestIndex);
void UpdateAsyncLoads(AsyncLoadQueue* pQueue);
