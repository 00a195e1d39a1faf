// The frames' transient pools: exact request matching, the frame from which a returned resource
// may be handed out again, the staging twin of buffers that both the CPU and the GPU fill, the
// parameter buffers behind the uniform upload space, the textures uploaded whole, and the release of
// the pools; the render thread's pass keeps its resources apart.

#include "TransientFrameFixture.h"
#include "render/GFXResourceManager.h"
#include "render/PoolSide.h"
#include "render/QXEffectParameterBuffer.h"
#include "render/QXGFXBuffer.h"
#include "render/QXTexture.h"
#include "render/d3d11/GFXPlatformBuffer.h"

#include <memory>
#include <vector>

namespace
{
class GFXTransientPoolsTest : public TransientFrameFixture
{
};

TransientBufferRequest TransientRequest(uint32_t mode, uint32_t count, uint32_t stride, uint32_t format = 0)
{
    TransientBufferRequest request;
    request.mBufferFormat = format;
    request.mMode = mode;
    request.mBufferUsage = eGFXBufferUsage_ShaderResource;
    request.mCount = count;
    request.mStride = stride;
    return request;
}

QXGFXBuffer* AcquireForFrame(PoolTestFrame& frame, const TransientBufferRequest& request, void** data = nullptr)
{
    TransientBufferResult result;
    EXPECT_TRUE(AcquireTransientBuffer(frame.mLists, frame.mUpdateList, request, result));
    if (data != nullptr)
        *data = result.mpData;
    return result.mpBuffer;
}

TEST_F(GFXTransientPoolsTest, AReturnedBufferWaitsForItsReuseFrame)
{
    QXGFXBuffer* first = nullptr;
    {
        PoolTestFrame frame(5);
        first = AcquireForFrame(frame, TransientRequest(eTransientBuffer_GPUFills, 64, 16));
        ASSERT_NE(first, nullptr);
        GFXTransientPools::ReturnFrameListsAfter(frame.mLists, 10);
        EXPECT_EQ(GFXTransientPools::Get()->GetPooledCount(eGFXTransient_Buffer), 1);
    }
    PoolTestFrame early(9);
    QXGFXBuffer* fresh = AcquireForFrame(early, TransientRequest(eTransientBuffer_GPUFills, 64, 16));
    EXPECT_NE(fresh, first);
    PoolTestFrame due(10);
    EXPECT_EQ(AcquireForFrame(due, TransientRequest(eTransientBuffer_GPUFills, 64, 16)), first);
    EXPECT_EQ(first->GetLastUsedFrame(), 10u);
}

TEST_F(GFXTransientPoolsTest, ReturningWithoutAFrameKeepsTheReuseFrames)
{
    QXGFXBuffer* buffer = nullptr;
    {
        PoolTestFrame frame(3);
        buffer = AcquireForFrame(frame, TransientRequest(eTransientBuffer_GPUFills, 8, 4));
        GFXTransientPools::ReturnFrameListsAfter(frame.mLists, 20);
    }
    {
        PoolTestFrame frame(20);
        ASSERT_EQ(AcquireForFrame(frame, TransientRequest(eTransientBuffer_GPUFills, 8, 4)), buffer);
        // Back as it is: still stamped 20, so frame 20 may take it again at once.
        GFXTransientPools::ReturnFrameLists(frame.mLists);
    }
    PoolTestFrame again(20);
    EXPECT_EQ(AcquireForFrame(again, TransientRequest(eTransientBuffer_GPUFills, 8, 4)), buffer);
}

TEST_F(GFXTransientPoolsTest, OnlyExactRequestsShareABuffer)
{
    const TransientBufferRequest base = TransientRequest(eTransientBuffer_GPUFills, 32, 8);
    struct Case
    {
        const char* name;
        TransientBufferRequest request;
    };
    TransientBufferRequest otherStride = base;
    otherStride.mStride = 16;
    TransientBufferRequest otherCount = base;
    otherCount.mCount = 33;
    TransientBufferRequest otherUsage = base;
    otherUsage.mBufferUsage = eGFXBufferUsage_UnorderedAccess;
    TransientBufferRequest otherMode = base;
    otherMode.mMode = eTransientBuffer_GPUFills | eTransientBuffer_CPUFills;
    TransientBufferRequest otherFormat = base;
    otherFormat.mBufferFormat = eGFXPlatformFormat_F32x2; // also 8 bytes an element
    const Case cases[] = {{"stride", otherStride},
                          {"count", otherCount},
                          {"bind flags", otherUsage},
                          {"mode", otherMode},
                          {"format", otherFormat}};
    for (const Case& c : cases)
    {
        QXGFXBuffer* pooled = nullptr;
        {
            PoolTestFrame frame(1);
            pooled = AcquireForFrame(frame, base);
            GFXTransientPools::ReturnFrameListsAfter(frame.mLists, 1);
        }
        PoolTestFrame frame(2);
        EXPECT_NE(AcquireForFrame(frame, c.request), pooled) << c.name;
        EXPECT_EQ(AcquireForFrame(frame, base), pooled) << c.name;
        // Out of reach of the next case.
        GFXTransientPools::ReturnFrameListsAfter(frame.mLists, 1000);
    }
}

TEST_F(GFXTransientPoolsTest, AStrideOfZeroTakesTheFormatSize)
{
    PoolTestFrame frame(1);
    QXGFXBuffer* buffer =
        AcquireForFrame(frame, TransientRequest(eTransientBuffer_CPUFills, 10, 0, eGFXPlatformFormat_F32x3));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->mStride, 12u);
    EXPECT_EQ(buffer->mBufferFormat, static_cast<uint32_t>(eGFXPlatformFormat_F32x3));
    GFXTransientPools::ReturnFrameListsAfter(frame.mLists, 1);
    PoolTestFrame next(1);
    // The same request with the stride spelled out is the same request.
    EXPECT_EQ(AcquireForFrame(next, TransientRequest(eTransientBuffer_CPUFills, 10, 12, eGFXPlatformFormat_F32x3)),
              buffer);
}

