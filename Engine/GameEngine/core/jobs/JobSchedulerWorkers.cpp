#include "core/jobs/JobSchedulerState.h"

#include "core/memory/MainHeap.h"
#include "os/Clock.h"
#include "os/ProcessBarrier.h"
#include "os/Sleep.h"

using namespace JobSchedulerDetail;

// --- Finishing -------------------------------------------------------------------------------------

void JobScheduler::State::HandleReturned(Job* returned, Job*& best, bool preferKeep)
{
    if (returned == nullptr)
        return;
    if (!preferKeep)
    {
        Enqueue(returned);
        return;
    }
    if (best == nullptr)
    {
        best = returned;
        return;
    }
    if (CompareJob(best, returned))
    {
        Enqueue(returned);
    }
    else
    {
        Enqueue(best);
        best = returned;
    }
}

Job* JobScheduler::State::FinishJob(Job* job, Job* best, bool preferKeep)
{
    // Nothing of a job that is not counted is read once its completion is set: its owner may
    // destroy it as soon as a waiter sees it finished.
    const uint32_t flags = job->flags;
    if ((flags & eJobFlag_KeepDependency) == 0)
        job->dependency.ReleaseAndSet(JobHandleBase::kNoDependency);
    const int32_t state = job->GetState();
    uint64_t list;
    if ((flags & eJobFlag_NotCounted) == 0 && job->references.load(std::memory_order_acquire) == Job::kSchedulerUnit)
    {
        // With no handle left nobody may take one any more, nor register a waiter (that takes a
        // handle): the job is the scheduler's alone and its waiter list is final, so it is read
        // and the job goes without an atomic step (most jobs are enqueued and forgotten).
        list = job->completion.load(std::memory_order_acquire);
        delete job;
    }
    else
    {
        list = job->completion.exchange(1, std::memory_order_acq_rel);
        if ((flags & eJobFlag_NotCounted) == 0 &&
            (job->references.load(std::memory_order_acquire) == Job::kSchedulerUnit ||
             job->references.fetch_sub(Job::kSchedulerUnit, std::memory_order_acq_rel) == Job::kSchedulerUnit))
            delete job;
    }
    for (JobWaitNode* node = reinterpret_cast<JobWaitNode*>(list & ~uint64_t(1)); node != nullptr;)
    {
        // Read before counting down: once the count reaches 0 elsewhere the node may be freed.
        JobWaitNode* next = node->next;
        JobWaitCounter* counter = node->counter;
        if (counter->pending.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            JobWaitCallback callback = counter->callback;
            void* userData = counter->userData;
            JobWaitNode* nodes = counter->nodes;
            const bool freeSelf = counter->freeSelf;
            // A stack counter may be gone once its callback has returned: nothing of it is read after.
            Job* returned = callback != nullptr ? callback(userData, state) : nullptr;
            if (nodes != nullptr)
                MainHeapFree(nodes);
            if (freeSelf)
                MainHeapFree(counter);
            HandleReturned(returned, best, preferKeep);
        }
        node = next;
    }
    return best;
}

// --- Waking ----------------------------------------------------------------------------------------

void JobWorker::Wake()
{
    if (wakeState.exchange(1, std::memory_order_acq_rel) == -1)
        semaphore.Release(1);
}

void JobWorker::WaitForWake(int32_t spinCount)
{
    for (int32_t spin = 0; spin < spinCount; ++spin)
    {
        if (wakeState.load(std::memory_order_relaxed) == 1 && wakeState.exchange(0, std::memory_order_acquire) == 1)
            return;
        os::CpuPause();
    }
    int32_t expected = 0;
    // Only the waker that turns -1 into 1 releases the semaphore: one release per sleep.
    if (wakeState.compare_exchange_strong(expected, -1, std::memory_order_acq_rel, std::memory_order_acquire))
        semaphore.Wait();
    wakeState.exchange(0, std::memory_order_acquire);
}

// --- Workers ---------------------------------------------------------------------------------------

