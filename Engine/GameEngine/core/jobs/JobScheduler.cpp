#include "core/jobs/JobScheduler.h"

#include "core/thread/PlatformProcessorInfo.h"
#include "core/thread/VHPlatform.h"
#include "core/thread/EventPool.h"
#include "core/jobs/JobQueue.h"
#include "core/jobs/JobWorker.h"
#include "core/memory/MainHeap.h"
#include "core/thread/Thread.h"
#include "os/CriticalSection.h"
#include "os/Sleep.h"

#include <atomic>
#include <new>

namespace {

constexpr int32_t kClassCount = 3;
constexpr int32_t kMaxWorkers = JobThreadGroup::kMaxWorkers;
constexpr int32_t kWorkerSpinCount = 2000;

// The four already-finished jobs whose states are 0..3.
class StaticJob : public Job
{
public:
    explicit StaticJob(int32_t finishedState) : Job(0, 1)
    {
        SetState(finishedState);
        completion.store(1, std::memory_order_release);
    }
    Job* Execute(JobWorker*) override { return nullptr; }
    void* GetResult() override { return nullptr; }
};

std::atomic<JobScheduler*> gScheduler{nullptr};
thread_local JobWorker* tCurrentWorker = nullptr;

// Workers to wake once the lock is left (a worker is never woken twice by one step).
struct WakeList
{
    JobWorker* workers[64];
    int32_t count = 0;

    void Add(JobWorker* worker)
    {
        if (count < 64)
            workers[count++] = worker;
        else
            worker->semaphore.Release(1);
    }
    void WakeAll()
    {
        for (int32_t i = 0; i < count; ++i)
            workers[i]->semaphore.Release(1);
        count = 0;
    }
};

int32_t HighestState(const JobHandleBase& handle)
{
    int32_t highest = 0;
    Job* const* jobs = handle.GetJobs();
    for (int32_t i = 0, n = handle.GetJobCount(); i < n; ++i)
    {
        if (jobs[i]->IsFinished())
        {
            const int32_t state = jobs[i]->GetState();
            if (state > highest)
                highest = state;
        }
    }
    return highest;
}

} // namespace

struct JobScheduler::State
{
    CriticalSection lock{CriticalSection::kDefaultSpinCount};
    uint32_t running[kClassCount] = {};
    uint32_t limit[kClassCount] = {};
    int32_t laneOfClass[kClassCount] = {0, 1, 2};
    int32_t workersPerGroup = 5;
    int32_t ioRunning = 0;
    int32_t ioLimit = 0;
    int32_t deviceRunning = 0;
    int32_t deviceLimit = 0;
    int32_t groupCount = 1;
    int32_t firstProcessor = 0;
    JobThreadGroup* groups = nullptr;
    JobQueue queues[kClassCount];
    JobQueue ioQueue;
    JobQueue deviceQueue;
    JobPauseState pauses[kClassCount];
    StaticJob* staticJobs[4] = {};
    JobThreadGroup* idleHead = nullptr;
    JobThreadGroup* idleTail = nullptr;
    int32_t idleCount = 0;
    JobThreadGroup* freeHead[kClassCount] = {};
    JobThreadGroup* freeTail[kClassCount] = {};
    bool stopping = false;
    JobScheduler* owner = nullptr;

    // --- Lists ---------------------------------------------------------------------------------------

    void RemoveIdleGroup(JobThreadGroup* g)
    {
        if (!g->inIdleGroups)
            return;
        (g->idlePrev ? g->idlePrev->idleNext : idleHead) = g->idleNext;
        (g->idleNext ? g->idleNext->idlePrev : idleTail) = g->idlePrev;
        g->idlePrev = g->idleNext = nullptr;
        g->inIdleGroups = false;
        --idleCount;
    }
    void PushIdleGroup(JobThreadGroup* g)
    {
        RemoveIdleGroup(g);
        g->idleNext = idleHead;
        (idleHead ? idleHead->idlePrev : idleTail) = g;
        idleHead = g;
        g->inIdleGroups = true;
        ++idleCount;
    }
    void RemoveFreeGroup(int32_t lane, JobThreadGroup* g)
    {
        if (!g->inFreeGroups[lane])
            return;
        (g->freePrev[lane] ? g->freePrev[lane]->freeNext[lane] : freeHead[lane]) = g->freeNext[lane];
        (g->freeNext[lane] ? g->freeNext[lane]->freePrev[lane] : freeTail[lane]) = g->freePrev[lane];
        g->freePrev[lane] = g->freeNext[lane] = nullptr;
        g->inFreeGroups[lane] = false;
    }
    void PushFreeGroup(int32_t lane, JobThreadGroup* g)
    {
        RemoveFreeGroup(lane, g);
        g->freeNext[lane] = freeHead[lane];
        (freeHead[lane] ? freeHead[lane]->freePrev[lane] : freeTail[lane]) = g;
        freeHead[lane] = g;
        g->inFreeGroups[lane] = true;
    }
    static void RemoveIdleWorker(JobWorker* w)
    {
        if (!w->idle)
            return;
        JobThreadGroup* g = w->group;
        (w->idlePrev ? w->idlePrev->idleNext : g->idleHead) = w->idleNext;
        (w->idleNext ? w->idleNext->idlePrev : g->idleTail) = w->idlePrev;
        w->idlePrev = w->idleNext = nullptr;
        w->idle = false;
        --g->idleCount;
    }
    static void PushIdleWorker(JobWorker* w, bool atHead)
    {
        JobThreadGroup* g = w->group;
        RemoveIdleWorker(w);
        if (atHead)
        {
            w->idleNext = g->idleHead;
            (g->idleHead ? g->idleHead->idlePrev : g->idleTail) = w;
            g->idleHead = w;
        }
        else
        {
            w->idlePrev = g->idleTail;
            (g->idleTail ? g->idleTail->idleNext : g->idleHead) = w;
            g->idleTail = w;
        }
        w->idle = true;
        ++g->idleCount;
    }
    static bool HasBusyLane(const JobThreadGroup* g)
    {
        return g->laneBusy[0] != 0 || g->laneBusy[1] != 0 || g->laneBusy[2] != 0;
    }