TEST_F(GFXTransientPoolsTest, ABufferTheCPUAloneFillsIsWrittenWithDiscard)
{
    PoolTestFrame frame(4);
    void* data = nullptr;
    QXGFXBuffer* buffer = AcquireForFrame(frame, TransientRequest(eTransientBuffer_CPUFills, 3, 4), &data);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->mResourceUsage, 2u);
    EXPECT_EQ(buffer->mCount, 3u);
    ASSERT_NE(data, nullptr);
    const auto& contents = frame.mUpdateList.GetBufferContents();
    ASSERT_EQ(contents.GetCount(), 1);
    EXPECT_EQ(contents.GetHead()->mpBuffer, buffer);
    EXPECT_EQ(contents.GetHead()->mpData, data);
    EXPECT_EQ(contents.GetHead()->mSize, 12u);
    EXPECT_EQ(frame.mUpdateList.GetResourceCopies().GetCount(), 0);
}

TEST_F(GFXTransientPoolsTest, CPUAndGPUFilledBuffersGoThroughAStagingTwin)
{
    struct Case
    {
        uint32_t count;
        uint32_t stride;
        uint32_t expectedCount; // whole 16-byte units, in elements rounded down
    };
    const Case cases[] = {{3, 4, 4}, {10, 12, 10}, {1, 16, 1}};
    for (const Case& c : cases)
    {
        PoolTestFrame frame(2);
        void* data = nullptr;
        QXGFXBuffer* buffer = AcquireForFrame(
            frame, TransientRequest(eTransientBuffer_CPUFills | eTransientBuffer_GPUFills, c.count, c.stride), &data);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->mResourceUsage, 4u);
        EXPECT_EQ(buffer->mCount, c.expectedCount) << c.count << " x " << c.stride;
        // The new GPU buffer is a dependency of the frame; the block to fill is the twin's.
        const auto& contents = frame.mUpdateList.GetBufferContents();
        ASSERT_EQ(contents.GetCount(), 2);
        EXPECT_EQ(contents.GetHead()->mpBuffer, buffer);
        EXPECT_EQ(contents.GetHead()->mpData, nullptr);
        const RenderFrameUpdateList::BufferContents* twinEntry = contents.GetTail();
        QXGFXBuffer* twin = twinEntry->mpBuffer;
        ASSERT_NE(twin, buffer);
        EXPECT_EQ(twinEntry->mpData, data);
        EXPECT_EQ(twin->mResourceUsage, 6u);
        EXPECT_EQ(twin->mBufferUsage, 0u);
        EXPECT_EQ(twin->mStride, c.stride);
        EXPECT_EQ(twin->mCount, c.expectedCount);
        const auto& copies = frame.mUpdateList.GetResourceCopies();
        ASSERT_EQ(copies.GetCount(), 1);
        EXPECT_EQ(copies.GetHead()->mpDestination, buffer);
        EXPECT_EQ(copies.GetHead()->mpSource, twin);
    }
}

