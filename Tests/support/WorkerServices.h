#pragma once

// The job workers and the main thread's callback queues for one test, for code that finishes work
// in jobs (asynchronous saves). The start-up table leaves them to the engine shell, so a test makes
// them itself; services that already run are left as they are.

#include <gtest/gtest.h>

#include "core/jobs/CallbackQueues.h"
#include "core/jobs/JobScheduler.h"
#include "core/thread/EventPool.h"

class WorkerServices
{
public:
    WorkerServices()
    {
        EXPECT_TRUE(EventPool::Create());
        mbOwnScheduler = JobScheduler::Get() == nullptr && JobScheduler::Create(2);
        mbOwnQueues = GetCallbackQueues() == nullptr && CallbackQueues::Create();
        EXPECT_NE(JobScheduler::Get(), nullptr);
        EXPECT_NE(GetCallbackQueues(), nullptr);
    }
    ~WorkerServices()
    {
        // Work already finished still reports to its owners before the queues go away.
        if (CallbackQueues* queues = GetCallbackQueues())
            queues->Drain(0);
        if (mbOwnQueues)
            CallbackQueues::Destroy();
        if (mbOwnScheduler)
            JobScheduler::Destroy();
    }
    WorkerServices(const WorkerServices&) = delete;
    WorkerServices& operator=(const WorkerServices&) = delete;

private:
    bool mbOwnScheduler = false;
    bool mbOwnQueues = false;
};
