#pragma once

// Internal to the job scheduler's sources: the scheduler's shared state and the helpers its parts
// use. Nothing outside core/jobs/JobScheduler*.cpp includes this.

#include "core/jobs/JobQueue.h"
#include "core/jobs/JobScheduler.h"
#include "core/jobs/JobWorker.h"
#include "core/jobs/PauseJob.h"
#include "os/CriticalSection.h"

#include <atomic>
#include <cstdint>

namespace JobSchedulerDetail
{

constexpr int32_t kClassCount = 3;
constexpr int32_t kMaxWorkers = JobThreadGroup::kMaxWorkers;
constexpr int32_t kWorkerSpinCount = 2000;
constexpr int32_t kSpinLookInterval = 8;
// A spinner looks at parked jobs once per this many looks: each look takes the parked job's line
// from the worker that runs the chain.
constexpr int32_t kParkedLookInterval = 16;
// With few processors a spinner leaves jobs queued for its class to a busy slot holder that takes
// one at least this often.
constexpr uint64_t kShortJobNanoseconds = 2000;
// How long such a spinner sleeps between looks: the time of many short jobs, yet soon enough to
// help a holder that a long job holds up.
constexpr uint32_t kBusyHolderNapMicroseconds = 50;
// A slot holder that still has jobs of its class queued looks at the jobs handed in without the
// lock at most this often: each look takes the list's line from the producers.
constexpr uint64_t kInjectedLookNanoseconds = 20000;

// How many jobs a class's queue had given out at a spinner's previous look, and when.
struct QueuePace
{
    uint32_t pops = 0;
    uint64_t at = 0;
    bool noted = false;
};

// The four already-finished jobs whose states are 0..3.
class StaticJob;

extern std::atomic<JobScheduler*> gScheduler;
extern thread_local JobWorker* tCurrentWorker;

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
            worker->Wake();
    }
    void WakeAll()
    {
        for (int32_t i = 0; i < count; ++i)
            workers[i]->Wake();
        count = 0;
    }
};

// Highest state among the finished jobs of the handle, from 0.
int32_t HighestState(const JobHandleBase& handle);

} // namespace JobSchedulerDetail

struct JobScheduler::State
{
    static constexpr int32_t kClassCount = JobSchedulerDetail::kClassCount;
    using WakeList = JobSchedulerDetail::WakeList;

    CriticalSection lock{CriticalSection::kDefaultSpinCount};
    // Written under the lock; read without it by Inject (a slot freed is followed by a dispatch).
    alignas(64) std::atomic<uint32_t> running[kClassCount] = {};
    // Workers that found nothing to run and spin for work still holding a slot of the class. A
    // producer that sees one hands its job in without the lock: the spinner takes the lock before it
    // stops spinning, and drains what was handed in (at once, or within the look interval while
    // its class has jobs queued).
    std::atomic<int32_t> spinning[kClassCount] = {};
    // The worker that parked a job of the class last: a spinner watches its parked job and stops
    // spinning when the same one lingers there.
    alignas(64) std::atomic<JobWorker*> lastParker[kClassCount] = {};
    // Set by a worker that parks a job of the class, cleared by the thread that looks for them.
    std::atomic<bool> mayHoldParked[kClassCount] = {};
    // Set once a job of the class has been parked (with the process barrier available): from then
    // on a spinner of the class passes the barrier when it stops.
    std::atomic<bool> spinEndsWithBarrier[kClassCount] = {};
    // Waiting workers on the resume lists: a spinner gives its slot back at once for them.
    alignas(64) std::atomic<int32_t> resumePending{0};
    uint32_t limit[kClassCount] = {};
    int32_t laneOfClass[kClassCount] = {0, 1, 2};
    int32_t workersPerGroup = 5;
    int32_t ioRunning = 0;
    int32_t ioLimit = 0;
    int32_t deviceRunning = 0;
    int32_t deviceLimit = 0;
    int32_t groupCount = 1;
    // The workers may occupy every processor the process has: a worker spinning for work then
    // takes a processor from a thread that would feed it, so it yields between looks.
    bool yieldWhileSpinning = false;
    // On one processor a spinning worker only takes turns from the threads that would feed it: it
    // waits asleep instead.
    bool spinForWork = true;
    // kInjectedLookNanoseconds in monotonic ticks.
    uint64_t injectedLookTicks = 0;
    // The system offers a barrier on every processor of the process: a worker then takes its
    // parked job back with plain accesses, and a thread that moves parked jobs pays the barrier.
    bool processBarrier = false;
    int32_t firstProcessor = 0;
    JobThreadGroup* groups = nullptr;
    JobQueue queues[kClassCount];
    JobQueue ioQueue;
    JobQueue deviceQueue;
    JobPauseState pauses[kClassCount];
    JobSchedulerDetail::StaticJob* staticJobs[4] = {};
    JobThreadGroup* idleHead = nullptr;
    JobThreadGroup* idleTail = nullptr;
    int32_t idleCount = 0;
    JobThreadGroup* freeHead[kClassCount] = {};
    JobThreadGroup* freeTail[kClassCount] = {};
    std::atomic<bool> stopping{false};
    JobScheduler* owner = nullptr;
    // Jobs enqueued while their class had no free slot, newest first (linked by injectNext); moved
    // into the queues under the lock before anything reads them.
    alignas(64) std::atomic<Job*> injected{nullptr};

