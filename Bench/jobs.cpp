// bench: threaded (scripts/bench.sh runs this file on every processor it is given).
// The job scheduler against std::async and a plain mutex-and-condition-variable queue: independent
// empty jobs submitted and completed, a chain of jobs each depending on the one before (beside the
// plain queue's chain and the same chain with its dependencies kept on the plain queue), and a chain
// in which each job enqueues the next (the way the plain queue chains).
//
// The plain queues are floors: they leave out work every engine job does. A task there is a
// std::function in a FIFO: no ordering key (the engine keeps a heap by priority and deadline), no
// class limits, no handle (the engine's job is reference counted, held by its submitter and by the
// jobs after it, and each handle can be waited on or raised in priority on its own), no state (the
// engine publishes success, not-run or failure, and a job after several others reads all their
// states before it runs), no wait list (the engine's job carries a list of counters that any number
// of waiters add to), and no cancellation of what is still queued when the scheduler stops. Nor
// does the dependent chain allocate per task: its tasks sit in one array kept from chain to chain,
// where each engine job is a pool block that the submitter takes and the worker that finishes it
// frees, so the submitter reuses lines last written on the other processor.
//
// bench goal: JobsIndependent MutexQueue <= 1.5 (floor)
// bench goal: JobsChain MutexQueue <= 1.2 (floor)
// bench goal: JobsChain MutexQueueDependent <= 1.2 (floor)
// bench goal: JobsChain BareHandOffs (floor)

#include "core/CoreStartUp.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobScheduler.h"
#include "core/thread/ThreadContext.h"
#include "os/Sleep.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

constexpr JobKey kJobsKey{0, 0.0f, 0};

void Empty(void*) {}

struct SchedulerScope
{
    explicit SchedulerScope(int32_t groups)
    {
        StartUpToCore();
        JobScheduler::Create(groups);
    }
    ~SchedulerScope() { JobScheduler::Destroy(); }
};

// Completion count with a blocking wait for the submitter.
struct Countdown
{
    std::mutex mutex;
    std::condition_variable done;
    int64_t remaining = 0;
    void Arrive()
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (--remaining == 0)
            done.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [this] { return remaining == 0; });
    }
};

