#include "core/jobs/JobSchedulerState.h"

#include <new>

using namespace JobSchedulerDetail;

// --- Pausing a class ------------------------------------------------------------------------------

PauseJob::PauseJob(JobPauseState* pause, int32_t jobClass) : Job(eJobFlag_NotCounted, jobClass), mPause(pause)
{
    key = JobKey{1, 0.0f, 0};
}

Job* PauseJob::Execute(JobWorker*)
{
    if (mPause->pending.fetch_sub(1, std::memory_order_acq_rel) == 1)
        mPause->allPaused.Set();
    mPause->resume.Wait();
    SetState(eJobState_Success);
    return nullptr;
}

void JobScheduler::PausePriority(int32_t priorityClass)
{
    if (priorityClass < 0 || priorityClass >= kClassCount)
        return;
    State& s = *mState;
    JobPauseState& pause = s.pauses[priorityClass];
    s.lock.Enter();
    const bool first = pause.depth++ == 0;
    // A worker of this class pausing it keeps its own slot: one pause job fewer is needed, and
    // waiting for a pause job to take that slot would never end.
    JobWorker* self = tCurrentWorker;
    const bool ownSlot = self != nullptr && self->job != nullptr && self->jobClass == priorityClass;
    const int32_t count = static_cast<int32_t>(s.limit[priorityClass]) - (ownSlot ? 1 : 0);
    s.lock.Leave();
    if (!first)
        return;
    pause.allPaused.Reset();
    pause.resume.Reset();
    pause.jobCount = count;
    pause.pending.store(count, std::memory_order_release);
    if (count <= 0)
    {
        pause.allPaused.Set();
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        void* storage = s.groups[i].pauseStorage[priorityClass];
        PauseJob* job = new (storage) PauseJob(&pause, priorityClass);
        // Never parked on a pausing worker: each must take another slot.
        s.EnqueueShared(job);
    }
    pause.allPaused.Wait();
}

void JobScheduler::ResumePriority(int32_t priorityClass)
{
    if (priorityClass < 0 || priorityClass >= kClassCount)
        return;
    State& s = *mState;
    JobPauseState& pause = s.pauses[priorityClass];
    s.lock.Enter();
    const bool last = pause.depth > 0 && --pause.depth == 0;
    s.lock.Leave();
    if (!last)
        return;
    pause.resume.Set();
    Job* jobs[256];
    const int32_t count = pause.jobCount < 256 ? pause.jobCount : 256;
    for (int32_t i = 0; i < count; ++i)
        jobs[i] = reinterpret_cast<PauseJob*>(s.groups[i].pauseStorage[priorityClass]);
    JobHandleBase handle;
    if (handle.SetJobs(jobs, count))
        Wait(handle, nullptr);
    else
        for (int32_t r = 0; !State::AllFinished(handle); ++r)
            State::Backoff(r);
    handle.Release();
    for (int32_t i = 0; i < count; ++i)
        static_cast<PauseJob*>(jobs[i])->~PauseJob();
    pause.jobCount = 0;
}
