// The render thread's part in a frame's render targets: targets the game thread declares while it
// builds a frame reach the graph's callbacks as the frame's target table, their textures go back to
// the pool when the frame has executed, and free textures age out as later frames execute.

#include "render/FrameTargetTable.h"
#include "render/GFXContextFixture.h"
#include "render/QXTexture.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderTargetPool.h"
#include "render/RenderThread.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// What the drawing callback saw, read by the test after the frames are flushed.
struct Seen
{
    int32_t tableCount = -1;
    int32_t plannedUses = -1;
    QXTexture* texture = nullptr;
    int32_t usedWhileDrawing = -1;
    int32_t draws = 0;
};

Seen gSeen;
int32_t gTargetID = -1;

// The frame's number comes as the user data.
bool DrawIntoTarget(void* userData, const RenderFrameGraph::ExecuteContext& context)
{
    ++gSeen.draws;
    FrameTargetTable* table = context.mpFrameTargets;
    if (table == nullptr)
        return false;
    gSeen.tableCount = table->GetCount();
    if (table->GetEntry(gTargetID) == nullptr)
        return false;
    gSeen.plannedUses = table->GetEntry(gTargetID)->mRemainingUses;
    FrameTargetTable::Entry* entry =
        table->Acquire(gTargetID, static_cast<uint32_t>(reinterpret_cast<intptr_t>(userData)));
    gSeen.texture = entry != nullptr ? entry->mpCurrent : nullptr;
    gSeen.usedWhileDrawing = RenderTargetPool::GetUsedCount();
    return false;
}

bool DrawNothing(void*, const RenderFrameGraph::ExecuteContext&)
{
    ++gSeen.draws;
    return false;
}

class FrameTargetsOnRenderThreadTest : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        gSeen = Seen{};
        GetRenderThreadHooks() = RenderThreadHooks{};
        RenderThread::SetMultithreadEnabled(true);
        ASSERT_TRUE(RenderThread::Start());
        RenderThread::UnlockDevice();
    }
    void TearDown() override
    {
        RenderThread::Shutdown();
        RenderTargetPool::Shutdown();
        GFXStartedContextFixture::TearDown();
    }

    // Taking the device waits until every submitted frame has executed.
    static void WaitForFrames()
    {
        RenderThread::LockDevice();
        RenderThread::UnlockDevice();
    }

    static void Submit(RenderFrameGraph::Callback callback)
    {
        RenderThread::BeginFrameGraph();
        RenderThread::GetCurrentFrameGraph()->AddCallback(callback, nullptr);
        RenderThread::SubmitFrame();
    }
};

TEST_F(FrameTargetsOnRenderThreadTest, DeclaredTargetsReachTheGraphAndGoBackToThePoolAfterTheFrame)
{
    RenderThread::BeginFrameGraph();
    RenderFrameTargets* targets = RenderThread::GetCurrentFrameTargets();
    ASSERT_NE(targets, nullptr);
    RenderTargetDesc desc;
    desc.mWidth = 32;
    desc.mHeight = 16;
    desc.mUsage = 1;
    gTargetID = targets->AddTarget(desc);
    EXPECT_EQ(gTargetID, 50);
    targets->AddUse(gTargetID);
    const int32_t frame = RenderThread::GetCurrentFrameNumber();
    RenderThread::GetCurrentFrameGraph()->AddCallback(&DrawIntoTarget, reinterpret_cast<void*>(intptr_t{frame}));
    RenderThread::SubmitFrame();
    WaitForFrames();

    EXPECT_EQ(gSeen.draws, 1);
    EXPECT_EQ(gSeen.tableCount, 51);
    EXPECT_EQ(gSeen.plannedUses, 1);
    ASSERT_NE(gSeen.texture, nullptr);
    EXPECT_EQ(gSeen.texture->mWidth, 32u);
    EXPECT_EQ(gSeen.texture->GetLastUsedFrame(), static_cast<uint32_t>(frame));
    EXPECT_EQ(gSeen.usedWhileDrawing, 1);
    EXPECT_EQ(RenderTargetPool::GetUsedCount(), 0) << "the end of the frame gave the texture back";
    EXPECT_EQ(RenderTargetPool::GetFreeCount(), 1);

    // The next frames start with no local targets; nine later frames keep the free texture, the
    // tenth ages it out.
    RenderThread::BeginFrameGraph();
    EXPECT_EQ(RenderThread::GetCurrentFrameTargets()->GetNextID(), 50);
    RenderThread::GetCurrentFrameGraph()->AddCallback(&DrawNothing, nullptr);
    RenderThread::SubmitFrame();
    for (int32_t i = 1; i < 9; ++i)
        Submit(&DrawNothing);
    WaitForFrames();
    EXPECT_EQ(RenderTargetPool::GetFreeCount(), 1);
    Submit(&DrawNothing);
    WaitForFrames();
    EXPECT_EQ(gSeen.draws, 11);
    EXPECT_EQ(RenderTargetPool::GetFreeCount(), 0);
}
} // namespace