TEST_F(GFXTransientPoolsTest, APooledGPUFilledBufferIsOnlyMarkedUsed)
{
    QXGFXBuffer* buffer = nullptr;
    {
        PoolTestFrame frame(1);
        buffer = AcquireForFrame(frame, TransientRequest(eTransientBuffer_GPUFills, 16, 4));
        EXPECT_EQ(frame.mUpdateList.GetBufferContents().GetCount(), 1);
        GFXTransientPools::ReturnFrameListsAfter(frame.mLists, 2);
    }
    PoolTestFrame frame(7);
    void* data = reinterpret_cast<void*>(1);
    EXPECT_EQ(AcquireForFrame(frame, TransientRequest(eTransientBuffer_GPUFills, 16, 4), &data), buffer);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(frame.mUpdateList.GetBufferContents().GetCount(), 0);
    EXPECT_EQ(buffer->GetLastUsedFrame(), 7u);
}

TEST_F(GFXTransientPoolsTest, ParameterBuffersAreStreamingUniformsMatchedBySize)
{
    QXEffectParameterBuffer* first = nullptr;
    {
        PoolTestFrame frame(1);
        TransientParameterBufferResult result;
        ASSERT_TRUE(AcquireTransientParameterBuffer(frame.mLists, frame.mUpdateList, 64, result));
        first = result.mpBuffer;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(result.mSize, 64u);
        EXPECT_EQ(first->mSize, 64u);
        EXPECT_EQ(first->mUsage, 2u);
        EXPECT_EQ(first->mMemoryCategory, 21u);
        const auto& updates = frame.mUpdateList.GetBufferUpdates();
        ASSERT_EQ(updates.GetCount(), 1);
        EXPECT_EQ(updates.GetHead()->mpBuffer, first);
        EXPECT_EQ(updates.GetHead()->mpData, result.mpData);
        EXPECT_EQ(updates.GetHead()->mOffset, 0u);
        EXPECT_EQ(updates.GetHead()->mSize, 256u);
        GFXTransientPools::ReturnFrameListsAfter(frame.mLists, 1);
    }
    PoolTestFrame frame(1);
    TransientParameterBufferResult other;
    ASSERT_TRUE(AcquireTransientParameterBuffer(frame.mLists, frame.mUpdateList, 128, other));
    EXPECT_NE(other.mpBuffer, first);
    TransientParameterBufferResult same;
    ASSERT_TRUE(AcquireTransientParameterBuffer(frame.mLists, frame.mUpdateList, 64, same));
    EXPECT_EQ(same.mpBuffer, first);
}

