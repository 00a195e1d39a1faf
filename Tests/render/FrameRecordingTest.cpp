// The render thread records each drawn frame between the platform context's frame bracket: the
// context knows it is recording while the graph runs, and the end of every drawn frame issues one
// GPU fence, which resources used by the frame wait on. The fence a pass finds completed reaches the
// next frame the game side prepares.

#include "GFXContextFixture.h"
#include "render/GFXPlatform.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderThread.h"

#include <atomic>
#include <climits>
#include <thread>

namespace
{
// 1 when the graph ran inside the bracket, 2 outside it.
bool NoteRecording(void* seen, const RenderFrameGraph::ExecuteContext&)
{
    static_cast<std::atomic<int>*>(seen)->store(IsRecordingFrame() ? 1 : 2);
    return true;
}

class FrameRecordingTest : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        ASSERT_NE(mpContext, nullptr);
        GetRenderThreadHooks() = RenderThreadHooks{};
        RenderThread::SetMultithreadEnabled(true);
        ASSERT_TRUE(RenderThread::Start());
        RenderThread::UnlockDevice();
    }
    void TearDown() override
    {
        RenderThread::Shutdown();
        RenderThread::SetMultithreadEnabled(true);
        GetRenderThreadHooks() = RenderThreadHooks{};
        GFXStartedContextFixture::TearDown();
    }

    // Builds the current frame, with a graph noting the bracket or with none, and submits it.
    static void Submit(std::atomic<int>* seen)
    {
        if (seen != nullptr)
        {
            RenderThread::BeginFrameGraph();
            RenderThread::GetCurrentFrameGraph()->AddCallback(&NoteRecording, seen);
        }
        RenderThread::SubmitFrame();
    }
};

TEST_F(FrameRecordingTest, EachDrawnFrameIsRecordedInsideTheBracketAndIssuesOneFence)
{
    const uint32_t before = GetGPUFrameFence();
    std::atomic<int> seen[3] = {0, 0, 0};
    for (std::atomic<int>& frame : seen)
        Submit(&frame);
    Submit(nullptr); // a frame with no graph records nothing
    RenderThread::LockDevice();
    for (const std::atomic<int>& frame : seen)
        EXPECT_EQ(frame.load(), 1) << "a graph ran outside the frame bracket (2) or not at all (0)";
    EXPECT_FALSE(IsRecordingFrame());
    EXPECT_EQ(GetGPUFrameFence(), before + 3);
    // The fences of the drawn frames complete on the device.
    WaitForGPUFence(before + 2);
    EXPECT_GE(GetCompletedGPUFence(true), before + 2);
    EXPECT_TRUE(IsGPUFenceComplete(before + 2, false));
    RenderThread::UnlockDevice();
}

TEST_F(FrameRecordingTest, NoFrameIsRecordedWhileNothingIsDrawn)
{
    const uint32_t before = GetGPUFrameFence();
    Submit(nullptr);
    Submit(nullptr);
    RenderThread::LockDevice();
    EXPECT_FALSE(IsRecordingFrame());
    EXPECT_EQ(GetGPUFrameFence(), before);
    RenderThread::UnlockDevice();
}

// The fences the game side's frames were prepared with (the render thread makes lists of its own too).
std::thread::id gGameThread;
std::atomic<int64_t> gPreparedFence{-1};

RenderFrameUpdateList* NotePreparedFence(LinearHeap&, UniformBufferPools*, int32_t, uint32_t fence)
{
    if (std::this_thread::get_id() == gGameThread)
        gPreparedFence.store(fence);
    return nullptr;
}

TEST_F(FrameRecordingTest, AFramePreparedAfterAPassGetsTheFenceThatPassFoundCompleted)
{
    gGameThread = std::this_thread::get_id();
    GetRenderThreadHooks().makeUpdateList = &NotePreparedFence;
    const uint32_t before = GetGPUFrameFence();
    std::atomic<int> seen[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < 3; ++i)
        Submit(&seen[i]);
    RenderThread::LockDevice();
    WaitForGPUFence(before + 2);
    const uint32_t completed = GetCompletedGPUFence(true);
    ASSERT_GE(completed, before + 2);
    RenderThread::UnlockDevice();
    // A pass after the fences completed; once every frame is back it has ended.
    Submit(&seen[3]);
    RenderThread::LockDevice();
    RenderThread::UnlockDevice();
    gPreparedFence.store(-1);
    Submit(nullptr);
    EXPECT_GE(gPreparedFence.load(), static_cast<int64_t>(completed));
    EXPECT_LE(gPreparedFence.load(), static_cast<int64_t>(UINT32_MAX));
    GetRenderThreadHooks().makeUpdateList = nullptr;
}

} // namespace
