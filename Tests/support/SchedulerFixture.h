#pragma once

#include "core/jobs/JobScheduler.h"
#include "core/thread/EventPool.h"
#include "core/thread/ThreadContext.h"

#include <gtest/gtest.h>

// Tests that run jobs on a real scheduler of two groups with worker threads, made for each test
// (the start-up table leaves the worker services to the engine shell).
class SchedulerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterMainThread();
        ASSERT_TRUE(EventPool::Create());
        ASSERT_TRUE(JobScheduler::Create(2));
    }
    void TearDown() override { JobScheduler::Destroy(); }

    static int32_t Wait(const JobHandleBase& handle) { return JobScheduler::Get()->Wait(handle); }
};
