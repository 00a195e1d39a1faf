// The graphics platform layer: its answers without a context, the context's start (capabilities,
// budget) and failures, the frame recording bracket, the frame fences under each fence mode of the
// recording device, and the vertex layout hash.

#include "GFXContextFixture.h"
#include "core/hashing/CRC.h"
#include "render/GFXPlatformVertexLayout.h"
#include "render/GPUMemoryStats.h"
#include "render/config/RenderDevice.h"
#include "support/ConsoleCapture.h"

#include <cstring>

namespace
{
constexpr uint64_t kBudgetGiB = 1ull << 30;

class GFXPlatformTest : public GFXContextFixture
{
protected:
    static void UseAdapterMemory(uint64_t bytes)
    {
        d3d11rec::AdapterConfig adapter;
        adapter.dedicatedVideoMemory = bytes;
        d3d11rec::SetAdapters({adapter});
    }

    static void FinishFrames(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            BeginFrameRecording();
            EndFrameRecording();
        }
    }

    // The flags of every GetData call logged since the cursor was read.
    static std::vector<uint64_t> GetDataFlags(d3d11rec::CallCursor& cursor)
    {
        std::vector<uint64_t> flags;
        for (const d3d11rec::CallRecord& call : cursor.Take())
            if (std::strcmp(call.name, "GetData") == 0)
                flags.push_back(call.arguments[call.argumentCount - 1]);
        return flags;
    }
};

TEST_F(GFXPlatformTest, WithoutAContextEveryAnswerIsNeutral)
{
    EXPECT_EQ(GetPlatformContext(), nullptr);
    EXPECT_EQ(GetGPUFrameFence(), 0u);
    EXPECT_EQ(GetCompletedGPUFence(true), 0u);
    EXPECT_TRUE(IsGPUFenceComplete(5, true));
    WaitForGPUFence(5); // returns at once
    EXPECT_FALSE(IsRecordingFrame());
    BeginFrameRecording();
    EXPECT_FALSE(IsRecordingFrame());
    EndFrameRecording();
    GPUMemoryStats& stats = GetGPUMemoryStats();
    EXPECT_EQ(stats.mTotal.load(), 0u);
    EXPECT_EQ(stats.mBudget.load(), 0u);
    GPUMemoryRecord record{eGPUMemory_StaticMesh, 100};
    GPUMemoryStats::Remove(record);
    GPUMemoryStats::SetRecord(GetGPUMemoryStats(), record, eGPUMemory_StaticMesh, 100);
    EXPECT_EQ(GetGPUMemoryStats().mCategory[eGPUMemory_StaticMesh].load(), 0u) << "the zero block stays zero";
    EXPECT_EQ(GetGPUMemoryStats().mTotal.load(), 0u);
    EXPECT_EQ(GetPlatformObjectBytes(nullptr), 0u);
    const GraphicsMemoryStats graphics = GetGraphicsMemoryStats();
    EXPECT_FALSE(graphics.mbHasOwnBudget);
    EXPECT_EQ(graphics.mBytesInUse, 0u);
    StopGFXPlatform(); // nothing to stop
    EXPECT_FALSE(StartGFXPlatform()) << "no device, no context";
}

TEST_F(GFXPlatformTest, StartMakesOneContextWithTheDevicesCapabilities)
{
    ASSERT_NE(StartContext(), nullptr);
    GFXPlatformContext_DX11* context = GetPlatformContext();
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(StartGFXPlatform());
    EXPECT_EQ(GetPlatformContext(), context) << "a second start keeps the context";
    EXPECT_EQ(context->mSecondaryJobLimit, 8u);
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::Query), 4u);
    // Every option on: uniform buffers bound by range (bit 1), not per draw (bit 2).
    for (int32_t bit : {0, 1, 3, 4, 6, 7, 8, 10})
        EXPECT_TRUE(RenderDevice::HasCapability(bit)) << bit;
    for (int32_t bit : {2, 5, 9, 11, 31, 32, -1})
        EXPECT_FALSE(RenderDevice::HasCapability(bit)) << bit;
    EXPECT_EQ(RenderDevice::GetContext(), context->mpContext);
}

TEST_F(GFXPlatformTest, UniformBuffersGoPerDrawUnlessEveryRangeOptionIsThere)
{
    D3D11_FEATURE_DATA_D3D11_OPTIONS options{};
    options.ConstantBufferOffsetting = 1;
    options.ConstantBufferPartialUpdate = 1;
    options.MapNoOverwriteOnDynamicConstantBuffer = 0;
    d3d11rec::SetOptions(options);
    ASSERT_NE(StartContext(), nullptr);
    EXPECT_FALSE(RenderDevice::HasCapability(1));
    EXPECT_TRUE(RenderDevice::HasCapability(2));
}

