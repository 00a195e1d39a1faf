#include "core/jobs/CallbackQueues.h"
#include "core/jobs/Job.h"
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

constexpr JobKey kKey{0, 0.0f, 0};

class CallbackQueueThreadedTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        RegisterMainThread();
        ASSERT_TRUE(EventPool::Create());
        ASSERT_TRUE(JobScheduler::Create(2));
        ASSERT_TRUE(CallbackQueues::Create());
        queues = GetCallbackQueues();
        ASSERT_NE(queues, nullptr);
    }
    void TearDown() override
    {
        CallbackQueues::Destroy();
        JobScheduler::Destroy();
    }

public:
    // A handle whose only job has finished.
    JobHandleBase Finished()
    {
        JobScheduler* s = JobScheduler::Get();
        JobHandleBase handle = s->EnqueueFunction(nullptr, nullptr, 1, kKey, 0);
        s->Wait(handle);
        return handle;
    }

    CallbackQueues* queues = nullptr;
};

struct Counter
{
    int calls = 0;
    std::thread::id thread;
    static void Run(void* data)
    {
        Counter* self = static_cast<Counter*>(data);
        ++self->calls;
        self->thread = std::this_thread::get_id();
    }
};

TEST_F(CallbackQueueThreadedTest, FinishedHandleAppendsAtOnceAndDrainRunsIt)
{
    Counter counter;
    EXPECT_FALSE(queues->PostOnCompletion(Finished(), &Counter::Run, &counter, 0));
    EXPECT_EQ(queues->GetCount(0), 1);
    EXPECT_EQ(counter.calls, 0);
    queues->Drain(1);
    EXPECT_EQ(counter.calls, 0);
    queues->Drain(0);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(queues->GetCount(0), 0);
    queues->Drain(0);
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(CallbackQueueThreadedTest, PendingHandleAppendsWhenTheJobFinishes)
{
    JobScheduler* s = JobScheduler::Get();
    GenericJob* trigger = new GenericJob(nullptr, nullptr);
    JobHandleBase handle = JobHandleBase::Adopt(trigger);
    Counter counter;
    EXPECT_TRUE(queues->PostOnCompletion(handle, &Counter::Run, &counter, 1));
    EXPECT_EQ(queues->GetCount(1), 0);
    s->SignalJob(trigger);
    EXPECT_EQ(queues->GetCount(1), 1);
    queues->Drain(1);
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(CallbackQueueThreadedTest, InvalidQueuePostsNothing)
{
    Counter counter;
    for (int32_t queue : {-1, 2, 7})
        EXPECT_FALSE(queues->PostOnCompletion(Finished(), &Counter::Run, &counter, queue));
    queues->Drain(0);
    queues->Drain(1);
    EXPECT_EQ(counter.calls, 0);
}

TEST_F(CallbackQueueThreadedTest, CallbackPostedDuringDrainRunsInTheSameDrain)
{
    struct Chain
    {
        CallbackQueueThreadedTest* test;
        Counter second;
        static void First(void* data)
        {
            Chain* self = static_cast<Chain*>(data);
            self->test->queues->PostOnCompletion(self->test->Finished(), &Counter::Run, &self->second, 0);
        }
    } chain{this, {}};
    queues->PostOnCompletion(Finished(), &Chain::First, &chain, 0);
    queues->Drain(0);
    EXPECT_EQ(chain.second.calls, 1);
    EXPECT_EQ(queues->GetCount(0), 0);
}

TEST_F(CallbackQueueThreadedTest, CancelAfterDrainRunsNothing)
{
    Counter counter;
    CallbackToken token;
    queues->PostOnCompletionWithToken(token, Finished(), &Counter::Run, &counter, 0);
    ASSERT_TRUE(token.HasRecord());
    EXPECT_EQ(token.GetRecord()->references, 2);
    queues->Drain(0);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(token.GetRecord()->references, 1);
    queues->CancelToken(token, 0);
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(CallbackQueueThreadedTest, CancelBlocksUntilTheJobFinishesThenRunsHere)
{
    JobScheduler* s = JobScheduler::Get();
    SyncEvent release(false);
    SyncEvent started(false);
    struct Hold
    {
        SyncEvent* started;
        SyncEvent* release;
        static void Run(void* data)
        {
            Hold* self = static_cast<Hold*>(data);
            self->started->Set();
            self->release->Wait();
        }
    } hold{&started, &release};
    JobHandleBase job = s->EnqueueFunction(&Hold::Run, &hold, 1, kKey, 0);
    started.Wait();
    Counter counter;
    CallbackToken token;
    EXPECT_TRUE(queues->PostOnCompletionWithToken(token, job, &Counter::Run, &counter, 0));
    std::thread releaser([&] { release.Set(); });
    queues->CancelToken(token, 0);
    releaser.join();
    EXPECT_TRUE(s->IsComplete(job));
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.thread, std::this_thread::get_id());
    queues->Drain(0);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(queues->GetCount(0), 0);
}

TEST_F(CallbackQueueThreadedTest, CancelOutlastingItsLookSleepsUntilTheJobFinishes)
{
    // The job ends only once the canceller has given up looking and registered to sleep, so the
    // delivery has to wake it.
    JobScheduler* s = JobScheduler::Get();
    SyncEvent release(false);
    struct Hold
    {
        SyncEvent* release;
        static void Run(void* data) { static_cast<Hold*>(data)->release->Wait(); }
    } hold{&release};
    JobHandleBase job = s->EnqueueFunction(&Hold::Run, &hold, 1, kKey, 0);
    Counter counter;
    CallbackToken token;
    ASSERT_TRUE(queues->PostOnCompletionWithToken(token, job, &Counter::Run, &counter, 0));
    CallbackTokenRecord* record = token.GetRecord();
    std::thread releaser([&] {
        while (record->delivery.load(std::memory_order_acquire) < 4)
            std::this_thread::yield();
        release.Set();
    });
    queues->CancelToken(token, 0);
    releaser.join();
    EXPECT_TRUE(s->IsComplete(job));
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.thread, std::this_thread::get_id());
    queues->Drain(0);
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(CallbackQueueThreadedTest, DroppedTokenLeavesTheQueueReference)
{
    Counter counter;
    {
        CallbackToken token;
        queues->PostOnCompletionWithToken(token, Finished(), &Counter::Run, &counter, 0);
        CallbackToken copy = token;
        EXPECT_EQ(token.GetRecord()->references, 3);
    }
    EXPECT_EQ(queues->GetCount(0), 1);
    queues->Drain(0);
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(CallbackQueueThreadedTest, CancelIfPendingWithoutRecordDoesNothing)
{
    CallbackToken token;
    queues->CancelIfPending(token, 0);
    EXPECT_FALSE(token.HasRecord());
}

TEST_F(CallbackQueueThreadedTest, ManyJobsDeliverEveryCallbackOnce)
{
    JobScheduler* s = JobScheduler::Get();
    std::vector<Counter> counters(500);
    std::vector<JobHandleBase> handles;
    for (Counter& counter : counters)
    {
        JobHandleBase handle = s->EnqueueFunction(nullptr, nullptr, 1, kKey, 0);
        queues->PostOnCompletion(handle, &Counter::Run, &counter, 0);
        handles.push_back(handle);
    }
    for (JobHandleBase& handle : handles)
        s->Wait(handle);
    // A waiter may be woken before the other callbacks of the same job have been appended, so
    // drain until every callback has arrived.
    for (;;)
    {
        queues->Drain(0);
        int delivered = 0;
        for (const Counter& counter : counters)
            delivered += counter.calls;
        if (delivered >= static_cast<int>(counters.size()))
            break;
        std::this_thread::yield();
    }
    for (const Counter& counter : counters)
        EXPECT_EQ(counter.calls, 1);
}

} // namespace
