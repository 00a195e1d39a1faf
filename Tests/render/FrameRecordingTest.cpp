// The render thread records each drawn frame between the platform context's frame bracket: the
// context knows it is recording while the graph runs, and the end of every drawn frame issues one
// GPU fence, which resources used by the frame wait on.

#include "GFXContextFixture.h"
#include "render/GFXPlatform.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderThread.h"

#include <atomic>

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

} // namespace
