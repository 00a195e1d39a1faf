// GPU resources and their manager: parking on the last release, the deferred deletion against the
// frames and the fences the recording device completes (manual fence mode), destructors that release
// further resources, and the manager's start and end.

#include "GFXContextFixture.h"
#include "render/GFXResourceManager.h"
#include "render/QXGFXResource.h"

#include <string>

namespace
{

// A resource that writes its name into a shared log when it is deleted, and may drop a reference
// to another resource from its destructor.
class LoggedResource : public QXGFXResource
{
public:
    LoggedResource(std::string* log, char name) : mpLog(log), mName(name) {}
    ~LoggedResource() override
    {
        *mpLog += mName;
        if (mpReleaseOnDelete != nullptr)
            mpReleaseOnDelete->ModifyRefCount(-1);
    }
    void OnLastReference() override { *mpLog += '^'; }

    QXGFXResource* mpReleaseOnDelete = nullptr;

private:
    std::string* mpLog;
    char mName;
};

class GFXResourceManagerTest : public GFXContextFixture
{
protected:
    void SetUp() override
    {
        GFXContextFixture::SetUp();
        ASSERT_TRUE(CreateGFXResourceManager());
        mpManager = GFXResourceManager::Get();
    }

    void TearDown() override
    {
        d3d11rec::CompleteQueriesUpTo(0xFFFFFFFFu); // the context's end waits for every fence
        DestroyGFXResourceManager();
        GFXContextFixture::TearDown();
    }

    // A resource holding one reference, marked with the frame and fence that last used it.
    LoggedResource* Make(char name, uint32_t frame = 0, uint32_t fence = 0)
    {
        auto* resource = new LoggedResource(&mLog, name);
        resource->ModifyRefCount(1);
        resource->SetLastUsedFrame(frame);
        resource->SetLastGPUFence(fence);
        return resource;
    }

