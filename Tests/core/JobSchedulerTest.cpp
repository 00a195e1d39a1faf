#include "core/jobs/Job.h"
#include "core/jobs/JobHandle.h"
#include "core/jobs/JobScheduler.h"
#include "core/thread/EventPool.h"
#include "core/thread/SyncEvent.h"
#include "core/thread/Thread.h"
#include "core/thread/ThreadContext.h"
#include "os/ProcessBarrier.h"
#include "os/Sleep.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr JobKey kDefaultKey{0, 0.0f, 0};

class JobSchedulerThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterMainThread();
        ASSERT_TRUE(EventPool::Create());
    }
    void TearDown() override { JobScheduler::Destroy(); }

    JobScheduler* Make(int32_t groups)
    {
        JobScheduler::Destroy();
        EXPECT_TRUE(JobScheduler::Create(groups));
        return JobScheduler::Get();
    }
};

// A job not run by the scheduler: finished by SignalJob (state 1) or by Finish (state 0).
GenericJob* NewTrigger()
{
    return new GenericJob(nullptr, nullptr);
}

// Holds the only slot of its class until released.
struct Blocker
{
    SyncEvent started{false};
    SyncEvent release{false};
    static void Run(void* data)
    {
        Blocker* self = static_cast<Blocker*>(data);
        self->started.Set();
        self->release.Wait();
    }
};

struct OrderLog
{
    std::mutex mutex;
    std::vector<int> order;
    void Add(int value)
    {
        std::lock_guard<std::mutex> guard(mutex);
        order.push_back(value);
    }
};

struct Tagged
{
    OrderLog* log;
    int tag;
    static void Run(void* data)
    {
        Tagged* self = static_cast<Tagged*>(data);
        self->log->Add(self->tag);
    }
};

void Increment(void* data)
{
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
}

// A job whose destruction is counted.
class CountedJob : public Job
{
public:
    explicit CountedJob(std::atomic<int>* destroyed) : mDestroyed(destroyed) {}
    ~CountedJob() override { mDestroyed->fetch_add(1); }
    Job* Execute(JobWorker*) override
    {
        SetState(0);
        return nullptr;
    }
    void* GetResult() override { return &mResult; }
    int mResult = 42;

private:
    std::atomic<int>* mDestroyed;
};

TEST_F(JobSchedulerThreadedTest, ConfigurationFollowsGroupCount)
{
    struct Case
    {
        int32_t groups;
        int32_t workers;
        int32_t limits[3];
        int32_t lanes[3];
        int32_t ioLimit;
        const char* firstName;
        const char* lastName;
    };
    const Case cases[] = {
        {1, 5, {1, 1, 1}, {0, 1, 2}, 2, "JobSched0a", "JobSched0e"},
        {8, 4, {1, 8, 1}, {0, 1, 0}, 16, "JobSched0a", "JobSched7d"},
    };
    for (const Case& c : cases)
    {
        JobScheduler* s = Make(c.groups);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetGroupCount(), c.groups);
        EXPECT_EQ(s->GetWorkersPerGroup(), c.workers);
        for (int32_t k = 0; k < 3; ++k)
        {
            EXPECT_EQ(s->GetLimit(k), c.limits[k]) << c.groups << " class " << k;
            EXPECT_EQ(s->GetLaneOfClass(k), c.lanes[k]) << c.groups << " class " << k;
        }
        EXPECT_EQ(s->GetIOLimit(), c.ioLimit);
        EXPECT_EQ(s->GetDeviceLimit(), 0);
        ASSERT_NE(s->GetWorkerThread(0, 0), nullptr);
        EXPECT_STREQ(s->GetWorkerThread(0, 0)->GetParams().name.c_str(), c.firstName);
        Thread* last = s->GetWorkerThread(c.groups - 1, c.workers - 1);
        ASSERT_NE(last, nullptr);
        EXPECT_STREQ(last->GetParams().name.c_str(), c.lastName);
        EXPECT_EQ(last->GetParams().stackSize, 262144);
        EXPECT_EQ(last->GetParams().scratchSize, 4 * 1024 * 1024);
        EXPECT_EQ(s->GetWorkerThread(c.groups - 1, c.workers), nullptr);
    }
}

TEST(JobKeyTest, CompareJobKeyOrdersByPriorityDeadlineSequence)
{
    struct Case
    {
        JobKey a;
        JobKey b;
        bool aFirst;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {{0, 5.0f, 9}, {1, 9.0f, 0}, false}, {{1, 9.0f, 0}, {0, 5.0f, 9}, true}, {{0, 5.0f, 9}, {0, 5.0f, 3}, false},
        {{0, 4.0f, 9}, {0, 5.0f, 3}, true},  {{0, nan, 2}, {0, 1.0f, 3}, true},  {{0, 1.0f, 3}, {0, nan, 2}, false},
        {{0, 5.0f, 3}, {0, 5.0f, 3}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareJobKey(c.a, c.b), c.aFirst) << c.a.sortPriority << " " << c.a.sequence;
}

TEST_F(JobSchedulerThreadedTest, EmptyHandleAnswersAtOnce)
{
    JobScheduler* s = Make(1);
    JobHandleBase empty;
    EXPECT_EQ(s->Wait(empty), 0);
    EXPECT_TRUE(s->IsComplete(empty));
    EXPECT_EQ(s->GetState(empty), 0);
    EXPECT_EQ(s->GetResult(empty), nullptr);
    int32_t seen = -5;
    auto callback = [](void* data, int32_t state) -> Job* {
        *static_cast<int32_t*>(data) = state;
        return nullptr;
    };
    EXPECT_FALSE(s->OnCompletion(empty, callback, &seen));
    EXPECT_EQ(seen, 0);
}

TEST_F(JobSchedulerThreadedTest, FunctionsRunAndAreWaitedFor)
{
    JobScheduler* s = Make(2);
    std::atomic<int> count{0};
    std::vector<JobHandleBase> handles;
    for (int i = 0; i < 200; ++i)
        handles.push_back(s->EnqueueFunction(&Increment, &count, 1, kDefaultKey, 0));
    for (JobHandleBase& handle : handles)
    {
        EXPECT_EQ(s->Wait(handle), 0);
        EXPECT_TRUE(s->IsComplete(handle));
    }
    EXPECT_EQ(count.load(), 200);
}

// Producers racing workers that free and retake slots: every job runs once, none is stranded
// between being handed in without the lock and a worker going idle.
TEST_F(JobSchedulerThreadedTest, JobsFromManyThreadsAllRun)
{
    JobScheduler* s = Make(2);
    constexpr int kThreads = 4;
    constexpr int kJobsPerThread = 500;
    std::atomic<int> count{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
    {
        producers.emplace_back([s, &count] {
            std::vector<JobHandleBase> handles;
            for (int i = 0; i < kJobsPerThread; ++i)
                handles.push_back(s->EnqueueFunction(&Increment, &count, 1, kDefaultKey, 0));
            for (JobHandleBase& handle : handles)
                EXPECT_EQ(s->Wait(handle), 0);
        });
    }
    for (std::thread& producer : producers)
        producer.join();
    EXPECT_EQ(count.load(), kThreads * kJobsPerThread);
}

// As many groups as processors: a worker with nothing to do sleeps without spinning first, and
// each burst after the workers have gone idle must wake them again.
TEST_F(JobSchedulerThreadedTest, WorkersThatSleepAtOnceWakeForEveryBurst)
{
    const int32_t groups = std::max(2, static_cast<int32_t>(std::thread::hardware_concurrency()));
    JobScheduler* s = Make(groups);
    std::atomic<int> count{0};
    constexpr int kBursts = 2000;
    constexpr int kJobsPerBurst = 3;
    for (int burst = 0; burst < kBursts; ++burst)
    {
        JobHandleBase handles[kJobsPerBurst];
        for (JobHandleBase& handle : handles)
            handle = s->EnqueueFunction(&Increment, &count, 1, kDefaultKey, 0);
        for (JobHandleBase& handle : handles)
            ASSERT_EQ(s->Wait(handle), 0);
        ASSERT_EQ(count.load(), (burst + 1) * kJobsPerBurst);
    }
}

TEST_F(JobSchedulerThreadedTest, QueuedJobsRunInKeyOrder)
{
    JobScheduler* s = Make(1);
    Blocker blocker;
    JobHandleBase blocking = s->EnqueueFunction(&Blocker::Run, &blocker, 1, kDefaultKey, 0);
    blocker.started.Wait();
    OrderLog log;
    // Keys and the tag each job logs; the expected order is by tag.
    struct Entry
    {
        JobKey key;
        Tagged tagged;
    };
    Entry entries[] = {
        {{0, 5.0f, 9}, {&log, 3}},  {{1, 9.0f, 0}, {&log, 0}},  {{0, 5.0f, 3}, {&log, 2}},
        {{0, 1.0f, 50}, {&log, 1}}, {{-1, 0.0f, 0}, {&log, 4}},
    };
    std::vector<JobHandleBase> handles;
    for (Entry& entry : entries)
        handles.push_back(s->EnqueueFunction(&Tagged::Run, &entry.tagged, 1, entry.key, 0));
    blocker.release.Set();
    for (JobHandleBase& handle : handles)
        s->Wait(handle);
    s->Wait(blocking);
    EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2, 3, 4}));
}