    // --- Slots ---------------------------------------------------------------------------------------

    static int32_t ClassOf(const Job* job) { return (job->flags & eJobFlag_IO) != 0 ? 1 : job->priorityClass; }

    void Assign(int32_t c, Job* job, JobWorker* w)
    {
        JobThreadGroup* g = w->group;
        RemoveIdleWorker(w);
        RemoveIdleGroup(g);
        const int32_t lane = laneOfClass[c];
        g->laneBusy[lane] = 1;
        RemoveFreeGroup(lane, g);
        running[c] += 1;
        w->jobClass = c;
        w->job = job;
        job->status.fetch_or(eJobStatus_Taken, std::memory_order_relaxed);
        w->jobFlags = static_cast<int32_t>(job->flags & 3);
        AddFlagCounts(g, w->jobFlags, 1);
    }
    void AddFlagCounts(JobThreadGroup* g, int32_t jobFlags, int32_t delta)
    {
        if ((jobFlags & eJobFlag_IO) != 0)
        {
            g->ioRunning += delta;
            ioRunning += delta;
        }
        if ((jobFlags & eJobFlag_Device) != 0)
            deviceRunning += delta;
    }
    // The lane is free again: a waiting worker of this group whose wait has ended takes it first.
    void FreeLane(JobThreadGroup* g, int32_t lane, WakeList& wake)
    {
        g->laneBusy[lane] = 0;
        PushFreeGroup(lane, g);
        if (!HasBusyLane(g))
            PushIdleGroup(g);
        int32_t best = -1;
        for (int32_t i = 0; i < g->resumeCount; ++i)
        {
            JobWorker* w = g->resume[i];
            if (laneOfClass[w->jobClass] != lane)
                continue;
            if (best < 0 || CompareJob(w->job, g->resume[best]->job))
                best = i;
        }
        if (best < 0)
            return;
        JobWorker* w = g->resume[best];
        g->resume[best] = g->resume[--g->resumeCount];
        g->resume[best]->resumePosition = best;
        w->resumePosition = -1;
        Reacquire(w);
        w->resumeGranted.store(true, std::memory_order_release);
        wake.Add(w);
    }
    void ReleaseSlot(JobWorker* w, WakeList& wake)
    {
        JobThreadGroup* g = w->group;
        const int32_t c = w->jobClass;
        running[c] -= 1;
        AddFlagCounts(g, w->jobFlags, -1);
        w->jobClass = -1;
        w->jobFlags = 0;
        w->job = nullptr;
        FreeLane(g, laneOfClass[c], wake);
    }
    void GiveUpSlot(JobWorker* w, WakeList& wake)
    {
        running[w->jobClass] -= 1;
        FreeLane(w->group, laneOfClass[w->jobClass], wake);
    }
    void Reacquire(JobWorker* w)
    {
        JobThreadGroup* g = w->group;
        const int32_t lane = laneOfClass[w->jobClass];
        g->laneBusy[lane] = 1;
        RemoveFreeGroup(lane, g);
        RemoveIdleGroup(g);
        running[w->jobClass] += 1;
    }

    // --- Picking workers -------------------------------------------------------------------------------

