// The dynamic draw data pool: capacities with a third of headroom, reuse of the smallest fitting
// entry of the same layout, ageing out after 900 frames (8 when memory runs short), byte-limited
// purges, the layout presets and GPU-written entries, the render pass side kept apart and the zeroed
// tails of CPU-written entries.

#include "TransientFrameFixture.h"
#include "render/PoolSide.h"
#include "render/QXGFXVertexState.h"
#include "render/RenderThread.h"
#include "render/StaticRenderResources.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/effects/EffectParameterTypes.h"
#include "resources/RenderServices.h"

#include <cstring>
#include <thread>
#include <vector>

namespace
{
class DynamicDrawDataTest : public TransientFrameFixture
{
};

constexpr int32_t kPositionColour = 6;

DynamicDrawResult AllocatePresetForFrame(PoolTestFrame& frame, uint32_t vertexCount, int32_t preset = kPositionColour,
                                         int32_t indexKind = eDynamicDrawIndex_None)
{
    DynamicDrawResult result;
    EXPECT_TRUE(DynamicDrawData::AllocateWithPreset(frame.mDynamicDraws, frame.mUpdateList, result, preset, vertexCount,
                                                    indexKind));
    return result;
}

// Builds entries in a frame of that number and hands them back to the pool.
void PoolEntries(int32_t frameNumber, std::initializer_list<uint32_t> vertexCounts,
                 std::vector<QXGFXBuffer*>* buffers = nullptr)
{
    PoolTestFrame frame(frameNumber);
    for (uint32_t count : vertexCounts)
    {
        DynamicDrawResult result = AllocatePresetForFrame(frame, count);
        if (buffers != nullptr)
            buffers->push_back(result.mpVertexBuffer);
    }
    DynamicDrawData::ReturnBuffers(frame.mDynamicDraws);
    EXPECT_TRUE(frame.mDynamicDraws.IsEmpty());
}

TEST_F(DynamicDrawDataTest, ANewBufferHasAThirdOfHeadroomAndIsReused)
{
    QXGFXBuffer* buffer = nullptr;
    QXGFXVertexState* state = nullptr;
    {
        PoolTestFrame frame(2);
        DynamicDrawResult result = AllocatePresetForFrame(frame, 100);
        ASSERT_NE(result.mpVertexBuffer, nullptr);
        // floor(400 / 3) = 133, rounded up to 144.
        EXPECT_EQ(result.mVertexCapacity, 144u);
        EXPECT_EQ(result.mVertexStride, 16u);
        EXPECT_EQ(result.mpVertexBuffer->mResourceUsage, 2u);
        ASSERT_NE(result.mpVertexData, nullptr);
        const auto& contents = frame.mUpdateList.GetBufferContents();
        ASSERT_EQ(contents.GetCount(), 1);
        EXPECT_EQ(contents.GetHead()->mpBuffer, result.mpVertexBuffer);
        EXPECT_EQ(contents.GetHead()->mSize, 144u * 16);
        EXPECT_EQ(result.mpVertexState->GetLastUsedFrame(), 2u);
        buffer = result.mpVertexBuffer;
        state = result.mpVertexState;
        DynamicDrawData::ReturnBuffers(frame.mDynamicDraws);
    }
    PoolTestFrame frame(3);
    DynamicDrawResult again = AllocatePresetForFrame(frame, 140);
    EXPECT_EQ(again.mpVertexBuffer, buffer);
    EXPECT_EQ(again.mpVertexState, state);
    EXPECT_EQ(again.mVertexCapacity, 144u);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 0);
    // 145 does not fit: a new entry, 193 -> 208.
    DynamicDrawResult larger = AllocatePresetForFrame(frame, 145);
    EXPECT_NE(larger.mpVertexBuffer, buffer);
    EXPECT_EQ(larger.mVertexCapacity, 208u);
}

TEST_F(DynamicDrawDataTest, TheSmallestFittingEntryIsTaken)
{
    std::vector<QXGFXBuffer*> buffers;
    PoolEntries(1, {768, 100}, &buffers);
    ASSERT_EQ(buffers.size(), 2u);
    EXPECT_EQ(buffers[0]->mCount, 1024u);
    EXPECT_EQ(buffers[1]->mCount, 144u);
    PoolTestFrame frame(2);
    EXPECT_EQ(AllocatePresetForFrame(frame, 100).mpVertexBuffer, buffers[1]);
    EXPECT_EQ(AllocatePresetForFrame(frame, 100).mpVertexBuffer, buffers[0]);
}

