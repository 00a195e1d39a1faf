// The frame's wait runs queued frame jobs on its own thread rather than sleeping while they sit in
// the queue: with every worker slot of the class held, the job queued last can only run on the
// waiting thread.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/jobs/JobScheduler.h"
#include "core/memory/LinearHeap.h"
#include "scene/render/RenderJobBatch.h"
#include "support/SchedulerFixture.h"

namespace
{

struct BatchHeldSlots
{
    std::atomic<int32_t> started{0};
    std::atomic<bool> open{false};
};

struct BatchQueuedWork
{
    BatchHeldSlots* slots = nullptr;
    RenderJobBatch* batch = nullptr;
    std::thread::id ranOn;
    std::atomic<bool> ran{false};
};

void BatchHoldSlot(void* data)
{
    auto* slots = static_cast<BatchHeldSlots*>(data);
    slots->started.fetch_add(1);
    while (!slots->open.load())
        std::this_thread::yield();
}

void BatchOpenSlots(void* data)
{
    auto* work = static_cast<BatchQueuedWork*>(data);
    work->ranOn = std::this_thread::get_id();
    work->ran.store(true);
    work->slots->open.store(true);
    work->batch->GetJobs().End(true);
}

class RenderJobBatchHelpThreadedTest : public SchedulerTest
{
};

TEST_F(RenderJobBatchHelpThreadedTest, FinishRunsAQueuedJobOnTheWaitingThreadWhileEveryWorkerIsBusy)
{
    JobScheduler* scheduler = JobScheduler::Get();
    const int32_t limit = scheduler->GetLimit(RenderJobBatch::kFrameJobClass);
    ASSERT_GT(limit, 0);
    BatchHeldSlots slots;
    std::vector<JobHandleBase> holders;
    for (int32_t i = 0; i < limit; ++i)
        holders.push_back(
            scheduler->EnqueueFunction(&BatchHoldSlot, &slots, RenderJobBatch::kFrameJobClass, JobKey{}, 0));
    while (slots.started.load() < limit)
        std::this_thread::yield();

    LinearHeap heap(0x1000, -1, eMiscAlloc);
    RenderJobBatch batch(heap);
    batch.Reset();
    BatchQueuedWork work;
    work.slots = &slots;
    work.batch = &batch;
    batch.GetJobs().Begin();
    JobHandleBase queued =
        scheduler->EnqueueFunction(&BatchOpenSlots, &work, RenderJobBatch::kFrameJobClass, JobKey{}, 0);
    ASSERT_FALSE(queued.IsEmpty());
    bool calledBack = false;
    ASSERT_TRUE(batch.AddCallback([](void* data) { *static_cast<bool*>(data) = true; }, &calledBack));
    batch.Finish();

    EXPECT_TRUE(work.ran.load());
    EXPECT_EQ(work.ranOn, std::this_thread::get_id());
    EXPECT_TRUE(calledBack);
    EXPECT_EQ(batch.GetJobs().GetCount(), 0);
    for (JobHandleBase& holder : holders)
        EXPECT_EQ(Wait(holder), eJobState_Success);
    EXPECT_EQ(Wait(queued), eJobState_Success);
}

} // namespace