// A long queue of short jobs, one of which holds the worker until a job of higher priority has
// been handed in; that job notes how many had run when it ran.
struct LongQueue
{
    std::atomic<int> done{0};
    SyncEvent holdStarted{false};
    SyncEvent highEnqueued{false};
    std::atomic<int> doneWhenHighRan{-1};

    static void Step(void* data) { static_cast<LongQueue*>(data)->done.fetch_add(1); }
    static void Hold(void* data)
    {
        LongQueue* self = static_cast<LongQueue*>(data);
        self->holdStarted.Set();
        self->highEnqueued.Wait();
        // Long enough for the worker's next look at the jobs handed in to be due.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        self->done.fetch_add(1);
    }
    static void High(void* data)
    {
        LongQueue* self = static_cast<LongQueue*>(data);
        self->doneWhenHighRan.store(self->done.load());
    }
};

// A worker that still has queued jobs of its class looks at the jobs handed in only now and
// then, but the look comes: a job of higher priority handed in while it runs a long job goes
// before the thousands of queued jobs behind that one.
TEST_F(JobSchedulerThreadedTest, JobHandedInBesideALongQueueRunsBeforeItsQueuedJobsOfLowerPriority)
{
    JobScheduler* s = Make(1);
    Blocker blocker;
    JobHandleBase blocking = s->EnqueueFunction(&Blocker::Run, &blocker, 1, kDefaultKey, 0);
    blocker.started.Wait();
    constexpr int kBefore = 1000;
    constexpr int kAfter = 20000;
    LongQueue queue;
    std::vector<JobHandleBase> handles;
    // Rising sequences keep the queued jobs in the order they were enqueued.
    uint64_t sequence = 0;
    for (int i = 0; i < kBefore + 1 + kAfter; ++i)
    {
        JobFunction function = i == kBefore ? &LongQueue::Hold : &LongQueue::Step;
        handles.push_back(s->EnqueueFunction(function, &queue, 1, JobKey{0, 0.0f, ++sequence}, 0));
    }
    blocker.release.Set();
    queue.holdStarted.Wait();
    handles.push_back(s->EnqueueFunction(&LongQueue::High, &queue, 1, JobKey{10, 0.0f, 0}, 0));
    queue.highEnqueued.Set();
    for (JobHandleBase& handle : handles)
        EXPECT_EQ(s->Wait(handle), 0);
    s->Wait(blocking);
    EXPECT_EQ(queue.doneWhenHighRan.load(), kBefore + 1);
    EXPECT_EQ(queue.done.load(), kBefore + 1 + kAfter);
}

TEST_F(JobSchedulerThreadedTest, RaisePriorityMovesAQueuedJobForward)
{
    JobScheduler* s = Make(1);
    Blocker blocker;
    JobHandleBase blocking = s->EnqueueFunction(&Blocker::Run, &blocker, 1, kDefaultKey, 0);
    blocker.started.Wait();
    OrderLog log;
    Tagged a{&log, 1}, b{&log, 2}, c{&log, 3};
    JobHandleBase ha = s->EnqueueFunction(&Tagged::Run, &a, 1, JobKey{2, 0.0f, 0}, 0);
    JobHandleBase hb = s->EnqueueFunction(&Tagged::Run, &b, 1, JobKey{1, 0.0f, 0}, 0);
    // c is queued last and lowest; raised, it runs first.
    JobHandleBase hc = s->EnqueueFunction(&Tagged::Run, &c, 1, JobKey{0, 0.0f, 0}, 0);
    s->RaisePriority(hc, 5, -1.0f);
    EXPECT_EQ(hc.GetJob()->key.sortPriority, 5);
    EXPECT_EQ(hc.GetJob()->key.deadline, -1.0f);
    // A lower value never lowers a key.
    s->RaisePriority(ha, 0, 10.0f);
    EXPECT_EQ(ha.GetJob()->key.sortPriority, 2);
    blocker.release.Set();
    s->Wait(ha);
    s->Wait(hb);
    s->Wait(hc);
    s->Wait(blocking);
    EXPECT_EQ(log.order, (std::vector<int>{3, 1, 2}));
}