TEST_F(DynamicDrawDataTest, AnotherLayoutIndexKindOrWriterNeverReuses)
{
    std::vector<QXGFXBuffer*> buffers;
    PoolEntries(1, {4000}, &buffers);
    const GFXPlatformVertexAttributeDesc* descs = nullptr;
    uint32_t count = 0;
    descs = DynamicDrawData::GetLayoutPreset(kPositionColour, count);
    const int32_t key = static_cast<int32_t>(HashVertexAttributes(descs, count));
    struct Case
    {
        const char* name;
        int32_t layoutKey;
        int32_t indexKind;
        uint8_t gpuWritten;
    };
    const Case cases[] = {{"layout", key + 1, eDynamicDrawIndex_None, 0},
                          {"index kind", key, eDynamicDrawIndex_Own16, 0},
                          {"GPU written", key, eDynamicDrawIndex_None, 1}};
    for (const Case& c : cases)
    {
        PoolTestFrame frame(2);
        DynamicDrawRequest request;
        request.mpDescs = descs;
        request.mDescCount = count;
        request.mLayoutKey = c.layoutKey;
        request.mIndexKind = c.indexKind;
        request.mGPUWritten = c.gpuWritten;
        request.mVertexCount = 10;
        DynamicDrawResult result;
        ASSERT_TRUE(DynamicDrawData::Allocate(frame.mDynamicDraws, frame.mUpdateList, request, result));
        EXPECT_NE(result.mpVertexBuffer, buffers[0]) << c.name;
        DynamicDrawData::DeleteList(frame.mDynamicDraws);
    }
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 1);
}

TEST_F(DynamicDrawDataTest, EntriesAgeOutAfterNineHundredFrames)
{
    PoolEntries(10, {100});
    DynamicDrawData::EndFrame(909);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 1);
    DynamicDrawData::EndFrame(910);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 0);
}

TEST_F(DynamicDrawDataTest, ShortOfMemoryEntriesGoAfterEightFrames)
{
    std::vector<QXGFXBuffer*> buffers;
    PoolEntries(10, {100}, &buffers);
    const uint64_t size = buffers[0]->GetGPUSize();
    EXPECT_EQ(DynamicDrawData::Purge(17, DynamicDrawData::kUnusedFramesWhenShort, 1), 0u);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 1);
    EXPECT_EQ(DynamicDrawData::Purge(18, DynamicDrawData::kUnusedFramesWhenShort, 1), size);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 0);
}

TEST_F(DynamicDrawDataTest, APurgeStopsOnceItHasGatheredTheLimit)
{
    std::vector<QXGFXBuffer*> buffers;
    PoolEntries(1, {100, 100, 100}, &buffers);
    const uint64_t each = buffers[0]->GetGPUSize();
    ASSERT_GT(each, 0u);
    EXPECT_EQ(DynamicDrawData::Purge(100, 8, each + 1), 2 * each);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 1);
    EXPECT_EQ(DynamicDrawData::Purge(100, 8, 0), each);
}

TEST_F(DynamicDrawDataTest, AgesAreSignedDifferences)
{
    PoolEntries(0x7FFFFFF0, {100});
    // The frame counter wrapped: 0x80000000 + 900 - 0x7FFFFFF0 frames have passed.
    DynamicDrawData::EndFrame(static_cast<int32_t>(0x80000000u + 900 - 0x10 - 1));
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 1);
    DynamicDrawData::EndFrame(static_cast<int32_t>(0x80000000u + 900 - 0x10));
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 0);
}