    // A group whose workers are all blocked in waits has no idle worker and is passed over.
    JobWorker* PickWorker(int32_t c, JobWorker* preferred)
    {
        const int32_t lane = laneOfClass[c];
        if (preferred != nullptr && preferred->idle && preferred->group->laneBusy[lane] == 0)
            return preferred;
        for (JobThreadGroup* g = idleHead; g != nullptr; g = g->idleNext)
            if (g->idleHead != nullptr)
                return g->idleHead;
        for (JobThreadGroup* g = freeHead[lane]; g != nullptr; g = g->freeNext[lane])
            if (g->idleHead != nullptr)
                return g->idleHead;
        return nullptr;
    }
    JobWorker* PickIOWorker(JobWorker* preferred)
    {
        const int32_t lane = laneOfClass[1];
        if (preferred != nullptr && preferred->idle && preferred->group->laneBusy[lane] == 0 &&
            preferred->group->ioRunning < 2)
            return preferred;
        for (JobThreadGroup* g = idleHead; g != nullptr; g = g->idleNext)
        {
            if (g->idleHead != nullptr)
            {
                if (g->ioRunning < 2)
                    return g->idleHead;
                break;
            }
        }
        JobThreadGroup* best = nullptr;
        for (JobThreadGroup* g = freeHead[lane]; g != nullptr; g = g->freeNext[lane])
            if (g->ioRunning < 2 && g->idleHead != nullptr && (best == nullptr || g->ioRunning < best->ioRunning))
                best = g;
        return best != nullptr ? best->idleHead : nullptr;
    }

    // Hands queued jobs to idle workers while some class has room. preferred (an idle worker that is
    // about to wait) is taken first when it qualifies, and is then not added to wake.
    void Dispatch(WakeList& wake, JobWorker* preferred)
    {
        if (stopping)
            return;
        for (int32_t c = 0; c < kClassCount; ++c)
        {
            bool ioBlocked = false;
            while (running[c] < limit[c])
            {
                JobQueue* source = queues[c].IsEmpty() ? nullptr : &queues[c];
                Job* best = source ? source->Top() : nullptr;
                if (c == 1)
                {
                    if (!ioBlocked && ioRunning < ioLimit && !ioQueue.IsEmpty() &&
                        (best == nullptr || !CompareJob(best, ioQueue.Top())))
                    {
                        source = &ioQueue;
                        best = ioQueue.Top();
                    }
                    if (deviceRunning < deviceLimit && !deviceQueue.IsEmpty() &&
                        (best == nullptr || !CompareJob(best, deviceQueue.Top())))
                    {
                        source = &deviceQueue;
                        best = deviceQueue.Top();
                    }
                }
                if (best == nullptr)
                    break;
                JobWorker* w = source == &ioQueue ? PickIOWorker(preferred) : PickWorker(c, preferred);
                if (w == nullptr)
                {
                    if (source == &ioQueue)
                    {
                        ioBlocked = true;
                        continue;
                    }
                    break;
                }
                source->PopTop();
                Assign(c, best, w);
                if (w != preferred)
                    wake.Add(w);
            }
        }
    }

    JobQueue& QueueOf(Job* job)
    {
        if ((job->flags & eJobFlag_IO) != 0)
            return ioQueue;
        if ((job->flags & eJobFlag_Device) != 0)
            return deviceQueue;
        return queues[job->priorityClass];
    }
    void PushQueued(Job* job)
    {
        job->status.fetch_or(eJobStatus_Queued, std::memory_order_relaxed);
        QueueOf(job).Push(job);
    }

    enum class EnqueueResult
    {
        Handled,   // handed to a worker or queued
        Reserved,  // a slot was reserved for the caller to run the job itself
        Cancelled, // to be finished with state 1 after the lock
    };

    // Under the lock.
    EnqueueResult EnqueueLocked(Job* job, bool mayStart, WakeList& wake)
    {
        if (stopping || (job->status.load(std::memory_order_relaxed) & eJobStatus_Cancelled) != 0)
            return EnqueueResult::Cancelled;
        const int32_t c = ClassOf(job);
        const bool isIO = (job->flags & eJobFlag_IO) != 0;
        const bool isDevice = (job->flags & eJobFlag_Device) != 0;
        const bool mayRun = running[c] < limit[c] && (!isIO || ioRunning < ioLimit) &&
                            (!isDevice || deviceRunning < deviceLimit);
        if (mayRun && mayStart)
        {
            JobWorker* w = isIO ? PickIOWorker(nullptr) : PickWorker(c, nullptr);
            if (w != nullptr)
            {
                Assign(c, job, w);
                wake.Add(w);
                return EnqueueResult::Handled;
            }
        }
        else if (mayRun)
        {
            running[c] += 1;
            return EnqueueResult::Reserved;
        }
        PushQueued(job);
        return EnqueueResult::Handled;
    }

    // Enqueues (mayStart set), handling a cancelled job outside the lock.
    void Enqueue(Job* job)
    {
        WakeList wake;
        lock.Enter();
        const EnqueueResult result = EnqueueLocked(job, true, wake);
        lock.Leave();
        wake.WakeAll();
        if (result == EnqueueResult::Cancelled)
            FinishCancelled(job);
    }

    void FinishCancelled(Job* job)
    {
        job->status.fetch_or(eJobStatus_Cancelled, std::memory_order_relaxed);
        job->SetState(eJobState_NotRun);
        FinishJob(job, nullptr, false);
    }

    // --- Finishing -------------------------------------------------------------------------------------

    // Handles a job returned by a waiter's callback.
    void HandleReturned(Job* returned, Job*& best, bool preferKeep)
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

