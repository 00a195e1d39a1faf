#pragma once

#include "core/jobs/Job.h"
#include "core/jobs/JobHandleBase.h"

#include <cstdint>

class Thread;

// Runs Jobs on worker groups: three priority classes with their own limits of jobs running at once,
// ordering keys, dependencies and continuations, and separate limits for I/O and device jobs. One
// scheduler exists per engine run (Create / Destroy); Get returns it, null outside the run.
class JobScheduler
{
public:
    // Bytes of each worker's thread scratch: a particle view's draw records of 100,000 particles
    // (1.2 MB) fit with room to spare.
    static constexpr int32_t kWorkerScratchSize = 4 * 1024 * 1024;

    // Makes the scheduler (nothing when it exists). groupCount 0 takes the count from the platform's
    // device information (the configured count when above 0, else the processor count); a positive
    // value is used as the configured count. False when it could not be made.
    static bool Create(int32_t groupCount = 0);
    // Cancels the jobs still queued (eJobState_NotRun, their waiters released), wakes and joins the
    // workers.
    static void Destroy();
    static JobScheduler* Get();

    // Wraps function(data) in a GenericJob and enqueues it; an empty handle when out of memory.
    JobHandleBase EnqueueFunction(JobFunction function, void* data, int32_t priorityClass, const JobKey& key,
                                  uint32_t flags);
    // The same, run after every job of dependency; finished with eJobState_NotRun without running
    // when one of them finished with a state above eJobState_Success.
    JobHandleBase EnqueueFunctionAfter(const JobHandleBase& dependency, JobFunction function, void* data,
                                       int32_t priorityClass, const JobKey& key, uint32_t flags);
    // Enqueues a prepared job after the jobs of dependency, whatever their states. The scheduler
    // takes over the creator's reference: the returned handle holds it.
    JobHandleBase EnqueueJob(const JobHandleBase& dependency, Job* job);

    // Blocks until every job of the handle has finished; the highest state among them
    // (eJobState_Success for none).
    // On a worker thread the worker gives its slot up while it waits (it is found when not given).
    int32_t Wait(const JobHandleBase& handle, JobWorker* worker = nullptr);
    bool IsComplete(const JobHandleBase& handle) const;
    // Highest state among the finished jobs, from eJobState_Success.
    int32_t GetState(const JobHandleBase& handle) const;
    // Job::GetResult when the handle holds exactly one job, else null.
    void* GetResult(const JobHandleBase& handle) const;
    // Raises the sort priority and brings the deadline forward of every queued job of the handle,
    // and of the dependencies of those still waiting for them.
    void RaisePriority(const JobHandleBase& handle, int32_t sortPriority, float deadline);
    // Calls callback(userData, highest state) once every job has finished: true when a finishing
    // thread will call it later, false when it was called at once on this thread.
    bool OnCompletion(const JobHandleBase& handle, JobWaitCallback callback, void* userData);
    // Runs the job on the calling thread when a slot of its class is free, otherwise waits for it.
    int32_t ExecuteJobNow(Job* job, JobWorker* worker = nullptr);
    // Finishes a job that the scheduler does not run (a trigger), with eJobState_NotRun.
    void SignalJob(Job* job);
    // Runs device-queue jobs whose sort priority is at least minimumSortPriority on the calling
    // thread, count of them (0: until none is eligible); true when it stopped because none was.
    bool RunQueuedJobs(int32_t count, int32_t minimumSortPriority);
    // On a thread that is not a worker: takes the best queued job of the class (neither I/O nor
    // device work) and runs it here, beside the class's workers; false when none was queued or the
    // class is paused. A thread waiting for work it queued helps with it this way instead of
    // sleeping.
    bool RunOneQueuedJob(int32_t priorityClass);
    // Nested pause of one class: when the first pause returns, every running slot of the class
    // (other than the caller's own, on a worker of that class) holds a parked pause job.
    void PausePriority(int32_t priorityClass);
    void ResumePriority(int32_t priorityClass);
    // deviceLimit = min(max(n, 1), groupCount).
    void SetSecondaryJobLimit(int32_t n);
    // The already-finished job whose state is index (eJobState_Success to eJobState_OutOfMemory),
    // with one reference for the caller.
    Job* GetStaticJob(int32_t index);

    // Configuration, for tools and tests.
    int32_t GetGroupCount() const;
    int32_t GetWorkersPerGroup() const;
    int32_t GetLimit(int32_t priorityClass) const;
    int32_t GetLaneOfClass(int32_t priorityClass) const;
    int32_t GetIOLimit() const;
    int32_t GetDeviceLimit() const;
    // The thread of a group's worker, null when that worker has none.
    Thread* GetWorkerThread(int32_t group, int32_t worker) const;

    struct State;

private:
    explicit JobScheduler(int32_t groupCount);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    State* mState;
};
