#include "render/JobOwner.h"

#include "core/jobs/Job.h"
#include "core/jobs/JobScheduler.h"
#include "support/SchedulerFixture.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// A job that finishes with a given state once its gate opens, appending its tag to a log.
class GatedJob : public Job
{
public:
    GatedJob(std::atomic<bool>* gate, int32_t finalState, std::vector<int>* log = nullptr, int tag = 0)
        : mGate(gate), mFinalState(finalState), mLog(log), mTag(tag)
    {
    }
    Job* Execute(JobWorker*) override
    {
        while (mGate != nullptr && !mGate->load())
            std::this_thread::yield();
        if (mLog != nullptr)
            mLog->push_back(mTag);
        SetState(mFinalState);
        return nullptr;
    }
    void* GetResult() override { return nullptr; }

private:
    std::atomic<bool>* mGate;
    int32_t mFinalState;
    std::vector<int>* mLog;
    int mTag;
};

class JobOwnerThreadedTest : public SchedulerTest
{
protected:
    // Submits a job that finishes with the state once the gate opens (null: at once).
    static JobHandleBase Submit(int32_t finalState, std::atomic<bool>* gate = nullptr)
    {
        return JobScheduler::Get()->EnqueueJob(JobHandleBase(), new GatedJob(gate, finalState));
    }
};

TEST(JobOwnerTest, NewOwnerIsIdleAndDone)
{
    JobOwnerBase owner;
    EXPECT_TRUE(owner.IsIdle());
    EXPECT_TRUE(owner.IsDone());
    EXPECT_EQ(owner.GetStatus(), 0);
    EXPECT_TRUE(owner.AcquireHandle().IsEmpty());
    EXPECT_EQ(owner.Wait(), 0);
}

TEST(JobOwnerTest, EmptyHandleCountsAsFinishedWithSuccess)
{
    JobOwnerBase owner;
    owner.AssignJob(JobHandleBase());
    EXPECT_TRUE(owner.IsIdle());
    EXPECT_TRUE(owner.IsDone());
    EXPECT_EQ(owner.GetStatus(), 0);
}

TEST_F(JobOwnerThreadedTest, OutcomeOfFinishedJobs)
{
    struct Case
    {
        int32_t state;
        bool done;
    };
    const Case cases[] = {
        {eJobState_Success, true},
        {eJobState_NotRun, false},
        {eJobState_Failed, false},
        {eJobState_OutOfMemory, false},
    };
    for (const Case& c : cases)
    {
        JobOwner<int> owner;
        owner.AssignJob(Submit(c.state));
        EXPECT_EQ(owner.Wait(), c.state);
        EXPECT_TRUE(owner.IsIdle()) << c.state;
        EXPECT_EQ(owner.IsDone(), c.done) << c.state;
        EXPECT_EQ(owner.GetStatus(), c.state);
        EXPECT_TRUE(owner.AcquireHandle().IsEmpty());
    }
}

TEST_F(JobOwnerThreadedTest, PendingUntilTheJobFinishes)
{
    std::atomic<bool> gate{false};
    JobOwnerBase owner;
    owner.AssignJob(Submit(eJobState_Success, &gate));
    EXPECT_FALSE(owner.IsIdle());
    EXPECT_FALSE(owner.IsDone());
    EXPECT_EQ(owner.GetStatus(), eJobState_Pending);
    EXPECT_EQ(owner.Finish(), 1);
    JobHandleBase copy = owner.AcquireHandle();
    EXPECT_FALSE(copy.IsEmpty());
    gate = true;
    EXPECT_EQ(owner.Wait(), eJobState_Success);
    EXPECT_TRUE(owner.IsDone());
}

TEST_F(JobOwnerThreadedTest, EachJobCompletesOnce)
{
    // The waiter, the completion callback and later completion steps all meet the same job: the
    // pending count never goes below 0 and the status stays the job's.
    JobOwnerBase owner;
    owner.AssignJob(Submit(eJobState_Failed));
    EXPECT_EQ(owner.Wait(), eJobState_Failed);
    for (int i = 0; i < 3; ++i)
    {
        owner.OnJobComplete();
        EXPECT_EQ(owner.Finish(), 0);
    }
    owner.ReleaseJob();
    EXPECT_EQ(owner.GetStatus(), eJobState_Failed);
    EXPECT_TRUE(owner.IsIdle());
    // A new job starts a new round.
    owner.AssignJob(Submit(eJobState_Success));
    EXPECT_EQ(owner.Wait(), eJobState_Success);
    EXPECT_TRUE(owner.IsDone());
}