// What the render thread's own pass takes comes back only to it, the frames' only to them, each
// returned to its side whichever side returns it.
TEST_F(GFXTransientPoolsTest, TheRenderPassSideKeepsItsOwnResources)
{
    GFXTransientPools& pools = *GFXTransientPools::Get();
    QXEffectParameterBuffer* frameBuffer = nullptr;
    QXEffectParameterBuffer* passBuffer = nullptr;
    QXGFXBuffer* passGPUBuffer = nullptr;
    {
        PoolTestFrame frame(1);
        TransientParameterBufferResult result;
        ASSERT_TRUE(AcquireTransientParameterBuffer(frame.mLists, frame.mUpdateList, 64, result));
        frameBuffer = result.mpBuffer;
        GFXTransientPools::ReturnFrameLists(frame.mLists);
    }
    {
        ScopedRenderPassPools ownPools;
        PoolTestFrame pass(1);
        TransientParameterBufferResult result;
        ASSERT_TRUE(AcquireTransientParameterBuffer(pass.mLists, pass.mUpdateList, 64, result));
        passBuffer = result.mpBuffer;
        // The frame's buffer was pooled and matches, yet the pass makes its own.
        EXPECT_NE(passBuffer, frameBuffer);
        passGPUBuffer = AcquireForFrame(pass, TransientRequest(eTransientBuffer_GPUFills, 64, 16));
    } // returned by the lists' destruction, outside nothing but the pass's scope
    EXPECT_EQ(pools.GetPooledCount(eGFXTransient_ParameterBuffer, ePoolSide_Frame), 1);
    EXPECT_EQ(pools.GetPooledCount(eGFXTransient_ParameterBuffer, ePoolSide_RenderPass), 1);
    EXPECT_EQ(pools.GetPooledCount(eGFXTransient_Buffer, ePoolSide_RenderPass), 1);
    EXPECT_EQ(pools.GetPooledCount(eGFXTransient_ParameterBuffer), 2);

    PoolTestFrame frame(2);
    TransientParameterBufferResult first;
    ASSERT_TRUE(AcquireTransientParameterBuffer(frame.mLists, frame.mUpdateList, 64, first));
    EXPECT_EQ(first.mpBuffer, frameBuffer);
    TransientParameterBufferResult second;
    ASSERT_TRUE(AcquireTransientParameterBuffer(frame.mLists, frame.mUpdateList, 64, second));
    EXPECT_NE(second.mpBuffer, passBuffer);
    EXPECT_NE(AcquireForFrame(frame, TransientRequest(eTransientBuffer_GPUFills, 64, 16)), passGPUBuffer);
    {
        ScopedRenderPassPools ownPools;
        PoolTestFrame pass(2);
        TransientParameterBufferResult again;
        ASSERT_TRUE(AcquireTransientParameterBuffer(pass.mLists, pass.mUpdateList, 64, again));
        EXPECT_EQ(again.mpBuffer, passBuffer);
        EXPECT_EQ(AcquireForFrame(pass, TransientRequest(eTransientBuffer_GPUFills, 64, 16)), passGPUBuffer);
        // A frame's lists returned while the scope is open still go to the frames' side.
        GFXTransientPools::ReturnFrameLists(frame.mLists);
    }
    EXPECT_EQ(pools.GetPooledCount(eGFXTransient_ParameterBuffer, ePoolSide_Frame), 2);
    EXPECT_EQ(pools.GetPooledCount(eGFXTransient_ParameterBuffer, ePoolSide_RenderPass), 1);
    EXPECT_EQ(pools.GetPooledCount(eGFXTransient_Buffer, ePoolSide_Frame), 1);
    EXPECT_EQ(pools.GetPooledCount(eGFXTransient_Buffer, ePoolSide_RenderPass), 1);
}

TransientTextureRequest TextureRequest(int32_t format, uint32_t width, uint32_t height, uint32_t slices = 1)
{
    TransientTextureRequest request;
    request.mSurfaceFormat = format;
    request.mWidth = width;
    request.mHeight = height;
    request.mSlices = slices;
    return request;
}

TEST_F(GFXTransientPoolsTest, ATextureIsUploadedWholeWhenItsFrameIsApplied)
{
    PoolTestFrame frame(1);
    TransientTextureResult result;
    ASSERT_TRUE(AcquireTransientTexture(frame.mLists, frame.mUpdateList, TextureRequest(eSurface_DXT1, 8, 4), result));
    ASSERT_NE(result.mpTexture, nullptr);
    EXPECT_FALSE(result.mpTexture->HasD3DTexture());
    // Two BC1 blocks side by side: 8 bytes each, one row of blocks.
    EXPECT_EQ(result.mLayout.mBlocksPerRow, 2u);
    EXPECT_EQ(result.mLayout.mBlockRows, 1u);
    EXPECT_EQ(result.mLayout.mRowPitch, 16u);
    ASSERT_NE(result.mLayout.mpData, nullptr);
    for (uint32_t i = 0; i < 16; ++i)
        static_cast<uint8_t*>(result.mLayout.mpData)[i] = static_cast<uint8_t>(0xA0 + i);
    RenderFrameFailedMemory failed;
    EXPECT_EQ(frame.mUpdateList.Apply(failed, eRenderFrameApply_Force, 1, 0), eRenderFrameApply_Done);
    ASSERT_TRUE(result.mpTexture->HasD3DTexture());
    const std::vector<uint8_t> texels =
        d3d11rec::ReadBack(result.mpTexture->GetD3DTexture(), 0); // the one surface, packed rows of blocks
    ASSERT_EQ(texels.size(), 16u);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(texels[i], 0xA0 + i) << i;
}

