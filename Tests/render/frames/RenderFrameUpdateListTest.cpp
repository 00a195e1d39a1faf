// The frame update list: buffer updates (frame heap or asynchronous heap by size), buffer contents
// and their stale bindings, uniform upload space, resource copies, and the application's results
// (0 applied, 1 not ready, -1 out of memory) per list, where entries done stay removed.

#include "FrameTestSupport.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobScheduler.h"
#include "core/thread/EventPool.h"
#include "core/thread/ThreadContext.h"
#include "render/JobOwner.h"
#include "render/d3d11/GFXPlatformBuffers.h"
#include "render/effects/EffectParameterTypes.h"

#include <atomic>
#include <cstring>
#include <latch>

namespace
{
// Chunks of exactly the size asked for, each a parameter buffer filled through the list itself.
class TestUniformPools : public UniformBufferPools
{
public:
    ~TestUniformPools() override
    {
        for (QXEffectParameterBuffer* buffer : mBuffers)
            buffer->ModifyRefCount(-1);
    }
    bool AcquireChunk(RenderFrameUpdateList& list, uint32_t words, UniformUploadChunk& chunk) override
    {
        if (mbRefuse)
            return false;
        QXEffectParameterBuffer* buffer = NewParameterBuffer(words, eEffectParameterBufferUsage_Direct);
        buffer->ModifyRefCount(1);
        mBuffers.push_back(buffer);
        chunk.mpBuffer = buffer;
        chunk.mpBase = list.UpdateBuffer(buffer, 0, words * 4, -1);
        chunk.mCapacity = words;
        return chunk.mpBase != nullptr;
    }
    std::vector<QXEffectParameterBuffer*> mBuffers;
    bool mbRefuse = false;
};

int32_t gCallbackCalls = 0;
int32_t CallbackAnswering(uint32_t fence, void* data)
{
    ++gCallbackCalls;
    EXPECT_EQ(fence, 77u);
    return *static_cast<int32_t*>(data);
}

bool RetryAnswering(JobOwnerBase*, void* argument)
{
    return *static_cast<bool*>(argument);
}

class RenderFrameUpdateListTest : public GFXStartedContextFixture
{
protected:
    int32_t Apply(RenderFrameUpdateList& list, int32_t mode = eRenderFrameApply_Normal)
    {
        return list.Apply(mFailed, mode, list.GetFrameNumber(), 77);
    }
    RenderFrameFailedMemory mFailed;
};

TEST_F(RenderFrameUpdateListTest, BufferUpdatesReachTheParameterBuffersAndAreCounted)
{
    TestFrame frame(5);
    Held<QXEffectParameterBuffer> buffer(NewParameterBuffer(64, eEffectParameterBufferUsage_Flushed));
    const std::vector<uint8_t> bytes = BytePattern(32, 4);
    void* block = frame.list->UpdateBuffer(buffer.get(), 64, 32, -1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    std::memcpy(block, bytes.data(), 32);
    EXPECT_EQ(buffer->GetLastUsedFrame(), 5u);
    EXPECT_EQ(frame.list->GetTotalBufferBytes(), 32u);

    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done);
    EXPECT_EQ(frame.list->GetBufferUpdates().GetCount(), 0);
    EXPECT_EQ(frame.list->GetUploadBatch().GetCount(), 0) << "flushed within the application";
    const std::vector<uint8_t> device = PlatformBytes(buffer->mpPlatformBuffer);
    ASSERT_EQ(device.size(), 256u);
    EXPECT_EQ(std::vector<uint8_t>(device.begin() + 64, device.begin() + 96), bytes);
}

TEST_F(RenderFrameUpdateListTest, ASizeOfZeroIsTheParameterTypesBlock)
{
    BuildEffectParameterTables();
    TestFrame frame;
    Held<QXEffectParameterBuffer> buffer(NewParameterBuffer(64, eEffectParameterBufferUsage_Flushed));
    ASSERT_NE(frame.list->UpdateBuffer(buffer.get(), 0, 0, 4), nullptr);
    EXPECT_EQ(frame.list->GetBufferUpdates().GetHead()->mSize, 28u * 4u);
}

TEST_F(RenderFrameUpdateListTest, BlocksAboveHalfAHeapPageComeFromTheAsynchronousHeap)
{
    TestFrame frame(2, nullptr, 0x1000);
    ASSERT_EQ(frame.list->GetLargeBlockThreshold(), 0x800);
    Held<QXEffectParameterBuffer> buffer(NewParameterBuffer(0x400, eEffectParameterBufferUsage_Flushed));
    ASSERT_NE(frame.list->UpdateBuffer(buffer.get(), 0, 0x800, -1), nullptr);
    ASSERT_NE(frame.list->UpdateBuffer(buffer.get(), 0, 0x801, -1), nullptr);
    const RenderFrameUpdateList::BufferUpdate* half = frame.list->GetBufferUpdates().GetHead();
    const RenderFrameUpdateList::BufferUpdate* more = frame.list->GetBufferUpdates().GetTail();
    ASSERT_NE(more, nullptr);
    EXPECT_FALSE(half->mbOwnsData);
    EXPECT_TRUE(more->mbOwnsData);
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done);
    EXPECT_EQ(frame.list->GetBufferUpdates().GetCount(), 0) << "the owned block was freed with its entry";
}

