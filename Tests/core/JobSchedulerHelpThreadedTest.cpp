// A thread that is not a worker running queued jobs of a class itself: the best queued job runs on
// the calling thread beside the class's busy workers, a paused class gives nothing, and a worker
// is refused.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/jobs/JobScheduler.h"
#include "support/SchedulerFixture.h"

namespace
{

struct HelpGate
{
    std::atomic<int32_t> started{0};
    std::atomic<bool> open{false};
};

void HelpHoldUntilOpen(void* data)
{
    auto* gate = static_cast<HelpGate*>(data);
    gate->started.fetch_add(1);
    while (!gate->open.load())
        std::this_thread::yield();
}

struct HelpRan
{
    std::atomic<int32_t> count{0};
    std::thread::id thread;
};

void HelpNoteRun(void* data)
{
    auto* ran = static_cast<HelpRan*>(data);
    ran->thread = std::this_thread::get_id();
    ran->count.fetch_add(1);
}

class JobSchedulerHelpThreadedTest : public SchedulerTest
{
protected:
    // Every slot of class 1 held by a job waiting at the gate.
    std::vector<JobHandleBase> HoldEverySlot(HelpGate& gate)
    {
        JobScheduler* scheduler = JobScheduler::Get();
        const int32_t limit = scheduler->GetLimit(1);
        std::vector<JobHandleBase> holders;
        for (int32_t i = 0; i < limit; ++i)
            holders.push_back(scheduler->EnqueueFunction(&HelpHoldUntilOpen, &gate, 1, JobKey{}, 0));
        while (gate.started.load() < limit)
            std::this_thread::yield();
        return holders;
    }
};

TEST_F(JobSchedulerHelpThreadedTest, TheCallingThreadRunsTheQueuedJobWhileEverySlotIsHeld)
{
    JobScheduler* scheduler = JobScheduler::Get();
    HelpGate gate;
    std::vector<JobHandleBase> holders = HoldEverySlot(gate);
    HelpRan ran;
    JobHandleBase queued = scheduler->EnqueueFunction(&HelpNoteRun, &ran, 1, JobKey{}, 0);
    EXPECT_FALSE(scheduler->RunOneQueuedJob(0)); // another class has nothing queued
    ASSERT_TRUE(scheduler->RunOneQueuedJob(1));
    EXPECT_EQ(ran.count.load(), 1);
    EXPECT_EQ(ran.thread, std::this_thread::get_id());
    EXPECT_TRUE(scheduler->IsComplete(queued));
    EXPECT_EQ(Wait(queued), eJobState_Success);
    EXPECT_FALSE(scheduler->RunOneQueuedJob(1)); // nothing left
    gate.open.store(true);
    for (JobHandleBase& holder : holders)
        EXPECT_EQ(Wait(holder), eJobState_Success);
}

TEST_F(JobSchedulerHelpThreadedTest, APausedClassGivesTheCallingThreadNothing)
{
    JobScheduler* scheduler = JobScheduler::Get();
    scheduler->PausePriority(1);
    HelpRan ran;
    JobHandleBase queued = scheduler->EnqueueFunction(&HelpNoteRun, &ran, 1, JobKey{}, 0);
    EXPECT_FALSE(scheduler->RunOneQueuedJob(1));
    EXPECT_EQ(ran.count.load(), 0);
    scheduler->ResumePriority(1);
    EXPECT_EQ(Wait(queued), eJobState_Success);
    EXPECT_EQ(ran.count.load(), 1);
}

TEST_F(JobSchedulerHelpThreadedTest, AWorkerAndAClassThatDoesNotExistRunNothing)
{
    JobScheduler* scheduler = JobScheduler::Get();
    struct Probe
    {
        JobScheduler* scheduler;
        std::atomic<int32_t> answer{-1};
    } probe{scheduler};
    JobHandleBase handle = scheduler->EnqueueFunction(
        [](void* data) {
            auto* p = static_cast<Probe*>(data);
            p->answer.store(p->scheduler->RunOneQueuedJob(1) ? 1 : 0);
        },
        &probe, 1, JobKey{}, 0);
    EXPECT_EQ(Wait(handle), eJobState_Success);
    EXPECT_EQ(probe.answer.load(), 0);
    EXPECT_FALSE(scheduler->RunOneQueuedJob(3));
    EXPECT_FALSE(scheduler->RunOneQueuedJob(-1));
}

} // namespace
