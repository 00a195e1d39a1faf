// Render resources and their deferred release: what a release does on each thread, the device
// flush of resources released on workers, the deferred release against frames and the manual
// fences of the recording device, and the manager's end.

#include "GFXContextFixture.h"
#include "core/thread/ThreadContext.h"
#include "render/QXRenderResource.h"
#include "render/RenderResourceManager.h"

#include <string>

namespace
{

// A resource logging its device release ('r'), deferred-delete notice ('n') and deletion (its name).
class LoggedRenderResource : public QXRenderResource
{
public:
    LoggedRenderResource(std::string* log, char name) : mpLog(log), mName(name) {}
    ~LoggedRenderResource() override { *mpLog += mName; }
    void OnReleaseDeviceObjects() override { *mpLog += 'r'; }
    void OnDeferredDelete() override { *mpLog += 'n'; }

private:
    std::string* mpLog;
    char mName;
};

using Action = QXRenderResource::ReleaseAction;

TEST(QXRenderResourceTest, ReleaseActionByThreadRenderThreadAndFlags)
{
    struct Case
    {
        int32_t thread;
        bool renderThread;
        uint32_t flags;
        Action action;
    };
    const uint32_t untracked = QXRenderResource::eFlag_NotGPUTracked;
    const Case cases[] = {
        {eThreadIndex_Render, true, 0, QXRenderResource::eRelease_WaitAndDelete},
        {eThreadIndex_Render, true, untracked, QXRenderResource::eRelease_WaitAndDelete},
        {eThreadIndex_Main, false, 0, QXRenderResource::eRelease_WaitAndDelete},
        {eThreadIndex_Other, false, 0, QXRenderResource::eRelease_WaitAndDelete},
        {eThreadIndex_Other, true, 0, QXRenderResource::eRelease_ParkForDevice},
        {eThreadIndex_Other, true, untracked, QXRenderResource::eRelease_ParkForDevice},
        {eThreadIndex_NoContext, true, 0, QXRenderResource::eRelease_ParkForDevice},
        {eThreadIndex_Main, true, 0, QXRenderResource::eRelease_FreeDeviceAndParkForGPU},
        {eThreadIndex_Main, true, untracked, QXRenderResource::eRelease_FreeDeviceAndDelete},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QXRenderResource::ChooseReleaseAction(c.thread, c.renderThread, c.flags), c.action)
            << "thread " << c.thread << ", render thread " << c.renderThread << ", flags " << c.flags;
}

class RenderResourceManagerTest : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        ASSERT_TRUE(CreateRenderResourceManager());
        mpManager = RenderResourceManager::Get();
    }

    void TearDown() override
    {
        d3d11rec::CompleteQueriesUpTo(0xFFFFFFFFu); // the context's end waits for every fence
        DestroyRenderResourceManager();
        GFXStartedContextFixture::TearDown();
    }

    LoggedRenderResource* Make(char name, uint32_t frame = 0, uint32_t fence = 0, uint32_t flags = 0)
    {
        auto* resource = new LoggedRenderResource(&mLog, name);
        QXRenderResource::SetLastUsedFrame(resource, frame);
        QXRenderResource::SetGPUFence(resource, fence);
        resource->SetFlags(flags);
        return resource;
    }

    // Records `count` frames; frame k carries fence k (query k + 1).
    static void RecordFrames(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            BeginFrameRecording();
            EndFrameRecording();
        }
    }

    // Deletes what is left waiting (used by cases that leave resources on the lists on purpose).
    void ReleaseEverything()
    {
        mpManager->Flush();
        mpManager->ReleaseDeferred(0xFFFFFFFFu, 0xFFFFFFFFu);
    }

    std::string mLog;
    RenderResourceManager* mpManager = nullptr;
};

TEST_F(RenderResourceManagerTest, ConstructionLinksAtTheTailOfTheLiveList)
{
    LoggedRenderResource* a = Make('a');
    EXPECT_EQ(a->GetListIndex(), QXRenderResource::eList_Live);
    EXPECT_EQ(mpManager->GetCount(QXRenderResource::eList_Live), 1);
    EXPECT_FALSE(a->IsGPUBusy()) << "never recorded: GPU fence 0";
    QXRenderResource::Release(a);
    EXPECT_EQ(mpManager->GetCount(QXRenderResource::eList_Live), 0);
    QXRenderResource::Release(nullptr);
    QXRenderResource::SetLastUsedFrame(nullptr, 3);
    QXRenderResource::SetGPUFence(nullptr, 3);
}

// Without a render thread the releasing thread waits for the GPU and deletes at once.
TEST_F(RenderResourceManagerTest, WithoutARenderThreadReleaseWaitsForTheGPUAndDeletes)
{
    RecordFrames(3);
    LoggedRenderResource* a = Make('a', 0, 2);
    EXPECT_TRUE(a->IsGPUBusy());
    const uint32_t getDataBefore = d3d11rec::CallCount("GetData");
    QXRenderResource::Release(a);
    EXPECT_EQ(mLog, "a") << "deleted without a device release of its own";
    EXPECT_GT(d3d11rec::CallCount("GetData"), getDataBefore) << "the release polled the fence";
    EXPECT_GE(GetCompletedGPUFence(false), 2u);
}