    std::string mLog;
    GFXResourceManager* mpManager = nullptr;
};

TEST_F(GFXResourceManagerTest, ReleasedResourceIsParkedNotDeleted)
{
    LoggedResource* a = Make('a');
    EXPECT_EQ(a->GetListIndex(), QXGFXResource::eList_Live);
    EXPECT_EQ(mpManager->GetLiveCount(), 1);
    EXPECT_EQ(a->ModifyRefCount(1), 2);
    EXPECT_EQ(a->ModifyRefCount(-1), 1);
    EXPECT_EQ(mLog, "");
    EXPECT_EQ(a->ModifyRefCount(-1), 0);
    EXPECT_EQ(mLog, "^") << "the last release only parks";
    EXPECT_EQ(a->GetListIndex(), QXGFXResource::eList_Pending);
    EXPECT_EQ(mpManager->GetLiveCount(), 0);
    EXPECT_EQ(mpManager->GetPendingCount(), 1);
}

TEST_F(GFXResourceManagerTest, ANeverUsedResourceGoesAtTheFirstPass)
{
    Make('a')->ModifyRefCount(-1);
    mpManager->ProcessPendingDeletes(0, 0);
    EXPECT_EQ(mLog, "^a");
    EXPECT_EQ(mpManager->GetPendingCount(), 0);
}

TEST_F(GFXResourceManagerTest, LastUsedFrameAndFenceOnlyRise)
{
    LoggedResource* a = Make('a', 7, 5);
    a->SetLastUsedFrame(3);
    a->SetLastGPUFence(2);
    EXPECT_EQ(a->GetLastUsedFrame(), 7u);
    EXPECT_EQ(a->GetLastGPUFence(), 5u);
    a->SetLastUsedFrame(0xFFFFFFF0u); // unsigned: above every small frame number
    EXPECT_EQ(a->GetLastUsedFrame(), 0xFFFFFFF0u);
    a->ModifyRefCount(-1);
}

// Resources released while frames are in flight wait for both the frame limit and the fence the
// GPU has passed; the device completes fences only when told.
TEST_F(GFXResourceManagerTest, DeferredDeletionWaitsForTheFrameAndTheManualFence)
{
    ASSERT_NE(StartContext(), nullptr);
    d3d11rec::SetFenceMode(d3d11rec::FenceMode::Manual);
    // Frames 0 to 3 are recorded with fences 0 to 3 (queries 1 to 4).
    LoggedResource* a = Make('a', 1, 1);
    LoggedResource* b = Make('b', 2, 2);
    LoggedResource* c = Make('c', 1, 3);
    for (int frame = 0; frame < 4; ++frame)
    {
        BeginFrameRecording();
        EndFrameRecording();
    }
    for (LoggedResource* resource : {a, b, c})
        resource->ModifyRefCount(-1);
    mLog.clear();

    struct Step
    {
        uint32_t completeQueries; // 0: none
        uint32_t frameLimit;
        const char* deleted; // so far
        int32_t pending;
    };
    const Step steps[] = {
        {0, 5, "", 3},    // the GPU has passed nothing
        {2, 0, "", 3},    // fence 1 passed, but frame 1 may still be in use
        {2, 1, "a", 2},   // frame 1 done: a goes
        {3, 1, "a", 2},   // fence 2 passed: b still has frame 2, c fence 3
        {4, 1, "ac", 1},  // fence 3 passed: c goes
        {4, 2, "acb", 0}, // frame 2 done: b goes
    };
    for (const Step& step : steps)
    {
        if (step.completeQueries != 0)
            d3d11rec::CompleteQueriesUpTo(step.completeQueries);
        const uint32_t fence = GetCompletedGPUFence(true);
        mpManager->ProcessPendingDeletes(step.frameLimit, fence);
        EXPECT_EQ(mLog, step.deleted) << "queries " << step.completeQueries << ", frame limit " << step.frameLimit;
        EXPECT_EQ(mpManager->GetPendingCount(), step.pending);
    }
}

TEST_F(GFXResourceManagerTest, ReleasingAgainWhilePendingLinksOnce)
{
    LoggedResource* a = Make('a', 9, 0);
    a->ModifyRefCount(-1);
    // A stray reference taken and dropped again after parking.
    a->ModifyRefCount(1);
    a->ModifyRefCount(-1);
    EXPECT_EQ(mpManager->GetPendingCount(), 1);
    mpManager->ProcessPendingDeletes(9, 0);
    EXPECT_EQ(mLog, "^^a");
    EXPECT_EQ(mpManager->GetPendingCount(), 0);
}

TEST_F(GFXResourceManagerTest, ResourcesReleasedByDestructorsAreDeletedInTheSamePass)
{
    LoggedResource* inner = Make('i');
    LoggedResource* outer = Make('o');
    outer->mpReleaseOnDelete = inner;
    outer->ModifyRefCount(-1);
    mLog.clear();
    mpManager->ProcessPendingDeletes(0, 0);
    EXPECT_EQ(mLog, "o^i");
    EXPECT_EQ(mpManager->GetPendingCount(), 0);
}

TEST_F(GFXResourceManagerTest, KeptResourcesStayInOrderWithThoseParkedByDestructorsLast)
{
    // k1 and k2 stay (frame 9); d goes and its destructor parks p, which is not deletable either.
    LoggedResource* k1 = Make('1', 9);
    LoggedResource* d = Make('d');
    LoggedResource* k2 = Make('2', 9);
    LoggedResource* p = Make('p', 9);
    d->mpReleaseOnDelete = p;
    for (LoggedResource* resource : {k1, d, k2})
        resource->ModifyRefCount(-1);
    mpManager->ProcessPendingDeletes(0, 0);
    EXPECT_EQ(mpManager->GetPendingCount(), 3);
    mLog.clear();
    mpManager->DeleteAllPending();
    // p was parked by a destructor, so the pending list was read again and p joined the kept ones.
    EXPECT_EQ(mLog, "12p");
}

TEST_F(GFXResourceManagerTest, NothingDeletableLeavesThePendingListUnchanged)
{
    for (char name : std::string("xyz"))
        Make(name, 4)->ModifyRefCount(-1);
    mpManager->ProcessPendingDeletes(3, 0);
    EXPECT_EQ(mpManager->GetPendingCount(), 3);
    mLog.clear();
    mpManager->DeleteAllPending();
    EXPECT_EQ(mLog, "xyz");
}

TEST_F(GFXResourceManagerTest, DestroyDeletesPendingAndAbandonsLive)
{
    LoggedResource* live = Make('l');
    Make('p', 100, 100)->ModifyRefCount(-1);
    mLog.clear();
    DestroyGFXResourceManager();
    EXPECT_EQ(mLog, "p");
    EXPECT_EQ(GFXResourceManager::Get(), nullptr);
    EXPECT_EQ(live->GetListIndex(), QXGFXResource::eList_None);
    // Without a manager the last release deletes at once, after OnLastReference.
    live->ModifyRefCount(-1);
    EXPECT_EQ(mLog, "p^l");
    DestroyGFXResourceManager(); // nothing more to do
}

TEST_F(GFXResourceManagerTest, CreatingTwiceKeepsTheManager)
{
    LoggedResource* a = Make('a');
    ASSERT_TRUE(CreateGFXResourceManager());
    EXPECT_EQ(GFXResourceManager::Get(), mpManager);
    EXPECT_EQ(mpManager->GetLiveCount(), 1);
    a->ModifyRefCount(-1);
}

TEST_F(GFXResourceManagerTest, AResourceMadeWithoutAManagerIsDeletedOnItsLastRelease)
{
    DestroyGFXResourceManager();
    LoggedResource* a = Make('a');
    EXPECT_EQ(a->GetListIndex(), QXGFXResource::eList_None);
    a->ModifyRefCount(-1);
    EXPECT_EQ(mLog, "^a");
}

} // namespace