TEST_F(DynamicDrawDataTest, GPUWrittenEntriesAreDependenciesWithoutData)
{
    uint32_t count = 0;
    const GFXPlatformVertexAttributeDesc* descs = DynamicDrawData::GetLayoutPreset(0, count);
    DynamicDrawRequest request;
    request.mpDescs = descs;
    request.mDescCount = count;
    request.mLayoutKey = 7;
    request.mIndexKind = eDynamicDrawIndex_Own16;
    request.mGPUWritten = 1;
    request.mVertexCount = 30;
    request.mIndexCount = 90;
    request.mMemoryCategory = 15;
    QXGFXBuffer* vertices = nullptr;
    {
        PoolTestFrame frame(5);
        DynamicDrawResult result;
        ASSERT_TRUE(DynamicDrawData::Allocate(frame.mDynamicDraws, frame.mUpdateList, request, result));
        EXPECT_EQ(result.mpVertexData, nullptr);
        EXPECT_EQ(result.mpIndexData, nullptr);
        ASSERT_NE(result.mpIndexBuffer, nullptr);
        EXPECT_EQ(result.mVertexCapacity, 48u);
        EXPECT_EQ(result.mIndexCapacity, 128u);
        EXPECT_EQ(result.mpIndexBuffer->mCount, 128u);
        EXPECT_EQ(result.mpIndexBuffer->mStride, 2u);
        EXPECT_EQ(result.mpVertexState->mIndexBufferCount, 1u);
        for (QXGFXBuffer* buffer : {result.mpVertexBuffer, result.mpIndexBuffer})
        {
            EXPECT_EQ(buffer->mResourceUsage, 4u);
            EXPECT_EQ(buffer->mMemoryCategory, 15u);
            EXPECT_EQ(buffer->mBufferUsage & (eGFXBufferUsage_UnorderedAccess | eGFXBufferUsage_Raw),
                      static_cast<uint32_t>(eGFXBufferUsage_UnorderedAccess | eGFXBufferUsage_Raw));
        }
        const auto& contents = frame.mUpdateList.GetBufferContents();
        ASSERT_EQ(contents.GetCount(), 2);
        EXPECT_EQ(contents.GetHead()->mpData, nullptr);
        EXPECT_EQ(contents.GetTail()->mpData, nullptr);
        vertices = result.mpVertexBuffer;
        DynamicDrawData::ReturnBuffers(frame.mDynamicDraws);
    }
    PoolTestFrame frame(9);
    DynamicDrawResult reused;
    ASSERT_TRUE(DynamicDrawData::Allocate(frame.mDynamicDraws, frame.mUpdateList, request, reused));
    EXPECT_EQ(reused.mpVertexBuffer, vertices);
    EXPECT_EQ(frame.mUpdateList.GetBufferContents().GetCount(), 0);
    EXPECT_EQ(vertices->GetLastUsedFrame(), 9u);
    EXPECT_EQ(reused.mpIndexBuffer->GetLastUsedFrame(), 9u);
}

TEST_F(DynamicDrawDataTest, OwnIndexBuffersOfCPUWrittenDataAreFilledToo)
{
    uint32_t count = 0;
    DynamicDrawRequest request;
    request.mpDescs = DynamicDrawData::GetLayoutPreset(8, count);
    request.mDescCount = count;
    request.mIndexKind = eDynamicDrawIndex_Own16;
    request.mVertexCount = 4;
    request.mIndexCount = 6;
    PoolTestFrame frame(1);
    DynamicDrawResult result;
    ASSERT_TRUE(DynamicDrawData::Allocate(frame.mDynamicDraws, frame.mUpdateList, request, result));
    ASSERT_NE(result.mpIndexBuffer, nullptr);
    ASSERT_NE(result.mpVertexData, nullptr);
    ASSERT_NE(result.mpIndexData, nullptr);
    EXPECT_EQ(result.mIndexCapacity, 16u);
    EXPECT_EQ(result.mpIndexBuffer->mResourceUsage, 2u);
    const auto& contents = frame.mUpdateList.GetBufferContents();
    ASSERT_EQ(contents.GetCount(), 2);
    EXPECT_EQ(contents.GetTail()->mpBuffer, result.mpIndexBuffer);
    EXPECT_EQ(contents.GetTail()->mpData, result.mpIndexData);
    EXPECT_EQ(contents.GetTail()->mSize, 32u);
    // Dynamic buffers are written in place: no binding goes stale.
    EXPECT_EQ(contents.GetHead()->mpStaleBinding, nullptr);
}