TEST_F(RenderResourceManagerTest, AnUntrackedResourceNeverWaits)
{
    d3d11rec::SetFenceMode(d3d11rec::FenceMode::Manual);
    RecordFrames(3);
    LoggedRenderResource* a = Make('a', 0, 2, QXRenderResource::eFlag_NotGPUTracked);
    EXPECT_FALSE(a->IsGPUBusy());
    QXRenderResource::Release(a); // would block under the manual mode if it waited
    EXPECT_EQ(mLog, "a");
}

// Released on a worker: the device objects stay until the flush; the GPU wait list then holds it
// until the frame limit and the completed fence both reach it.
TEST_F(RenderResourceManagerTest, WorkerReleaseWaitsForTheFlushThenTheFrameAndFence)
{
    d3d11rec::SetFenceMode(d3d11rec::FenceMode::Manual);
    RecordFrames(3);
    LoggedRenderResource* a = Make('a', 4, 1);
    mpManager->Move(a, QXRenderResource::eList_WaitingForDevice);
    mpManager->ReleaseDeferred(100, 100);
    EXPECT_EQ(mLog, "") << "not handed to the GPU wait list before the flush";
    mpManager->Flush();
    EXPECT_EQ(mLog, "r");
    EXPECT_EQ(a->GetListIndex(), QXRenderResource::eList_WaitingForGPU);
    EXPECT_NE(a->GetFlags() & QXRenderResource::eFlag_DeviceObjectsReleased, 0u);

    mpManager->ReleaseDeferred(4, GetCompletedGPUFence(true));
    EXPECT_EQ(mLog, "r") << "fence 1 not passed";
    d3d11rec::CompleteQueriesUpTo(2);
    mpManager->ReleaseDeferred(3, GetCompletedGPUFence(true));
    EXPECT_EQ(mLog, "r") << "frame 4 may still be in use";
    mpManager->ReleaseDeferred(4, GetCompletedGPUFence(true));
    EXPECT_EQ(mLog, "rna");
    EXPECT_EQ(mpManager->GetCount(QXRenderResource::eList_WaitingForGPU), 0);
}

TEST_F(RenderResourceManagerTest, FlushDeletesUntrackedResourcesAndKeepsTheOrder)
{
    LoggedRenderResource* a = Make('a', 9);
    LoggedRenderResource* u = Make('u', 9, 0, QXRenderResource::eFlag_NotGPUTracked);
    LoggedRenderResource* b = Make('b', 9);
    LoggedRenderResource* early = Make('e', 9);
    mpManager->Move(early, QXRenderResource::eList_WaitingForGPU);
    for (LoggedRenderResource* resource : {a, u, b})
        mpManager->Move(resource, QXRenderResource::eList_WaitingForDevice);
    mpManager->Flush();
    EXPECT_EQ(mLog, "rrur");
    EXPECT_EQ(mpManager->GetCount(QXRenderResource::eList_WaitingForDevice), 0);
    EXPECT_EQ(mpManager->GetCount(QXRenderResource::eList_WaitingForGPU), 3);
    mLog.clear();
    mpManager->ReleaseDeferred(9, 0);
    EXPECT_EQ(mLog, "nnneab") << "every notice comes before the first deletion, oldest first";
}

TEST_F(RenderResourceManagerTest, ResourcesStillInUseStayWaiting)
{
    LoggedRenderResource* kept = Make('k', 5);
    LoggedRenderResource* gone = Make('g', 1);
    mpManager->Move(kept, QXRenderResource::eList_WaitingForGPU);
    mpManager->Move(gone, QXRenderResource::eList_WaitingForGPU);
    mpManager->ReleaseDeferred(1, 0);
    EXPECT_EQ(mLog, "ng");
    EXPECT_EQ(kept->GetListIndex(), QXRenderResource::eList_WaitingForGPU);
    EXPECT_EQ(mpManager->GetCount(QXRenderResource::eList_WaitingForGPU), 1);
    ReleaseEverything();
    EXPECT_EQ(mLog, "ngnk");
}

TEST_F(RenderResourceManagerTest, ShutdownReleaseDeletesBothWaitingListsAndLeavesLiveOnes)
{
    RecordFrames(2);
    LoggedRenderResource* live = Make('l');
    mpManager->Move(Make('d', 7, 1), QXRenderResource::eList_WaitingForDevice);
    mpManager->Move(Make('g', 7, 1), QXRenderResource::eList_WaitingForGPU);
    // At shutdown: flush, then everything up to the frame counter + 1 at the frame fence counter.
    mpManager->Flush();
    mpManager->ReleaseDeferred(8, GetGPUFrameFence());
    EXPECT_EQ(mLog, "rnngd");
    EXPECT_EQ(live->GetListIndex(), QXRenderResource::eList_Live);
    DestroyRenderResourceManager();
    EXPECT_EQ(live->GetListIndex(), QXRenderResource::eList_None) << "forgets the lists that are gone";
    // Deleting it afterwards touches no list.
    QXRenderResource::Release(live);
    EXPECT_EQ(mLog, "rnngdl");
}

} // namespace