    // --- Lists (JobSchedulerSlots.cpp) ----------------------------------------------------------------

    void RemoveIdleGroup(JobThreadGroup* g);
    void PushIdleGroup(JobThreadGroup* g);
    void RemoveFreeGroup(int32_t lane, JobThreadGroup* g);
    void PushFreeGroup(int32_t lane, JobThreadGroup* g);
    static void RemoveIdleWorker(JobWorker* w);
    static void PushIdleWorker(JobWorker* w, bool atHead);
    static bool HasBusyLane(const JobThreadGroup* g);

    // --- Slots (JobSchedulerSlots.cpp) ----------------------------------------------------------------

    static int32_t ClassOf(const Job* job) { return (job->flags & eJobFlag_IO) != 0 ? 1 : job->priorityClass; }

    void Assign(int32_t c, Job* job, JobWorker* w);
    void AddFlagCounts(JobThreadGroup* g, int32_t jobFlags, int32_t delta);
    // The lane is free again: a waiting worker of this group whose wait has ended takes it first.
    void FreeLane(JobThreadGroup* g, int32_t lane, WakeList& wake);
    void ReleaseSlot(JobWorker* w, WakeList& wake);
    void GiveUpSlot(JobWorker* w, WakeList& wake);
    void Reacquire(JobWorker* w);

    // --- Picking workers (JobSchedulerSlots.cpp) ------------------------------------------------------

    // A group whose workers are all blocked in waits has no idle worker and is passed over.
    JobWorker* PickWorker(int32_t c, JobWorker* preferred);
    JobWorker* PickIOWorker(JobWorker* preferred);
    // Hands queued jobs to idle workers while some class has room. preferred (an idle worker that is
    // about to wait) is taken first when it qualifies, and is then not added to wake.
    void Dispatch(WakeList& wake, JobWorker* preferred);
    JobQueue& QueueOf(Job* job);
    void PushQueued(Job* job);

    enum class EnqueueResult
    {
        Handled,   // handed to a worker or queued
        Reserved,  // a slot was reserved for the caller to run the job itself
        Cancelled, // to be finished with state 1 after the lock
    };

    // Under the lock.
    EnqueueResult EnqueueLocked(Job* job, bool mayStart, WakeList& wake);
    // Parks the job on the calling worker when it may, else enqueues it for any worker.
    void Enqueue(Job* job);
    // Enqueues for any worker (mayStart set), handling a cancelled job outside the lock.
    void EnqueueShared(Job* job);
    // Without the lock: pushes a job of a class that has no free slot onto the injected list; false
    // (nothing done) for I/O and device jobs and when a slot is free.
    bool Inject(Job* job);
    // Under the lock: moves the injected jobs into their queues; true when there were any.
    bool DrainInjected();
    void DispatchNow();
    // Marks the scheduler stopping and finishes every queued job with state 1.
    void CancelQueued();
    void FinishCancelled(Job* job);

    // --- Parking (JobSchedulerParking.cpp) -------------------------------------------------------------

    // Without the lock, on a worker running a job: keeps job for the worker's own slot when it is of
    // the slot's class with no I/O or device flag, and a spinner of the class or a full class
    // means another slot holder looks for it in time (a parked job it replaces is enqueued for
    // any worker). False: nothing done.
    bool Park(Job* job);
    // Park's path with a fence: a job already parked is replaced, or no spinner relies on a barrier.
    [[gnu::noinline]] void ParkFenced(JobWorker* w, Job* job, int32_t c);
    // After a park without a fence found the spinner gone: the full class must look, or the job
    // goes back to the queue.
    [[gnu::noinline]] void ParkedWithoutSpinner(JobWorker* w, Job* job, int32_t c);
    // On the worker itself: its own parked job, taken back; null when none (or another thread
    // moved it). Without an atomic read-modify-write unless a move meets it.
    Job* TakeParked(JobWorker* w);
    // Under the lock, on any thread: takes the worker's parked job out to queue it; null when none.
    Job* MoveParked(JobWorker* w);
    // A spinner of class c, or every slot of it held: another slot holder will look for parked jobs.
    bool OthersWillLook(int32_t c) const;
    // Without the lock: whether a parked job may run in the worker's slot at once, as the dispatch
    // would have chosen it (nothing queued, nobody waiting to resume, the class within its limit).
    bool MayRunParked(const JobWorker* w, const Job* job) const;
    // Under the lock: moves the jobs parked on the workers of class c into its queue (before a
    // slot holder picks its next job, and before a dispatch after a slot is freed).
    void UnparkClass(int32_t c);
    // Without the lock, in a spinner's look: true when the job last parked in class c is the one
    // seen at the previous look (seen, a park serial or 0 for none, is updated).
    // advanced tells whether the last parker of the class has parked since the previous look
    // (serialSeen, its park count then, is updated).
    bool ParkedLingers(int32_t c, uint32_t& seen, uint32_t& serialSeen, bool& advanced) const;

