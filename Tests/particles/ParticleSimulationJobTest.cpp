// A bucket's simulation job on a real scheduler: the frame's step, the geometry jobs it queues per
// view slot and the counting on the frame's counter that keeps the frame from ending early.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "ParticleSimTestSupport.h"
#include "core/jobs/JobCounter.h"
#include "particles/ParticleBucketUpdate.h"
#include "particles/ParticleGeometryJobParams.h"
#include "particles/ParticleSimulationJob.h"
#include "support/SchedulerFixture.h"

using namespace particletest;

namespace
{

TEST(ParticleSimulationTimeStepTest, TheFrameStepIsLimitedBeforeTheScenesScaleApplies)
{
    EXPECT_FLOAT_EQ(ParticleSimulationTimeStep(true, 0.5f, 2.5f), 0.5f);
    EXPECT_FLOAT_EQ(ParticleSimulationTimeStep(true, 2.0f, 0.04f), 0.08f);
    EXPECT_EQ(ParticleSimulationTimeStep(false, 1.0f, 0.5f), 0.0f);
    EXPECT_EQ(ParticleSimulationTimeStep(true, 0.0f, 0.5f), 0.0f);
}

// A geometry job that notes the record it got, can be held at a gate, and ends its count.
struct GeometryLog
{
    std::mutex mLock;
    std::vector<ParticleGeometryJobParams*> mRecords;
    std::atomic<bool> mOpen{true};
};

GeometryLog* gLog = nullptr;

void LoggingGeometryJob(void* pParams)
{
    auto* pRecord = static_cast<ParticleGeometryJobParams*>(pParams);
    while (!gLog->mOpen.load())
        std::this_thread::yield();
    {
        std::lock_guard<std::mutex> hold(gLog->mLock);
        gLog->mRecords.push_back(pRecord);
    }
    pRecord->mpJobCounter->End(true);
}

class ParticleSimulationJobTest : public SchedulerTest
{
protected:
    void SetUp() override
    {
        SchedulerTest::SetUp();
        gLog = &mLog;
        for (ParticleGeometryJobParams& view : mViews)
        {
            view.mpBucket = &mBucket;
            view.mpJobCounter = &mCounter;
        }
    }
    void TearDown() override
    {
        gLog = nullptr;
        SchedulerTest::TearDown();
    }

    // Counts the job on the frame's counter and runs it on the scheduler.
    void Run(ParticleSimulationJobParams& params)
    {
        mCounter.Begin();
        JobHandleBase handle =
            JobScheduler::Get()->EnqueueFunction(&ParticleBucketImpl<0>::SimulateJob, &params, 1, JobKey{}, 0);
        ASSERT_FALSE(handle.IsEmpty());
        handle.Release();
        EXPECT_TRUE(mCounter.Wait());
        EXPECT_EQ(mCounter.GetCount(), 0);
    }

    ParticleSimulationJobParams Params(float step, ParticleGeometryJobParams* const* slots, int32_t count)
    {
        ParticleSimulationJobParams params;
        params.mpBucket = &mBucket;
        params.mpJobCounter = &mCounter;
        params.mTimeStep = step;
        params.mpGeometryJob = &LoggingGeometryJob;
        params.miGeometryJobCount = count;
        params.mpGeometryJobs = slots;
        return params;
    }