TEST_F(JobSchedulerThreadedTest, FunctionAfterFailedDependencyDoesNotRun)
{
    // Which dependency fails must not matter: the first or the last to finish.
    struct Case
    {
        bool firstFails;
        bool secondFails;
        int32_t expectedState;
        int expectedRuns;
    };
    const Case cases[] = {
        {false, false, 0, 1},
        {false, true, 1, 0},
        {true, false, 1, 0},
    };
    for (const Case& c : cases)
    {
        JobScheduler* s = Make(2);
        GenericJob* first = NewTrigger();
        GenericJob* second = NewTrigger();
        JobHandleBase firstHandle = JobHandleBase::Adopt(first);
        JobHandleBase secondHandle = JobHandleBase::Adopt(second);
        Job* both[] = {first, second};
        JobHandleBase dependency;
        ASSERT_TRUE(dependency.SetJobs(both, 2));
        std::atomic<int> runs{0};
        JobHandleBase after = s->EnqueueFunctionAfter(dependency, &Increment, &runs, 1, kDefaultKey, 0);
        EXPECT_FALSE(s->IsComplete(after));
        // Finish in order: first, then second (the last to finish).
        for (int i = 0; i < 2; ++i)
        {
            GenericJob* trigger = i == 0 ? first : second;
            const bool fails = i == 0 ? c.firstFails : c.secondFails;
            if (fails)
            {
                s->SignalJob(trigger);
            }
            else
            {
                // Run it (state 0); EnqueueJob takes over the reference added here.
                trigger->AddRef();
                JobHandleBase run = s->EnqueueJob(JobHandleBase(), trigger);
                EXPECT_EQ(s->Wait(run), 0);
            }
        }
        EXPECT_EQ(s->Wait(after), c.expectedState);
        EXPECT_EQ(runs.load(), c.expectedRuns);
    }
}

TEST_F(JobSchedulerThreadedTest, EnqueueJobRunsWhateverTheDependencyState)
{
    JobScheduler* s = Make(1);
    GenericJob* trigger = NewTrigger();
    JobHandleBase triggerHandle = JobHandleBase::Adopt(trigger);
    std::atomic<int> runs{0};
    JobHandleBase after = s->EnqueueJob(triggerHandle, new GenericJob(&Increment, &runs));
    s->SignalJob(trigger);
    EXPECT_EQ(s->Wait(after), 0);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(s->GetState(triggerHandle), 1);
}

TEST_F(JobSchedulerThreadedTest, DependencyChainRunsInOrder)
{
    JobScheduler* s = Make(4);
    OrderLog log;
    std::vector<Tagged> tags;
    for (int i = 0; i < 300; ++i)
        tags.push_back(Tagged{&log, i});
    JobHandleBase previous;
    std::vector<JobHandleBase> all;
    for (Tagged& tag : tags)
    {
        previous = s->EnqueueFunctionAfter(previous, &Tagged::Run, &tag, 1, kDefaultKey, 0);
        all.push_back(previous);
    }
    EXPECT_EQ(s->Wait(previous), 0);
    ASSERT_EQ(log.order.size(), 300u);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(log.order[static_cast<size_t>(i)], i);
}

// The worker running a chain looks at the waiters at the head of the next jobs' lists: jobs after
// one job, jobs after several (their nodes in an array) and threads blocked in a wait. Every kind
// heads some list here before the chain is let go, and each still runs or returns once, in order.
TEST_F(JobSchedulerThreadedTest, ChainWhoseJobsHaveOtherWaitersRunsInOrder)
{
    JobScheduler* s = Make(2);
    Blocker blocker;
    JobHandleBase first = s->EnqueueFunction(&Blocker::Run, &blocker, 1, kDefaultKey, 0);
    blocker.started.Wait();
    constexpr int kLength = 120;
    OrderLog log;
    std::vector<Tagged> tags;
    for (int i = 0; i < kLength; ++i)
        tags.push_back(Tagged{&log, i});
    std::atomic<int> sideRuns{0};
    std::vector<JobHandleBase> links;
    std::vector<JobHandleBase> sides;
    std::vector<std::thread> waiters;
    std::atomic<int> waitersDone{0};
    std::atomic<int> waitersStarted{0};
    JobHandleBase previous = first;
    for (int i = 0; i < kLength; ++i)
    {
        JobHandleBase link =
            s->EnqueueFunctionAfter(previous, &Tagged::Run, &tags[static_cast<size_t>(i)], 1, kDefaultKey, 0);
        // Registered after the link, so each heads the list of the job before it.
        if (i % 3 == 0)
        {
            Job* both[2] = {previous.GetJobs()[0], first.GetJobs()[0]};
            JobHandleBase pair;
            ASSERT_TRUE(pair.SetJobs(both, 2));
            sides.push_back(s->EnqueueFunctionAfter(pair, &Increment, &sideRuns, 1, kDefaultKey, 0));
        }
        else if (i % 3 == 1)
        {
            waiters.emplace_back([s, previous, &waitersDone, &waitersStarted] {
                waitersStarted.fetch_add(1);
                if (s->Wait(previous) == 0)
                    waitersDone.fetch_add(1);
            });
        }
        links.push_back(link);
        previous = link;
    }
    // The threads have registered (or will find their job finished): either way each returns once.
    while (waitersStarted.load() < static_cast<int>(waiters.size()))
        std::this_thread::yield();
    blocker.release.Set();
    EXPECT_EQ(s->Wait(previous), 0);
    for (const JobHandleBase& side : sides)
        EXPECT_EQ(s->Wait(side), 0);
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(sideRuns.load(), static_cast<int>(sides.size()));
    EXPECT_EQ(waitersDone.load(), static_cast<int>(waiters.size()));
    ASSERT_EQ(log.order.size(), static_cast<size_t>(kLength));
    for (int i = 0; i < kLength; ++i)
        EXPECT_EQ(log.order[static_cast<size_t>(i)], i);
}

TEST_F(JobSchedulerThreadedTest, OnCompletionCallsOnceAfterEveryJob)
{
    JobScheduler* s = Make(2);
    GenericJob* a = NewTrigger();
    GenericJob* b = NewTrigger();
    Job* both[] = {a, b};
    JobHandleBase handle;
    ASSERT_TRUE(handle.SetJobs(both, 2));
    a->Release();
    b->Release();
    struct Seen
    {
        std::atomic<int> calls{0};
        std::atomic<int32_t> state{-5};
    } seen;
    auto callback = [](void* data, int32_t state) -> Job* {
        Seen* self = static_cast<Seen*>(data);
        self->state = state;
        self->calls.fetch_add(1);
        return nullptr;
    };
    EXPECT_TRUE(s->OnCompletion(handle, callback, &seen));
    s->SignalJob(a);
    EXPECT_EQ(seen.calls.load(), 0);
    s->SignalJob(b);
    EXPECT_EQ(seen.calls.load(), 1);
    EXPECT_EQ(seen.state.load(), 1);
    // Already finished: called at once on this thread.
    EXPECT_FALSE(s->OnCompletion(handle, callback, &seen));
    EXPECT_EQ(seen.calls.load(), 2);
}

