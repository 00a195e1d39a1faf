#include "core/jobs/JobSchedulerState.h"

using namespace JobSchedulerDetail;

// A job that enqueues its continuation as its last act would otherwise hand it over through the
// lock and a wake-up, to a worker on another processor, while its own worker is about to be free.
// Parked, the continuation runs next on the same worker. Should the job that parked it run on (or
// block) instead, another slot holder of the class moves it to the queue: a spinner when its spin
// ends (or sooner when the same job lingers), any holder before it takes its next job, and the
// dispatch that follows a freed slot.
//
// The parking worker stores its job, then looks for a spinner or a full class; a spinner lowers
// the spinning count, and a freed slot the running count, before they look for parked jobs: one
// of the two sees the other, so a parked job is never left without a slot holder to find it.

bool JobScheduler::State::Park(Job* job)
{
    JobWorker* w = tCurrentWorker;
    if (w == nullptr || !w->mayPark)
        return false;
    const int32_t c = job->priorityClass;
    if (w->jobClass != c || w->jobFlags != 0 || (job->flags & (eJobFlag_IO | eJobFlag_Device)) != 0 ||
        (job->status.load(std::memory_order_relaxed) & eJobStatus_Cancelled) != 0 ||
        stopping.load(std::memory_order_relaxed) || !OthersWillLook(c))
        return false;
    // Marked queued, so that a priority raise reaches it as it reaches the queues. Nobody else
    // writes the status of a job being enqueued.
    job->status.store(job->status.load(std::memory_order_relaxed) | eJobStatus_Queued, std::memory_order_relaxed);
    w->parkSerial.store(w->parkSerial.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    Job* replaced = w->parked.exchange(job, std::memory_order_seq_cst);
    JobThreadGroup* g = w->group;
    if (!g->mayHoldParked.load(std::memory_order_seq_cst))
        g->mayHoldParked.store(true, std::memory_order_seq_cst);
    if (!mayHoldParked[c].load(std::memory_order_seq_cst))
        mayHoldParked[c].store(true, std::memory_order_seq_cst);
    if (lastParker[c].load(std::memory_order_relaxed) != w)
        lastParker[c].store(w, std::memory_order_relaxed);
    // One job waits per worker: the older one may start elsewhere at once.
    if (replaced != nullptr)
        EnqueueShared(replaced);
    // When nobody is left to look, the job goes to the queue.
    if (!OthersWillLook(c))
    {
        if (Job* back = TakeParked(w))
            EnqueueShared(back);
    }
    return true;
}

Job* JobScheduler::State::TakeParked(JobWorker* w)
{
    if (w->parked.load(std::memory_order_relaxed) == nullptr)
        return nullptr;
    return w->parked.exchange(nullptr, std::memory_order_acquire);
}

bool JobScheduler::State::MayRunParked(const JobWorker* w, const Job* job) const
{
    const int32_t b = w->jobClass;
    return !stopping.load(std::memory_order_relaxed) &&
           (job->status.load(std::memory_order_relaxed) & eJobStatus_Cancelled) == 0 &&
           resumePending.load(std::memory_order_relaxed) == 0 &&
           running[b].load(std::memory_order_relaxed) <= limit[b] && !AnythingQueued();
}

bool JobScheduler::State::OthersWillLook(int32_t c) const
{
    return spinning[c].load(std::memory_order_seq_cst) != 0 || running[c].load(std::memory_order_seq_cst) >= limit[c];
}

void JobScheduler::State::UnparkClass(int32_t c)
{
    // Once stopping, a job queued would stay there: the owner cancels its parked job itself.
    // Cleared before the look, as the groups' flags are.
    if (stopping.load(std::memory_order_relaxed) || !mayHoldParked[c].load(std::memory_order_seq_cst))
        return;
    mayHoldParked[c].store(false, std::memory_order_seq_cst);
    for (int32_t gi = 0; gi < groupCount; ++gi)
    {
        JobThreadGroup* g = &groups[gi];
        // Cleared before the look: a worker that parks after it sets the flag again.
        if (!g->mayHoldParked.load(std::memory_order_seq_cst))
            continue;
        g->mayHoldParked.store(false, std::memory_order_seq_cst);
        for (int32_t wi = 0; wi < workersPerGroup; ++wi)
        {
            // A worker's parked job is of the class of its slot, which changes only under the lock
            // (and only once nothing is parked); the job itself may be gone by now unless taken.
            JobWorker* w = &g->workers[wi];
            if (w->parked.load(std::memory_order_seq_cst) == nullptr)
                continue;
            if (w->jobClass != c)
            {
                g->mayHoldParked.store(true, std::memory_order_seq_cst);
                mayHoldParked[w->jobClass].store(true, std::memory_order_seq_cst);
                continue;
            }
            if (Job* job = TakeParked(w))
                PushQueued(job);
        }
    }
}

bool JobScheduler::State::ParkedLingers(int32_t c, uint32_t& seen) const
{
    const JobWorker* parker = lastParker[c].load(std::memory_order_relaxed);
    uint32_t now = 0;
    if (parker != nullptr && parker->parked.load(std::memory_order_relaxed) != nullptr)
        now = parker->parkSerial.load(std::memory_order_relaxed) | 1u;
    const bool lingers = now != 0 && now == seen;
    seen = now;
    return lingers;
}