namespace
{

// The job that waits on the first node of an unfinished job's list, when that waiter is a job
// enqueued after it (its counter names the job itself); null for any other waiter or none. Until
// the job finishes, the nodes on its list and their counters stay alive, and so does a job that
// waits on it.
Job* JobsFollowerOf(const Job* job)
{
    const uint64_t word = job->completion.load(std::memory_order_acquire);
    if ((word & 1) != 0 || word == 0)
        return nullptr;
    const JobWaitCounter* counter = reinterpret_cast<const JobWaitNode*>(word)->counter;
    if (counter->callback != &JobScheduler::State::AfterFunctionDone &&
        counter->callback != &JobScheduler::State::AfterJobDone)
        return nullptr;
    return static_cast<Job*>(counter->userData);
}

// Asks for the lines of a job (and the function and data a generic job keeps after it) ahead of
// their use. Any address will do: a prefetch never faults.
void JobsPrefetch(const Job* job)
{
    const char* bytes = reinterpret_cast<const char*>(job);
    constexpr size_t kBytes = sizeof(Job) + 2 * sizeof(void*);
    for (size_t offset = 0; offset < kBytes; offset += 64)
        __builtin_prefetch(bytes + offset, 1);
    __builtin_prefetch(bytes + kBytes - 1, 1);
}

// A chain's jobs are made one by one by its submitter, in blocks spread over the pool's pages:
// the worker that runs the chain finds each next job only through the one before, and every job
// would cost it a few misses one after another (the wait node, the counter, the job itself),
// which is what a busy machine makes slow. While a job runs, the two that follow it are known
// (their wait nodes head the lists): the second one is fetched now, the first was asked for at
// the job before.
void JobsPrefetchChain(const Job* job)
{
    Job* follower = JobsFollowerOf(job);
    if (follower == nullptr)
        return;
    JobsPrefetch(follower);
    if (Job* second = JobsFollowerOf(follower))
        JobsPrefetch(second);
}

} // namespace

bool JobScheduler::State::KeepSlotFor(JobWorker* w, Job* next)
{
    // A continuation of the worker's class without I/O or device flags changes no shared count: the
    // worker keeps its slot and runs it without the lock. Nobody else touches w->job while the
    // worker holds a slot.
    if (next == nullptr || w->jobFlags != 0 || (next->flags & (eJobFlag_IO | eJobFlag_Device)) != 0 ||
        next->priorityClass != w->jobClass || stopping.load(std::memory_order_acquire) ||
        (next->status.load(std::memory_order_relaxed) & eJobStatus_Cancelled) != 0)
        return false;
    next->status.fetch_or(eJobStatus_Taken, std::memory_order_relaxed);
    w->job.store(next, std::memory_order_relaxed);
    return true;
}

bool JobScheduler::State::MayKeepSlot(const JobWorker* w) const
{
    // Freeing the slot would hand the lane to a resumed waiter, or let a flag count change what may
    // start; and a class over its limit (a waiter took its slot back) must drop below it first.
    const int32_t b = w->jobClass;
    return w->jobFlags == 0 && w->group->resumeCount == 0 && !stopping && running[b] <= limit[b];
}

bool JobScheduler::State::AnythingQueued() const
{
    // The list of jobs handed in comes last: while the queues hold work its line stays with the
    // producers that push onto it.
    for (int32_t c = 0; c < kClassCount; ++c)
        if (!queues[c].SeemsEmpty())
            return true;
    return !ioQueue.SeemsEmpty() || !deviceQueue.SeemsEmpty() || injected.load(std::memory_order_seq_cst) != nullptr;
}

void JobScheduler::State::SpinForWork(JobWorker* w, bool besideQueued)
{
    if (!spinForWork)
        return;
    const int32_t c = w->jobClass;
    std::atomic<int32_t>& count = spinning[c];
    count.fetch_add(1, std::memory_order_seq_cst);
    // Looks only every few pauses: each look shares the lines that producers write, and takes
    // them from the producer's cache.
    uint32_t parkedSeen = 0;
    uint32_t serialSeen = 0;
    QueuePace pace;
    if (besideQueued)
    {
        // The first look measures the pace of the jobs taken since now.
        pace = PaceOf(c);
        SpinPause();
    }
    for (int32_t spin = 0, look = 0; spin < kWorkerSpinCount; spin += kSpinLookInterval, ++look)
    {
        if (stopping.load(std::memory_order_relaxed) || resumePending.load(std::memory_order_relaxed) != 0)
            break;
        if (AnythingQueued())
        {
            if (!yieldWhileSpinning || !LeaveToBusyHolder(c, pace))
                break;
            // The spin lasts while the busy holder keeps taking jobs. It naps between looks: a
            // yield hands the processor back only until the next look, so a spinner that shares
            // it with the producer or the holder would still take a share from the threads that
            // keep the queue moving.
            spin = 0;
            os::SleepMicroseconds(kBusyHolderNapMicroseconds);
            continue;
        }
        if (yieldWhileSpinning)
            pace = PaceOf(c);
        if (look % kParkedLookInterval == kParkedLookInterval - 1)
        {
            bool advanced = false;
            if (ParkedLingers(c, parkedSeen, serialSeen, advanced))
                break;
            // A chain of parked jobs runs beside this spinner: stopping now would only take its
            // next job over (the lock, a barrier, the job's lines) to leave the other worker
            // spinning in turn. The spin starts over while the chain moves on.
            if (advanced && look >= kParkedLookInterval * 2)
            {
                spin = 0;
                look = kParkedLookInterval * 2 - 1; // the same phase, without growing
            }
        }
        SpinPause();
    }
    // A producer that saw this spinner before the count drops finds its job drained (or unparked)
    // by the step that follows (the worker takes the lock next, whatever ended the spin).
    count.fetch_sub(1, std::memory_order_seq_cst);
    // A worker that parked a job after seeing this spinner either did so before the barrier runs
    // on its processor, and the look that follows sees the job, or sees the count lowered.
    if (spinEndsWithBarrier[c].load(std::memory_order_seq_cst))
        os::ProcessBarrier();
}