TEST_F(JobSchedulerThreadedTest, DeviceJobRunsOnAWaitingThreadThatMayUseTheDevice)
{
    JobScheduler* s = Make(2);
    ASSERT_TRUE(IsMainThread());
    struct Where
    {
        std::thread::id id;
        static void Run(void* data) { static_cast<Where*>(data)->id = std::this_thread::get_id(); }
    } where;
    JobHandleBase device = s->EnqueueFunction(&Where::Run, &where, 1, kDefaultKey, eJobFlag_Device);
    EXPECT_EQ(s->Wait(device), 0);
    EXPECT_EQ(where.id, std::this_thread::get_id());

    // A job after a device job inherits the device mark and is helped through the same way.
    Where second;
    JobHandleBase first = s->EnqueueFunction(&Where::Run, &where, 1, kDefaultKey, eJobFlag_Device);
    JobHandleBase after = s->EnqueueFunctionAfter(first, &Where::Run, &second, 1, kDefaultKey, 0);
    EXPECT_NE(after.GetJob()->flags & eJobFlag_DeviceDependency, 0u);
    EXPECT_EQ(s->Wait(after), 0);
}

TEST_F(JobSchedulerThreadedTest, SecondaryJobLimitIsClamped)
{
    JobScheduler* s = Make(3);
    const int32_t cases[][2] = {{0, 1}, {-4, 1}, {2, 2}, {100, 3}};
    for (const auto& c : cases)
    {
        s->SetSecondaryJobLimit(c[0]);
        EXPECT_EQ(s->GetDeviceLimit(), c[1]) << c[0];
    }
    // With a device limit, workers run device jobs.
    std::atomic<int> runs{0};
    JobHandleBase device = s->EnqueueFunction(&Increment, &runs, 1, kDefaultKey, eJobFlag_Device);
    EXPECT_EQ(s->Wait(device), 0);
    EXPECT_EQ(runs.load(), 1);
}

TEST_F(JobSchedulerThreadedTest, RunQueuedJobsHonoursMinimumPriority)
{
    JobScheduler* s = Make(1);
    OrderLog log;
    Tagged low{&log, 1}, high{&log, 2};
    JobHandleBase hl = s->EnqueueFunction(&Tagged::Run, &low, 1, JobKey{-5, 0.0f, 0}, eJobFlag_Device);
    JobHandleBase hh = s->EnqueueFunction(&Tagged::Run, &high, 1, JobKey{3, 0.0f, 0}, eJobFlag_Device);
    EXPECT_TRUE(s->RunQueuedJobs(0, 0)); // runs the high one, then none is eligible
    EXPECT_EQ(log.order, (std::vector<int>{2}));
    EXPECT_FALSE(s->RunQueuedJobs(1, -10));
    EXPECT_EQ(log.order, (std::vector<int>{2, 1}));
    EXPECT_TRUE(s->RunQueuedJobs(0, -10));
}

TEST_F(JobSchedulerThreadedTest, ExecuteJobNowRunsOnTheCallerWhenASlotIsFree)
{
    JobScheduler* s = Make(1);
    struct Where
    {
        std::thread::id id;
        static void Run(void* data) { static_cast<Where*>(data)->id = std::this_thread::get_id(); }
    } where;
    GenericJob* job = new GenericJob(&Where::Run, &where);
    JobHandleBase handle = JobHandleBase::Adopt(job);
    EXPECT_EQ(s->ExecuteJobNow(job), 0);
    EXPECT_EQ(where.id, std::this_thread::get_id());
    EXPECT_TRUE(s->IsComplete(handle));
}

TEST_F(JobSchedulerThreadedTest, WorkerWaitsForNestedJobs)
{
    JobScheduler* s = Make(1);
    struct Nested
    {
        std::atomic<int> inner{0};
        int32_t seen = -5;
        static void Run(void* data)
        {
            Nested* self = static_cast<Nested*>(data);
            JobScheduler* scheduler = JobScheduler::Get();
            JobHandleBase inner = scheduler->EnqueueFunction(&Increment, &self->inner, 1, kDefaultKey, 0);
            self->seen = scheduler->Wait(inner);
        }
    } nested;
    JobHandleBase outer = s->EnqueueFunction(&Nested::Run, &nested, 1, kDefaultKey, 0);
    EXPECT_EQ(s->Wait(outer), 0);
    EXPECT_EQ(nested.seen, 0);
    EXPECT_EQ(nested.inner.load(), 1);
}

TEST_F(JobSchedulerThreadedTest, GroupWithEveryWorkerBlockedIsNotTakenAsIdle)
{
    JobScheduler* s = Make(1);
    const int32_t workers = s->GetWorkersPerGroup();
    GenericJob* trigger = NewTrigger();
    JobHandleBase triggerHandle = JobHandleBase::Adopt(trigger);
    struct Waiter
    {
        std::latch* entered;
        JobHandleBase* trigger;
        static void Run(void* data)
        {
            Waiter* self = static_cast<Waiter*>(data);
            self->entered->count_down();
            JobScheduler::Get()->Wait(*self->trigger);
        }
    };
    std::latch entered(workers);
    Waiter waiter{&entered, &triggerHandle};
    std::vector<JobHandleBase> waiting;
    for (int32_t i = 0; i < workers; ++i)
        waiting.push_back(s->EnqueueFunction(&Waiter::Run, &waiter, 1, kDefaultKey, 0));
    entered.wait();
    // Every worker of the only group is (or is about to be) blocked in a wait: this job must be
    // kept queued, not handed to a worker that does not exist.
    std::atomic<int> runs{0};
    JobHandleBase extra = s->EnqueueFunction(&Increment, &runs, 1, kDefaultKey, 0);
    s->SignalJob(trigger);
    EXPECT_EQ(s->Wait(extra), 0);
    EXPECT_EQ(runs.load(), 1);
    for (JobHandleBase& handle : waiting)
        EXPECT_EQ(s->Wait(handle), 0);
}

TEST_F(JobSchedulerThreadedTest, HandleCountsPastSixteenBitsKeepTheJob)
{
    JobScheduler* s = Make(1);
    std::atomic<int> destroyed{0};
    CountedJob* job = new CountedJob(&destroyed);
    JobHandleBase handle = s->EnqueueJob(JobHandleBase(), job);
    EXPECT_EQ(s->Wait(handle), 0);
    {
        std::vector<JobHandleBase> copies(70000, handle);
        EXPECT_EQ(copies.back().GetJob(), job);
        EXPECT_EQ(job->references.load() & Job::kHandleMask, 70001u);
    }
    EXPECT_EQ(destroyed.load(), 0);
    EXPECT_EQ(*static_cast<int*>(s->GetResult(handle)), 42);
    JobHandle<int> typed(handle);
    EXPECT_EQ(*typed.GetResult(), 42);
    typed.Release();
    handle.Release();
    EXPECT_EQ(destroyed.load(), 1);
}

TEST_F(JobSchedulerThreadedTest, StaticJobsAreFinishedWithTheirState)
{
    JobScheduler* s = Make(1);
    for (int32_t i = 0; i < 4; ++i)
    {
        JobHandleBase handle = JobHandleBase::Adopt(s->GetStaticJob(i));
        EXPECT_TRUE(s->IsComplete(handle));
        EXPECT_EQ(s->Wait(handle), i);
        EXPECT_EQ(s->GetState(handle), i);
    }
    EXPECT_EQ(s->GetStaticJob(4), nullptr);
}

