#include "core/jobs/JobSchedulerState.h"

#include "core/memory/MainHeap.h"
#include "core/thread/EventPool.h"
#include "core/thread/ThreadContext.h"
#include "os/BackOff.h"
#include "os/Sleep.h"

#include <new>

using namespace JobSchedulerDetail;

// --- Waiting ---------------------------------------------------------------------------------------

bool JobScheduler::State::Register(const JobHandleBase& handle, JobWaitCounter& counter, JobWaitNode* nodes)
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

JobWaitNode* JobScheduler::State::AllocNodes(int32_t n)
{
    void* block = MainHeapAllocTagged(sizeof(JobWaitNode) * static_cast<size_t>(n), -1);
    return block != nullptr ? new (block) JobWaitNode[static_cast<size_t>(n)] : nullptr;
}

struct JobScheduler::State::WorkerWait
{
    State* state;
    JobWorker* worker;
};

bool JobScheduler::State::ResumeLocked(JobWorker* w)
{
    JobThreadGroup* g = w->group;
    if (g->laneBusy[laneOfClass[w->jobClass]] != 0)
    {
        w->resumePosition = g->resumeCount;
        g->resume[g->resumeCount++] = w;
        resumePending.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    Reacquire(w);
    w->resumeGranted.store(true, std::memory_order_release);
    return true;
}

Job* JobScheduler::State::WorkerWaitDone(void* userData, int32_t)
{
    WorkerWait* wait = static_cast<WorkerWait*>(userData);
    State* s = wait->state;
    JobWorker* w = wait->worker;
    s->lock.Enter();
    const bool goOn = s->ResumeLocked(w);
    s->lock.Leave();
    if (goOn)
        w->Wake();
    return nullptr;
}

void JobScheduler::State::WaitAsWorker(const JobHandleBase& handle, JobWorker* w)
{
    const int32_t n = handle.GetJobCount();
    // A job parked here would wait for this wait to end, which may be waiting for it. Only the
    // worker itself takes its parked job without the lock.
    Job* parked = nullptr;
    if (w == tCurrentWorker)
    {
        parked = TakeParked(w);
    }
    else if (w->parked.load(std::memory_order_acquire) != nullptr)
    {
        lock.Enter();
        parked = MoveParked(w);
        lock.Leave();
    }
    if (parked != nullptr)
        EnqueueShared(parked);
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
        w->WaitForWake(WakeSpinCount());
}

bool JobScheduler::State::AllFinished(const JobHandleBase& handle)
{
    Job* const* jobs = handle.GetJobs();
    for (int32_t i = 0, n = handle.GetJobCount(); i < n; ++i)
        if (!jobs[i]->IsFinished())
            return false;
    return true;
}

void JobScheduler::State::Backoff(int32_t attempt)
{
    os::BackOff(static_cast<uint32_t>(attempt));
}

Job* JobScheduler::State::SignalEvent(void* userData, int32_t)
{
    EventPool::Signal(*static_cast<EventPoolHandle*>(userData));
    return nullptr;
}

void JobScheduler::State::WaitAsThread(const JobHandleBase& handle)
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