TEST_F(RenderFrameUpdateListTest, UploadSpaceGoesIn64WordStepsFromChunksOfAtLeast8192Words)
{
    TestUniformPools pools;
    TestFrame frame(2, &pools);
    UniformUploadSpace space;
    ASSERT_TRUE(frame.list->AllocateUploadSpace(space, 1));
    EXPECT_EQ(space.mOffset, 0u);
    EXPECT_EQ(frame.list->GetUploadChunk().mCapacity, 8192u);
    EXPECT_EQ(frame.list->GetUploadChunk().mUsed, 64u) << "one word takes 64";
    ASSERT_TRUE(frame.list->AllocateUploadSpace(space, 8192 - 128));
    EXPECT_EQ(space.mOffset, 64u);
    EXPECT_EQ(space.mpWrite, static_cast<uint8_t*>(frame.list->GetUploadChunk().mpBase) + 256);
    ASSERT_EQ(pools.mBuffers.size(), 1u);

    // 10000 words with 64 left: a new chunk of 10000 rounded to 10048.
    ASSERT_TRUE(frame.list->AllocateUploadSpace(space, 10000));
    ASSERT_EQ(pools.mBuffers.size(), 2u);
    EXPECT_EQ(space.mpBuffer, pools.mBuffers[1]);
    EXPECT_EQ(space.mOffset, 0u);
    EXPECT_EQ(frame.list->GetUploadChunk().mCapacity, 10048u);

    pools.mbRefuse = true;
    EXPECT_FALSE(frame.list->AllocateUploadSpace(space, 64)) << "no room and no chunk";
    TestFrame without;
    EXPECT_FALSE(without.list->AllocateUploadSpace(space, 1)) << "a list without pools has no upload space";
}

TEST_F(RenderFrameUpdateListTest, BufferContentsMarkTheBindingStaleOnlyWhenTheBufferIsMadeAnew)
{
    TestFrame frame(9);
    Held<QXGFXBuffer> buffer(CreateVertexBuffer(4, 16, 1));
    Held<QXGFXBuffer> binding(CreateVertexBuffer(1, 4, 1));
    ASSERT_NE(frame.list->UpdateBufferContents(binding.get(), buffer.get(), 8), nullptr);
    EXPECT_EQ(buffer->mCount, 8u);
    EXPECT_EQ(frame.list->GetBufferContents().GetTail()->mpStaleBinding, binding.get());
    EXPECT_EQ(binding->GetLastUsedFrame(), 9u);
    ASSERT_NE(frame.list->UpdateBufferContents(binding.get(), buffer.get(), 2), nullptr);
    EXPECT_EQ(buffer->mCount, 8u) << "an updatable buffer keeps its larger count";
    EXPECT_EQ(frame.list->GetBufferContents().GetTail()->mpStaleBinding, nullptr);
    EXPECT_EQ(frame.list->GetBufferContents().GetTail()->mSize, 32u);

    Held<QXGFXBuffer> fixed(CreateVertexBuffer(4, 16, 0));
    ASSERT_NE(frame.list->UpdateBufferContents(binding.get(), fixed.get(), 2), nullptr);
    EXPECT_EQ(fixed->mCount, 2u) << "a buffer made on every upload takes the count";
    EXPECT_EQ(frame.list->GetBufferContents().GetTail()->mpStaleBinding, binding.get());

    ASSERT_NE(frame.list->GrowBuffer(fixed.get(), 1), nullptr);
    EXPECT_EQ(fixed->mCount, 2u) << "growing never shrinks";
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done);
    EXPECT_NE(buffer->GetPlatformBuffer(), nullptr);
}