TEST_F(JobSchedulerThreadedTest, NestedPauseKeepsTheClassPaused)
{
    JobScheduler* s = Make(2);
    s->PausePriority(1);
    s->PausePriority(1);
    std::atomic<int> runs{0};
    JobHandleBase job = s->EnqueueFunction(&Increment, &runs, 1, kDefaultKey, 0);
    // Every class-1 slot holds a parked pause job, so the job waits in its queue.
    EXPECT_NE(job.GetJob()->status.load() & eJobStatus_Queued, 0u);
    s->ResumePriority(1);
    EXPECT_EQ(job.GetJob()->status.load() & eJobStatus_Taken, 0u);
    EXPECT_EQ(runs.load(), 0);
    s->ResumePriority(1);
    EXPECT_EQ(s->Wait(job), 0);
    EXPECT_EQ(runs.load(), 1);
}

TEST_F(JobSchedulerThreadedTest, PausingOwnClassFromAWorkerDoesNotDeadlock)
{
    for (int32_t groups : {1, 2})
    {
        JobScheduler* s = Make(groups);
        struct Pauser
        {
            std::atomic<int> other{0};
            uint32_t statusWhilePaused = 0;
            static void Run(void* data)
            {
                Pauser* self = static_cast<Pauser*>(data);
                JobScheduler* scheduler = JobScheduler::Get();
                scheduler->PausePriority(1);
                JobHandleBase other = scheduler->EnqueueFunction(&Increment, &self->other, 1, kDefaultKey, 0);
                self->statusWhilePaused = other.GetJob()->status.load();
                scheduler->ResumePriority(1);
                scheduler->Wait(other);
            }
        } pauser;
        JobHandleBase job = s->EnqueueFunction(&Pauser::Run, &pauser, 1, kDefaultKey, 0);
        EXPECT_EQ(s->Wait(job), 0);
        EXPECT_EQ(pauser.other.load(), 1);
        EXPECT_EQ(pauser.statusWhilePaused & eJobStatus_Taken, 0u) << groups;
    }
}

TEST_F(JobSchedulerThreadedTest, DestroyCancelsQueuedJobsAndReleasesWaiters)
{
    JobScheduler* s = Make(1);
    Blocker blocker;
    JobHandleBase blocking = s->EnqueueFunction(&Blocker::Run, &blocker, 1, kDefaultKey, 0);
    blocker.started.Wait();
    std::atomic<int> runs{0};
    std::vector<Job*> jobs;
    std::vector<JobHandleBase> handles;
    for (int i = 0; i < 10; ++i)
    {
        handles.push_back(s->EnqueueFunction(&Increment, &runs, 1, kDefaultKey, 0));
        jobs.push_back(handles.back().GetJob());
    }
    // One more behind a queued job: cancelled in turn.
    handles.push_back(s->EnqueueFunctionAfter(handles[0], &Increment, &runs, 1, kDefaultKey, 0));
    jobs.push_back(handles.back().GetJob());
    JobHandleBase all;
    ASSERT_TRUE(all.SetJobs(jobs.data(), static_cast<int32_t>(jobs.size())));

    int32_t waited = -5;
    std::thread waiter([&] { waited = s->Wait(all); });
    std::thread destroyer([] { JobScheduler::Destroy(); });
    waiter.join(); // returns only when every queued job was finished by the shutdown
    EXPECT_EQ(waited, 1);
    blocker.release.Set();
    destroyer.join();
    EXPECT_EQ(runs.load(), 0);
    for (Job* job : jobs)
    {
        EXPECT_TRUE(job->IsFinished());
        EXPECT_EQ(job->GetState(), 1);
    }
    EXPECT_EQ(JobScheduler::Get(), nullptr);
}

TEST_F(JobSchedulerThreadedTest, ContinuationReturnedByExecuteRunsNext)
{
    JobScheduler* s = Make(1);
    class Chain : public Job
    {
    public:
        Chain(OrderLog* log, int tag, Job* next) : mLog(log), mTag(tag), mNext(next) {}
        Job* Execute(JobWorker*) override
        {
            mLog->Add(mTag);
            SetState(0);
            return mNext;
        }
        void* GetResult() override { return nullptr; }

    private:
        OrderLog* mLog;
        int mTag;
        Job* mNext;
    };
    OrderLog log;
    Chain* second = new Chain(&log, 2, nullptr);
    JobHandleBase secondHandle = JobHandleBase::Adopt(second);
    JobHandleBase first = s->EnqueueJob(JobHandleBase(), new Chain(&log, 1, second));
    EXPECT_EQ(s->Wait(first), 0);
    EXPECT_EQ(s->Wait(secondHandle), 0);
    EXPECT_EQ(log.order, (std::vector<int>{1, 2}));
}

// Workers that run out of work keep their slot and spin before they sleep; a job must reach them
// however its enqueue meets that: while they spin, as they stop, and after they sleep.
TEST_F(JobSchedulerThreadedTest, JobsEnqueuedAroundWorkersSpinningOrSleepingAllRun)
{
    const int pausesMicroseconds[] = {0, 1, 5, 20, 100, 400};
    for (int32_t groups : {1, 2})
    {
        JobScheduler* s = Make(groups);
        std::atomic<int> count{0};
        int expected = 0;
        for (int pause : pausesMicroseconds)
        {
            for (int round = 0; round < 40; ++round)
            {
                JobHandleBase handle = s->EnqueueFunction(&Increment, &count, 1, kDefaultKey, 0);
                ++expected;
                EXPECT_EQ(s->Wait(handle), 0);
                std::this_thread::sleep_for(std::chrono::microseconds(pause));
            }
        }
        EXPECT_EQ(count.load(), expected) << groups;
    }
}

// Keeps the calling thread (and the threads it starts) on its first allowed processor until the
// end of the scope.
class OneProcessorScope
{
public:
    OneProcessorScope()
    {
        CPU_ZERO(&mSaved);
        if (sched_getaffinity(0, sizeof(mSaved), &mSaved) != 0)
            return;
        int first = 0;
        while (first < CPU_SETSIZE && !CPU_ISSET(first, &mSaved))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        mActive = first < CPU_SETSIZE && sched_setaffinity(0, sizeof(one), &one) == 0;
    }
    ~OneProcessorScope()
    {
        if (mActive)
            sched_setaffinity(0, sizeof(mSaved), &mSaved);
    }
    bool IsActive() const { return mActive; }

private:
    cpu_set_t mSaved;
    bool mActive = false;
};

