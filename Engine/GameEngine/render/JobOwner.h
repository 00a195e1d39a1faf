#pragma once

// The creation state of an object built by a background job (GPU buffers, vertex states, effect
// programs): the job, whether it is still pending, and the job's outcome once it has finished.
//
// Each assigned job is completed exactly once, by whichever comes first: the completion callback on
// the finishing thread, or a thread that waits for the job or asks for its handle. The handle is
// guarded by a small lock; the counters are atomic so that IsIdle, IsDone and GetStatus need none.
// Destroying an owner (ReleaseJob) waits for its job and for every completion callback still to
// run, since those callbacks are handed the owner.

#include "core/jobs/JobHandleBase.h"
#include "os/CriticalSection.h"

#include <atomic>
#include <cstdint>

class Job;

class JobOwnerBase
{
public:
    JobOwnerBase() = default;
    ~JobOwnerBase() { ReleaseJob(); }

    JobOwnerBase(const JobOwnerBase&) = delete;
    JobOwnerBase& operator=(const JobOwnerBase&) = delete;

    // Makes the owner wait for the handle's jobs: status -1 and pending until they finish, when the
    // status becomes their highest state. An empty handle is a job that finished with success.
    void AssignJob(const JobHandleBase& handle);
    // The same, then calls afterCompletion(data) once the job has completed and the owner holds its
    // outcome: on the finishing thread, or at once for an empty handle. The owner is no longer
    // touched when it is called, so it may drop the last reference to the object owning it. Without
    // a job scheduler nothing calls it.
    void AssignJob(const JobHandleBase& handle, void (*afterCompletion)(void* data), void* data);
    // Finished and finished with success.
    bool IsDone() const { return IsIdle() && GetStatus() == 0; }
    // Waits for the job and for the completion callbacks still to run, then drops the handle.
    void ReleaseJob();

    // Finished, successfully or not.
    bool IsIdle() const { return mPending.load(std::memory_order_acquire) <= 0; }
    // -1 while a job is pending, else the job's final state (0 = success).
    int32_t GetStatus() const { return mStatus.load(std::memory_order_acquire); }

    // The completion step: when the pending job has finished, stores its state and empties the
    // handle. Does nothing while the job runs or when it was already completed.
    void OnJobComplete() { Finish(); }
    // The same, returning the pending count afterwards (0 or 1).
    int32_t Finish();

    // A copy of the pending job's handle (the owner keeps its own); empty when no job is pending.
    JobHandleBase AcquireHandle();
    // Waits for the pending job, completes it and returns the status.
    int32_t Wait();
    // Runs job after the pending one, or at once when none is pending; the new job's handle (the
    // scheduler takes over the caller's reference). Empty without a scheduler.
    JobHandleBase ChainJob(Job* job);
    // Raises the sort priority and deadline of the pending job; its handle (empty when none).
    JobHandleBase RaisePriority(int32_t priority, float deadline);

private:
    static Job* OnCompletionCallback(void* userData, int32_t state);

    std::atomic<int32_t> mPending{0};
    std::atomic<int32_t> mStatus{0};
    // Completion callbacks registered and not yet returned.
    std::atomic<int32_t> mCallbacksInFlight{0};
    // The call after the completion step of the assigned job, read by its completion callback.
    void (*mpAfterCompletion)(void* data) = nullptr;
    void* mpAfterCompletionData = nullptr;
    CriticalSection mLock;
    JobHandleBase mHandle;
};

// The typed form used as a base of the objects that jobs build.
template <class T>
class JobOwner : public JobOwnerBase
{
};