TEST_F(RenderFrameUpdateListTest, ADependencyMakesTheDeviceObjectAndACopyIsPerformedByTheGraph)
{
    TestFrame frame(3);
    Held<QXGFXBuffer> target(CreateVertexBuffer(4, 4, 1));
    Held<QXGFXBuffer> source(CreateVertexBuffer(4, 4, 1));
    ASSERT_TRUE(frame.list->AddBufferDependency(target.get()));
    const std::vector<uint8_t> bytes = BytePattern(16, 11);
    void* block = frame.list->UpdateBufferContents(nullptr, source.get(), 4);
    ASSERT_NE(block, nullptr);
    std::memcpy(block, bytes.data(), 16);
    ASSERT_TRUE(frame.list->AddResourceCopy(target.get(), source.get()));
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done);
    ASSERT_NE(target->GetPlatformBuffer(), nullptr);
    EXPECT_EQ(frame.list->GetResourceCopies().GetCount(), 1) << "copies are not the application's";
    frame.list->ExecuteResourceCopies(4);
    EXPECT_EQ(frame.list->GetResourceCopies().GetCount(), 0);
    EXPECT_EQ(target->GetLastUsedFrame(), 4u);
    EXPECT_EQ(PlatformBytes(target->GetPlatformBuffer()), bytes);
}

TEST_F(RenderFrameUpdateListTest, OutOfMemoryKeepsTheRestQueuedWithTheFailedAmounts)
{
    TestFrame frame;
    Held<QXGFXBuffer> first(CreateVertexBuffer(4, 16, 1));
    Held<QXGFXBuffer> second(CreateVertexBuffer(4, 16, 1));
    ASSERT_NE(frame.list->UpdateBufferContents(nullptr, first.get(), 4), nullptr);
    ASSERT_NE(frame.list->UpdateBufferContents(nullptr, second.get(), 4), nullptr);
    TakeHostAllocFailures();
    TakeDeviceAllocFailures();
    d3d11rec::FailNthCreation(d3d11rec::ObjectKind::Buffer, 2);
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_OutOfMemory);
    EXPECT_EQ(mFailed.mDeviceBytes, 64);
    EXPECT_EQ(frame.list->GetBufferContents().GetCount(), 1) << "the first entry is done and stays removed";
    EXPECT_EQ(frame.list->GetBufferContents().GetHead()->mpBuffer, second.get());
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done);
    EXPECT_EQ(mFailed.mDeviceBytes, 0);
    EXPECT_NE(second->GetPlatformBuffer(), nullptr);
    d3d11rec::ClearMessages();
}

TEST_F(RenderFrameUpdateListTest, ParameterBufferUpdatesThatFailReportOutOfMemory)
{
    TestFrame frame;
    Held<QXEffectParameterBuffer> buffer(NewParameterBuffer(64, eEffectParameterBufferUsage_Flushed));
    ASSERT_NE(frame.list->UpdateBuffer(buffer.get(), 0, 16, -1), nullptr);
    TakeDeviceAllocFailures();
    d3d11rec::FailNthCreation(d3d11rec::ObjectKind::Buffer, 1);
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_OutOfMemory);
    EXPECT_EQ(mFailed.mDeviceBytes, 256);
    d3d11rec::ClearMessages();
}