// With more groups than processors the workers give the processor up while they spin for work: a
// burst, jobs meeting spinning or sleeping workers, and a chain still all run, the chain in order.
TEST_F(JobSchedulerThreadedTest, WorkersOutnumberingTheProcessorsRunEveryJob)
{
    OneProcessorScope oneProcessor;
    ASSERT_TRUE(oneProcessor.IsActive());
    JobScheduler* s = Make(2);
    std::atomic<int> count{0};
    std::vector<JobHandleBase> burst;
    for (int i = 0; i < 2000; ++i)
        burst.push_back(s->EnqueueFunction(&Increment, &count, 1, kDefaultKey, 0));
    for (JobHandleBase& handle : burst)
        EXPECT_EQ(s->Wait(handle), 0);
    EXPECT_EQ(count.load(), 2000);

    for (int pause : {0, 5, 100, 400})
    {
        for (int round = 0; round < 20; ++round)
        {
            EXPECT_EQ(s->Wait(s->EnqueueFunction(&Increment, &count, 1, kDefaultKey, 0)), 0);
            std::this_thread::sleep_for(std::chrono::microseconds(pause));
        }
    }
    EXPECT_EQ(count.load(), 2080);

    OrderLog log;
    std::vector<Tagged> tags;
    for (int i = 0; i < 300; ++i)
        tags.push_back(Tagged{&log, i});
    JobHandleBase previous;
    for (Tagged& tag : tags)
        previous = s->EnqueueFunctionAfter(previous, &Tagged::Run, &tag, 1, kDefaultKey, 0);
    EXPECT_EQ(s->Wait(previous), 0);
    ASSERT_EQ(log.order.size(), 300u);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(log.order[static_cast<size_t>(i)], i);
    JobScheduler::Destroy();
}

// Jobs that enqueue more jobs from the workers while producers add theirs: every job runs once,
// and no more jobs of the class run at once than its limit.
TEST_F(JobSchedulerThreadedTest, JobsSpawnedOnWorkersUnderContentionRunOnceWithinTheLimit)
{
    JobScheduler* s = Make(2);
    struct Shared
    {
        std::atomic<int> runs{0};
        std::atomic<int> inside{0};
        std::atomic<int> mostInside{0};
        std::mutex mutex;
        std::vector<JobHandleBase> children;
    } shared;
    struct Step
    {
        static void Enter(Shared* self)
        {
            const int now = self->inside.fetch_add(1) + 1;
            int most = self->mostInside.load();
            while (now > most && !self->mostInside.compare_exchange_weak(most, now))
            {
            }
            self->runs.fetch_add(1);
            self->inside.fetch_sub(1);
        }
        static void Leaf(void* data) { Enter(static_cast<Shared*>(data)); }
        static void Parent(void* data)
        {
            Shared* self = static_cast<Shared*>(data);
            Enter(self);
            JobHandleBase child = JobScheduler::Get()->EnqueueFunction(&Leaf, self, 1, kDefaultKey, 0);
            std::lock_guard<std::mutex> guard(self->mutex);
            self->children.push_back(child);
        }
    };
    constexpr int kThreads = 3;
    constexpr int kParentsPerThread = 300;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
    {
        producers.emplace_back([s, &shared] {
            std::vector<JobHandleBase> handles;
            for (int i = 0; i < kParentsPerThread; ++i)
                handles.push_back(s->EnqueueFunction(&Step::Parent, &shared, 1, kDefaultKey, 0));
            for (JobHandleBase& handle : handles)
                EXPECT_EQ(s->Wait(handle), 0);
        });
    }
    for (std::thread& producer : producers)
        producer.join();
    std::vector<JobHandleBase> children;
    {
        std::lock_guard<std::mutex> guard(shared.mutex);
        children = shared.children;
    }
    ASSERT_EQ(children.size(), static_cast<size_t>(kThreads * kParentsPerThread));
    for (JobHandleBase& child : children)
        EXPECT_EQ(s->Wait(child), 0);
    EXPECT_EQ(shared.runs.load(), 2 * kThreads * kParentsPerThread);
    EXPECT_GE(shared.mostInside.load(), 1);
    EXPECT_LE(shared.mostInside.load(), s->GetLimit(1));
}

// Destroy while a burst is still queued and workers may be spinning for more: every job ends,
// either run (state 0) or cancelled (state 1), and a waiter on all of them returns.
TEST_F(JobSchedulerThreadedTest, DestroyDuringABurstFinishesEveryJob)
{
    for (int32_t groups : {1, 2})
    {
        JobScheduler* s = Make(groups);
        std::atomic<int> runs{0};
        std::vector<Job*> jobs;
        std::vector<JobHandleBase> handles;
        for (int i = 0; i < 2000; ++i)
        {
            handles.push_back(s->EnqueueFunction(&Increment, &runs, 1, kDefaultKey, 0));
            jobs.push_back(handles.back().GetJob());
        }
        JobHandleBase all;
        ASSERT_TRUE(all.SetJobs(jobs.data(), static_cast<int32_t>(jobs.size())));
        int32_t waited = -5;
        std::thread waiter([&] { waited = s->Wait(all); });
        JobScheduler::Destroy();
        waiter.join();
        EXPECT_GE(waited, 0);
        EXPECT_LE(waited, 1);
        int ran = 0;
        for (Job* job : jobs)
        {
            EXPECT_TRUE(job->IsFinished());
            ran += job->GetState() == 0 ? 1 : 0;
        }
        EXPECT_EQ(ran, runs.load()) << groups;
    }
}

// A worker blocked in a wait while other workers of its group take its lane, run and spin on it,
// gets the lane back once its wait ends.
TEST_F(JobSchedulerThreadedTest, WaiterResumesWhileOtherWorkersOfItsGroupRunAndSpin)
{
    JobScheduler* s = Make(1);
    GenericJob* trigger = NewTrigger();
    JobHandleBase triggerHandle = JobHandleBase::Adopt(trigger);
    struct Waiter
    {
        SyncEvent entered{false};
        JobHandleBase* trigger = nullptr;
        std::atomic<int> after{0};
        static void Run(void* data)
        {
            Waiter* self = static_cast<Waiter*>(data);
            self->entered.Set();
            JobScheduler::Get()->Wait(*self->trigger);
            self->after.fetch_add(1);
        }
    } waiter;
    waiter.trigger = &triggerHandle;
    JobHandleBase waiting = s->EnqueueFunction(&Waiter::Run, &waiter, 1, kDefaultKey, 0);
    waiter.entered.Wait();
    for (int round = 0; round < 20; ++round)
    {
        // Another worker takes the lane the waiter gave up, and spins on it once done.
        std::atomic<int> runs{0};
        EXPECT_EQ(s->Wait(s->EnqueueFunction(&Increment, &runs, 1, kDefaultKey, 0)), 0);
        EXPECT_EQ(runs.load(), 1);
    }
    s->SignalJob(trigger);
    EXPECT_EQ(s->Wait(waiting), 0);
    EXPECT_EQ(waiter.after.load(), 1);
}