TEST_F(DynamicDrawDataTest, QuadIndexedAndInstancedEntriesUseTheStaticQuads)
{
    QXGFXVertexState* quads = new QXGFXVertexState();
    QXGFXBuffer* corners = AddPresetVertexBuffer(*quads, 4, 8, 0);
    ASSERT_NE(corners, nullptr);
    QXGFXBuffer* quadIndices = CreateIndexBuffer(6 * 16384, eGFXPlatformFormat_U16, 0);
    DynamicDrawData::SetStaticQuadResources(quadIndices, quads);
    uint32_t count = 0;
    DynamicDrawRequest request;
    request.mpDescs = DynamicDrawData::GetLayoutPreset(4, count);
    request.mDescCount = count;
    request.mIndexKind = eDynamicDrawIndex_SharedQuads;
    request.mInstanced = 1;
    request.mVertexCount = 12;
    PoolTestFrame frame(1);
    DynamicDrawResult result;
    ASSERT_TRUE(DynamicDrawData::Allocate(frame.mDynamicDraws, frame.mUpdateList, request, result));
    EXPECT_EQ(result.mpIndexBuffer, quadIndices);
    QXGFXVertexState* state = result.mpVertexState;
    EXPECT_EQ(state->mVertexBufferCount, 2u);
    EXPECT_EQ(state->mpVertexBuffer[1], corners);
    EXPECT_EQ(state->mVertexCountPerInstance, 4u);
    // The instance data is per instance; the merged corners keep their own attributes.
    EXPECT_EQ(state->mAttributes[0].mPerInstance, 1u);
    EXPECT_EQ(state->mAttributeCount, 3u);
    // Only the entry's own buffers are filled: the shared quad indices are not.
    EXPECT_EQ(frame.mUpdateList.GetBufferContents().GetCount(), 1);
    DynamicDrawData::DeleteList(frame.mDynamicDraws);
    DynamicDrawData::SetStaticQuadResources(nullptr, nullptr);
}

// The static render resources hand their quad indices to the pool while they live: a quad-indexed
// entry made in between draws through them, one made after their release has no index buffer.
TEST_F(DynamicDrawDataTest, TheStaticResourcesLendTheirQuadIndicesWhileTheyLive)
{
    BuildEffectParameterTables();
    ASSERT_TRUE(CreateStaticTextures());
    ASSERT_NE(GetStaticQuadIndexBuffer(), nullptr);
    for (const bool live : {true, false})
    {
        if (!live)
            ReleaseStaticTextures();
        PoolTestFrame frame(live ? 1 : 2);
        DynamicDrawResult result = AllocatePresetForFrame(frame, 8, kPositionColour, eDynamicDrawIndex_SharedQuads);
        ASSERT_NE(result.mpVertexState, nullptr) << live;
        if (live)
            EXPECT_EQ(result.mpIndexBuffer, GetStaticQuadIndexBuffer());
        else
            EXPECT_EQ(result.mpIndexBuffer, nullptr);
        DynamicDrawData::DeleteList(frame.mDynamicDraws);
    }
}

TEST_F(DynamicDrawDataTest, LayoutPresetsAndUnknownKinds)
{
    struct Case
    {
        int32_t kind;
        uint32_t count;
        uint32_t stride;
    };
    const Case cases[] = {{0, 1, 12}, {1, 1, 8},  {2, 1, 4},  {3, 1, 8},   {4, 1, 4},   {5, 1, 8},  {6, 2, 16},
                          {7, 2, 12}, {8, 2, 16}, {9, 2, 20}, {10, 2, 24}, {11, 3, 24}, {12, 3, 20}};
    for (const Case& c : cases)
    {
        uint32_t count = 99;
        ASSERT_NE(DynamicDrawData::GetLayoutPreset(c.kind, count), nullptr) << c.kind;
        EXPECT_EQ(count, c.count) << c.kind;
        QXGFXVertexState* state = new QXGFXVertexState();
        state->ModifyRefCount(1);
        QXGFXBuffer* buffer = AddPresetVertexBuffer(*state, 3, c.kind, 0);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->mStride, c.stride) << c.kind;
        state->ModifyRefCount(-1);
    }
    for (int32_t kind : {-1, 13, 1000})
    {
        uint32_t count = 99;
        EXPECT_EQ(DynamicDrawData::GetLayoutPreset(kind, count), nullptr);
        EXPECT_EQ(count, 0u);
        QXGFXVertexState* state = new QXGFXVertexState();
        state->ModifyRefCount(1);
        EXPECT_EQ(AddPresetVertexBuffer(*state, 3, kind, 0), nullptr);
        EXPECT_EQ(state->mVertexBufferCount, 0u);
        state->ModifyRefCount(-1);
        PoolTestFrame frame(1);
        DynamicDrawResult result;
        EXPECT_FALSE(DynamicDrawData::AllocateWithPreset(frame.mDynamicDraws, frame.mUpdateList, result, kind, 3,
                                                         eDynamicDrawIndex_None));
    }
}

