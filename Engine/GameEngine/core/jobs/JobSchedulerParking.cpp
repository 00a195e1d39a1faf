#include "core/jobs/JobSchedulerState.h"

#include "os/ProcessBarrier.h"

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
// Where the system offers a barrier on every processor of the process, the side that stops
// spinning pays for that order: a spinner lowers its count and passes the barrier, so a worker
// that still sees it spinning after storing its job needs no fence of its own (it has stored the
// job before the barrier ran on its processor, or it would have seen the lowered count). Flags
// that tell lookers where jobs may be parked are stored after the job, and cleared by exchange:
// a looker that clears one set by a worker sees that worker's job.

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
    if (spinning[c].load(std::memory_order_relaxed) == 0 || w->parked.load(std::memory_order_relaxed) != nullptr ||
        !spinEndsWithBarrier[c].load(std::memory_order_acquire))
    {
        ParkFenced(w, job, c);
        return true;
    }
    w->parked.store(job, std::memory_order_release);
    w->group->mayHoldParked.store(true, std::memory_order_release);
    mayHoldParked[c].store(true, std::memory_order_release);
    if (lastParker[c].load(std::memory_order_relaxed) != w)
        lastParker[c].store(w, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (spinning[c].load(std::memory_order_relaxed) == 0)
        ParkedWithoutSpinner(w, job, c);
    return true;
}

void JobScheduler::State::ParkedWithoutSpinner(JobWorker* w, Job* job, int32_t c)
{
    // The spinner has gone: the full class, if it is, is the one left to look, and the park is
    // made again as the fenced path makes it (a job moved meanwhile is in the queue already).
    Job* expected = job;
    if (!w->parked.compare_exchange_strong(expected, job, std::memory_order_seq_cst, std::memory_order_relaxed))
        return;
    JobThreadGroup* g = w->group;
    if (!g->mayHoldParked.load(std::memory_order_seq_cst))
        g->mayHoldParked.store(true, std::memory_order_seq_cst);
    if (!mayHoldParked[c].load(std::memory_order_seq_cst))
        mayHoldParked[c].store(true, std::memory_order_seq_cst);
    if (!OthersWillLook(c))
    {
        if (Job* back = TakeParked(w))
            EnqueueShared(back);
    }
}

void JobScheduler::State::ParkFenced(JobWorker* w, Job* job, int32_t c)
{
    Job* replaced = w->parked.exchange(job, std::memory_order_seq_cst);
    JobThreadGroup* g = w->group;
    if (!g->mayHoldParked.load(std::memory_order_seq_cst))
        g->mayHoldParked.store(true, std::memory_order_seq_cst);
    if (!mayHoldParked[c].load(std::memory_order_seq_cst))
        mayHoldParked[c].store(true, std::memory_order_seq_cst);
    if (lastParker[c].load(std::memory_order_relaxed) != w)
        lastParker[c].store(w, std::memory_order_relaxed);
    // From the next park on, spinners of the class pass the barrier when they stop, and a park
    // beside one stores its job without a fence.
    if (processBarrier && !spinEndsWithBarrier[c].load(std::memory_order_relaxed))
        spinEndsWithBarrier[c].exchange(true, std::memory_order_seq_cst);
    // One job waits per worker: the older one may start elsewhere at once.
    if (replaced != nullptr)
        EnqueueShared(replaced);
    // When nobody is left to look, the job goes to the queue.
    if (!OthersWillLook(c))
    {
        if (Job* back = TakeParked(w))
            EnqueueShared(back);
    }
}

Job* JobScheduler::State::TakeParked(JobWorker* w)
{
    const uint32_t movesBefore = w->parkedMoves.load(std::memory_order_acquire);
    Job* job = w->parked.load(std::memory_order_acquire);
    if (job == nullptr)
        return nullptr;
    if (!processBarrier)
        return w->parked.exchange(nullptr, std::memory_order_acquire);
    // Only this worker stores a job in parked. A thread that moves it away makes the move count
    // odd, has every processor pass a barrier, and only then exchanges the job out: had that
    // exchange read the job before the store below, this store would follow the barrier, and so
    // would the second look at the count, which then sees the move begun (or ended). A count even
    // and unchanged means no move met this take, and the job is this worker's alone.
    w->parked.store(nullptr, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const uint32_t movesAfter = w->parkedMoves.load(std::memory_order_relaxed);
    if (movesAfter == movesBefore && (movesBefore & 1u) == 0)
        return job;
    // A move met the take. Moves hold the lock until they have noted whether they took a job.
    // From the first look at the count on, parked held this job or nothing, so a move counted
    // since then that took a job took this one (several moves may have run meanwhile: the one
    // that took it and others that found parked empty).
    lock.Enter();
    const bool moved = static_cast<int32_t>(w->parkedTakenAtMove - movesBefore) > 0;
    lock.Leave();
    return moved ? nullptr : job;
}

Job* JobScheduler::State::MoveParked(JobWorker* w)
{
    if (!processBarrier)
        return w->parked.exchange(nullptr, std::memory_order_acquire);
    const uint32_t moves = w->parkedMoves.load(std::memory_order_relaxed);
    w->parkedMoves.store(moves + 1, std::memory_order_seq_cst);
    os::ProcessBarrier();
    Job* job = w->parked.exchange(nullptr, std::memory_order_acquire);
    // Read by the worker only after it saw the count move, and then under the lock.
    if (job != nullptr)
        w->parkedTakenAtMove = moves + 2;
    w->parkedMoves.store(moves + 2, std::memory_order_release);
    return job;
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
    if (stopping.load(std::memory_order_relaxed) || !mayHoldParked[c].load(std::memory_order_seq_cst) ||
        !mayHoldParked[c].exchange(false, std::memory_order_seq_cst))
        return;
    for (int32_t gi = 0; gi < groupCount; ++gi)
    {
        JobThreadGroup* g = &groups[gi];
        // Cleared before the look: a worker that parks after it sets the flag again.
        if (!g->mayHoldParked.load(std::memory_order_seq_cst) ||
            !g->mayHoldParked.exchange(false, std::memory_order_seq_cst))
            continue;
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
            if (Job* job = MoveParked(w))
                PushQueued(job);
        }
    }
}

bool JobScheduler::State::ParkedLingers(int32_t c, uint32_t& seen, uint32_t& serialSeen, bool& advanced) const
{
    const JobWorker* parker = lastParker[c].load(std::memory_order_relaxed);
    uint32_t now = 0;
    uint32_t serial = serialSeen;
    if (parker != nullptr)
    {
        serial = parker->parkSerial.load(std::memory_order_relaxed);
        if (parker->parked.load(std::memory_order_relaxed) != nullptr)
            now = serial | 1u;
    }
    advanced = serial != serialSeen;
    serialSeen = serial;
    const bool lingers = now != 0 && now == seen;
    seen = now;
    return lingers;
}