TEST_F(GFXTransientPoolsTest, OnlyExactTextureRequestsShareATextureFromItsReuseFrame)
{
    QXTexture* first = nullptr;
    {
        PoolTestFrame frame(1);
        TransientTextureResult result;
        ASSERT_TRUE(
            AcquireTransientTexture(frame.mLists, frame.mUpdateList, TextureRequest(eSurface_RGBA8, 4, 4), result));
        first = result.mpTexture;
        GFXTransientPools::ReturnFrameListsAfter(frame.mLists, 3);
    }
    EXPECT_EQ(GFXTransientPools::Get()->GetPooledCount(eGFXTransient_Texture), 1);
    const struct
    {
        int32_t frame;
        TransientTextureRequest request;
        bool pooled;
    } cases[] = {
        {2, TextureRequest(eSurface_RGBA8, 4, 4), false},    // before its reuse frame
        {3, TextureRequest(eSurface_RGBA8, 4, 4, 2), false}, // another slice count
        {3, TextureRequest(eSurface_ARGB8, 4, 4), false},    // another format
        {3, TextureRequest(eSurface_RGBA8, 4, 8), false},    // another height
        {3, TextureRequest(eSurface_RGBA8, 4, 4), true},
    };
    // Each case's frame stays open until the table ends, so that every case finds only the first
    // texture in the pool.
    std::vector<std::unique_ptr<PoolTestFrame>> open;
    for (const auto& c : cases)
    {
        open.push_back(std::make_unique<PoolTestFrame>(c.frame));
        TransientTextureResult result;
        ASSERT_TRUE(AcquireTransientTexture(open.back()->mLists, open.back()->mUpdateList, c.request, result));
        EXPECT_EQ(result.mpTexture == first, c.pooled) << c.frame << " " << c.request.mSlices;
    }
}

TEST_F(GFXTransientPoolsTest, ATextureWhoseUploadCannotBeQueuedStillReturnsWithItsFrame)
{
    {
        PoolTestFrame frame(1);
        TransientTextureResult result;
        // A format without a size cannot be laid out.
        EXPECT_FALSE(AcquireTransientTexture(frame.mLists, frame.mUpdateList, TextureRequest(-1, 4, 4), result));
        EXPECT_EQ(frame.mLists.mLists[eGFXTransient_Texture].GetCount(), 1);
        GFXTransientPools::ReturnFrameListsAfter(frame.mLists, 1);
    }
    EXPECT_EQ(GFXTransientPools::Get()->GetPooledCount(eGFXTransient_Texture), 1);
    DestroyGFXTransientPools();
    EXPECT_EQ(GFXTransientPools::Get(), nullptr);
}

TEST_F(GFXTransientPoolsTest, DestroyingThePoolsDropsTheirReferences)
{
    QXGFXBuffer* buffer = nullptr;
    {
        PoolTestFrame frame(1);
        buffer = AcquireForFrame(frame, TransientRequest(eTransientBuffer_CPUFills, 4, 4));
        buffer->ModifyRefCount(1);
        EXPECT_EQ(buffer->GetRefCount(), 2);
        GFXTransientPools::ReturnFrameListsAfter(frame.mLists, 1);
    }
    EXPECT_EQ(buffer->GetRefCount(), 2);
    DestroyGFXTransientPools();
    EXPECT_EQ(GFXTransientPools::Get(), nullptr);
    EXPECT_EQ(buffer->GetRefCount(), 1);
    buffer->ModifyRefCount(-1);
}

TEST_F(GFXTransientPoolsTest, FrameListsLeftOverWithoutPoolsAreReleased)
{
    PoolTestFrame frame(1);
    QXGFXBuffer* buffer = AcquireForFrame(frame, TransientRequest(eTransientBuffer_CPUFills, 4, 4));
    buffer->ModifyRefCount(1);
    DestroyGFXTransientPools();
    GFXTransientPools::ReturnFrameListsAfter(frame.mLists, 2);
    EXPECT_TRUE(frame.mLists.mLists[eGFXTransient_Buffer].IsEmpty());
    EXPECT_EQ(buffer->GetRefCount(), 1);
    buffer->ModifyRefCount(-1);
}

TEST_F(GFXTransientPoolsTest, ComeAndGoWithTheGFXResourceManager)
{
    DynamicDrawData::Destroy();
    DestroyGFXTransientPools();
    ASSERT_TRUE(CreateGFXResourceManager());
    EXPECT_NE(GFXTransientPools::Get(), nullptr);
    EXPECT_TRUE(DynamicDrawData::Exists());
    DestroyGFXResourceManager();
    EXPECT_EQ(GFXTransientPools::Get(), nullptr);
    EXPECT_FALSE(DynamicDrawData::Exists());
}
} // namespace
