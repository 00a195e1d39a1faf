#include "core/jobs/JobSchedulerState.h"

using namespace JobSchedulerDetail;

// --- Lists ---------------------------------------------------------------------------------------

void JobScheduler::State::RemoveIdleGroup(JobThreadGroup* g)
{
    if (!g->inIdleGroups)
        return;
    (g->idlePrev ? g->idlePrev->idleNext : idleHead) = g->idleNext;
    (g->idleNext ? g->idleNext->idlePrev : idleTail) = g->idlePrev;
    g->idlePrev = g->idleNext = nullptr;
    g->inIdleGroups = false;
    --idleCount;
}

void JobScheduler::State::PushIdleGroup(JobThreadGroup* g)
{
    RemoveIdleGroup(g);
    g->idleNext = idleHead;
    (idleHead ? idleHead->idlePrev : idleTail) = g;
    idleHead = g;
    g->inIdleGroups = true;
    ++idleCount;
}

void JobScheduler::State::RemoveFreeGroup(int32_t lane, JobThreadGroup* g)
{
    if (!g->inFreeGroups[lane])
        return;
    (g->freePrev[lane] ? g->freePrev[lane]->freeNext[lane] : freeHead[lane]) = g->freeNext[lane];
    (g->freeNext[lane] ? g->freeNext[lane]->freePrev[lane] : freeTail[lane]) = g->freePrev[lane];
    g->freePrev[lane] = g->freeNext[lane] = nullptr;
    g->inFreeGroups[lane] = false;
}

void JobScheduler::State::PushFreeGroup(int32_t lane, JobThreadGroup* g)
{
    RemoveFreeGroup(lane, g);
    g->freeNext[lane] = freeHead[lane];
    (freeHead[lane] ? freeHead[lane]->freePrev[lane] : freeTail[lane]) = g;
    freeHead[lane] = g;
    g->inFreeGroups[lane] = true;
}

void JobScheduler::State::RemoveIdleWorker(JobWorker* w)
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

void JobScheduler::State::PushIdleWorker(JobWorker* w, bool atHead)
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

bool JobScheduler::State::HasBusyLane(const JobThreadGroup* g)
{
    return g->laneBusy[0] != 0 || g->laneBusy[1] != 0 || g->laneBusy[2] != 0;
}

// --- Slots ---------------------------------------------------------------------------------------

void JobScheduler::State::Assign(int32_t c, Job* job, JobWorker* w)
{
    JobThreadGroup* g = w->group;
    RemoveIdleWorker(w);
    RemoveIdleGroup(g);
    const int32_t lane = laneOfClass[c];
    g->laneBusy[lane] = 1;
    RemoveFreeGroup(lane, g);
    running[c] += 1;
    w->jobClass = c;
    job->status.fetch_or(eJobStatus_Taken, std::memory_order_relaxed);
    w->jobFlags = static_cast<int32_t>(job->flags & 3);
    AddFlagCounts(g, w->jobFlags, 1);
    w->job.store(job, std::memory_order_release);
}

void JobScheduler::State::AddFlagCounts(JobThreadGroup* g, int32_t jobFlags, int32_t delta)
{
    if ((jobFlags & eJobFlag_IO) != 0)
    {
        g->ioRunning += delta;
        ioRunning += delta;
    }
    if ((jobFlags & eJobFlag_Device) != 0)
        deviceRunning += delta;
}

void JobScheduler::State::FreeLane(JobThreadGroup* g, int32_t lane, WakeList& wake)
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
    resumePending.fetch_sub(1, std::memory_order_relaxed);
    w->resumePosition = -1;
    Reacquire(w);
    w->resumeGranted.store(true, std::memory_order_release);
    wake.Add(w);
}

void JobScheduler::State::ReleaseSlot(JobWorker* w, WakeList& wake)
{
    JobThreadGroup* g = w->group;
    const int32_t c = w->jobClass;
    running[c] -= 1;
    AddFlagCounts(g, w->jobFlags, -1);
    w->jobClass = -1;
    w->jobFlags = 0;
    w->job.store(nullptr, std::memory_order_relaxed);
    FreeLane(g, laneOfClass[c], wake);
}

void JobScheduler::State::GiveUpSlot(JobWorker* w, WakeList& wake)
{
    running[w->jobClass] -= 1;
    FreeLane(w->group, laneOfClass[w->jobClass], wake);
}

void JobScheduler::State::Reacquire(JobWorker* w)
{
    JobThreadGroup* g = w->group;
    const int32_t lane = laneOfClass[w->jobClass];
    g->laneBusy[lane] = 1;
    RemoveFreeGroup(lane, g);
    RemoveIdleGroup(g);
    running[w->jobClass] += 1;
}

// --- Picking workers -------------------------------------------------------------------------------

JobWorker* JobScheduler::State::PickWorker(int32_t c, JobWorker* preferred)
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

JobWorker* JobScheduler::State::PickIOWorker(JobWorker* preferred)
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

