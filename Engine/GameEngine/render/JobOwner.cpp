#include "render/JobOwner.h"

#include "core/jobs/Job.h"
#include "core/jobs/JobScheduler.h"
#include "core/thread/ScopedLock.h"

#include <thread>

namespace
{
// Whether every job of the handle has finished, and their highest state. Read from the jobs
// themselves so that an owner can be completed and released after the scheduler has gone.
bool HandleFinished(const JobHandleBase& handle, int32_t& state)
{
    state = eJobState_Success;
    Job* const* jobs = handle.GetJobs();
    const int32_t count = handle.GetJobCount();
    for (int32_t i = 0; i < count; ++i)
    {
        if (!jobs[i]->IsFinished())
            return false;
        if (jobs[i]->GetState() > state)
            state = jobs[i]->GetState();
    }
    return true;
}
} // namespace

void JobOwnerBase::AssignJob(const JobHandleBase& handle)
{
    AssignJob(handle, nullptr, nullptr);
}

void JobOwnerBase::AssignJob(const JobHandleBase& handle, void (*afterCompletion)(void* data), void* data)
{
    {
        mLock.Enter();
        ScopedLock guard(&mLock);
        mHandle = handle;
        if (mHandle.IsEmpty())
        {
            mHandle.Release();
            mStatus.store(eJobState_Success, std::memory_order_release);
            mPending.store(0, std::memory_order_release);
            mpAfterCompletion = nullptr;
            mpAfterCompletionData = nullptr;
        }
        else
        {
            mStatus.store(eJobState_Pending, std::memory_order_release);
            mPending.store(1, std::memory_order_release);
            mpAfterCompletion = afterCompletion;
            mpAfterCompletionData = data;
        }
    }
    if (handle.IsEmpty())
    {
        if (afterCompletion != nullptr)
            afterCompletion(data);
        return;
    }
    JobScheduler* scheduler = JobScheduler::Get();
    if (scheduler == nullptr)
        return; // completed by the next Wait, AcquireHandle or Finish once the job has finished
    mCallbacksInFlight.fetch_add(1, std::memory_order_acq_rel);
    // The callback may run at once on this thread when the job has already finished.
    scheduler->OnCompletion(handle, &JobOwnerBase::OnCompletionCallback, this);
}

Job* JobOwnerBase::OnCompletionCallback(void* userData, int32_t /*state*/)
{
    auto* owner = static_cast<JobOwnerBase*>(userData);
    owner->Finish();
    void (*afterCompletion)(void*) = nullptr;
    void* data = nullptr;
    {
        owner->mLock.Enter();
        ScopedLock guard(&owner->mLock);
        afterCompletion = owner->mpAfterCompletion;
        data = owner->mpAfterCompletionData;
        owner->mpAfterCompletion = nullptr;
        owner->mpAfterCompletionData = nullptr;
    }
    // The owner may be destroyed as soon as this count drops: nothing touches it afterwards.
    owner->mCallbacksInFlight.fetch_sub(1, std::memory_order_acq_rel);
    if (afterCompletion != nullptr)
        afterCompletion(data);
    return nullptr;
}

int32_t JobOwnerBase::Finish()
{
    // Nothing pending is final until the next AssignJob: answered without the lock, which owners
    // that never had a job (most of a shader pack's programs, when the cache goes) would otherwise
    // take and leave for nothing.
    if (IsIdle())
        return 0;
    mLock.Enter();
    ScopedLock guard(&mLock);
    if (mPending.load(std::memory_order_acquire) <= 0)
        return 0;
    int32_t state = eJobState_Success;
    if (!HandleFinished(mHandle, state))
        return 1;
    mStatus.store(state, std::memory_order_release);
    mHandle.Release();
    mPending.store(0, std::memory_order_release);
    return 0;
}

JobHandleBase JobOwnerBase::AcquireHandle()
{
    if (Finish() == 0)
        return JobHandleBase();
    mLock.Enter();
    ScopedLock guard(&mLock);
    return mPending.load(std::memory_order_acquire) > 0 ? mHandle : JobHandleBase();
}

int32_t JobOwnerBase::Wait()
{
    JobHandleBase handle = AcquireHandle();
    if (!handle.IsEmpty())
    {
        if (JobScheduler* scheduler = JobScheduler::Get())
            scheduler->Wait(handle);
        else
        {
            int32_t state = 0;
            while (!HandleFinished(handle, state))
                std::this_thread::yield();
        }
        Finish();
    }
    return GetStatus();
}

JobHandleBase JobOwnerBase::ChainJob(Job* job)
{
    JobScheduler* scheduler = JobScheduler::Get();
    if (job == nullptr || scheduler == nullptr)
        return JobHandleBase();
    return scheduler->EnqueueJob(AcquireHandle(), job);
}

JobHandleBase JobOwnerBase::RaisePriority(int32_t priority, float deadline)
{
    JobHandleBase handle = AcquireHandle();
    JobScheduler* scheduler = JobScheduler::Get();
    if (!handle.IsEmpty() && scheduler != nullptr)
        scheduler->RaisePriority(handle, priority, deadline);
    return handle;
}

void JobOwnerBase::ReleaseJob()
{
    Wait();
    // Callbacks of this owner's jobs run right after the jobs finish, on the finishing thread.
    while (mCallbacksInFlight.load(std::memory_order_acquire) > 0)
        std::this_thread::yield();
    // An idle owner holds no handle: AssignJob keeps none when nothing is pending and Finish drops
    // it when the pending count goes to 0.
    if (IsIdle())
        return;
    mLock.Enter();
    ScopedLock guard(&mLock);
    mHandle.Release();
}
