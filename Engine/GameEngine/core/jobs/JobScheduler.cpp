#include "core/jobs/JobScheduler.h"

#include "core/jobs/JobSchedulerState.h"
#include "core/memory/MainHeap.h"
#include "core/thread/PlatformProcessorInfo.h"
#include "core/thread/Thread.h"
#include "core/thread/VHPlatform.h"
#include "os/Clock.h"
#include "os/ProcessBarrier.h"

#include <new>

// The scheduler's parts: JobSchedulerSlots.cpp (lists, slots, dispatch), JobSchedulerWorkers.cpp
// (finishing jobs, the worker loop), JobSchedulerWaiting.cpp, JobSchedulerDependencies.cpp
// (dependencies, priority raises), JobSchedulerPause.cpp (class pauses); this file makes and ends
// the scheduler and holds its public calls.

namespace JobSchedulerDetail
{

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

} // namespace JobSchedulerDetail

using namespace JobSchedulerDetail;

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
    s.yieldWhileSpinning = info.processorCount <= groupCount;
    s.spinForWork = info.processorCount > 1;
    s.injectedLookTicks = kInjectedLookNanoseconds * os::MonotonicFrequency() / 1000000000u;
    s.processBarrier = os::EnableProcessBarrier();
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
            params.scratchSize = kWorkerScratchSize;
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
    // Every worker is woken before the first is joined, so that they all wind down at once rather
    // than one after the other while the process waits.
    for (int32_t gi = 0; gi < s.groupCount; ++gi)
        for (int32_t wi = 0; wi < kMaxWorkers; ++wi)
            if (s.groups[gi].workers[wi].thread != nullptr)
                s.groups[gi].workers[wi].Wake();
    for (int32_t gi = 0; gi < s.groupCount; ++gi)
    {
        for (int32_t wi = 0; wi < kMaxWorkers; ++wi)
        {
            JobWorker* w = &s.groups[gi].workers[wi];
            if (w->thread == nullptr)
                continue;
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
    s.CancelQueued();
    delete scheduler;
    gScheduler.store(nullptr, std::memory_order_release);
}

JobScheduler* JobScheduler::Get()
{
    return gScheduler.load(std::memory_order_acquire);
}

JobHandleBase JobScheduler::EnqueueFunction(JobFunction function, void* data, int32_t priorityClass, const JobKey& key,
                                            uint32_t flags)
{
    GenericJob* job = new GenericJob(function, data, flags, priorityClass, key);
    if (job == nullptr)
        return JobHandleBase();
    JobHandleBase handle = JobHandleBase::Adopt(job);
    mState->Enqueue(job);
    return handle;
}

JobHandleBase JobScheduler::EnqueueFunctionAfter(const JobHandleBase& dependency, JobFunction function, void* data,
                                                 int32_t priorityClass, const JobKey& key, uint32_t flags)
{
    GenericJob* job = new GenericJob(function, data, flags, priorityClass, key);
    if (job == nullptr)
        return JobHandleBase();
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
    mState->DrainInjected();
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
    JobWaitNode* nodes =
        new (static_cast<unsigned char*>(block) + sizeof(JobWaitCounter)) JobWaitNode[static_cast<size_t>(n)];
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
        s.EnqueueShared(job);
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

bool JobScheduler::RunOneQueuedJob(int32_t priorityClass)
{
    if (priorityClass < 0 || priorityClass >= kClassCount || tCurrentWorker != nullptr)
        return false;
    State& s = *mState;
    s.lock.Enter();
    s.DrainInjected();
    Job* job = nullptr;
    // A paused class runs nothing new: its slots hold the pause jobs, which sit in this queue too.
    if (!s.stopping && s.pauses[priorityClass].depth == 0 && !s.queues[priorityClass].IsEmpty())
    {
        job = s.queues[priorityClass].PopTop();
        job->status.fetch_or(eJobStatus_Taken, std::memory_order_relaxed);
        // Counted as running while it runs here, so that the class's count of running jobs stays
        // whole; the class's workers keep their own limit beside it.
        s.running[priorityClass] += 1;
    }
    s.lock.Leave();
    if (job == nullptr)
        return false;
    Job* next = nullptr;
    bool unfinished = false;
    if ((job->status.load(std::memory_order_relaxed) & eJobStatus_Cancelled) != 0)
    {
        job->SetState(eJobState_NotRun);
        next = s.FinishJob(job, nullptr, true);
    }
    else
    {
        Job* result = job->Execute(nullptr);
        unfinished = result == job;
        if (!unfinished)
            next = s.FinishJob(job, result, true);
    }
    WakeList wake;
    s.lock.Enter();
    s.running[priorityClass] -= 1;
    s.Dispatch(wake, nullptr);
    s.lock.Leave();
    wake.WakeAll();
    if (next != nullptr)
        s.Enqueue(next);
    if (unfinished)
        s.Enqueue(job);
    return true;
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