TEST_F(DynamicDrawDataTest, DestroyDropsThePooledBuffers)
{
    std::vector<QXGFXBuffer*> buffers;
    PoolEntries(1, {10}, &buffers);
    buffers[0]->ModifyRefCount(1);
    const int32_t held = buffers[0]->GetRefCount();
    DynamicDrawData::ReleaseBuffers();
    EXPECT_TRUE(DynamicDrawData::Exists());
    EXPECT_EQ(buffers[0]->GetRefCount(), held - 2); // the entry's and the vertex state's references
    buffers[0]->ModifyRefCount(-1);
}
} // namespace

namespace
{
TEST_F(DynamicDrawDataTest, TheObjectCacheTrimsThePoolWhenMemoryRunsShort)
{
    // Without a render thread the frame being built is 0: entries last used at frame -8 or before
    // have been unused for 8 frames.
    PoolEntries(-8, {100});
    PoolEntries(-7, {200}); // too many for the first entry: a second one
    ASSERT_EQ(DynamicDrawData::GetPooledCount(), 2);
    RenderServices::TrimDynamicDrawData(0x2000000);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 1);
    DynamicDrawData::Destroy();
    EXPECT_EQ(RenderServices::GetHooks().mTrimDynamicDrawData, nullptr);
}
} // namespace

namespace
{
TEST_F(DynamicDrawDataTest, PresetVertexAndIndexDataReachTheDevice)
{
    QXGFXVertexState* state = new QXGFXVertexState();
    state->ModifyRefCount(1);
    auto* vertices = static_cast<float*>(AllocatePresetVertexData(*state, 8, 4));
    ASSERT_NE(vertices, nullptr);
    for (int32_t i = 0; i < 16; ++i)
        vertices[i] = static_cast<float>(i);
    auto* indices = static_cast<uint16_t*>(AllocateIndexData(*state, 6));
    ASSERT_NE(indices, nullptr);
    const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
    std::memcpy(indices, quad, sizeof(quad));
    EXPECT_EQ(state->mIndexBufferCount, 1u);
    // A second call keeps the index buffer and its copy.
    EXPECT_EQ(AllocateIndexData(*state, 6), indices);
    ASSERT_TRUE(UploadVertexData(*state));
    ASSERT_TRUE(UploadIndexData(*state));
    const std::vector<uint8_t> vertexBytes =
        d3d11rec::ReadBack(state->mpVertexBuffer[0]->GetPlatformBuffer()->mpBuffer, 0);
    ASSERT_EQ(vertexBytes.size(), 64u);
    EXPECT_EQ(std::memcmp(vertexBytes.data(), vertices, 64), 0);
    const std::vector<uint8_t> indexBytes =
        d3d11rec::ReadBack(state->mpIndexBuffer[0]->GetPlatformBuffer()->mpBuffer, 0);
    ASSERT_EQ(indexBytes.size(), 12u);
    EXPECT_EQ(std::memcmp(indexBytes.data(), quad, 12), 0);
    EXPECT_EQ(EnsureIndexBufferData(*state, 4, 6), nullptr);
    state->ModifyRefCount(-1);
}

TEST_F(DynamicDrawDataTest, ADynamicVertexBufferIsQueuedForTheFrame)
{
    QXGFXVertexState* state = new QXGFXVertexState();
    state->ModifyRefCount(1);
    PoolTestFrame frame(3);
    void* data = GetDynamicVertexBuffer(*state, frame.mUpdateList, 7, 10);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(state->mVertexBufferCount, 1u);
    QXGFXBuffer* buffer = state->mpVertexBuffer[0];
    EXPECT_EQ(buffer->mStride, 12u);
    // The same buffer serves the next call, grown to the new count.
    ASSERT_NE(GetDynamicVertexBuffer(*state, frame.mUpdateList, 7, 20), nullptr);
    EXPECT_EQ(state->mVertexBufferCount, 1u);
    EXPECT_EQ(buffer->mCount, 20u);
    const auto& contents = frame.mUpdateList.GetBufferContents();
    ASSERT_EQ(contents.GetCount(), 2);
    EXPECT_EQ(contents.GetHead()->mSize, 120u);
    EXPECT_EQ(contents.GetTail()->mSize, 240u);
    EXPECT_EQ(contents.GetTail()->mpStaleBinding, state);
    state->ModifyRefCount(-1);
}
} // namespace