void JobScheduler::State::SpinPause() const
{
    if (yieldWhileSpinning)
    {
        os::YieldThread();
        return;
    }
    for (int32_t i = 0; i < kSpinLookInterval; ++i)
        os::CpuPause();
}

QueuePace JobScheduler::State::PaceOf(int32_t c) const
{
    return QueuePace{queues[c].GetPopCount(), os::MonotonicTicks(), true};
}

bool JobScheduler::State::LeaveToBusyHolder(int32_t c, QueuePace& pace) const
{
    // Work of another kind is not the busy holder's to take.
    if (!ioQueue.SeemsEmpty() || !deviceQueue.SeemsEmpty())
        return false;
    for (int32_t other = 0; other < kClassCount; ++other)
        if (other != c && !queues[other].SeemsEmpty())
            return false;
    const uint32_t holders = running[c].load(std::memory_order_seq_cst);
    if (holders <= static_cast<uint32_t>(spinning[c].load(std::memory_order_seq_cst)) || holders > limit[c] ||
        !pace.noted)
        return false;
    const QueuePace previous = pace;
    pace = PaceOf(c);
    const uint32_t taken = pace.pops - previous.pops;
    const uint64_t shortJobTicks = kShortJobNanoseconds * os::MonotonicFrequency() / 1000000000u;
    return taken > 0 && pace.at - previous.at <= static_cast<uint64_t>(taken) * shortJobTicks;
}

bool JobScheduler::State::TakeNextOfClass(JobWorker* w, WakeList& wake)
{
    const int32_t b = w->jobClass;
    // Jobs parked on other workers are queued like the rest, whether or not this one takes one.
    UnparkClass(b);
    if (!MayKeepSlot(w))
        return false;
    if (InjectedLookDue(w, b))
        DrainInjected();
    if (queues[b].IsEmpty() || !ioQueue.IsEmpty() || !deviceQueue.IsEmpty())
        return false;
    // Another class that could start something would be dispatched first, maybe to this worker.
    for (int32_t c = 0; c < kClassCount; ++c)
        if (c != b && running[c] < limit[c] && !queues[c].IsEmpty())
            return false;
    Job* job = queues[b].PopTop();
    job->status.fetch_or(eJobStatus_Taken, std::memory_order_relaxed);
    w->job.store(job, std::memory_order_relaxed);
    // Jobs handed in while a spinner was seen may leave more queued than this worker takes.
    if (running[b] < limit[b] && !queues[b].IsEmpty())
        Dispatch(wake, nullptr);
    return true;
}

bool JobScheduler::State::InjectedLookDue(JobWorker* w, int32_t c) const
{
    // A worker taking short jobs one after another would take the list's line from the producers
    // at every job, and every hand-in would then wait for it. While its class still has jobs
    // queued it looks only now and then: a job handed in waits at most that long behind queued
    // jobs it would go before, and a queue run dry is always followed by a look.
    const uint64_t now = os::MonotonicTicks();
    if (!queues[c].IsEmpty() && now - w->injectedLookAt < injectedLookTicks)
        return false;
    w->injectedLookAt = now;
    return true;
}