void BM_JobsIndependent_Engine(benchmark::State& state)
{
    SchedulerScope scope(2); // two groups: two class-1 jobs run at once
    JobScheduler* s = JobScheduler::Get();
    const int64_t n = state.range(0);
    std::vector<JobHandleBase> handles(static_cast<size_t>(n));
    for (auto _ : state)
    {
        for (int64_t i = 0; i < n; ++i)
            handles[static_cast<size_t>(i)] = s->EnqueueFunction(&Empty, nullptr, 1, kJobsKey, 0);
        for (int64_t i = 0; i < n; ++i)
            s->Wait(handles[static_cast<size_t>(i)]);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_JobsIndependent_Engine)->Arg(10000)->UseRealTime();

void BM_JobsChain_Engine(benchmark::State& state)
{
    SchedulerScope scope(2);
    JobScheduler* s = JobScheduler::Get();
    const int64_t n = state.range(0);
    for (auto _ : state)
    {
        JobHandleBase previous;
        for (int64_t i = 0; i < n; ++i)
            previous = s->EnqueueFunctionAfter(previous, &Empty, nullptr, 1, kJobsKey, 0);
        s->Wait(previous);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_JobsChain_Engine)->Arg(10000)->UseRealTime();

// The chain the way the plain queue builds it: each job enqueues the next one as its last act.
struct QueuedChain
{
    JobScheduler* scheduler = nullptr;
    int64_t left = 0;
    Countdown* done = nullptr;
};

void QueuedChainStep(void* data)
{
    QueuedChain* chain = static_cast<QueuedChain*>(data);
    if (--chain->left == 0)
    {
        chain->done->Arrive();
        return;
    }
    chain->scheduler->EnqueueFunction(&QueuedChainStep, chain, 1, kJobsKey, 0);
}

// Runs one chain of `length` jobs and waits for its last.
void RunQueuedChain(JobScheduler* scheduler, int64_t length)
{
    Countdown countdown;
    countdown.remaining = 1;
    QueuedChain chain{scheduler, length, &countdown};
    scheduler->EnqueueFunction(&QueuedChainStep, &chain, 1, kJobsKey, 0);
    countdown.Wait();
}

void BM_JobsChainQueuedByJob_Engine(benchmark::State& state)
{
    SchedulerScope scope(2);
    for (auto _ : state)
        RunQueuedChain(JobScheduler::Get(), state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JobsChainQueuedByJob_Engine)->Arg(10000)->UseRealTime();

void BM_JobsIndependent_StdAsync(benchmark::State& state)
{
    const int64_t n = state.range(0);
    std::vector<std::future<void>> futures(static_cast<size_t>(n));
    for (auto _ : state)
    {
        for (int64_t i = 0; i < n; ++i)
            futures[static_cast<size_t>(i)] = std::async(std::launch::async, [] {});
        for (auto& future : futures)
            future.get();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_JobsIndependent_StdAsync)->Arg(1000)->UseRealTime();

void BM_JobsChain_StdAsync(benchmark::State& state)
{
    const int64_t n = state.range(0);
    for (auto _ : state)
    {
        std::shared_future<void> previous = std::async(std::launch::async, [] {}).share();
        for (int64_t i = 1; i < n; ++i)
            previous = std::async(std::launch::async, [previous] { previous.wait(); }).share();
        previous.wait();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_JobsChain_StdAsync)->Arg(1000)->UseRealTime();

// The worker threads of a plain queue: started on the owner's loop, and on destruction told to stop
// (under the owner's lock, with its wake-up) and joined. Declared last in the owner, so that they
// are gone before anything they use.
class QueueThreads
{
public:
    QueueThreads(std::mutex& mutex, std::condition_variable& wake) : mMutex(mutex), mWake(wake) {}
    ~QueueThreads()
    {
        {
            std::lock_guard<std::mutex> guard(mMutex);
            mStop = true;
        }
        mWake.notify_all();
        for (std::thread& thread : mThreads)
            thread.join();
    }
    void Start(int count, const std::function<void()>& loop)
    {
        for (int i = 0; i < count; ++i)
            mThreads.emplace_back(loop);
    }
    // Read under the owner's lock.
    bool Stopping() const { return mStop; }

private:
    std::mutex& mMutex;
    std::condition_variable& mWake;
    std::vector<std::thread> mThreads;
    bool mStop = false;
};

// Two threads taking std::function tasks from one locked deque.
class MutexQueuePool
{
public:
    explicit MutexQueuePool(int threads)
    {
        mThreads.Start(threads, [this] { Run(); });
    }
    void Submit(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> guard(mMutex);
            mTasks.push_back(std::move(task));
        }
        mWake.notify_one();
    }

private:
    void Run()
    {
        for (;;)
        {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mMutex);
                mWake.wait(lock, [this] { return mThreads.Stopping() || !mTasks.empty(); });
                if (mTasks.empty())
                    return;
                task = std::move(mTasks.front());
                mTasks.pop_front();
            }
            task();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::function<void()>> mTasks;
    QueueThreads mThreads{mMutex, mWake};
};

void BM_JobsIndependent_MutexQueue(benchmark::State& state)
{
    MutexQueuePool pool(2);
    const int64_t n = state.range(0);
    for (auto _ : state)
    {
        Countdown countdown;
        countdown.remaining = n;
        for (int64_t i = 0; i < n; ++i)
            pool.Submit([&countdown] { countdown.Arrive(); });
        countdown.Wait();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_JobsIndependent_MutexQueue)->Arg(10000)->UseRealTime();

// Each task submits the next one, the usual way to chain on a plain queue.
void BM_JobsChain_MutexQueue(benchmark::State& state)
{
    MutexQueuePool pool(2);
    const int64_t n = state.range(0);
    for (auto _ : state)
    {
        Countdown countdown;
        countdown.remaining = 1;
        std::function<void(int64_t)> step = [&](int64_t left) {
            if (left == 0)
            {
                countdown.Arrive();
                return;
            }
            pool.Submit([&step, left] { step(left - 1); });
        };
        step(n);
        countdown.Wait();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_JobsChain_MutexQueue)->Arg(10000)->UseRealTime();

// The engine's chain as the plain queue would have to build it: the submitter hands over every task
// at once, each after the one before, while the first ones already run. A task whose predecessor
// has finished goes straight into the queue; any other waits in its predecessor's record, which
// releases it into the queue as it finishes. One lock guards the queue and the records.
class DependentChainQueue
{
public:
    explicit DependentChainQueue(int threads)
    {
        mThreads.Start(threads, [this] { Run(); });
    }
    // Submits `length` empty tasks, each after the one before, and waits for the last.
    void RunChain(int64_t length)
    {
        mTasks.assign(static_cast<size_t>(length), Task{});
        mLeft = length;
        for (int64_t i = 0; i < length; ++i)
        {
            Task* task = &mTasks[static_cast<size_t>(i)];
            Task* previous = i > 0 ? task - 1 : nullptr;
            bool ready = false;
            {
                std::lock_guard<std::mutex> guard(mMutex);
                if (previous == nullptr || previous->finished)
                {
                    mReady.push_back(task);
                    ready = true;
                }
                else
                {
                    previous->next = task;
                }
            }
            if (ready)
                mWake.notify_one();
        }
        std::unique_lock<std::mutex> lock(mMutex);
        mDone.wait(lock, [this] { return mLeft == 0; });
    }

private:
    struct Task
    {
        std::function<void()> work = [] {};
        Task* next = nullptr;
        bool finished = false;
    };

    void Run()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;)
        {
            mWake.wait(lock, [this] { return mThreads.Stopping() || !mReady.empty(); });
            if (mReady.empty())
                return;
            Task* task = mReady.front();
            mReady.pop_front();
            lock.unlock();
            task->work();
            lock.lock();
            task->finished = true;
            if (task->next != nullptr)
            {
                mReady.push_back(task->next);
                mWake.notify_one();
            }
            if (--mLeft == 0)
                mDone.notify_all();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mDone;
    std::deque<Task*> mReady;
    std::vector<Task> mTasks;
    int64_t mLeft = 0;
    QueueThreads mThreads{mMutex, mWake};
};

void BM_JobsChain_MutexQueueDependent(benchmark::State& state)
{
    DependentChainQueue queue(2);
    for (auto _ : state)
        queue.RunChain(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JobsChain_MutexQueueDependent)->Arg(10000)->UseRealTime();

// The engine chain's hand-offs alone, as bare as they can be: per job a block of a generic job's
// size from the pool the engine takes it from; a reference count held by the submitter, by the job
// after it and by the worker until it has run; and a completion word that the job after it links
// itself into, or that tells the submitter the job has already finished (the job after it is then
// handed to the worker through one slot). One worker thread runs the chain job after job, spinning
// between chains. A floor: it leaves out the ordering key, the classes and their limits, the
// state that the job after it reads, the wait lists (one dependant only), cancellation, a second
// worker and every sleep and wake-up.
struct BareJob
{
    static void* operator new(size_t size) noexcept
    {
        return GetPoolForSize<sizeof(GenericJob)>()->Allocate(size, "BareJob");
    }
    static void operator delete(void* block) noexcept
    {
        if (block != nullptr)
            GetPoolForSize<sizeof(GenericJob)>()->Free(block);
    }

    std::atomic<uint64_t> completion{0}; // 0: running or queued, 1: finished, else the job after it
    std::atomic<uint32_t> references{2}; // the submitter's and the worker's
    BareJob* dependency = nullptr;
    JobFunction function = nullptr;
    void* data = nullptr;
    unsigned char rest[sizeof(GenericJob) - 40] = {};

    void Release()
    {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
};
static_assert(sizeof(BareJob) == sizeof(GenericJob), "a bare job takes a generic job's block");

class BareChainWorker
{
public:
    BareChainWorker() : mThread([this] { Run(); }) {}
    ~BareChainWorker()
    {
        mStop.store(true, std::memory_order_release);
        mThread.join();
    }
    // Submits `length` jobs, each after the one before, the last one counting down `done`.
    void RunChain(int64_t length, Countdown& done)
    {
        BareJob* previous = nullptr;
        for (int64_t i = 0; i < length; ++i)
        {
            BareJob* job = new BareJob;
            const bool last = i + 1 == length;
            job->function = last ? &ArriveOne : &Empty;
            job->data = last ? &done : nullptr;
            bool ready = previous == nullptr;
            if (previous != nullptr)
            {
                previous->references.fetch_add(1, std::memory_order_relaxed);
                job->dependency = previous;
                uint64_t expected = 0;
                ready = !previous->completion.compare_exchange_strong(expected, reinterpret_cast<uint64_t>(job),
                                                                      std::memory_order_acq_rel);
                previous->Release();
            }
            if (ready)
            {
                // The worker has run everything before: it takes this job from the slot.
                while (mReady.load(std::memory_order_acquire) != nullptr)
                    os::CpuPause();
                mReady.store(job, std::memory_order_release);
            }
            previous = job;
        }
        previous->Release();
        done.Wait();
    }

private:
    static void ArriveOne(void* data) { static_cast<Countdown*>(data)->Arrive(); }

    void Run()
    {
        uint32_t idle = 0;
        while (!mStop.load(std::memory_order_acquire))
        {
            BareJob* job = mReady.load(std::memory_order_acquire) != nullptr
                               ? mReady.exchange(nullptr, std::memory_order_acq_rel)
                               : nullptr;
            if (job == nullptr)
            {
                // Between chains only: on one processor the submitter needs the turn.
                if (++idle % 64 == 0)
                    os::YieldThread();
                else
                    os::CpuPause();
                continue;
            }
            idle = 0;
            while (job != nullptr)
            {
                job->function(job->data);
                if (job->dependency != nullptr)
                    job->dependency->Release();
                const uint64_t next = job->completion.exchange(1, std::memory_order_acq_rel);
                job->Release();
                job = reinterpret_cast<BareJob*>(next);
            }
        }
    }

    std::atomic<BareJob*> mReady{nullptr};
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

void BM_JobsChain_BareHandOffs(benchmark::State& state)
{
    StartUpToCore();
    BareChainWorker worker;
    for (auto _ : state)
    {
        Countdown countdown;
        countdown.remaining = 1;
        worker.RunChain(state.range(0), countdown);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JobsChain_BareHandOffs)->Arg(10000)->UseRealTime();

// The benchmark table pairs by name: the chain whose jobs queue the next one stands beside the same
// plain-queue chain.
void BM_JobsChainQueuedByJob_MutexQueue(benchmark::State& state)
{
    BM_JobsChain_MutexQueue(state);
}
BENCHMARK(BM_JobsChainQueuedByJob_MutexQueue)->Arg(10000)->UseRealTime();

} // namespace