// A slot of class 1 held by a Blocker from construction until Release.
struct HeldSlot
{
    Blocker blocker;
    JobHandleBase handle;
    explicit HeldSlot(JobScheduler* s) : handle(s->EnqueueFunction(&Blocker::Run, &blocker, 1, kDefaultKey, 0))
    {
        blocker.started.Wait();
    }
    int32_t Release()
    {
        blocker.release.Set();
        return JobScheduler::Get()->Wait(handle);
    }
};

// A running job that enqueues a job and then blocks until it has run: the job kept for the
// parent's own worker must reach another worker.
struct BlockingParent
{
    JobScheduler* scheduler = nullptr;
    std::atomic<bool>* go = nullptr; // when set, waited for before enqueueing
    JobHandleBase child;
    SyncEvent enqueued{false};
    SyncEvent childRan{false};
    SyncEvent finish{false}; // waited for after the child has run
    static void RunChild(void* data) { static_cast<BlockingParent*>(data)->childRan.Set(); }
    static void Run(void* data)
    {
        BlockingParent* self = static_cast<BlockingParent*>(data);
        while (self->go != nullptr && !self->go->load())
            std::this_thread::yield();
        self->child = self->scheduler->EnqueueFunction(&RunChild, self, 1, kDefaultKey, 0);
        self->enqueued.Set();
        self->finish.Wait();
    }
    JobHandleBase Start(JobScheduler* s)
    {
        scheduler = s;
        return s->EnqueueFunction(&Run, this, 1, kDefaultKey, 0);
    }
    // Expects the child to run while the parent blocks (failing rather than hanging when it never
    // does), then lets the parent end and waits for both.
    void ExpectChildRunsThenFinish(const JobHandleBase& parentHandle)
    {
        if (!childRan.WaitFor(5000))
        {
            ADD_FAILURE() << "the child enqueued by a blocked job never ran";
            childRan.Set();
        }
        finish.Set();
        EXPECT_EQ(scheduler->Wait(parentHandle), 0);
        EXPECT_EQ(scheduler->Wait(child), 0);
    }
};

// Both slots of the class are held: the child waits on its parent's worker, and the other worker
// runs it once its own job ends, although the parent still runs.
TEST_F(JobSchedulerThreadedTest, JobEnqueuedByARunningJobRunsElsewhereWhileItBlocks)
{
    JobScheduler* s = Make(2);
    for (int round = 0; round < 20; ++round)
    {
        HeldSlot other(s);
        BlockingParent parent;
        const JobHandleBase parentHandle = parent.Start(s);
        parent.enqueued.Wait();
        other.blocker.release.Set();
        parent.ExpectChildRunsThenFinish(parentHandle);
        EXPECT_EQ(other.Release(), 0);
    }
}

// The other worker has just finished a job and spins for work when the parent enqueues its child
// and blocks: the spinner must take the child rather than go to sleep beside it.
void RunChildrenBesideASpinner(JobScheduler* s, int rounds)
{
    for (int round = 0; round < rounds; ++round)
    {
        std::atomic<bool> go{false};
        BlockingParent parent;
        parent.go = &go;
        const JobHandleBase parentHandle = parent.Start(s);
        std::atomic<int> count{0};
        EXPECT_EQ(s->Wait(s->EnqueueFunction(&Increment, &count, 1, kDefaultKey, 0)), 0);
        go.store(true);
        parent.ExpectChildRunsThenFinish(parentHandle);
        EXPECT_EQ(count.load(), 1);
    }
}

TEST_F(JobSchedulerThreadedTest, JobEnqueuedBesideASpinningWorkerRunsWhileItsParentBlocks)
{
    RunChildrenBesideASpinner(Make(2), 50);
}

void SignalEvent(void* data)
{
    static_cast<SyncEvent*>(data)->Set();
}

// With more groups than processors a spinning worker leaves queued jobs to a worker that keeps
// taking short ones. A job queued beside a job that blocks must still start on the spinner,
// whether the spinner has just begun or has spun a while.
TEST_F(JobSchedulerThreadedTest, WithFewProcessorsAJobQueuedBesideABlockedJobStartsOnTheOtherWorker)
{
    OneProcessorScope oneProcessor;
    ASSERT_TRUE(oneProcessor.IsActive());
    JobScheduler* s = Make(2);
    for (int pause : {0, 20, 100, 300})
    {
        for (int round = 0; round < 10; ++round)
        {
            HeldSlot held(s);
            std::this_thread::sleep_for(std::chrono::microseconds(pause));
            SyncEvent ran{false};
            const JobHandleBase handle = s->EnqueueFunction(&SignalEvent, &ran, 1, kDefaultKey, 0);
            EXPECT_TRUE(ran.WaitFor(5000)) << "the job beside the blocked one never ran (pause " << pause << ")";
            EXPECT_EQ(held.Release(), 0);
            EXPECT_EQ(s->Wait(handle), 0);
        }
    }
}

// Blocks until its release runs, for at most five seconds, and notes whether it came.
struct WaitsForRelease
{
    SyncEvent release{false};
    bool released = false;
    static void Run(void* data)
    {
        WaitsForRelease* self = static_cast<WaitsForRelease*>(data);
        self->released = self->release.WaitFor(5000);
    }
};

// With more groups than processors a spinning worker sleeps between looks while the other worker
// keeps taking short jobs. Once that worker blocks in a job, the job queued behind it must still
// start on the sleeper, however many short jobs came before.
TEST_F(JobSchedulerThreadedTest, WithFewProcessorsASpinnerBesideABusyWorkerTakesTheJobBehindABlockedOne)
{
    OneProcessorScope oneProcessor;
    ASSERT_TRUE(oneProcessor.IsActive());
    JobScheduler* s = Make(2);
    for (int shortJobs : {0, 50, 500, 5000})
    {
        for (int round = 0; round < 5; ++round)
        {
            // Rising sequences keep the queue in order: the release is taken after the blocked job.
            uint64_t sequence = 0;
            std::atomic<int> count{0};
            std::vector<JobHandleBase> handles;
            for (int i = 0; i < shortJobs; ++i)
                handles.push_back(s->EnqueueFunction(&Increment, &count, 1, JobKey{0, 0.0f, ++sequence}, 0));
            WaitsForRelease blocked;
            handles.push_back(s->EnqueueFunction(&WaitsForRelease::Run, &blocked, 1, JobKey{0, 0.0f, ++sequence}, 0));
            handles.push_back(s->EnqueueFunction(&SignalEvent, &blocked.release, 1, JobKey{0, 0.0f, ++sequence}, 0));
            for (const JobHandleBase& handle : handles)
                EXPECT_EQ(s->Wait(handle), 0);
            EXPECT_TRUE(blocked.released)
                << "the job behind the blocked one waited for it (" << shortJobs << " before)";
            EXPECT_EQ(count.load(), shortJobs);
        }
    }
}