TEST_F(RenderFrameUpdateListTest, ABufferUpdateFailingMidwayLeavesItAndTheRestQueued)
{
    TestFrame frame;
    Held<QXEffectParameterBuffer> first(NewParameterBuffer(64, eEffectParameterBufferUsage_Flushed));
    Held<QXEffectParameterBuffer> second(NewParameterBuffer(64, eEffectParameterBufferUsage_Flushed));
    Held<QXEffectParameterBuffer> third(NewParameterBuffer(64, eEffectParameterBufferUsage_Flushed));
    const std::vector<uint8_t> bytes = BytePattern(16, 4);
    for (QXEffectParameterBuffer* buffer : {first.get(), second.get(), third.get()})
        std::memcpy(frame.list->UpdateBuffer(buffer, 0, 16, -1), bytes.data(), bytes.size());
    TakeDeviceAllocFailures();
    d3d11rec::FailNthCreation(d3d11rec::ObjectKind::Buffer, 2); // the second buffer's platform buffer
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_OutOfMemory);
    const auto& updates = frame.list->GetBufferUpdates();
    ASSERT_EQ(updates.GetCount(), 2) << "the first entry is done and stays removed";
    EXPECT_EQ(updates.GetHead()->mpBuffer, second.get());
    EXPECT_EQ(updates.GetHead()->mpPrev, nullptr);
    EXPECT_EQ(updates.GetTail()->mpBuffer, third.get());
    EXPECT_EQ(second->mpPlatformBuffer, nullptr);

    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done);
    EXPECT_EQ(updates.GetCount(), 0);
    EXPECT_EQ(updates.GetHead(), nullptr);
    EXPECT_EQ(updates.GetTail(), nullptr);
    for (QXEffectParameterBuffer* buffer : {first.get(), second.get(), third.get()})
    {
        ASSERT_NE(buffer->mpPlatformBuffer, nullptr);
        const std::vector<uint8_t> device = PlatformBytes(buffer->mpPlatformBuffer);
        EXPECT_EQ(std::vector<uint8_t>(device.begin(), device.begin() + 16), bytes);
    }
    d3d11rec::ClearMessages();
}

TEST_F(RenderFrameUpdateListTest, CallbacksAnsweringTwoAreCalledAgainAndOthersEndTheApplication)
{
    TestFrame frame;
    int32_t again = 2;
    int32_t done = 1;
    int32_t broken = 5;
    gCallbackCalls = 0;
    ASSERT_TRUE(frame.list->AddApplyCallback(&CallbackAnswering, &again));
    ASSERT_TRUE(frame.list->AddApplyCallback(&CallbackAnswering, &done));
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done);
    EXPECT_EQ(gCallbackCalls, 2);
    EXPECT_EQ(frame.list->GetApplyCallbacks().GetCount(), 1);
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done);
    EXPECT_EQ(gCallbackCalls, 3) << "the kept callback runs at the next application";
    ASSERT_TRUE(frame.list->AddApplyCallback(&CallbackAnswering, &broken));
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_OutOfMemory);
}

// ---- waits, with and without job workers --------------------------------------------------------

// A job held until the test releases it, finishing with the given state.
class HeldJob : public Job
{
public:
    HeldJob(std::latch& release, int32_t finalState) : mRelease(release), mFinalState(finalState) {}
    Job* Execute(JobWorker*) override
    {
        mRelease.wait();
        SetState(mFinalState);
        return nullptr;
    }
    void* GetResult() override { return nullptr; }

private:
    std::latch& mRelease;
    int32_t mFinalState;
};

class RenderFrameUpdateListThreadedTest : public RenderFrameUpdateListTest
{
protected:
    void SetUp() override
    {
        RenderFrameUpdateListTest::SetUp();
        RegisterMainThread();
        ASSERT_TRUE(EventPool::Create());
        ASSERT_TRUE(JobScheduler::Create(1));
    }
    void TearDown() override
    {
        JobScheduler::Destroy();
        RenderFrameUpdateListTest::TearDown();
    }
    JobHandleBase Submit(std::latch& release, int32_t state)
    {
        return JobScheduler::Get()->EnqueueJob(JobHandleBase(), new HeldJob(release, state));
    }
};

TEST_F(RenderFrameUpdateListThreadedTest, AJobWaitIsNotReadyUntilTheJobIsDone)
{
    TestFrame frame;
    std::latch release(1);
    ASSERT_TRUE(frame.list->WaitForJob(Submit(release, eJobState_Success), false));
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_NotReady);
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_NotReady);
    release.count_down();
    JobScheduler::Get()->Wait(frame.list->GetJobWaits().GetHead()->mHandle);
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done);
    EXPECT_EQ(frame.list->GetJobWaits().GetCount(), 0);
}

TEST_F(RenderFrameUpdateListThreadedTest, ForcedAndAlwaysWaitsComplete)
{
    TestFrame frame;
    std::latch release(1);
    ASSERT_TRUE(frame.list->WaitForJob(Submit(release, eJobState_Success), true));
    release.count_down();
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done) << "an always-wait waits even unforced";
}

