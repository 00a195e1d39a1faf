#pragma once

#include "core/jobs/JobHandleBase.h"
#include "core/memory/ObjectPool.h"

#include <atomic>
#include <cstdint>

class Job;
class JobWorker;
struct JobWaitCounter;

// Ordering key of a job: higher sortPriority first, then the earlier deadline (game-clock seconds),
// then the smaller sequence.
struct JobKey
{
    int32_t sortPriority = 0;
    float deadline = 0.0f;
    uint64_t sequence = 0;
};

// True when a runs strictly before b. Inline: the queues compare on every push and pop.
inline bool CompareJobKey(const JobKey& a, const JobKey& b)
{
    if (a.sortPriority != b.sortPriority)
        return a.sortPriority > b.sortPriority;
    // A deadline that is not a number compares unequal to everything; fall through to the sequence.
    if (a.deadline < b.deadline)
        return true;
    if (a.deadline > b.deadline)
        return false;
    return a.sequence < b.sequence;
}
inline bool CompareJob(const Job* a, const Job* b);

// Called by the thread that counts a waiter down to 0, with the state of the job that finished
// last; may return a job to schedule.
using JobWaitCallback = Job* (*)(void* userData, int32_t state);

struct JobWaitNode
{
    JobWaitCounter* counter = nullptr;
    JobWaitNode* next = nullptr;
};

struct JobWaitCounter
{
    std::atomic<int32_t> pending{0};
    JobWaitCallback callback = nullptr;
    void* userData = nullptr;
    JobWaitNode* nodes = nullptr; // a node array owned by the counter, or null
    bool freeSelf = false;        // the counter was allocated on its own and goes with its nodes
};

// Index of a node in the intrusive heap that holds it; -1 when in none.
struct PriorityQueueNode
{
    int64_t heapPosition = -1;
};

enum JobFlag : uint32_t
{
    eJobFlag_IO = 1,
    eJobFlag_Device = 2,
    eJobFlag_KeepDependency = 4,
    eJobFlag_StoreDependency = 8,
    eJobFlag_NotCounted = 16,
    eJobFlag_DeviceDependency = 32,
};

enum JobStatus : uint32_t
{
    eJobStatus_Cancelled = 4,
    eJobStatus_Queued = 8,
    eJobStatus_Taken = 0x10,
};

// A job's state: pending until it finishes, then one of the others. Where several jobs are waited
// for together, the highest state among them is the outcome.
enum JobState : int32_t
{
    eJobState_Pending = -1,
    eJobState_Success = 0,
    eJobState_NotRun = 1,
    eJobState_Failed = 2,
    eJobState_OutOfMemory = 3,
};

// A unit of work for the job scheduler. References: the low 32 bits count handle references, the
// high 32 bits hold the scheduler's own unit until the job has finished (a 64-bit word, so that a
// large number of handles can never carry into the scheduler's unit).
class Job : public PriorityQueueNode
{
public:
    static constexpr uint64_t kSchedulerUnit = uint64_t(1) << 32;
    static constexpr uint64_t kHandleMask = kSchedulerUnit - 1;

    // eJobState_Pending, dependency none, key {0, game clock, 0}, one handle reference and the
    // scheduler's unit.
    explicit Job(uint32_t flags = 0, int32_t priorityClass = 1);
    // The same with the given key (the game clock is not read).
    Job(uint32_t flags, int32_t priorityClass, const JobKey& jobKey);
    virtual ~Job();

    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Does the work and sets the state; returns null or a job to run next when finished, or this job
    // itself when it has not finished and must be scheduled again. worker is null off the workers.
    virtual Job* Execute(JobWorker* worker) = 0;
    virtual void* GetResult() = 0;

    // One more handle reference; false (nothing changed) when the count is saturated.
    bool AddRef();
    void ModifyRefCount(int64_t delta);
    // Drops one handle reference; the last reference destroys the job.
    void Release();

    bool IsFinished() const { return (completion.load(std::memory_order_acquire) & 1) != 0; }
    int32_t GetState() const { return state.load(std::memory_order_acquire); }
    void SetState(int32_t value) { state.store(value, std::memory_order_release); }

    // The words that the thread running a job and a thread adding work after it both change, side
    // by side so that they share one cache line.
    std::atomic<int32_t> state{eJobState_Pending};
    std::atomic<uint32_t> status{0};
    std::atomic<uint64_t> references{kSchedulerUnit + 1};
    std::atomic<uint64_t> completion{0};
    uint32_t flags = 0;
    int32_t priorityClass = 1;
    JobHandleBase dependency = JobHandleBase::NoJob(JobHandleBase::kNoDependency);
    JobKey key;
    JobWaitNode inlineNode;
    JobWaitCounter waitCounter;
    Job* injectNext = nullptr; // link in the scheduler's list of jobs not yet queued
};

inline bool CompareJob(const Job* a, const Job* b)
{
    return CompareJobKey(a->key, b->key);
}

using JobFunction = void (*)(void* data);

// Runs function(data); eJobState_Success; no result. Made and freed once per enqueued function,
// often on different threads: from the pools, whose per-thread lists make that cheap.
class GenericJob : public Job
{
public:
    static void* operator new(size_t size) noexcept
    {
        return GetPoolForSize<sizeof(GenericJob)>()->Allocate(size, "GenericJob");
    }
    static void operator delete(void* block) noexcept
    {
        if (block != nullptr)
            GetPoolForSize<sizeof(GenericJob)>()->Free(block);
    }

    GenericJob(JobFunction function, void* data, uint32_t flags = 0, int32_t priorityClass = 1)
        : Job(flags, priorityClass), mFunction(function), mData(data)
    {
    }
    GenericJob(JobFunction function, void* data, uint32_t flags, int32_t priorityClass, const JobKey& jobKey)
        : Job(flags, priorityClass, jobKey), mFunction(function), mData(data)
    {
    }
    Job* Execute(JobWorker* worker) override;
    void* GetResult() override { return nullptr; }

private:
    JobFunction mFunction;
    void* mData;
};
static_assert(sizeof(GenericJob) <= 768, "GenericJob fits a size-class pool");
