// The frame's uniform upload space: 64-word steps, chunks of at least 8192 words from the frame's
// transient parameter buffers, and chunks that come back to later frames.

#include <cstring>

#include "TransientFrameFixture.h"
#include "render/QXEffectParameterBuffer.h"

namespace
{
class UniformUploadSpaceTest : public TransientFrameFixture
{
};

TEST_F(UniformUploadSpaceTest, OneWordTakesSixtyFourWords)
{
    PoolTestFrame frame(1);
    UniformUploadSpace first;
    ASSERT_TRUE(frame.mUpdateList.AllocateUploadSpace(first, 1));
    ASSERT_NE(first.mpBuffer, nullptr);
    EXPECT_EQ(first.mOffset, 0u);
    EXPECT_EQ(first.mpBuffer->mSize, 8192u);
    UniformUploadSpace second;
    ASSERT_TRUE(frame.mUpdateList.AllocateUploadSpace(second, 64));
    EXPECT_EQ(second.mpBuffer, first.mpBuffer);
    EXPECT_EQ(second.mOffset, 64u);
    EXPECT_EQ(static_cast<unsigned char*>(second.mpWrite) - static_cast<unsigned char*>(first.mpWrite), 256);
    UniformUploadSpace third;
    ASSERT_TRUE(frame.mUpdateList.AllocateUploadSpace(third, 65));
    EXPECT_EQ(third.mOffset, 128u);
    EXPECT_EQ(frame.mUpdateList.GetUploadChunk().mUsed, 256u);
    // One chunk, written as one buffer update of the whole chunk.
    EXPECT_EQ(frame.mLists.mLists[eGFXTransient_ParameterBuffer].GetCount(), 1);
    EXPECT_EQ(frame.mUpdateList.GetBufferUpdates().GetCount(), 1);
    EXPECT_EQ(frame.mUpdateList.GetBufferUpdates().GetHead()->mSize, 8192u * 4);
}

TEST_F(UniformUploadSpaceTest, AChunkStartsZeroedWhateverTheFrameHeapHeld)
{
    PoolTestFrame frame(1);
    // Earlier work of the frame leaves its bytes in the heap, which a later chunk reuses.
    const int32_t bytes = 8192 * 4;
    void* earlier = frame.mHeap.Alloc(bytes, 16);
    ASSERT_NE(earlier, nullptr);
    std::memset(earlier, 0xAB, bytes);
    frame.mHeap.Reset();
    UniformUploadSpace region;
    ASSERT_TRUE(frame.mUpdateList.AllocateUploadSpace(region, 16));
    const auto* chunk = static_cast<const unsigned char*>(frame.mUpdateList.GetUploadChunk().mpBase);
    const uint32_t size = frame.mUpdateList.GetUploadChunk().mCapacity * 4;
    uint32_t nonZero = 0;
    for (uint32_t i = 0; i < size; ++i)
        nonZero += chunk[i] != 0;
    EXPECT_EQ(nonZero, 0u);
}

TEST_F(UniformUploadSpaceTest, ARequestThatDoesNotFitStartsAChunkOfItsOwnSize)
{
    PoolTestFrame frame(1);
    UniformUploadSpace filler;
    // The space is handed out in 64-word steps, so 128 words is the nearest to "100 left".
    ASSERT_TRUE(frame.mUpdateList.AllocateUploadSpace(filler, 8192 - 128));
    EXPECT_EQ(frame.mUpdateList.GetUploadChunk().mCapacity - frame.mUpdateList.GetUploadChunk().mUsed, 128u);
    UniformUploadSpace large;
    ASSERT_TRUE(frame.mUpdateList.AllocateUploadSpace(large, 10000));
    EXPECT_NE(large.mpBuffer, filler.mpBuffer);
    EXPECT_EQ(large.mOffset, 0u);
    EXPECT_EQ(large.mpBuffer->mSize, 10048u);
    EXPECT_EQ(frame.mUpdateList.GetUploadChunk().mUsed, 10048u);
    // The large chunk is full: the next request starts a chunk of the minimum size.
    UniformUploadSpace next;
    ASSERT_TRUE(frame.mUpdateList.AllocateUploadSpace(next, 1));
    EXPECT_EQ(next.mpBuffer->mSize, 8192u);
    EXPECT_EQ(frame.mLists.mLists[eGFXTransient_ParameterBuffer].GetCount(), 3);
}

TEST_F(UniformUploadSpaceTest, ChunksComeBackToLaterFrames)
{
    QXEffectParameterBuffer* chunk = nullptr;
    {
        PoolTestFrame frame(1);
        UniformUploadSpace region;
        ASSERT_TRUE(frame.mUpdateList.AllocateUploadSpace(region, 16));
        chunk = region.mpBuffer;
        GFXTransientPools::ReturnFrameListsAfter(frame.mLists, 3);
    }
    {
        PoolTestFrame frame(2);
        UniformUploadSpace region;
        ASSERT_TRUE(frame.mUpdateList.AllocateUploadSpace(region, 16));
        EXPECT_NE(region.mpBuffer, chunk);
    }
    PoolTestFrame frame(3);
    UniformUploadSpace region;
    ASSERT_TRUE(frame.mUpdateList.AllocateUploadSpace(region, 16));
    EXPECT_EQ(region.mpBuffer, chunk);
}

TEST_F(UniformUploadSpaceTest, ARequestTooLargeForThirtyTwoBitsIsRefused)
{
    PoolTestFrame frame(1);
    UniformUploadSpace region;
    EXPECT_FALSE(frame.mUpdateList.AllocateUploadSpace(region, 0xFFFFFFFFu));
    EXPECT_EQ(region.mpBuffer, nullptr);
    EXPECT_TRUE(frame.mLists.mLists[eGFXTransient_ParameterBuffer].IsEmpty());
}
} // namespace