TEST_F(RenderFrameUpdateListThreadedTest, CreationWaitsAreNotReadyThenFailedOnesComeBackThroughTheirRetry)
{
    TestFrame frame;
    std::latch release(1);
    JobOwnerBase pending;
    JobOwnerBase failing;
    pending.AssignJob(Submit(release, eJobState_Success));
    bool retry = true;
    ASSERT_TRUE(frame.list->AddBufferCreation(&pending, &RetryAnswering, &retry));
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_NotReady);
    release.count_down();
    pending.Wait();

    std::latch failed(1);
    failed.count_down();
    failing.AssignJob(Submit(failed, eJobState_Failed));
    failing.Wait();
    ASSERT_TRUE(frame.list->AddBufferCreation(&failing, &RetryAnswering, &retry));
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_OutOfMemory) << "a failed creation hands the frame back";
    EXPECT_EQ(frame.list->GetCreationWaits().GetCount(), 0);
    EXPECT_EQ(frame.list->GetFailedCreations().GetCount(), 1);

    frame.list->ReArmCreations();
    EXPECT_EQ(frame.list->GetCreationWaits().GetCount(), 1) << "its retry answered true";
    retry = false;
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_OutOfMemory);
    frame.list->ReArmCreations();
    EXPECT_EQ(frame.list->GetCreationWaits().GetCount(), 0) << "dropped once the retry answers false";
    EXPECT_EQ(frame.list->GetFailedCreations().GetCount(), 0);
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done);
}

// Counts the wakes a list sets off, from whichever thread.
std::atomic<int32_t> gWakes{0};
Job* CountWake(void* data, int32_t)
{
    gWakes.fetch_add(1);
    if (data != nullptr)
        static_cast<std::latch*>(data)->count_down();
    return nullptr;
}

TEST_F(RenderFrameUpdateListThreadedTest, AListNotReadyWakesWhenTheCreationOrJobItStoppedAtFinishes)
{
    struct Case
    {
        const char* name;
        bool creation; // the list waits for a creation, else for a job
    };
    for (const Case& c : {Case{"creation", true}, Case{"job", false}})
    {
        TestFrame frame;
        std::latch release(1);
        JobOwnerBase owner;
        JobHandleBase handle = Submit(release, eJobState_Success);
        if (c.creation)
        {
            owner.AssignJob(handle);
            ASSERT_TRUE(frame.list->AddBufferCreation(&owner, nullptr, nullptr));
        }
        else
            ASSERT_TRUE(frame.list->WaitForJob(handle, false));
        EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_NotReady) << c.name;
        gWakes = 0;
        std::latch woken(1);
        EXPECT_TRUE(frame.list->WakeWhenReady(&CountWake, &woken)) << c.name;
        EXPECT_EQ(gWakes, 0) << c.name << ": not before the job has finished";
        release.count_down();
        woken.wait();
        EXPECT_EQ(gWakes, 1) << c.name;
        // Woken by the job's end, the list is ready, whether or not the owner has been told yet.
        EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done) << c.name;
        JobScheduler::Get()->Wait(handle);
    }
}

TEST_F(RenderFrameUpdateListThreadedTest, AWakeArmedAfterTheJobFinishedComesAtOnce)
{
    TestFrame frame;
    std::latch release(1);
    JobOwnerBase owner;
    owner.AssignJob(Submit(release, eJobState_Success));
    ASSERT_TRUE(frame.list->AddBufferCreation(&owner, nullptr, nullptr));
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_NotReady);
    release.count_down();
    owner.Wait();
    gWakes = 0;
    EXPECT_TRUE(frame.list->WakeWhenReady(&CountWake, nullptr));
    EXPECT_EQ(gWakes, 1) << "called on this thread before the arming returned";
}

TEST_F(RenderFrameUpdateListThreadedTest, AListWaitingForNoJobArmsNoWake)
{
    TestFrame frame;
    gWakes = 0;
    EXPECT_FALSE(frame.list->WakeWhenReady(&CountWake, nullptr));
    EXPECT_FALSE(frame.list->WakeWhenReady(nullptr, nullptr));
    EXPECT_EQ(gWakes, 0);
}

TEST_F(RenderFrameUpdateListTest, WithoutJobWorkersWaitsAreDoneAtOnce)
{
    TestFrame frame;
    JobOwnerBase idle;
    ASSERT_TRUE(frame.list->AddBufferCreation(&idle, nullptr, nullptr));
    ASSERT_TRUE(frame.list->WaitForJob(JobHandleBase(), false));
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done);
    EXPECT_EQ(frame.list->GetCreationWaits().GetCount(), 0);
    EXPECT_EQ(frame.list->GetJobWaits().GetCount(), 0);
}
} // namespace