// A job kept for its parent's worker still yields to a queued job of higher priority once the
// parent ends.
TEST_F(JobSchedulerThreadedTest, JobEnqueuedByARunningJobYieldsToAQueuedJobOfHigherPriority)
{
    JobScheduler* s = Make(2);
    HeldSlot other(s);
    OrderLog log;
    Tagged low{&log, 1};
    Tagged high{&log, 0};
    // Enqueues the low job, then holds its slot until the urgent job is queued.
    struct Parent
    {
        Tagged* child;
        JobHandleBase childHandle;
        Blocker gate;
        static void Run(void* data)
        {
            Parent* self = static_cast<Parent*>(data);
            self->childHandle = JobScheduler::Get()->EnqueueFunction(&Tagged::Run, self->child, 1, kDefaultKey, 0);
            Blocker::Run(&self->gate);
        }
    } parent{&low, {}, {}};
    JobHandleBase parentHandle = s->EnqueueFunction(&Parent::Run, &parent, 1, kDefaultKey, 0);
    parent.gate.started.Wait();
    JobHandleBase urgent = s->EnqueueFunction(&Tagged::Run, &high, 1, JobKey{5, 0.0f, 0}, 0);
    parent.gate.release.Set();
    EXPECT_EQ(s->Wait(parentHandle), 0);
    EXPECT_EQ(s->Wait(urgent), 0);
    EXPECT_EQ(s->Wait(parent.childHandle), 0);
    EXPECT_EQ(other.Release(), 0);
    EXPECT_EQ(log.order, (std::vector<int>{0, 1}));
}

// Chains whose jobs each queue the next as their last act, on both workers at once. Some jobs
// keep running for a while after queueing their successor, so that the other worker, spinning for
// work, moves the waiting successor to the queue just as the job's own worker comes back for it,
// or parks its own beside it. Every job must run exactly once, and each chain in order; a job lost
// on the way fails the wait instead of hanging it.
struct MovedChain
{
    static constexpr int kLength = 10000;
    JobScheduler* scheduler = nullptr;
    int chain = 0;
    int next = 0; // only the running job of the chain touches it
    std::vector<std::atomic<int>> runs = std::vector<std::atomic<int>>(kLength);
    std::atomic<int> outOfOrder{0};
    SyncEvent done{false};

    // A pause of 0 to about 30 microseconds, different from job to job and chain to chain.
    static void Linger(int index, int chain)
    {
        const int pauses = ((index * 7 + chain * 13) % 11) * ((index % 3) == 0 ? 60 : 2);
        for (int i = 0; i < pauses; ++i)
            os::CpuPause();
    }
    static void Step(void* data)
    {
        MovedChain* self = static_cast<MovedChain*>(data);
        const int index = self->next;
        if (self->runs[static_cast<size_t>(index)].fetch_add(1) != 0)
            self->outOfOrder.fetch_add(1);
        for (int before = 0; before < index; before += 997)
            if (self->runs[static_cast<size_t>(before)].load() == 0)
                self->outOfOrder.fetch_add(1);
        if (index + 1 == kLength)
        {
            self->done.Set();
            return;
        }
        // Once the successor is queued the chain may end and its record go: nothing of it is
        // read after.
        const int chain = self->chain;
        self->next = index + 1;
        self->scheduler->EnqueueFunction(&Step, self, 1, kDefaultKey, 0);
        Linger(index, chain);
    }
};

void RunMovedChains(JobScheduler* s, int rounds)
{
    for (int round = 0; round < rounds; ++round)
    {
        MovedChain chains[2];
        for (int i = 0; i < 2; ++i)
        {
            chains[i].scheduler = s;
            chains[i].chain = round * 2 + i;
            s->EnqueueFunction(&MovedChain::Step, &chains[i], 1, kDefaultKey, 0);
        }
        for (int i = 0; i < 2; ++i)
        {
            if (!chains[i].done.WaitFor(20000))
            {
                // Ends the test here: the chain's jobs would outlive it.
                int ran = 0;
                for (const std::atomic<int>& runs : chains[i].runs)
                    ran += runs.load() != 0 ? 1 : 0;
                FAIL() << "chain " << i << " of round " << round << " stopped after " << ran << " jobs";
            }
        }
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(chains[i].outOfOrder.load(), 0) << round << " " << i;
            int once = 0;
            for (const std::atomic<int>& runs : chains[i].runs)
                once += runs.load() == 1 ? 1 : 0;
            EXPECT_EQ(once, MovedChain::kLength) << round << " " << i;
        }
    }
}

TEST_F(JobSchedulerThreadedTest, QueuedSuccessorsMovedWhileTheirWorkerComesBackRunOnceInOrder)
{
    RunMovedChains(Make(2), 3);
}

// Where the system offers no process-wide barrier, parked jobs change hands by atomic exchanges
// alone: the same chains, and a child parked beside a spinner, run as they do with the barrier.
TEST_F(JobSchedulerThreadedTest, ParkedJobsChangeHandsWithoutTheProcessBarrier)
{
    struct Refusal
    {
        Refusal() { os::SetProcessBarrierRefused(true); }
        ~Refusal()
        {
            JobScheduler::Destroy();
            os::SetProcessBarrierRefused(false);
        }
    } refusal;
    JobScheduler* s = Make(2);
    RunMovedChains(s, 2);
    RunChildrenBesideASpinner(s, 20);
}

// A chain of jobs that each queue the next runs on one worker while the other spins beside it for
// as long as the chain moves on; a job enqueued from outside meanwhile must still run at once
// rather than wait for the chain to end.
TEST_F(JobSchedulerThreadedTest, JobFromOutsideRunsWhileAChainKeepsTheOtherWorkerSpinning)
{
    JobScheduler* s = Make(2);
    struct EndlessChain
    {
        JobScheduler* scheduler = nullptr;
        std::atomic<bool> stop{false};
        std::atomic<int> steps{0};
        SyncEvent ended{false};
        static void Step(void* data)
        {
            EndlessChain* self = static_cast<EndlessChain*>(data);
            self->steps.fetch_add(1);
            if (self->stop.load())
            {
                self->ended.Set();
                return;
            }
            self->scheduler->EnqueueFunction(&Step, self, 1, kDefaultKey, 0);
        }
    } chain;
    chain.scheduler = s;
    s->EnqueueFunction(&EndlessChain::Step, &chain, 1, kDefaultKey, 0);
    for (int round = 0; round < 20; ++round)
    {
        // Lets the chain run long enough for the other worker to settle into spinning beside it.
        const int before = chain.steps.load();
        while (chain.steps.load() < before + 2000)
            std::this_thread::yield();
        Blocker outside;
        JobHandleBase handle = s->EnqueueFunction(&Blocker::Run, &outside, 1, kDefaultKey, 0);
        const bool started = outside.started.WaitFor(5000);
        outside.release.Set();
        EXPECT_TRUE(started) << "round " << round << ": a job from outside waited for the chain";
        EXPECT_EQ(s->Wait(handle), 0);
        if (!started)
            break;
    }
    chain.stop.store(true);
    ASSERT_TRUE(chain.ended.WaitFor(5000)) << "the chain stopped before its end";
}

} // namespace