bool JobScheduler::State::WorkerStep(JobWorker* w, Job* next, bool& exit)
{
    if (Job* parked = TakeParked(w))
    {
        // The job's own continuation comes first; the parked job may start on another worker.
        // Alone, it runs here when the dispatch would have chosen it.
        if (next == nullptr && MayRunParked(w, parked))
        {
            // Taken back from the slot, the job is this worker's alone: nobody else writes its status.
            parked->status.store(parked->status.load(std::memory_order_relaxed) | eJobStatus_Taken,
                                 std::memory_order_relaxed);
            w->job.store(parked, std::memory_order_relaxed);
            return true;
        }
        EnqueueShared(parked);
    }
    if (KeepSlotFor(w, next))
        return true;
    // Nothing next and nothing queued: spin for work at once, the lock is taken once something
    // comes (or the spin ends). With few processors a worker that finds the lock held beside
    // queued work spins too: while another slot holder of its class takes short jobs one after
    // another, it naps instead of taking the lock from that holder at every job (two workers
    // taking turns at the lock pass it and the queue's lines back and forth at each job).
    const int32_t b = w->jobClass;
    const bool maySpin = next == nullptr && w->jobFlags == 0 && !stopping.load(std::memory_order_relaxed) &&
                         resumePending.load(std::memory_order_relaxed) == 0 &&
                         running[b].load(std::memory_order_relaxed) <= limit[b];
    const bool queued = maySpin && AnythingQueued();
    const bool spun = maySpin && !queued;
    bool locked = false;
    if (spun)
    {
        w->job.store(nullptr, std::memory_order_relaxed);
        SpinForWork(w, false);
    }
    else if (queued && yieldWhileSpinning)
    {
        locked = lock.TryEnter();
        if (!locked)
        {
            w->job.store(nullptr, std::memory_order_relaxed);
            SpinForWork(w, true);
        }
    }
    WakeList wake;
    Job* cancelled = nullptr;
    if (!locked)
        lock.Enter();
    JobThreadGroup* g = w->group;
    const int32_t oldFlags = w->jobFlags;
    w->job.store(nullptr, std::memory_order_relaxed);
    if (next != nullptr && (stopping || (next->status.load(std::memory_order_relaxed) & eJobStatus_Cancelled) != 0))
    {
        cancelled = next;
        next = nullptr;
    }
    if (next != nullptr)
    {
        const int32_t c = ClassOf(next);
        const int32_t nextFlags = static_cast<int32_t>(next->flags & 3);
        const bool ioOk = (nextFlags & eJobFlag_IO) == 0 || (oldFlags & eJobFlag_IO) != 0 || g->ioRunning < 2;
        const bool deviceOk =
            (nextFlags & eJobFlag_Device) == 0 || (oldFlags & eJobFlag_Device) != 0 || deviceRunning < deviceLimit;
        if (c == b && ioOk && deviceOk)
        {
            AddFlagCounts(g, oldFlags, -1);
            AddFlagCounts(g, nextFlags, 1);
            w->jobFlags = nextFlags;
            next->status.fetch_or(eJobStatus_Taken, std::memory_order_relaxed);
            w->job.store(next, std::memory_order_relaxed);
            lock.Leave();
            return true;
        }
        PushQueued(next);
    }
    else if (cancelled == nullptr)
    {
        bool taken = TakeNextOfClass(w, wake);
        if (!taken && !spun && MayKeepSlot(w))
        {
            // Work often follows closely: wait for it keeping the slot, so that a producer hands
            // it in without the lock and nobody has to be woken.
            lock.Leave();
            SpinForWork(w, false);
            lock.Enter();
            taken = TakeNextOfClass(w, wake);
        }
        if (taken)
        {
            lock.Leave();
            wake.WakeAll();
            return true;
        }
    }
    ReleaseSlot(w, wake);
    PushIdleWorker(w, true);
    Dispatch(wake, w);
    const bool hasJob = w->job.load(std::memory_order_relaxed) != nullptr;
    exit = !hasJob && stopping;
    lock.Leave();
    wake.WakeAll();
    if (cancelled != nullptr)
        FinishCancelled(cancelled);
    return hasJob;
}

void JobScheduler::State::RunWorker(JobWorker* w)
{
    tCurrentWorker = w;
    for (;;)
    {
        // Work often follows closely: spin briefly before sleeping, when a processor is to spare.
        w->WaitForWake(WakeSpinCount());
        // The job is handed over before the wake-up; a wake-up left from earlier finds none.
        if (w->job.load(std::memory_order_acquire) == nullptr)
        {
            if (stopping.load(std::memory_order_acquire))
                break;
            continue;
        }
        bool exit = false;
        for (;;)
        {
            Job* job = w->job.load(std::memory_order_relaxed);
            Job* next;
            w->mayPark = true;
            if ((job->status.load(std::memory_order_relaxed) & eJobStatus_Cancelled) != 0)
            {
                job->SetState(eJobState_NotRun);
                next = FinishJob(job, nullptr, true);
            }
            else
            {
                JobsPrefetchChain(job);
                Job* result = job->Execute(w);
                next = result != job ? FinishJob(job, result, true) : job;
            }
            w->mayPark = false;
            if (!WorkerStep(w, next, exit))
                break;
        }
        if (exit)
            break;
    }
    tCurrentWorker = nullptr;
}