    Job* FinishJob(Job* job, Job* best, bool preferKeep)
    {
        // Nothing of a job that is not counted is read once its completion is set: its owner may
        // destroy it as soon as a waiter sees it finished.
        const uint32_t flags = job->flags;
        if ((flags & eJobFlag_KeepDependency) == 0)
            job->dependency.ReleaseAndSet(JobHandleBase::kNoDependency);
        const int32_t state = job->GetState();
        const uint64_t list = job->completion.exchange(1, std::memory_order_acq_rel);
        if ((flags & eJobFlag_NotCounted) == 0)
        {
            if (job->references.fetch_sub(Job::kSchedulerUnit, std::memory_order_acq_rel) == Job::kSchedulerUnit)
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

    // --- Workers ---------------------------------------------------------------------------------------

    // After a job: keeps the slot for next when it may, else frees it and lets queued work start.
    // True when the worker has a job to run, false when it is to wait idle; exit is set when the
    // scheduler is stopping and the worker should end.
    bool WorkerStep(JobWorker* w, Job* next, bool& exit)
    {
        WakeList wake;
        Job* cancelled = nullptr;
        lock.Enter();
        JobThreadGroup* g = w->group;
        const int32_t b = w->jobClass;
        const int32_t oldFlags = w->jobFlags;
        w->job = nullptr;
        if (next != nullptr &&
            (stopping || (next->status.load(std::memory_order_relaxed) & eJobStatus_Cancelled) != 0))
        {
            cancelled = next;
            next = nullptr;
        }
        if (next != nullptr)
        {
            const int32_t c = ClassOf(next);
            const int32_t nextFlags = static_cast<int32_t>(next->flags & 3);
            const bool ioOk = (nextFlags & eJobFlag_IO) == 0 || (oldFlags & eJobFlag_IO) != 0 || g->ioRunning < 2;
            const bool deviceOk = (nextFlags & eJobFlag_Device) == 0 || (oldFlags & eJobFlag_Device) != 0 ||
                                  deviceRunning < deviceLimit;
            if (c == b && ioOk && deviceOk)
            {
                AddFlagCounts(g, oldFlags, -1);
                AddFlagCounts(g, nextFlags, 1);
                w->job = next;
                w->jobFlags = nextFlags;
                next->status.fetch_or(eJobStatus_Taken, std::memory_order_relaxed);
                lock.Leave();
                return true;
            }
            PushQueued(next);
        }
        ReleaseSlot(w, wake);
        PushIdleWorker(w, true);
        Dispatch(wake, w);
        const bool hasJob = w->job != nullptr;
        exit = !hasJob && stopping;
        lock.Leave();
        wake.WakeAll();
        if (cancelled != nullptr)
            FinishCancelled(cancelled);
        return hasJob;
    }

    void RunWorker(JobWorker* w)
    {
        tCurrentWorker = w;
        for (;;)
        {
            // Work often follows closely: spin briefly before sleeping on the semaphore.
            bool woken = false;
            for (int32_t spin = 0; spin < kWorkerSpinCount && !woken; ++spin)
            {
                woken = w->semaphore.TryWait();
                if (!woken)
                    os::CpuPause();
            }
            if (!woken)
                w->semaphore.Wait();
            lock.Enter();
            const bool hasJob = w->job != nullptr;
            const bool stop = stopping && !hasJob;
            lock.Leave();
            if (stop)
                break;
            if (!hasJob)
                continue;
            bool exit = false;
            while (w->job != nullptr)
            {
                Job* job = w->job;
                Job* next;
                if ((job->status.load(std::memory_order_relaxed) & eJobStatus_Cancelled) != 0)
                {
                    job->SetState(eJobState_NotRun);
                    next = FinishJob(job, nullptr, true);
                }
                else
                {
                    Job* result = job->Execute(w);
                    next = result != job ? FinishJob(job, result, true) : job;
                }
                if (!WorkerStep(w, next, exit))
                    break;
            }
            if (exit)
                break;
        }
        tCurrentWorker = nullptr;
    }

    // --- Waiting ---------------------------------------------------------------------------------------

    // Registers counter on every job of handle; true when the count reached 0 during registration
    // (the node array, if any, is then freed here and the callback is not called).
    static bool Register(const JobHandleBase& handle, JobWaitCounter& counter, JobWaitNode* nodes)
    {
        const int32_t n = handle.GetJobCount();
        Job* const* jobs = handle.GetJobs();
        counter.pending.store(n, std::memory_order_relaxed);
        bool reachedZero = false;
        for (int32_t i = 0; i < n; ++i)
        {
            JobWaitNode* node = &nodes[i];
            node->counter = &counter;
            uint64_t word = jobs[i]->completion.load(std::memory_order_acquire);
            bool pushed = false;
            while ((word & 1) == 0)
            {
                node->next = reinterpret_cast<JobWaitNode*>(word);
                if (jobs[i]->completion.compare_exchange_weak(word, reinterpret_cast<uint64_t>(node),
                                                              std::memory_order_acq_rel, std::memory_order_acquire))
                {
                    pushed = true;
                    break;
                }
            }
            if (!pushed && counter.pending.fetch_sub(1, std::memory_order_acq_rel) == 1)
                reachedZero = true;
        }
        if (reachedZero && counter.nodes != nullptr)
        {
            MainHeapFree(counter.nodes);
            counter.nodes = nullptr;
        }
        return reachedZero;
    }

    static JobWaitNode* AllocNodes(int32_t n)
    {
        void* block = MainHeapAllocTagged(sizeof(JobWaitNode) * static_cast<size_t>(n), -1);
        return block != nullptr ? new (block) JobWaitNode[static_cast<size_t>(n)] : nullptr;
    }

    struct WorkerWait
    {
        State* state;
        JobWorker* worker;
    };

    // The wait of a worker has ended: it retakes its slot when the lane is free, else it joins the
    // group's resume list until the lane frees.
    // Returns true when the worker may go on at once.
    bool ResumeLocked(JobWorker* w)
    {
        JobThreadGroup* g = w->group;
        if (g->laneBusy[laneOfClass[w->jobClass]] != 0)
        {
            w->resumePosition = g->resumeCount;
            g->resume[g->resumeCount++] = w;
            return false;
        }
        Reacquire(w);
        w->resumeGranted.store(true, std::memory_order_release);
        return true;
    }

    static Job* WorkerWaitDone(void* userData, int32_t)
    {
        WorkerWait* wait = static_cast<WorkerWait*>(userData);
        State* s = wait->state;
        JobWorker* w = wait->worker;
        s->lock.Enter();
        const bool goOn = s->ResumeLocked(w);
        s->lock.Leave();
        if (goOn)
            w->semaphore.Release(1);
        return nullptr;
    }

    void WaitAsWorker(const JobHandleBase& handle, JobWorker* w)
    {
        const int32_t n = handle.GetJobCount();
        WakeList wake;
        lock.Enter();
        w->resumeGranted.store(false, std::memory_order_relaxed);
        GiveUpSlot(w, wake);
        Dispatch(wake, nullptr);
        lock.Leave();
        wake.WakeAll();

        WorkerWait wait{this, w};
        JobWaitCounter counter;
        counter.callback = &WorkerWaitDone;
        counter.userData = &wait;
        JobWaitNode inlineNode;
        JobWaitNode* nodes = &inlineNode;
        if (n > 1)
        {
            nodes = AllocNodes(n);
            counter.nodes = nodes;
        }
        bool finished;
        if (nodes == nullptr)
        {
            // No memory for the nodes: poll the jobs instead.
            for (int32_t r = 0; !AllFinished(handle); ++r)
                Backoff(r);
            finished = true;
        }
        else
        {
            finished = Register(handle, counter, nodes);
        }
        if (finished)
        {
            lock.Enter();
            const bool goOn = ResumeLocked(w);
            lock.Leave();
            if (goOn)
                return;
        }
        while (!w->resumeGranted.load(std::memory_order_acquire))
            w->semaphore.Wait();
    }

    static bool AllFinished(const JobHandleBase& handle)
    {
        Job* const* jobs = handle.GetJobs();
        for (int32_t i = 0, n = handle.GetJobCount(); i < n; ++i)
            if (!jobs[i]->IsFinished())
                return false;
        return true;
    }

    static void Backoff(int32_t attempt)
    {
        if (attempt < 1000)
            os::CpuPause();
        else if (attempt < 1010)
            os::YieldThread();
        else if (attempt < 1020)
            os::SleepMilliseconds(0);
        else
            os::SleepMilliseconds(1);
    }

    static Job* SignalEvent(void* userData, int32_t)
    {
        EventPool::Signal(*static_cast<EventPoolHandle*>(userData));
        return nullptr;
    }

    void WaitAsThread(const JobHandleBase& handle)
    {
        const int32_t n = handle.GetJobCount();
        Job* const* jobs = handle.GetJobs();
        bool deviceWork = false;
        for (int32_t i = 0; i < n && !deviceWork; ++i)
            deviceWork = (jobs[i]->flags & (eJobFlag_Device | eJobFlag_DeviceDependency)) != 0;
        bool help = false;
        if (deviceWork)
        {
            lock.Enter();
            help = deviceLimit == 0;
            lock.Leave();
        }
        if (help && CanThreadUseRenderDevice())
        {
            for (int32_t i = 0; i < n; ++i)
            {
                if ((jobs[i]->flags & (eJobFlag_Device | eJobFlag_DeviceDependency)) == 0)
                    continue;
                int32_t misses = 0;
                while (!jobs[i]->IsFinished())
                {
                    if (owner->RunQueuedJobs(1, -1))
                        Backoff(misses++);
                }
            }
        }
        EventPoolHandle event = EventPool::Acquire();
        JobWaitCounter counter;
        counter.callback = &SignalEvent;
        counter.userData = &event;
        JobWaitNode inlineNode;
        JobWaitNode* nodes = &inlineNode;
        if (n > 1)
        {
            nodes = AllocNodes(n);
            counter.nodes = nodes;
        }
        if (!event.IsValid() || nodes == nullptr)
        {
            if (nodes != &inlineNode && nodes != nullptr)
                MainHeapFree(nodes);
            for (int32_t r = 0; !AllFinished(handle); ++r)
                Backoff(r);
        }
        else if (!Register(handle, counter, nodes))
        {
            EventPool::Wait(event);
        }
        if (event.IsValid())
            EventPool::Release(event);
    }

    // --- Dependencies ------------------------------------------------------------------------------------

    static Job* AfterJobDone(void* userData, int32_t)
    {
        return static_cast<Job*>(userData);
    }

    static Job* AfterFunctionDone(void* userData, int32_t)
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

    void EnqueueAfterHandle(const JobHandleBase& dependency, Job* job, bool keepHandle, bool functionAfter)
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

    void RaiseLocked(const JobHandleBase& handle, int32_t sortPriority, float deadline)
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
};

// --- Public interface ----------------------------------------------------------------------------------

static void JobWorkerMain(void* userData)
{
    JobWorker* worker = static_cast<JobWorker*>(userData);
    worker->group->scheduler->RunWorker(worker);
}

JobScheduler::JobScheduler(int32_t groupCountHint) : mState(new State)
{
    State& s = *mState;
    s.owner = this;
    PlatformProcessorInfo info;
    VHPlatform::QueryDeviceInfo(info);
    if (groupCountHint > 0)
        info.configuredCount = groupCountHint;
    int32_t groupCount = info.configuredCount > 0 ? info.configuredCount : info.processorCount;
    if (groupCount < 1)
        groupCount = 1;
    if (groupCount > 256)
        groupCount = 256;
    s.groupCount = groupCount;
    s.firstProcessor = info.firstProcessor;
    s.limit[0] = 1;
    s.limit[1] = static_cast<uint32_t>(groupCount);
    s.limit[2] = 1;
    s.ioLimit = 2 * groupCount;
    s.deviceLimit = 0;
    if (static_cast<int32_t>(s.limit[0] + s.limit[2]) <= groupCount)
    {
        s.workersPerGroup = 4;
        s.laneOfClass[2] = 0;
    }

    s.groups = new JobThreadGroup[static_cast<size_t>(groupCount)];
    for (int32_t g = 0; g < groupCount; ++g)
        s.groups[g].scheduler = mState;

    s.lock.Enter();
    for (int32_t gi = 0; gi < groupCount; ++gi)
    {
        JobThreadGroup* g = &s.groups[gi];
        g->index = gi;
        for (int32_t c = 0; c < kClassCount; ++c)
            s.PushFreeGroup(s.laneOfClass[c], g);
        s.PushIdleGroup(g);
        for (int32_t wi = 0; wi < kMaxWorkers; ++wi)
            g->workers[wi].group = g;
    }
    s.lock.Leave();

    for (int32_t gi = 0; gi < groupCount; ++gi)
    {
        JobThreadGroup* g = &s.groups[gi];
        for (int32_t wi = 0; wi < s.workersPerGroup; ++wi)
        {
            JobWorker* w = &g->workers[wi];
            s.lock.Enter();
            State::PushIdleWorker(w, false);
            s.lock.Leave();
            ThreadParams params;
            const char letter[2] = {static_cast<char>('a' + wi), 0};
            params.name = String::Format("JobSched%u%s", static_cast<unsigned>(gi + s.firstProcessor), letter);
            params.entry = &JobWorkerMain;
            params.userData = w;
            params.index = -1;
            params.flags = 0;
            params.threadClass = 2;
            params.stackSize = 262144;
            params.scratchSize = 405504;
            params.processor = gi + s.firstProcessor;
            w->thread = StartThread(params);
            if (w->thread == nullptr)
            {
                s.lock.Enter();
                State::RemoveIdleWorker(w);
                s.lock.Leave();
            }
        }
    }

    for (int32_t i = 0; i < 4; ++i)
        s.staticJobs[i] = new StaticJob(i);
}

JobScheduler::~JobScheduler()
{
    State& s = *mState;
    for (int32_t gi = 0; gi < s.groupCount; ++gi)
    {
        for (int32_t wi = 0; wi < kMaxWorkers; ++wi)
        {
            JobWorker* w = &s.groups[gi].workers[wi];
            if (w->thread == nullptr)
                continue;
            w->semaphore.Release(1);
            w->thread->Join();
            delete w->thread;
            w->thread = nullptr;
        }
    }
    for (int32_t i = 0; i < 4; ++i)
    {
        if (s.staticJobs[i] != nullptr)
        {
            // The scheduler's unit and the one handle reference it was made with.
            s.staticJobs[i]->ModifyRefCount(-static_cast<int64_t>(Job::kSchedulerUnit));
            s.staticJobs[i]->Release();
        }
    }
    delete[] s.groups;
    delete mState;
}

bool JobScheduler::Create(int32_t groupCount)
{
    if (gScheduler.load(std::memory_order_acquire) != nullptr)
        return true;
    JobScheduler* scheduler = new JobScheduler(groupCount);
    if (scheduler == nullptr)
        return false;
    gScheduler.store(scheduler, std::memory_order_release);
    return true;
}

void JobScheduler::Destroy()
{
    JobScheduler* scheduler = gScheduler.load(std::memory_order_acquire);
    if (scheduler == nullptr)
        return;
    State& s = *scheduler->mState;
    // Jobs still queued are cancelled so that nobody waits for them forever; what they release
    // (dependants, continuations) is cancelled in turn since the scheduler is stopping.
    Job* cancelled[256];
    for (;;)
    {
        int32_t count = 0;
        s.lock.Enter();
        s.stopping = true;
        JobQueue* queues[] = {&s.queues[0], &s.queues[1], &s.queues[2], &s.ioQueue, &s.deviceQueue};
        for (JobQueue* queue : queues)
            while (count < 256 && !queue->IsEmpty())
                cancelled[count++] = queue->PopTop();
        s.lock.Leave();
        if (count == 0)
            break;
        for (int32_t i = 0; i < count; ++i)
            s.FinishCancelled(cancelled[i]);
    }
    delete scheduler;
    gScheduler.store(nullptr, std::memory_order_release);
}

JobScheduler* JobScheduler::Get()
{
    return gScheduler.load(std::memory_order_acquire);
}

JobHandleBase JobScheduler::EnqueueFunction(JobFunction function, void* data, int32_t priorityClass,
                                            const JobKey& key, uint32_t flags)
{
    GenericJob* job = new GenericJob(function, data, flags, priorityClass);
    if (job == nullptr)
        return JobHandleBase();
    job->key = key;
    JobHandleBase handle = JobHandleBase::Adopt(job);
    mState->Enqueue(job);
    return handle;
}

JobHandleBase JobScheduler::EnqueueFunctionAfter(const JobHandleBase& dependency, JobFunction function, void* data,
                                                 int32_t priorityClass, const JobKey& key, uint32_t flags)
{
    GenericJob* job = new GenericJob(function, data, flags, priorityClass);
    if (job == nullptr)
        return JobHandleBase();
    job->key = key;
    JobHandleBase handle = JobHandleBase::Adopt(job);
    // The dependency is kept until the job finishes, so that the failure of any dependency (not
    // only the last to finish) stops the function from running.
    mState->EnqueueAfterHandle(dependency, job, true, true);
    return handle;
}

JobHandleBase JobScheduler::EnqueueJob(const JobHandleBase& dependency, Job* job)
{
    if (job == nullptr)
        return JobHandleBase();
    JobHandleBase handle = JobHandleBase::Adopt(job);
    mState->EnqueueAfterHandle(dependency, job, (job->flags & eJobFlag_StoreDependency) != 0, false);
    return handle;
}

int32_t JobScheduler::Wait(const JobHandleBase& handle, JobWorker* worker)
{
    if (handle.GetJobCount() == 0 || State::AllFinished(handle))
        return HighestState(handle);
    if (worker == nullptr)
        worker = tCurrentWorker;
    if (worker != nullptr && worker->job != nullptr && worker->jobClass >= 0)
        mState->WaitAsWorker(handle, worker);
    else
        mState->WaitAsThread(handle);
    return HighestState(handle);
}

bool JobScheduler::IsComplete(const JobHandleBase& handle) const
{
    return State::AllFinished(handle);
}

int32_t JobScheduler::GetState(const JobHandleBase& handle) const
{
    return HighestState(handle);
}

void* JobScheduler::GetResult(const JobHandleBase& handle) const
{
    Job* job = handle.GetJob();
    return job != nullptr ? job->GetResult() : nullptr;
}

void JobScheduler::RaisePriority(const JobHandleBase& handle, int32_t sortPriority, float deadline)
{
    mState->lock.Enter();
    mState->RaiseLocked(handle, sortPriority, deadline);
    mState->lock.Leave();
}

bool JobScheduler::OnCompletion(const JobHandleBase& handle, JobWaitCallback callback, void* userData)
{
    const int32_t n = handle.GetJobCount();
    if (n == 0)
    {
        if (callback != nullptr)
            callback(userData, 0);
        return false;
    }
    const size_t bytes = sizeof(JobWaitCounter) + sizeof(JobWaitNode) * static_cast<size_t>(n);
    void* block = MainHeapAllocTagged(bytes, -1);
    if (block == nullptr)
    {
        Wait(handle, nullptr);
        if (callback != nullptr)
            callback(userData, HighestState(handle));
        return false;
    }
    // One block: the counter, then its nodes. The counter frees itself (and so the nodes).
    JobWaitCounter* counter = new (block) JobWaitCounter;
    JobWaitNode* nodes = new (static_cast<unsigned char*>(block) + sizeof(JobWaitCounter)) JobWaitNode[static_cast<size_t>(n)];
    counter->callback = callback;
    counter->userData = userData;
    counter->nodes = nullptr;
    counter->freeSelf = true;
    if (!State::Register(handle, *counter, nodes))
        return true;
    MainHeapFree(counter);
    if (callback != nullptr)
    {
        Job* returned = callback(userData, HighestState(handle));
        if (returned != nullptr)
            mState->Enqueue(returned);
    }
    return false;
}

int32_t JobScheduler::ExecuteJobNow(Job* job, JobWorker* worker)
{
    if (job == nullptr)
        return 0;
    State& s = *mState;
    JobHandleBase handle(job);
    if (worker == nullptr)
        worker = tCurrentWorker;
    if (worker != nullptr && worker->job != nullptr && worker->jobClass >= 0)
    {
        s.Enqueue(job);
        return Wait(handle, worker);
    }
    WakeList wake;
    s.lock.Enter();
    const State::EnqueueResult result = s.EnqueueLocked(job, false, wake);
    s.lock.Leave();
    wake.WakeAll();
    if (result == State::EnqueueResult::Cancelled)
    {
        s.FinishCancelled(job);
        return job->GetState();
    }
    if (result == State::EnqueueResult::Handled)
        return Wait(handle, nullptr);
    const int32_t c = State::ClassOf(job);
    Job* result2 = job->Execute(nullptr);
    Job* next = nullptr;
    const bool unfinished = result2 == job;
    if (!unfinished)
        next = s.FinishJob(job, result2, true);
    s.lock.Enter();
    s.running[c] -= 1;
    s.Dispatch(wake, nullptr);
    s.lock.Leave();
    wake.WakeAll();
    if (next != nullptr)
        s.Enqueue(next);
    if (unfinished)
    {
        // Not finished yet: it goes back through scheduling like any other job.
        s.Enqueue(job);
        return Wait(handle, nullptr);
    }
    return job->GetState();
}

void JobScheduler::SignalJob(Job* job)
{
    if (job == nullptr || job->IsFinished())
        return;
    job->SetState(eJobState_NotRun);
    mState->FinishJob(job, nullptr, false);
}

bool JobScheduler::RunQueuedJobs(int32_t count, int32_t minimumSortPriority)
{
    State& s = *mState;
    for (int32_t ran = 0; count == 0 || ran < count; ++ran)
    {
        s.lock.Enter();
        Job* job = nullptr;
        if (!s.deviceQueue.IsEmpty() && s.deviceQueue.Top()->key.sortPriority >= minimumSortPriority)
            job = s.deviceQueue.PopTop();
        s.lock.Leave();
        if (job == nullptr)
            return true;
        Job* next;
        if ((job->status.load(std::memory_order_relaxed) & eJobStatus_Cancelled) != 0)
        {
            job->SetState(eJobState_NotRun);
            next = s.FinishJob(job, nullptr, true);
        }
        else
        {
            Job* result = job->Execute(nullptr);
            next = result != job ? s.FinishJob(job, result, true) : job;
        }
        if (next != nullptr)
            s.Enqueue(next);
    }
    return false;
}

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
        s.Enqueue(job);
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

void JobScheduler::SetSecondaryJobLimit(int32_t n)
{
    State& s = *mState;
    WakeList wake;
    s.lock.Enter();
    if (n < 1)
        n = 1;
    if (n > s.groupCount)
        n = s.groupCount;
    s.deviceLimit = n;
    s.Dispatch(wake, nullptr);
    s.lock.Leave();
    wake.WakeAll();
}

Job* JobScheduler::GetStaticJob(int32_t index)
{
    if (index < 0 || index > 3)
        return nullptr;
    Job* job = mState->staticJobs[index];
    job->AddRef();
    return job;
}

int32_t JobScheduler::GetGroupCount() const
{
    return mState->groupCount;
}

int32_t JobScheduler::GetWorkersPerGroup() const
{
    return mState->workersPerGroup;
}

int32_t JobScheduler::GetLimit(int32_t priorityClass) const
{
    return priorityClass >= 0 && priorityClass < kClassCount ? static_cast<int32_t>(mState->limit[priorityClass]) : 0;
}

int32_t JobScheduler::GetLaneOfClass(int32_t priorityClass) const
{
    return priorityClass >= 0 && priorityClass < kClassCount ? mState->laneOfClass[priorityClass] : -1;
}

int32_t JobScheduler::GetIOLimit() const
{
    return mState->ioLimit;
}

int32_t JobScheduler::GetDeviceLimit() const
{
    mState->lock.Enter();
    const int32_t limit = mState->deviceLimit;
    mState->lock.Leave();
    return limit;
}

Thread* JobScheduler::GetWorkerThread(int32_t group, int32_t worker) const
{
    if (group < 0 || group >= mState->groupCount || worker < 0 || worker >= kMaxWorkers)
        return nullptr;
    return mState->groups[group].workers[worker].thread;
}