namespace
{
// The frame end passes over an empty pool without its lock: an entry that comes back after such a
// pass, or after the pool emptied by a take, still ages out on time.
TEST_F(DynamicDrawDataTest, APoolEmptiedAndRefilledStillAgesItsEntries)
{
    DynamicDrawData::EndFrame(5);
    PoolEntries(10, {100});
    {
        PoolTestFrame frame(20);
        AllocatePresetForFrame(frame, 100);
        EXPECT_EQ(DynamicDrawData::GetPooledCount(), 0);
        DynamicDrawData::EndFrame(2000);
        DynamicDrawData::ReturnBuffers(frame.mDynamicDraws);
    }
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 1);
    DynamicDrawData::EndFrame(919);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 1);
    DynamicDrawData::EndFrame(920);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 0);
    PoolEntries(930, {100});
    DynamicDrawData::ReleaseBuffers();
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 0);
    PoolEntries(940, {100});
    DynamicDrawData::Purge(948, DynamicDrawData::kUnusedFramesWhenShort, 0);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 0);
}

TEST_F(DynamicDrawDataTest, TheRenderThreadsFrameEndAgesThePool)
{
    PoolEntries(10, {100});
    const RenderThreadHooks& hooks = GetRenderThreadHooks();
    ASSERT_NE(hooks.frameEnd, nullptr);
    hooks.frameEnd(909, 0);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 1);
    hooks.frameEnd(910, 0);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 0);
    DynamicDrawData::Destroy();
    EXPECT_EQ(GetRenderThreadHooks().frameEnd, nullptr);
}
} // namespace

namespace
{
// The render thread's own pass keeps its entries apart: a frame never gets one of them, nor the
// pass a frame's, however their returns and takes interleave.
TEST_F(DynamicDrawDataTest, TheRenderPassSideKeepsItsOwnEntries)
{
    std::vector<QXGFXBuffer*> frameBuffers;
    PoolEntries(1, {100}, &frameBuffers);
    std::vector<QXGFXBuffer*> passBuffers;
    {
        ScopedRenderPassPools ownPools;
        PoolEntries(1, {100}, &passBuffers);
    }
    ASSERT_EQ(frameBuffers.size(), 1u);
    ASSERT_EQ(passBuffers.size(), 1u);
    EXPECT_NE(passBuffers[0], frameBuffers[0]);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(ePoolSide_Frame), 1);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(ePoolSide_RenderPass), 1);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 2);

    // The pass's entry went back last and is as small: a shared pool would hand it to the frame.
    PoolTestFrame frame(2);
    EXPECT_EQ(AllocatePresetForFrame(frame, 100).mpVertexBuffer, frameBuffers[0]);
    // With the frame's entry taken, the frame makes a new one rather than take the pass's.
    QXGFXBuffer* second = AllocatePresetForFrame(frame, 100).mpVertexBuffer;
    EXPECT_NE(second, passBuffers[0]);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(ePoolSide_RenderPass), 1);
    {
        ScopedRenderPassPools ownPools;
        PoolTestFrame pass(2);
        EXPECT_EQ(AllocatePresetForFrame(pass, 100).mpVertexBuffer, passBuffers[0]);
        EXPECT_EQ(DynamicDrawData::GetPooledCount(ePoolSide_RenderPass), 0);
        // Returned outside the pass's scope (the render thread's heap reset), it still goes home.
        DynamicDrawData::ReturnBuffers(pass.mDynamicDraws);
    }
    EXPECT_EQ(DynamicDrawData::GetPooledCount(ePoolSide_RenderPass), 1);
    DynamicDrawData::ReturnBuffers(frame.mDynamicDraws);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(ePoolSide_Frame), 2);
    EXPECT_EQ(GetCurrentPoolSide(), ePoolSide_Frame);
}

TEST_F(DynamicDrawDataTest, AListMixingSidesReturnsEachEntryToItsSide)
{
    PoolTestFrame frame(1);
    QXGFXBuffer* frameBuffer = AllocatePresetForFrame(frame, 100).mpVertexBuffer;
    QXGFXBuffer* passBuffer = nullptr;
    {
        ScopedRenderPassPools ownPools;
        passBuffer = AllocatePresetForFrame(frame, 100).mpVertexBuffer;
    }
    DynamicDrawData::ReturnBuffers(frame.mDynamicDraws);
    EXPECT_TRUE(frame.mDynamicDraws.IsEmpty());
    EXPECT_EQ(DynamicDrawData::GetPooledCount(ePoolSide_Frame), 1);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(ePoolSide_RenderPass), 1);
    PoolTestFrame next(2);
    EXPECT_EQ(AllocatePresetForFrame(next, 100).mpVertexBuffer, frameBuffer);
    ScopedRenderPassPools ownPools;
    EXPECT_EQ(AllocatePresetForFrame(next, 100).mpVertexBuffer, passBuffer);
}