TEST_F(JobOwnerThreadedTest, LateCallbackOfAReplacedJobDoesNotCompleteTheNewOne)
{
    std::atomic<bool> firstGate{false};
    std::atomic<bool> secondGate{false};
    JobOwnerBase owner;
    JobHandleBase first = Submit(eJobState_Failed, &firstGate);
    owner.AssignJob(first);
    owner.AssignJob(Submit(eJobState_Success, &secondGate));
    firstGate = true;
    Wait(first);
    EXPECT_FALSE(owner.IsIdle());
    EXPECT_EQ(owner.GetStatus(), eJobState_Pending);
    secondGate = true;
    EXPECT_EQ(owner.Wait(), eJobState_Success);
    EXPECT_TRUE(owner.IsDone());
}

TEST_F(JobOwnerThreadedTest, ChainedJobRunsAfterThePendingOne)
{
    std::atomic<bool> gate{false};
    std::vector<int> log;
    JobOwnerBase owner;
    owner.AssignJob(JobScheduler::Get()->EnqueueJob(JobHandleBase(), new GatedJob(&gate, 0, &log, 1)));
    JobHandleBase chained = owner.ChainJob(new GatedJob(nullptr, 0, &log, 2));
    ASSERT_FALSE(chained.IsEmpty());
    gate = true;
    EXPECT_EQ(Wait(chained), eJobState_Success);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));

    // With nothing pending the job runs at once.
    JobHandleBase alone = owner.ChainJob(new GatedJob(nullptr, 0, &log, 3));
    EXPECT_EQ(Wait(alone), eJobState_Success);
    EXPECT_EQ(log.back(), 3);
}

TEST_F(JobOwnerThreadedTest, RaisePriorityReturnsThePendingHandle)
{
    std::atomic<bool> gate{false};
    JobOwnerBase owner;
    EXPECT_TRUE(owner.RaisePriority(5, 0.0f).IsEmpty());
    owner.AssignJob(Submit(eJobState_Success, &gate));
    JobHandleBase raised = owner.RaisePriority(5, 0.0f);
    EXPECT_FALSE(raised.IsEmpty());
    gate = true;
    EXPECT_EQ(owner.Wait(), eJobState_Success);
}

TEST_F(JobOwnerThreadedTest, DestructionWaitsForThePendingJob)
{
    std::atomic<bool> gate{false};
    auto owner = std::make_unique<JobOwnerBase>();
    JobHandleBase handle = Submit(eJobState_Success, &gate);
    owner->AssignJob(handle);
    std::atomic<bool> destroyed{false};
    std::thread destroyer([&] {
        owner.reset();
        destroyed = true;
    });
    // The job cannot finish before the gate opens, so the owner cannot be gone yet.
    EXPECT_FALSE(JobScheduler::Get()->IsComplete(handle));
    EXPECT_FALSE(destroyed.load());
    gate = true;
    destroyer.join();
    EXPECT_TRUE(destroyed.load());
    EXPECT_TRUE(JobScheduler::Get()->IsComplete(handle));
}

TEST_F(JobOwnerThreadedTest, AfterCompletionSeesTheOutcomeAndMayDestroyTheOwner)
{
    // The call after completion finds the owner finished and may delete it, as the last reference
    // of the object owning it would.
    struct Record
    {
        JobOwnerBase* owner = nullptr;
        std::atomic<int32_t> status{eJobState_Pending};
        std::atomic<bool> idle{false};
        std::atomic<int32_t> calls{0};
    };
    auto afterCompletion = [](void* data) {
        auto* record = static_cast<Record*>(data);
        record->status = record->owner->GetStatus();
        record->idle = record->owner->IsIdle();
        delete record->owner;
        record->owner = nullptr;
        ++record->calls;
    };
    for (const int32_t finalState : {int32_t(eJobState_Success), int32_t(eJobState_Failed)})
    {
        std::atomic<bool> gate{false};
        Record record;
        record.owner = new JobOwnerBase;
        JobHandleBase handle = Submit(finalState, &gate);
        record.owner->AssignJob(handle, afterCompletion, &record);
        EXPECT_EQ(record.calls.load(), 0);
        gate = true;
        Wait(handle);
        while (record.calls.load() == 0)
            std::this_thread::yield();
        EXPECT_EQ(record.calls.load(), 1);
        EXPECT_EQ(record.status.load(), finalState);
        EXPECT_TRUE(record.idle.load());
    }

    // An empty handle is a finished job: the call comes at once.
    Record record;
    record.owner = new JobOwnerBase;
    record.owner->AssignJob(JobHandleBase(), afterCompletion, &record);
    EXPECT_EQ(record.calls.load(), 1);
    EXPECT_EQ(record.status.load(), eJobState_Success);
}

} // namespace