TEST_F(GFXPlatformTest, TextureBudgetComesFromTheAdaptersMemory)
{
    struct BudgetCase
    {
        uint64_t memory, budget;
    };
    const BudgetCase cases[] = {{512ull << 20, 3 * kBudgetGiB},
                                {1 * kBudgetGiB, 3 * kBudgetGiB},
                                {4 * kBudgetGiB, 3 * kBudgetGiB + kBudgetGiB / 2},
                                {8 * kBudgetGiB, 4 * kBudgetGiB}};
    for (const BudgetCase& c : cases)
    {
        UseAdapterMemory(c.memory);
        ASSERT_NE(StartContext(), nullptr);
        EXPECT_EQ(GetGPUMemoryStats().mBudget.load(), c.budget) << c.memory;
        const GraphicsMemoryStats graphics = GetGraphicsMemoryStats();
        EXPECT_TRUE(graphics.mbHasOwnBudget);
        EXPECT_EQ(graphics.mBytesInUse, GetGPUMemoryStats().mTotal.load());
        ReleaseRenderDevice();
        EXPECT_EQ(GetPlatformContext(), nullptr) << "the context goes with the device";
    }
    d3d11rec::HideAdapter(true);
    ASSERT_NE(StartContext(), nullptr);
    EXPECT_EQ(GetGPUMemoryStats().mBudget.load(), 0u) << "no adapter, no budget";
    EXPECT_FALSE(GetGraphicsMemoryStats().mbHasOwnBudget);
}

TEST_F(GFXPlatformTest, RemoveTakesBytesFromTheContextAndKeepsTheRecordsSize)
{
    ASSERT_NE(StartContext(), nullptr);
    GPUMemoryStats& stats = GetGPUMemoryStats();
    GPUMemoryRecord record;
    GPUMemoryStats::SetRecord(stats, record, eGPUMemory_EffectProgram, 512);
    EXPECT_EQ(stats.mTotal.load(), 512u);
    GPUMemoryStats::Remove(record);
    EXPECT_EQ(record.mSize, 512u);
    EXPECT_EQ(stats.mTotal.load(), 0u);
    EXPECT_EQ(stats.mCategory[eGPUMemory_EffectProgram].load(), 0u);
}

TEST_F(GFXPlatformTest, AFenceQueryThatCannotBeMadeFailsTheContext)
{
    for (uint32_t n : {1u, 4u})
    {
        d3d11rec::FailNthCreation(d3d11rec::ObjectKind::Query, n);
        ASSERT_TRUE(CreateRenderDevice());
        EXPECT_FALSE(StartGFXPlatform()) << n;
        EXPECT_EQ(GetPlatformContext(), nullptr) << n;
        ReleaseRenderDevice();
        EXPECT_TRUE(d3d11rec::Census().empty()) << "the queries made before are released";
    }
    EXPECT_NE(StartContext(), nullptr) << "with every query made, the context starts";
}

TEST_F(GFXPlatformTest, FrameRecordingBracketSetsTheFlagAndIssuesAFence)
{
    ASSERT_NE(StartContext(), nullptr);
    d3d11rec::CallCursor cursor;
    BeginFrameRecording();
    EXPECT_TRUE(IsRecordingFrame());
    EXPECT_EQ(CallNames(cursor), (std::vector<std::string>{"HSSetShader", "DSSetShader"}));
    EXPECT_EQ(GetGPUFrameFence(), 0u);
    EndFrameRecording();
    EXPECT_FALSE(IsRecordingFrame());
    EXPECT_EQ(GetGPUFrameFence(), 1u);
    // The fence not issued yet counts as complete, and waiting for it returns at once.
    EXPECT_TRUE(IsGPUFenceComplete(1, false));
    WaitForGPUFence(1);
    WaitForGPUFence(7);
}

TEST_F(GFXPlatformTest, FencesCompleteOnFlushUnderTheFlushMode)
{
    ASSERT_NE(StartContext(), nullptr);
    FinishFrames(3); // fences 0, 1, 2
    EXPECT_EQ(GetGPUFrameFence(), 3u);
    EXPECT_FALSE(IsGPUFenceComplete(2, false)) << "a poll that may not flush sees nothing done";
    EXPECT_EQ(GetCompletedGPUFence(false), 0u);
    EXPECT_EQ(GetCompletedGPUFence(true), 2u);
    EXPECT_TRUE(IsGPUFenceComplete(2, false));
}

