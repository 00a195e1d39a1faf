// The count of jobs in flight that a thread waits on: its event follows the count, Wait reports
// failures, and a wait ends only after every job that began has ended.

#include "core/Assert.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobCounter.h"
#include "core/jobs/JobScheduler.h"
#include "core/thread/EventPool.h"
#include "core/thread/SyncEvent.h"
#include "core/thread/ThreadContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

class JobCounterThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(EventPool::Create()); }
};

TEST_F(JobCounterThreadedTest, CountFollowsBeginsAndEnds)
{
    JobCounter counter;
    EXPECT_EQ(counter.GetCount(), 0);
    EXPECT_TRUE(counter.Wait()); // nothing began: no block
    counter.Begin();
    counter.Begin();
    EXPECT_EQ(counter.GetCount(), 2);
    counter.End(true);
    EXPECT_EQ(counter.GetCount(), 1);
    counter.End(true);
    EXPECT_EQ(counter.GetCount(), 0);
    EXPECT_TRUE(counter.Wait());
    EXPECT_EQ(counter.GetFailureCount(), 0);
}

TEST_F(JobCounterThreadedTest, OneFailedJobMakesEveryLaterWaitFalse)
{
    JobCounter counter;
    counter.Begin();
    counter.Begin();
    counter.End(false);
    counter.End(true);
    EXPECT_FALSE(counter.Wait());
    EXPECT_EQ(counter.GetFailureCount(), 1);
    counter.Begin();
    counter.End(true);
    EXPECT_FALSE(counter.Wait());
}

TEST_F(JobCounterThreadedTest, AnEndWithoutABeginIsRefused)
{
    JobCounter counter;
#if ENGINE_ASSERTS_ENABLED
    EXPECT_DEATH(counter.End(true), "count > 0");
#else
    counter.End(false);
    EXPECT_EQ(counter.GetCount(), 0);
    EXPECT_EQ(counter.GetFailureCount(), 0);
    counter.Begin();
    EXPECT_EQ(counter.GetCount(), 1);
    counter.End(true);
    EXPECT_TRUE(counter.Wait());
#endif
}

// Three workers held on a latch until the waiter is on its way: the waiter must see all three Ends
// when its Wait returns.
TEST_F(JobCounterThreadedTest, WaitReturnsOnlyAfterTheLastEnd)
{
    JobCounter counter;
    SyncEvent release(false);
    std::atomic<int32_t> ended{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i)
    {
        counter.Begin();
        workers.emplace_back([&counter, &release, &ended, i] {
            release.Wait();
            ended.fetch_add(1);
            counter.End(i != 1);
        });
    }
    int32_t endedAtWait = -1;
    bool result = true;
    std::thread waiter([&] {
        result = counter.Wait();
        endedAtWait = ended.load();
    });
    release.Set();
    waiter.join();
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(endedAtWait, 3);
    EXPECT_FALSE(result);
}

// Begins on one thread racing Ends on another across the 0 boundary, many times over: every round's
// wait comes back, and the destructor's wait with it.
TEST_F(JobCounterThreadedTest, BeginsRacingTheLastEndNeverStrandTheWaiter)
{
    constexpr int32_t kRounds = 2000;
    JobCounter counter;
    std::atomic<int32_t> pending{0};
    std::atomic<bool> stop{false};
    std::thread ender([&] {
        while (!stop.load() || pending.load() > 0)
        {
            if (pending.load() > 0)
            {
                pending.fetch_sub(1);
                counter.End(true);
            }
            else
                std::this_thread::yield();
        }
    });
    for (int32_t round = 0; round < kRounds; ++round)
    {
        counter.Begin();
        pending.fetch_add(1);
        if (round % 7 == 0)
        {
            EXPECT_TRUE(counter.Wait());
        }
    }
    stop.store(true);
    EXPECT_TRUE(counter.Wait());
    ender.join();
    EXPECT_EQ(counter.GetCount(), 0);
}

void EndJob(void* data)
{
    static_cast<JobCounter*>(data)->End(true);
}

TEST_F(JobCounterThreadedTest, SchedulerJobsEndTheCounterTheyWereCountedOn)
{
    RegisterMainThread();
    JobScheduler::Destroy();
    ASSERT_TRUE(JobScheduler::Create(2));
    {
        JobCounter counter;
        for (int i = 0; i < 64; ++i)
        {
            counter.Begin();
            EXPECT_FALSE(JobScheduler::Get()->EnqueueFunction(&EndJob, &counter, 1, JobKey{0, 0.0f, 0}, 0).IsEmpty());
        }
        EXPECT_TRUE(counter.Wait());
        EXPECT_EQ(counter.GetCount(), 0);
        counter.Begin();
        JobScheduler::Get()->EnqueueFunction(&EndJob, &counter, 1, JobKey{0, 0.0f, 0}, 0);
        // The destructor waits for the last job.
    }
    JobScheduler::Destroy();
}
} // namespace