void JobScheduler::State::Dispatch(WakeList& wake, JobWorker* preferred)
{
    // Every slot freed under the lock is followed by a dispatch, which sees what was injected or
    // parked before.
    DrainInjected();
    for (int32_t c = 0; c < kClassCount; ++c)
        UnparkClass(c);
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

JobQueue& JobScheduler::State::QueueOf(Job* job)
{
    if ((job->flags & eJobFlag_IO) != 0)
        return ioQueue;
    if ((job->flags & eJobFlag_Device) != 0)
        return deviceQueue;
    return queues[job->priorityClass];
}

void JobScheduler::State::PushQueued(Job* job)
{
    job->status.fetch_or(eJobStatus_Queued, std::memory_order_relaxed);
    QueueOf(job).Push(job);
}

bool JobScheduler::State::DrainInjected()
{
    // Looked at before it is taken, so that an empty list's line is not pulled from the producers.
    if (injected.load(std::memory_order_seq_cst) == nullptr)
        return false;
    Job* list = injected.exchange(nullptr, std::memory_order_acquire);
    // Pushed newest first: reversed, they reach the queues in the order they arrived.
    Job* ordered = nullptr;
    while (list != nullptr)
    {
        Job* next = list->injectNext;
        list->injectNext = ordered;
        ordered = list;
        list = next;
    }
    while (ordered != nullptr)
    {
        Job* next = ordered->injectNext;
        ordered->injectNext = nullptr;
        QueueOf(ordered).Push(ordered);
        ordered = next;
    }
    return true;
}

bool JobScheduler::State::Inject(Job* job)
{
    const int32_t c = job->priorityClass;
    if ((job->flags & (eJobFlag_IO | eJobFlag_Device)) != 0 || c < 0 || c >= kClassCount)
        return false;
    // With a slot free and nobody spinning for work, the job is handed to an idle worker at once.
    if (running[c].load(std::memory_order_relaxed) < limit[c] && spinning[c].load(std::memory_order_relaxed) == 0)
        return false;
    job->status.fetch_or(eJobStatus_Queued, std::memory_order_relaxed);
    Job* head = injected.load(std::memory_order_relaxed);
    do
        job->injectNext = head;
    while (!injected.compare_exchange_weak(head, job, std::memory_order_seq_cst, std::memory_order_relaxed));
    // Either a spinner seen here takes the lock after this and drains the job (or first runs what
    // its class has queued, looking at the job within the look interval), or the worker that frees
    // a slot (count lowered before it drains) sees it, or this sees the free slot and dispatches;
    // after Destroy has begun, the job is cancelled here.
    if (stopping.load(std::memory_order_seq_cst))
        CancelQueued();
    else if (spinning[c].load(std::memory_order_seq_cst) == 0 && running[c].load(std::memory_order_seq_cst) < limit[c])
        DispatchNow();
    return true;
}

void JobScheduler::State::DispatchNow()
{
    WakeList wake;
    lock.Enter();
    Dispatch(wake, nullptr);
    lock.Leave();
    wake.WakeAll();
}

void JobScheduler::State::CancelQueued()
{
    Job* cancelled[256];
    for (;;)
    {
        int32_t count = 0;
        lock.Enter();
        stopping = true;
        DrainInjected();
        JobQueue* all[] = {&queues[0], &queues[1], &queues[2], &ioQueue, &deviceQueue};
        for (JobQueue* queue : all)
            while (count < 256 && !queue->IsEmpty())
                cancelled[count++] = queue->PopTop();
        lock.Leave();
        if (count == 0)
            return;
        for (int32_t i = 0; i < count; ++i)
            FinishCancelled(cancelled[i]);
    }
}

JobScheduler::State::EnqueueResult JobScheduler::State::EnqueueLocked(Job* job, bool mayStart, WakeList& wake)
{
    if (stopping || (job->status.load(std::memory_order_relaxed) & eJobStatus_Cancelled) != 0)
        return EnqueueResult::Cancelled;
    const int32_t c = ClassOf(job);
    const bool isIO = (job->flags & eJobFlag_IO) != 0;
    const bool isDevice = (job->flags & eJobFlag_Device) != 0;
    const bool mayRun =
        running[c] < limit[c] && (!isIO || ioRunning < ioLimit) && (!isDevice || deviceRunning < deviceLimit);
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

void JobScheduler::State::Enqueue(Job* job)
{
    if (!Park(job))
        EnqueueShared(job);
}

void JobScheduler::State::EnqueueShared(Job* job)
{
    if (Inject(job))
        return;
    WakeList wake;
    lock.Enter();
    DrainInjected();
    const EnqueueResult result = EnqueueLocked(job, true, wake);
    Dispatch(wake, nullptr);
    lock.Leave();
    wake.WakeAll();
    if (result == EnqueueResult::Cancelled)
        FinishCancelled(job);
}

void JobScheduler::State::FinishCancelled(Job* job)
{
    job->status.fetch_or(eJobStatus_Cancelled, std::memory_order_relaxed);
    job->SetState(eJobState_NotRun);
    FinishJob(job, nullptr, false);
}