    // --- Finishing (JobSchedulerWorkers.cpp) ----------------------------------------------------------

    // Handles a job returned by a waiter's callback.
    void HandleReturned(Job* returned, Job*& best, bool preferKeep);
    Job* FinishJob(Job* job, Job* best, bool preferKeep);

    // --- Workers (JobSchedulerWorkers.cpp) ------------------------------------------------------------

    // Under the lock, for a worker whose job left nothing to run: true when it took the top job of
    // its own class, which the dispatch after freeing its slot would have given it. Jobs of the
    // class left queued while it has room are dispatched to idle workers (added to wake).
    bool TakeNextOfClass(JobWorker* w, WakeList& wake);
    // Under the lock, in TakeNextOfClass: whether the worker moves the jobs handed in into the
    // queues before it takes its next job (always when its class's queue has run dry).
    bool InjectedLookDue(JobWorker* w, int32_t c) const;
    // Under the lock: whether the worker may keep its slot while it spins for work (the same
    // conditions as taking the next job of its class).
    bool MayKeepSlot(const JobWorker* w) const;
    // Without the lock: spins while the worker keeps its slot, until a job may have come, something
    // needs the slot, or the spin count runs out. besideQueued: jobs are queued already, and the
    // spin lasts only while a busy slot holder of the class takes them (few processors).
    void SpinForWork(JobWorker* w, bool besideQueued);
    // Between two looks of a spin: a few pauses, or a yield when processors are few.
    void SpinPause() const;
    // How long a worker spins for a wake-up before it sleeps: not at all when processors are few.
    // Its slot-keeping spin (SpinForWork) has already waited for work that follows closely, and
    // yielding in a loop there would only hand the processor back and forth with a system call
    // each time; the semaphore wakes it as soon as a job is handed to it.
    int32_t WakeSpinCount() const { return yieldWhileSpinning ? 0 : JobSchedulerDetail::kWorkerSpinCount; }
    // In a spinner's look while jobs are queued, when processors are few: true when it leaves them
    // to a slot holder of its class that is taking short jobs one after another (pace carries the
    // previous look and is updated). Beside such a holder a second worker would mostly take its
    // processor from it; for longer jobs, or a holder held up, the spinner steps in.
    bool LeaveToBusyHolder(int32_t c, JobSchedulerDetail::QueuePace& pace) const;
    // How many jobs class c's queue has given out so far, and when that was read.
    JobSchedulerDetail::QueuePace PaceOf(int32_t c) const;
    bool AnythingQueued() const;
    // Without the lock: true (next taken) when next may run in the worker's slot touching no shared count.
    bool KeepSlotFor(JobWorker* w, Job* next);
    // After a job: keeps the slot for next when it may, else frees it and lets queued work start.
    // True when the worker has a job to run, false when it is to wait idle; exit is set when the
    // scheduler is stopping and the worker should end.
    bool WorkerStep(JobWorker* w, Job* next, bool& exit);
    void RunWorker(JobWorker* w);

    // --- Waiting (JobSchedulerWaiting.cpp) ------------------------------------------------------------

    // Registers counter on every job of handle; true when the count reached 0 during registration
    // (the node array, if any, is then freed here and the callback is not called).
    static bool Register(const JobHandleBase& handle, JobWaitCounter& counter, JobWaitNode* nodes);
    static JobWaitNode* AllocNodes(int32_t n);

    struct WorkerWait;

    // The wait of a worker has ended: it retakes its slot when the lane is free, else it joins the
    // group's resume list until the lane frees.
    // Returns true when the worker may go on at once.
    bool ResumeLocked(JobWorker* w);
    static Job* WorkerWaitDone(void* userData, int32_t);
    void WaitAsWorker(const JobHandleBase& handle, JobWorker* w);
    static bool AllFinished(const JobHandleBase& handle);
    static void Backoff(int32_t attempt);
    static Job* SignalEvent(void* userData, int32_t);
    void WaitAsThread(const JobHandleBase& handle);

    // --- Dependencies (JobSchedulerDependencies.cpp) --------------------------------------------------

    static Job* AfterJobDone(void* userData, int32_t);
    static Job* AfterFunctionDone(void* userData, int32_t);
    void EnqueueAfterHandle(const JobHandleBase& dependency, Job* job, bool keepHandle, bool functionAfter);

    // --- Priority (JobSchedulerDependencies.cpp) ------------------------------------------------------

    void RaiseLocked(const JobHandleBase& handle, int32_t sortPriority, float deadline);
};
