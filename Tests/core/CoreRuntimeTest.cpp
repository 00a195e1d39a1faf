#include "core/CoreRuntime.h"
#include "core/CoreStartUp.h"
#include "core/diag/ConsoleBase.h"
#include "core/diag/Diagnostics.h"
#include "core/diag/EventLog.h"
#include "core/diag/EventLogger.h"
#include "core/diag/EventLoggerEvent.h"
#include "core/diag/MessageRegistry.h"
#include "core/jobs/CallbackQueues.h"
#include "core/jobs/JobScheduler.h"
#include "core/jobs/MTQueuedActionQueue.h"
#include "core/memory/VHAllocator.h"
#include "core/thread/EventPool.h"
#include "core/thread/ThreadContext.h"
#include "core/thread/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{

class CountingLog : public EventLog
{
public:
    int32_t OnEvent(EventLoggerEvent* event) override
    {
        lastId = event->mEventID;
        ++events;
        return 1;
    }
    int32_t events = 0;
    int32_t lastId = 0;
};

class CountingAction : public MTQueuedAction
{
public:
    explicit CountingAction(int* runs) : mRuns(runs) {}
    void Execute() override { ++*mRuns; }
    int* mRuns;
};

// A job on a worker whose completion callback reaches the main thread through queue 0, and an
// action posted for the main thread: the worker services the runtime starts work together.
void RunOneJobAndOneAction()
{
    JobScheduler* scheduler = JobScheduler::Get();
    ASSERT_NE(scheduler, nullptr);
    std::atomic<int> jobRuns{0};
    const JobHandleBase handle = scheduler->EnqueueFunction(
        [](void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(1); }, &jobRuns, 1, JobKey{}, 0);
    EXPECT_EQ(scheduler->Wait(handle), 0);
    EXPECT_EQ(jobRuns.load(), 1);
    // Posted after the job finished, so it is queued at once and the drain below must run it.
    int callbackRuns = 0;
    GetCallbackQueues()->PostOnCompletion(
        handle, [](void* data) { ++*static_cast<int*>(data); }, &callbackRuns, 0);
    GetCallbackQueues()->Drain(0);
    EXPECT_EQ(callbackRuns, 1);

    int actionRuns = 0;
    PostMTQueuedAction(new CountingAction(&actionRuns));
    RunQueuedActions();
    MTQueuedActionQueue::RunSecondary(6);
    EXPECT_EQ(actionRuns, 1);
}

void DeliverOneEvent()
{
    EventLogger::BeginEvent(__FILE__, __LINE__);
    EventLogger::AddValue(Symbol("Time"), int32_t{1}, 10, eEventMerge_Collect);
    EventLogger::EndEvent();
}

// The runtime's shutdown stops every started row, the program's own start-up among them; the
// tests that follow get it back.
class CoreRuntimeThreadedTest : public ::testing::Test
{
protected:
    void TearDown() override { ASSERT_TRUE(StartUpToCore()); }
};

TEST_F(CoreRuntimeThreadedTest, StartsAndStopsEveryServiceAndCanRestart)
{
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_TRUE(InitializeCoreRuntime()) << "run " << run;
        EXPECT_TRUE(IsMainThread());
        EXPECT_STREQ(GetThreadName(), "MainThread");
        EXPECT_NE(GetDefaultAllocator(), nullptr);
        EXPECT_TRUE(EventLogger::IsInitialized());
        EXPECT_TRUE(MessageRegistry::Exists());
        EXPECT_NE(ThreadPool::Get(0), nullptr);
        EXPECT_NE(GetCallbackQueues(), nullptr);
        RunOneJobAndOneAction();
        ConsoleBase* console = GetEngineConsole();
        ASSERT_NE(console, nullptr);
        EXPECT_EQ(GetEngineConsole(), console);
        const EventPoolHandle handle = EventPool::Acquire();
        EXPECT_TRUE(handle.IsValid());
        EventPoolHandle released = handle;
        EventPool::Release(released);

        {
            CountingLog log;
            DeliverOneEvent();
            EXPECT_EQ(log.events, 1);
            EXPECT_EQ(log.lastId, 1); // a fresh registry numbers from 1 on every start
        }
        MessageRegistry::ReportFormat(0, "once per start");
        MessageRegistry::ReportFormat(0, "once per start");
        EXPECT_EQ(MessageRegistry::GetMessageCount(), 1);
        EngineLog(LogLevel::Ordinary, nullptr, "run %d\n", run);

        // Starting again while running changes nothing.
        EXPECT_TRUE(InitializeCoreRuntime());
        EXPECT_EQ(GetEngineConsole(), console);

        ShutdownCoreRuntime();
        EXPECT_EQ(GetEngineConsole(), nullptr);
        EXPECT_EQ(GetEngineConsole(), nullptr);
        EXPECT_FALSE(EventLogger::IsInitialized());
        EXPECT_FALSE(MessageRegistry::Exists());
        EXPECT_EQ(JobScheduler::Get(), nullptr);
        EXPECT_EQ(ThreadPool::Get(0), nullptr);
        EXPECT_EQ(GetCallbackQueues(), nullptr);
        EXPECT_EQ(GetDefaultAllocator(), nullptr);
        EXPECT_FALSE(EventPool::Acquire().IsValid());
        EngineLog(LogLevel::Ordinary, nullptr, "after shutdown %d\n", run); // nowhere to go, nothing breaks
    }
}

} // namespace