// A thread taking and returning on the render pass side never changes what the frames get.
TEST_F(DynamicDrawDataTest, AnotherThreadsPassNeverTakesAFramesEntry)
{
    std::vector<QXGFXBuffer*> frameBuffers;
    PoolEntries(1, {100}, &frameBuffers);
    std::vector<QXGFXBuffer*> passBuffers;
    {
        ScopedRenderPassPools ownPools;
        PoolEntries(1, {100}, &passBuffers);
    }
    constexpr int32_t kRounds = 300;
    int32_t passMismatches = 0;
    std::thread pass([&] {
        ScopedRenderPassPools ownPools;
        for (int32_t round = 0; round < kRounds; ++round)
        {
            PoolTestFrame frame(2 + round);
            DynamicDrawResult result;
            if (!DynamicDrawData::AllocateWithPreset(frame.mDynamicDraws, frame.mUpdateList, result, kPositionColour,
                                                     100, eDynamicDrawIndex_None) ||
                result.mpVertexBuffer != passBuffers[0])
                ++passMismatches;
            DynamicDrawData::ReturnBuffers(frame.mDynamicDraws);
        }
    });
    int32_t frameMismatches = 0;
    for (int32_t round = 0; round < kRounds; ++round)
    {
        PoolTestFrame frame(2 + round);
        if (AllocatePresetForFrame(frame, 100).mpVertexBuffer != frameBuffers[0])
            ++frameMismatches;
        DynamicDrawData::ReturnBuffers(frame.mDynamicDraws);
    }
    pass.join();
    EXPECT_EQ(frameMismatches, 0);
    EXPECT_EQ(passMismatches, 0);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(ePoolSide_Frame), 1);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(ePoolSide_RenderPass), 1);
}

// What lies past the vertices and indices asked for reaches the GPU as zeros, not as whatever the
// frame heap held before.
TEST_F(DynamicDrawDataTest, TheUnaskedTailOfAnEntryIsZeroed)
{
    PoolTestFrame frame(1);
    constexpr int32_t kDirtBytes = 0x10000;
    std::memset(frame.mHeap.Alloc(kDirtBytes, 16), 0xAB, kDirtBytes);
    frame.mHeap.Reset();

    const GFXPlatformVertexAttributeDesc* descs = nullptr;
    uint32_t count = 0;
    descs = DynamicDrawData::GetLayoutPreset(kPositionColour, count);
    DynamicDrawRequest request;
    request.mpDescs = descs;
    request.mDescCount = count;
    request.mLayoutKey = static_cast<int32_t>(HashVertexAttributes(descs, count));
    request.mIndexKind = eDynamicDrawIndex_Own16;
    request.mVertexCount = 100;
    request.mIndexCount = 150;
    DynamicDrawResult result;
    ASSERT_TRUE(DynamicDrawData::Allocate(frame.mDynamicDraws, frame.mUpdateList, request, result));
    ASSERT_NE(result.mpVertexData, nullptr);
    ASSERT_NE(result.mpIndexData, nullptr);
    ASSERT_EQ(result.mVertexCapacity, 144u);
    ASSERT_EQ(result.mIndexCapacity, 208u);
    const auto* vertices = static_cast<const unsigned char*>(result.mpVertexData);
    // The asked-for part is the caller's to write: the heap's old bytes are still there.
    EXPECT_EQ(vertices[0], 0xAB);
    const std::vector<unsigned char> zeros(44 * 16, 0);
    EXPECT_EQ(std::memcmp(vertices + 100 * 16, zeros.data(), 44 * 16), 0);
    const auto* indices = static_cast<const unsigned char*>(result.mpIndexData);
    EXPECT_EQ(indices[0], 0xAB);
    EXPECT_EQ(std::memcmp(indices + 150 * 2, zeros.data(), 58 * 2), 0);
    DynamicDrawData::ReturnBuffers(frame.mDynamicDraws);
}
} // namespace
