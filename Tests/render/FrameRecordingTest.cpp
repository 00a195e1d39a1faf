// The render thread records each drawn frame between the platform context's frame bracket: the
// context knows it is recording while the graph runs, and the end of every drawn frame issues one
// GPU fence, which resources used by the frame wait on. The fence a pass finds completed reaches the
// next frame the game side prepares. An overlay drawn beside a frame that draws nothing of its own
// still reaches the device.

#include "GFXContextFixture.h"
#include "dxbcasm/TestShaders.h"
#include "render/GFXPlatform.h"
#include "render/QXGFXBuffer.h"
#include "render/QXGFXVertexState.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderThread.h"
#include "render/d3d11/CompiledShaderBytes.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/GFXPlatformBuffers.h"
#include "render/d3d11/GFXPlatformShaders.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/effects/QXEffectCache.h"
#include "render/effects/QXEffectProgram.h"
#include "render/frame/RenderGraphRecords.h"
#include "streams/DataStream.h" // the program's source stream, released with it
#include "support/CompiledShaderWriter.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <vector>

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

// One drawable program pass and one vertex buffer's geometry, made on the recording device, that the
// overlay hook below draws into the back buffer of the render thread's own graph.
struct OverlayGeometry
{
    GFXPlatformShader* mpVertex = nullptr;
    GFXPlatformShader* mpPixel = nullptr;
    GFXPlatformProgram* mpPlatformProgram = nullptr;
    QXEffectPass mPass;
    QXEffectProgram mProgram;
    QXGFXBuffer* mpVertices = nullptr;
    QXGFXVertexState* mpState = nullptr;
};

OverlayGeometry* gOverlayGeometry = nullptr;
std::atomic<int32_t> gOverlaysToDraw{0}; // passes with a new frame that still add the overlay

GFXPlatformShader* MakeOverlayShader(dxbcasm::TestShader test, uint32_t stage)
{
    CompiledShaderWriter::Shader shader;
    shader.vertex = stage == kShaderStageVertex;
    shader.vertexInputMask = 0x41;
    shader.bytecode = dxbcasm::MakeTestShader(test);
    const std::vector<uint8_t> bytes = CompiledShaderWriter::Write(shader);
    return CreatePlatformShader(stage, bytes.data(), bytes.size());
}

// As the overlay manager does: a view over the back buffer in the pass's own graph, one draw in it.
// Only passes that received a frame add it, and only as many as the test armed.
int32_t AddOverlayDraw(RenderFrameGraph& graph, RenderFrameTargets& targets, float, bool received, float)
{
    if (!received || gOverlaysToDraw.load() <= 0 || gOverlayGeometry == nullptr)
        return 0;
    gOverlaysToDraw.fetch_sub(1);
    RenderSceneRecord* record = graph.AddEmptySceneRecord();
    RenderView* view = record != nullptr ? graph.AddView(*record, RenderViewParams{}) : nullptr;
    RenderPassParams params;
    params.mbBackBuffer = 1;
    RenderPass* pass = view != nullptr ? view->AddPass(params, targets) : nullptr;
    DrawCall* draw = pass != nullptr ? pass->NewDraw() : nullptr;
    if (draw == nullptr)
        return 0;
    draw->mpProgramSet = &gOverlayGeometry->mProgram;
    draw->mpGeometry = gOverlayGeometry->mpState;
    draw->SetPrimitiveRange(4, 0, 2, 1); // two triangles
    return 0;
}

