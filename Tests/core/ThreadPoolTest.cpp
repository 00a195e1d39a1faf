#include "core/thread/EventPool.h"
#include "core/thread/SyncEvent.h"
#include "core/thread/Thread.h"
#include "core/thread/ThreadContext.h"
#include "core/thread/ThreadPool.h"
#include "core/thread/ThreadPool_Default.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <latch>
#include <mutex>
#include <string>
#include <vector>

namespace
{

struct Gate
{
    std::latch* started = nullptr;
    SyncEvent* release = nullptr;
    std::atomic<int>* runs = nullptr;
    static void Run(void* data)
    {
        Gate* self = static_cast<Gate*>(data);
        if (self->runs != nullptr)
            self->runs->fetch_add(1);
        if (self->started != nullptr)
            self->started->count_down();
        if (self->release != nullptr)
            self->release->Wait();
    }
};

struct NameProbe
{
    std::mutex mutex;
    std::vector<std::string> names;
    std::latch* done;
    static void Run(void* data)
    {
        NameProbe* self = static_cast<NameProbe*>(data);
        {
            std::lock_guard<std::mutex> guard(self->mutex);
            self->names.push_back(GetThreadName());
        }
        self->done->count_down();
    }
};

class ThreadPoolThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterMainThread(); }
    void TearDown() override { DestroyHttpThreadPool(); }
};

TEST_F(ThreadPoolThreadedTest, HttpPoolHasTwoNamedThreads)
{
    CreateHttpThreadPool();
    ThreadPool* pool = ThreadPool::Get(0);
    ASSERT_NE(pool, nullptr);
    CreateHttpThreadPool(); // exists already: nothing changes
    EXPECT_EQ(ThreadPool::Get(0), pool);
    EXPECT_EQ(ThreadPool::Get(1), nullptr);
    EXPECT_EQ(pool->GetThreadCount(), 2);
    EXPECT_EQ(pool->GetPriority(), 1);
    EXPECT_TRUE(pool->SetPriority(3));
    EXPECT_EQ(pool->GetPriority(), 3);
    // Two items held at once prove two threads; their names come from the pool's name.
    SyncEvent release(false);
    std::latch started(2);
    NameProbe probe;
    std::latch named(2);
    probe.done = &named;
    struct Both
    {
        NameProbe* probe;
        Gate gate;
        static void Run(void* data)
        {
            Both* self = static_cast<Both*>(data);
            NameProbe::Run(self->probe);
            Gate::Run(&self->gate);
        }
    } both{&probe, Gate{&started, &release, nullptr}};
    ASSERT_TRUE(pool->QueueWorkItem(&Both::Run, &both));
    ASSERT_TRUE(pool->QueueWorkItem(&Both::Run, &both));
    started.wait();
    named.wait();
    EXPECT_EQ(pool->GetIdleThreadCount(), 0);
    release.Set();
    DestroyHttpThreadPool(); // joins the threads before the events they wait on go away
    EXPECT_EQ(ThreadPool::Get(0), nullptr);
    std::sort(probe.names.begin(), probe.names.end());
    EXPECT_EQ(probe.names, (std::vector<std::string>{"ThreadPool_HTTP_0", "ThreadPool_HTTP_1"}));
}

TEST_F(ThreadPoolThreadedTest, ThirdItemWaitsForAFreeThread)
{
    SyncEvent releaseFirst(false), releaseSecond(false);
    std::latch bothStarted(2);
    std::atomic<int> runs{0};
    Gate first{&bothStarted, &releaseFirst, &runs};
    Gate second{&bothStarted, &releaseSecond, &runs};
    std::latch thirdStarted(1);
    Gate third{&thirdStarted, nullptr, &runs};
    // Made after what its items use, so that its threads are joined before those go away.
    ThreadPool_Default pool(0, "Test");
    pool.SetThreadCount(2, 0);
    pool.QueueWorkItem(&Gate::Run, &first);
    pool.QueueWorkItem(&Gate::Run, &second);
    bothStarted.wait();
    pool.QueueWorkItem(&Gate::Run, &third);
    EXPECT_EQ(pool.GetIdleThreadCount(), 0);
    EXPECT_EQ(runs.load(), 2); // both threads are held, so the third has not started
    releaseFirst.Set();
    thirdStarted.wait();
    EXPECT_EQ(runs.load(), 3);
    releaseSecond.Set();
}

TEST_F(ThreadPoolThreadedTest, IdleCountWhileOneOfTwoRuns)
{
    SyncEvent release(false);
    std::latch started(1);
    Gate gate{&started, &release, nullptr};
    ThreadPool_Default pool(0, "Idle");
    pool.SetThreadCount(2, 0);
    pool.QueueWorkItem(&Gate::Run, &gate);
    started.wait();
    EXPECT_EQ(pool.GetIdleThreadCount(), 1);
    release.Set();
}

TEST_F(ThreadPoolThreadedTest, BatchRunsInOrderAdded)
{
    std::mutex mutex;
    std::vector<int> order;
    std::latch done(3);
    struct Step
    {
        std::mutex* mutex;
        std::vector<int>* order;
        std::latch* done;
        int tag;
        static void Run(void* data)
        {
            Step* self = static_cast<Step*>(data);
            {
                std::lock_guard<std::mutex> guard(*self->mutex);
                self->order->push_back(self->tag);
            }
            self->done->count_down();
        }
    };
    Step steps[] = {{&mutex, &order, &done, 1}, {&mutex, &order, &done, 2}, {&mutex, &order, &done, 3}};
    ThreadPool_Default pool(0, "Batch");
    pool.SetThreadCount(1, 0);
    ThreadPoolBatch batch;
    for (Step& step : steps)
        ASSERT_TRUE(pool.AddToBatch(batch, &Step::Run, &step));
    EXPECT_EQ(batch.count, 3);
    pool.SubmitBatch(batch);
    EXPECT_EQ(batch.count, 0);
    ThreadPoolBatch empty;
    pool.SubmitBatch(empty); // nothing
    done.wait();
    std::lock_guard<std::mutex> guard(mutex);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(ThreadPoolThreadedTest, NestedPauseKeepsWorkersParked)
{
    std::atomic<int> runs{0};
    std::latch ran(1);
    Gate gate{&ran, nullptr, &runs};
    ThreadPool_Default pool(0, "Pause");
    pool.SetThreadCount(2, 0);
    pool.Pause();
    pool.Pause();
    pool.QueueWorkItem(&Gate::Run, &gate);
    pool.Resume();
    EXPECT_EQ(runs.load(), 0); // still parked: the item waits in the queue
    pool.Resume();
    ran.wait();
    EXPECT_EQ(runs.load(), 1);
    // A second pause cycle works the same.
    pool.Pause();
    pool.Resume();
}

TEST_F(ThreadPoolThreadedTest, DestructionRunsQueuedItems)
{
    std::atomic<int> runs{0};
    SyncEvent release(false);
    std::latch started(1);
    Gate blocker{&started, &release, &runs};
    Gate plain{nullptr, nullptr, &runs};
    {
        ThreadPool_Default pool(0, "Drain");
        pool.SetThreadCount(1, 0);
        pool.QueueWorkItem(&Gate::Run, &blocker);
        started.wait();
        for (int i = 0; i < 5; ++i)
            pool.QueueWorkItem(&Gate::Run, &plain);
        pool.QueueWorkItem(nullptr, nullptr); // returned without running
        release.Set();
    }
    EXPECT_EQ(runs.load(), 6);
}

} // namespace