TEST_F(GFXPlatformTest, FencesCompleteOnlyWhenToldUnderTheManualMode)
{
    d3d11rec::SetFenceMode(d3d11rec::FenceMode::Manual);
    ASSERT_NE(StartContext(), nullptr);
    FinishFrames(3); // queries 1 to 3 carry fences 0 to 2
    EXPECT_EQ(GetCompletedGPUFence(true), 0u);
    EXPECT_FALSE(IsGPUFenceComplete(1, true));
    d3d11rec::CompleteQueriesUpTo(2);
    EXPECT_EQ(GetCompletedGPUFence(true), 1u);
    EXPECT_TRUE(IsGPUFenceComplete(1, true));
    EXPECT_FALSE(IsGPUFenceComplete(2, true));
    d3d11rec::CompleteQueriesUpTo(3);
    WaitForGPUFence(2);
    EXPECT_EQ(GetCompletedGPUFence(false), 2u);
}

TEST_F(GFXPlatformTest, FourPendingFencesAtFrameEndBlockOnTheOldest)
{
    ASSERT_NE(StartContext(), nullptr);
    d3d11rec::CallCursor cursor;
    FinishFrames(4);
    // Frames 2 to 4 poll the oldest fence without flushing; nothing completes.
    EXPECT_EQ(GetDataFlags(cursor),
              (std::vector<uint64_t>{D3D11_ASYNC_GETDATA_DONOTFLUSH, D3D11_ASYNC_GETDATA_DONOTFLUSH,
                                     D3D11_ASYNC_GETDATA_DONOTFLUSH}));
    EXPECT_EQ(GetPlatformContext()->mFencePendingCount, 4u);
    FinishFrames(1);
    // The fifth frame waits on the oldest (GetData free to flush), then polls the rest.
    const std::vector<uint64_t> flags = GetDataFlags(cursor);
    ASSERT_FALSE(flags.empty());
    EXPECT_EQ(flags.front(), 0u);
    EXPECT_EQ(GetPlatformContext()->mCompletedFence, 3u);
    EXPECT_EQ(GetPlatformContext()->mFencePendingCount, 1u);
    EXPECT_EQ(GetGPUFrameFence(), 5u);
}

TEST_F(GFXPlatformTest, AFailedFenceQueryCountsAsPassedAndIsLoggedOnce)
{
    d3d11rec::SetFenceMode(d3d11rec::FenceMode::Manual);
    ASSERT_NE(StartContext(), nullptr);
    ConsoleCapture console;
    d3d11rec::FailGetData(DXGI_ERROR_DEVICE_REMOVED, 1000);
    FinishFrames(3);
    ASSERT_EQ(GetCompletedGPUFence(true), 2u) << "nothing will ever complete on a device that is gone";
    WaitForGPUFence(2);
    EXPECT_EQ(console.TextsOf("Render").size(), 1u);
    d3d11rec::FailGetData(S_OK, 0);
}

TEST_F(GFXPlatformTest, VertexLayoutHashCoversTheCountedPartsOnly)
{
    GFXPlatformVertexLayout layout;
    layout.mIndexFormat = eGFXPlatformFormat_U16;
    layout.mVertexBufferCount = 2;
    layout.mAttributeCount = 1;
    layout.mStrides[0] = 12;
    layout.mStrides[1] = 8;
    layout.mAttributes[0] = {0, eGFXPlatformFormat_F32x3, 0, 0, 0, 0};

    uint32_t head[4] = {eGFXPlatformFormat_U16, 1, 2, 0};
    uint64_t expected = CRC64(77, head, sizeof(head));
    expected = CRC64(expected, layout.mStrides, 2 * sizeof(uint32_t));
    expected = CRC64(expected, &layout.mAttributes[0], sizeof(GFXPlatformAttributeParams));
    EXPECT_EQ(HashPlatformVertexLayout(77, layout), expected);

    GFXPlatformVertexLayout beyond = layout;
    beyond.mStrides[5] = 40;
    beyond.mAttributes[3].mBufferOffset = 16;
    EXPECT_EQ(HashPlatformVertexLayout(77, beyond), expected) << "slots past the counts are not hashed";

    GFXPlatformVertexLayout changed = layout;
    changed.mAttributes[0].mBufferOffset = 4;
    EXPECT_NE(HashPlatformVertexLayout(77, changed), expected);
    changed = layout;
    changed.mVertexCountPerInstance = 3;
    EXPECT_NE(HashPlatformVertexLayout(77, changed), expected);
}
} // namespace
