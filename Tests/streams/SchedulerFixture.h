#pragma once

#include "core/thread/EventPool.h"
#include "core/jobs/JobScheduler.h"
#include "core/thread/ThreadContext.h"
#include "streams/DataStream.h"

#include <gtest/gtest.h>

// Tests that run stream jobs on a real scheduler with worker threads.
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

// A stream whose transfers fail (or, with a limit, serve that many bytes of zeros).
class FailingStream : public DataStream
{
public:
    explicit FailingStream(uint64_t size = 1 << 20) : DataStream(ResourceAddress()), mSize(size) {}
    bool ReadBlocking(DataStreamOp& op) override
    {
        ++mReads;
        op.mProcessed = 0;
        return false;
    }
    bool WriteBlocking(DataStreamOp& op) override
    {
        op.mProcessed = 0;
        return false;
    }
    void GetInfo(DataStreamInfo& info, uint32_t flags) override
    {
        if ((flags & DataStreamInfo::kWantSize) != 0)
            info.mSize = mSize;
    }
    uint64_t mSize;
    int mReads = 0;
};