class FrameRecordingOverlayTest : public FrameRecordingTest
{
protected:
    void SetUp() override
    {
        FrameRecordingTest::SetUp();
        BuildEffectParameterTables();
        QXEffectCache::Destroy();
        ASSERT_TRUE(QXEffectCache::CreateEffectCache()); // its input layouts serve the graph's draws
        OverlayGeometry& g = mGeometry;
        g.mpVertex = MakeOverlayShader(dxbcasm::TestShader::PassThroughVertex, kShaderStageVertex);
        g.mpPixel = MakeOverlayShader(dxbcasm::TestShader::TexturedPixel, kShaderStagePixel);
        ASSERT_TRUE(g.mpVertex != nullptr && g.mpPixel != nullptr);
        g.mpPlatformProgram = CreatePlatformProgram(g.mpVertex, g.mpPixel, nullptr);
        ASSERT_NE(g.mpPlatformProgram, nullptr);
        g.mPass.mpPlatformProgram = g.mpPlatformProgram;
        g.mProgram.mState = eEffectProgramState_Ready;
        g.mProgram.mPassCount = 1;
        g.mProgram.mpPasses = &g.mPass;

        GFXPlatformBufferDesc desc;
        desc.mBufferUsage = eGFXBufferUsage_Vertex;
        desc.mResourceUsage = 1;
        desc.mSize = 24 * 6;
        desc.mStride = 24;
        g.mpVertices = new QXGFXBuffer;
        g.mpVertices->ModifyRefCount(1);
        g.mpVertices->mStride = 24;
        g.mpVertices->mpPlatformBuffer = CreatePlatformBuffer(desc);
        g.mpState = new QXGFXVertexState;
        g.mpState->ModifyRefCount(1);
        g.mpState->SetVertexBuffer(0, g.mpVertices);
        g.mpState->mVertexBufferCount = 1;
        g.mpState->mAttributes[0] = GFXPlatformAttributeParams{0, eGFXPlatformFormat_F32x4, 0, 0, 0, 0};
        g.mpState->mAttributes[1] = GFXPlatformAttributeParams{6, eGFXPlatformFormat_F32x2, 0, 0, 0, 16};
        g.mpState->mAttributeCount = 2;
        gOverlayGeometry = &g;
        GetRenderThreadHooks().overlayPass = &AddOverlayDraw;
    }
    void TearDown() override
    {
        // Every frame has executed: no pass adds the overlay again, and the hook goes with the thread.
        gOverlaysToDraw.store(0);
        RenderThread::Shutdown();
        gOverlayGeometry = nullptr;
        QXEffectCache::Destroy();
        OverlayGeometry& g = mGeometry;
        if (g.mpState != nullptr)
            g.mpState->ModifyRefCount(-1);
        if (g.mpVertices != nullptr)
            g.mpVertices->ModifyRefCount(-1);
        if (g.mpPlatformProgram != nullptr)
            DeletePlatformProgram(g.mpPlatformProgram);
        for (GFXPlatformShader* shader : {g.mpVertex, g.mpPixel})
            if (shader != nullptr)
                DeletePlatformShader(shader);
        FrameRecordingTest::TearDown();
    }

    // How many draws reached the device since the cursor was last read.
    static int64_t DeviceDraws(d3d11rec::CallCursor& cursor)
    {
        const std::vector<std::string> names = CallNames(cursor);
        return std::count_if(names.begin(), names.end(),
                             [](const std::string& name) { return name == "Draw" || name == "DrawIndexed"; });
    }

    // Submits a frame whose graph has nothing in it and whose targets are none, then waits for it.
    static void SubmitEmptyFrame()
    {
        RenderThread::BeginFrameGraph();
        RenderThread::SubmitFrame();
        RenderThread::LockDevice();
        RenderThread::UnlockDevice();
    }

    OverlayGeometry mGeometry;
};

TEST_F(FrameRecordingOverlayTest, AnOverlayBesideAFrameThatDrawsNothingOfItsOwnReachesTheDevice)
{
    ASSERT_EQ(RenderThread::GetCurrentFrameTargets()->GetFirstTarget(), nullptr);
    d3d11rec::CallCursor cursor;
    // An idle frame and no overlay: nothing is drawn.
    SubmitEmptyFrame();
    EXPECT_EQ(DeviceDraws(cursor), 0);
    // The same frame with an overlay up: the overlay's draw is issued, once.
    gOverlaysToDraw.store(1);
    SubmitEmptyFrame();
    EXPECT_EQ(gOverlaysToDraw.load(), 0) << "the pass of the frame did not add the overlay";
    EXPECT_EQ(DeviceDraws(cursor), 1) << "the overlay's draw was refused";
    // Idle again once the overlay is down.
    SubmitEmptyFrame();
    EXPECT_EQ(DeviceDraws(cursor), 0);
}

} // namespace