    GeometryLog mLog;
    JobCounter mCounter;
    Ptr<ParticleEmitterState> mState = MakeEmitterState();
    ParticleBucketImpl<0> mBucket{nullptr, false};
    ParticleGeometryJobParams mViews[3];
};

TEST_F(ParticleSimulationJobTest, APositiveStepMovesTheParticlesAndEveryFilledSlotGetsItsGeometryJob)
{
    AddParticle(mBucket, mState.Get(), {Vector3(), Vector3(1, 0, 0)});
    ParticleGeometryJobParams* const slots[] = {&mViews[0], nullptr, &mViews[2]};
    ParticleSimulationJobParams params = Params(0.5f, slots, 3);
    Run(params);
    EXPECT_FLOAT_EQ(mBucket.mEntries[0].mPosition.x, 0.5f);
    ASSERT_EQ(mLog.mRecords.size(), 2u);
    EXPECT_TRUE((mLog.mRecords[0] == &mViews[0] && mLog.mRecords[1] == &mViews[2]) ||
                (mLog.mRecords[0] == &mViews[2] && mLog.mRecords[1] == &mViews[0]));
}

TEST_F(ParticleSimulationJobTest, AStepThatIsNotPositiveLeavesTheParticlesButStillDrawsThem)
{
    AddParticle(mBucket, mState.Get(), {Vector3(), Vector3(1, 0, 0)});
    ParticleGeometryJobParams* const slots[] = {&mViews[0]};
    for (float step : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        mLog.mRecords.clear();
        ParticleSimulationJobParams params = Params(step, slots, 1);
        Run(params);
        EXPECT_EQ(mBucket.mEntries[0].mPosition, Vector3());
        EXPECT_EQ(mBucket.mEntries[0].mAge, 0.0f);
        EXPECT_EQ(mLog.mRecords.size(), 1u);
    }
}

TEST_F(ParticleSimulationJobTest, ABucketEmptiedByTheStepOrSeenByNoViewGetsNoGeometryJob)
{
    AddParticle(mBucket, mState.Get(), {Vector3(), Vector3(), 0.25f});
    ParticleGeometryJobParams* const slots[] = {&mViews[0], &mViews[1]};
    ParticleSimulationJobParams dying = Params(0.5f, slots, 2);
    Run(dying);
    EXPECT_EQ(mBucket.GetParticleCount(), 0);
    EXPECT_TRUE(mLog.mRecords.empty());

    AddParticle(mBucket, mState.Get(), {Vector3(), Vector3(1, 0, 0)});
    ParticleSimulationJobParams unseen = Params(0.5f, slots, 0);
    Run(unseen);
    EXPECT_FLOAT_EQ(mBucket.mEntries[0].mPosition.x, 0.5f); // still stepped
    EXPECT_TRUE(mLog.mRecords.empty());
}

TEST_F(ParticleSimulationJobTest, TheFramesCounterStaysRaisedWhileAnyFollowUpIsQueuedOrRunning)
{
    AddParticle(mBucket, mState.Get(), {Vector3(), Vector3(1, 0, 0)});
    ParticleGeometryJobParams* const slots[] = {&mViews[0], &mViews[1]};
    ParticleSimulationJobParams params = Params(0.5f, slots, 2);
    mLog.mOpen = false;
    mCounter.Begin();
    // Run here: when the job returns it has ended its own count, the held follow-ups have not.
    ParticleBucketImpl<0>::SimulateJob(&params);
    EXPECT_EQ(mCounter.GetCount(), 2);
    mLog.mOpen = true;
    EXPECT_TRUE(mCounter.Wait());
    EXPECT_EQ(mLog.mRecords.size(), 2u);
}

TEST_F(ParticleSimulationJobTest, TheBucketsOwnGeometryJobEndsItsCountOnEveryWayOut)
{
    AddParticle(mBucket, mState.Get(), {Vector3(), Vector3(1, 0, 0)});
    int32_t drawn = -1;
    mViews[0].mpDrawCount = &drawn; // no vertex memory: draws nothing
    ParticleGeometryJobParams* const slots[] = {&mViews[0]};
    ParticleSimulationJobParams params = Params(0.5f, slots, 1);
    params.mpGeometryJob = &ParticleBucketImpl<0>::BuildParticleGeometry;
    Run(params);
    EXPECT_EQ(drawn, 0);
}

ParticleJobFunction gHandedSimulation = nullptr;

bool RecordingDriver(ParticleBucket*, const ParticleRenderViews*, RenderFrame*, int32_t, ParticleJobFunction simulate,
                     ParticleJobFunction)
{
    gHandedSimulation = simulate;
    return true;
}

TEST(ParticleSimulationJobHandOffTest, ABucketWithParticlesHandsItsSimulationJobToTheFrame)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ParticleBucketImpl<5> bucket(nullptr, false);
    AddParticle(bucket, state.Get(), {});
    SetUpdateParticleBucket(&RecordingDriver);
    bucket.Update(nullptr, nullptr, nullptr);
    SetUpdateParticleBucket(nullptr);
    EXPECT_EQ(gHandedSimulation, &ParticleBucketImpl<5>::SimulateJob);
}

} // namespace

namespace
{

TEST(ParticleSimulationJobHandOffTest, AGeometryJobNoSchedulerTakesRunsOnTheJobsOwnThread)
{
    ASSERT_EQ(JobScheduler::Get(), nullptr);
    GeometryLog log;
    gLog = &log;
    JobCounter counter;
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ParticleBucketImpl<0> bucket(nullptr, false);
    AddParticle(bucket, state.Get(), {});
    ParticleGeometryJobParams view;
    view.mpBucket = &bucket;
    view.mpJobCounter = &counter;
    ParticleGeometryJobParams* const slots[] = {&view};
    ParticleSimulationJobParams params;
    params.mpBucket = &bucket;
    params.mpJobCounter = &counter;
    params.mTimeStep = 0.1f;
    params.mpGeometryJob = &LoggingGeometryJob;
    params.miGeometryJobCount = 1;
    params.mpGeometryJobs = slots;
    counter.Begin();
    ParticleBucketImpl<0>::SimulateJob(&params);
    EXPECT_EQ(counter.GetCount(), 0);
    EXPECT_EQ(log.mRecords.size(), 1u);
    gLog = nullptr;
    while (counter.GetCount() > 0) // a lost follow-up would leave the counter's destructor waiting
        counter.End(false);
}

} // namespace
