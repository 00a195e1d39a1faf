#pragma once

#include <cstdint>

struct WorkItem;

using WorkItemFunction = void (*)(void* data);

// Work items collected by a caller and handed to a pool at once (the caller owns it).
struct ThreadPoolBatch
{
    int32_t count = 0;
    WorkItem* head = nullptr;
    WorkItem* tail = nullptr;
};

// Runs plain blocking work items on a few dedicated threads, first in first out, for work that may
// block for long and must not occupy job-scheduler workers.
class ThreadPool
{
public:
    virtual ~ThreadPool() = default;
    virtual int32_t GetIdleThreadCount() = 0;
    virtual int32_t GetPriority() = 0;
    virtual int32_t GetThreadCount() = 0;
    virtual bool SetPriority(int32_t priority) = 0;
    // Starts threads until count exist (never stops any); true.
    virtual bool SetThreadCount(int32_t count, uint32_t threadFlags) = 0;
    virtual void SetThreadScratchSize(int32_t bytes) = 0;
    // Appends an item to the caller's batch; takes no lock and wakes nobody. False without memory.
    virtual bool AddToBatch(ThreadPoolBatch& batch, WorkItemFunction function, void* data) = 0;
    // Appends an item to the work queue and wakes one worker. False without memory.
    virtual bool QueueWorkItem(WorkItemFunction function, void* data) = 0;
    // Moves every item of the batch, in order, to the work queue under one lock; the batch is empty after.
    virtual void SubmitBatch(ThreadPoolBatch& batch) = 0;
    // Nested pause: when the first pause returns every worker has finished its item and is parked.
    // Not to be called from a pool thread.
    virtual void Pause() = 0;
    virtual void Resume() = 0;

    // The process-wide table of pools; entry 0 is the "HTTP" pool. Null when absent.
    static ThreadPool* Get(int32_t index);
    static void Set(int32_t index, ThreadPool* pool);
};

// Makes the "HTTP" pool (two threads, 16384 scratch bytes each) unless it exists.
void CreateHttpThreadPool();
// Destroys pool 0 (its queued items run first) and clears the entry.
void DestroyHttpThreadPool();
