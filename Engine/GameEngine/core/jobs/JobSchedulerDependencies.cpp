#include "core/jobs/JobSchedulerState.h"

using namespace JobSchedulerDetail;

// --- Dependencies ------------------------------------------------------------------------------------

Job* JobScheduler::State::AfterJobDone(void* userData, int32_t)
{
    return static_cast<Job*>(userData);
}

Job* JobScheduler::State::AfterFunctionDone(void* userData, int32_t)
{
    Job* job = static_cast<Job*>(userData);
    // Every dependency counts, not only the one that finished last.
    if (HighestState(job->dependency) > 0)
    {
        job->SetState(eJobState_NotRun);
        State* s = gScheduler.load(std::memory_order_acquire)->mState;
        s->FinishJob(job, nullptr, false);
        return nullptr;
    }
    return job;
}

void JobScheduler::State::EnqueueAfterHandle(const JobHandleBase& dependency, Job* job, bool keepHandle,
                                             bool functionAfter)
{
    if (keepHandle)
        job->dependency = dependency;
    const int32_t n = dependency.GetJobCount();
    if (n == 0)
    {
        Enqueue(job);
        return;
    }
    Job* const* jobs = dependency.GetJobs();
    for (int32_t i = 0; i < n; ++i)
        if ((jobs[i]->flags & (eJobFlag_Device | eJobFlag_DeviceDependency)) != 0)
            job->flags |= eJobFlag_DeviceDependency;
    JobWaitCounter& counter = job->waitCounter;
    counter.callback = functionAfter ? &AfterFunctionDone : &AfterJobDone;
    counter.userData = job;
    counter.freeSelf = false;
    counter.nodes = nullptr;
    JobWaitNode* nodes = &job->inlineNode;
    if (n > 1)
    {
        nodes = AllocNodes(n);
        if (nodes == nullptr)
        {
            for (int32_t r = 0; !AllFinished(dependency); ++r)
                Backoff(r);
            counter.pending.store(0, std::memory_order_relaxed);
        }
        counter.nodes = nodes;
    }
    if (nodes != nullptr && !Register(dependency, counter, nodes))
        return;
    if (functionAfter && HighestState(dependency) > 0)
    {
        job->SetState(eJobState_NotRun);
        FinishJob(job, nullptr, false);
        return;
    }
    Enqueue(job);
}

// --- Priority ------------------------------------------------------------------------------------------

void JobScheduler::State::RaiseLocked(const JobHandleBase& handle, int32_t sortPriority, float deadline)
{
    Job* const* jobs = handle.GetJobs();
    for (int32_t i = 0, n = handle.GetJobCount(); i < n; ++i)
    {
        Job* job = jobs[i];
        const uint32_t status = job->status.load(std::memory_order_relaxed);
        if ((status & eJobStatus_Taken) != 0)
            continue;
        if ((status & eJobStatus_Queued) != 0)
        {
            bool changed = false;
            if (sortPriority > job->key.sortPriority)
            {
                job->key.sortPriority = sortPriority;
                changed = true;
            }
            if (deadline < job->key.deadline)
            {
                job->key.deadline = deadline;
                changed = true;
            }
            JobQueue& queue = QueueOf(job);
            if (changed && queue.Holds(job))
                queue.SiftUp(job->heapPosition);
        }
        else if (job->dependency.GetValue() != JobHandleBase::kNoDependency && !job->IsFinished())
        {
            RaiseLocked(job->dependency, sortPriority, deadline);
        }
    }
}
