// Parameter buffer writes through a frame's upload list: the CPU copy, the platform buffer made from
// a whole block without queueing, partial writes queued and flushed first in, first out, direct
// buffers written at once, and a failed flush that leaves the rest queued.

#include "FrameTestSupport.h"
#include "render/ParameterBufferUploadList.h"
#include "render/config/RenderDevice.h"

namespace
{
class ParameterBufferUploadListTest : public GFXStartedContextFixture
{
};

TEST_F(ParameterBufferUploadListTest, AWholeBlockMakesThePlatformBufferWithoutQueueingAPartialWriteQueues)
{
    ASSERT_TRUE(RenderDevice::HasCapability(1)) << "the recording device binds uniform buffers by range";
    EXPECT_TRUE(ParameterBufferUploadList::UniformBuffersOnGPU());
    ParameterBufferUploadList list;
    Held<QXEffectParameterBuffer> whole(NewParameterBuffer(64, eEffectParameterBufferUsage_Flushed));
    const std::vector<uint8_t> block = BytePattern(256, 3);
    ASSERT_TRUE(list.Write(whole.get(), block.data(), 256, 0));
    ASSERT_NE(whole->mpPlatformBuffer, nullptr);
    EXPECT_EQ(list.GetCount(), 0) << "the block served as initial data";
    EXPECT_EQ(PlatformBytes(whole->mpPlatformBuffer), block);
    ASSERT_NE(whole->mpCPUCopy, nullptr) << "flushed buffers keep their CPU copy";
    EXPECT_EQ(std::memcmp(whole->mpCPUCopy, block.data(), 256), 0);

    Held<QXEffectParameterBuffer> partial(NewParameterBuffer(64, eEffectParameterBufferUsage_Flushed));
    const std::vector<uint8_t> part = BytePattern(16, 40);
    ASSERT_TRUE(list.Write(partial.get(), part.data(), 16, 32));
    ASSERT_NE(partial->mpPlatformBuffer, nullptr);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(partial->mFlags & QXEffectParameterBuffer::eFlag_Queued, QXEffectParameterBuffer::eFlag_Queued);
    // A second write to a queued buffer goes to its copy and waits for the same flush.
    ASSERT_TRUE(list.Write(partial.get(), part.data(), 16, 64));
    EXPECT_EQ(list.GetCount(), 1);

    ASSERT_TRUE(list.Flush());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(partial->mFlags & QXEffectParameterBuffer::eFlag_Queued, 0u);
    std::vector<uint8_t> expected(256, 0);
    std::copy(part.begin(), part.end(), expected.begin() + 32);
    std::copy(part.begin(), part.end(), expected.begin() + 64);
    const std::vector<uint8_t> device = PlatformBytes(partial->mpPlatformBuffer);
    ASSERT_EQ(device.size(), 256u);
    EXPECT_EQ(std::vector<uint8_t>(device.begin() + 32, device.begin() + 48), part);
    EXPECT_EQ(std::vector<uint8_t>(device.begin() + 64, device.begin() + 80), part);
}

TEST_F(ParameterBufferUploadListTest, AFlushedBufferWrittenAgainIsQueuedAgain)
{
    ParameterBufferUploadList list;
    Held<QXEffectParameterBuffer> buffer(NewParameterBuffer(64, eEffectParameterBufferUsage_Flushed));
    const std::vector<uint8_t> first = BytePattern(256, 1);
    const std::vector<uint8_t> second = BytePattern(256, 2);
    ASSERT_TRUE(list.Write(buffer.get(), first.data(), 256, 0));
    ASSERT_TRUE(list.Write(buffer.get(), second.data(), 256, 0));
    EXPECT_EQ(list.GetCount(), 1) << "the platform buffer exists: the new block waits for the flush";
    EXPECT_EQ(PlatformBytes(buffer->mpPlatformBuffer), first);
    ASSERT_TRUE(list.Flush());
    EXPECT_EQ(PlatformBytes(buffer->mpPlatformBuffer), second);
}

TEST_F(ParameterBufferUploadListTest, WritesAreClippedToTheBlockAndAWritePastItsEndWritesNothing)
{
    ParameterBufferUploadList list;
    Held<QXEffectParameterBuffer> buffer(NewParameterBuffer(4, eEffectParameterBufferUsage_Flushed));
    const std::vector<uint8_t> bytes = BytePattern(32, 1);
    ASSERT_TRUE(list.Write(buffer.get(), bytes.data(), 32, 8));
    EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(buffer->mpCPUCopy) + 8, bytes.data(), 8), 0);
    ASSERT_TRUE(list.Flush());
    // Past the end: nothing copied, nothing queued.
    EXPECT_TRUE(list.Write(buffer.get(), bytes.data(), 32, 64));
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ParameterBufferUploadListTest, DirectBuffersAreWrittenAtOnceAndFixedOnesOnlyFromTheWholeBlock)
{
    ParameterBufferUploadList list;
    Held<QXEffectParameterBuffer> direct(NewParameterBuffer(64, eEffectParameterBufferUsage_Direct));
    const std::vector<uint8_t> first = BytePattern(256, 1);
    ASSERT_TRUE(list.Write(direct.get(), first.data(), 256, 0));
    EXPECT_EQ(direct->mpCPUCopy, nullptr) << "no CPU copy where the GPU keeps the block";
    const std::vector<uint8_t> second = BytePattern(256, 9);
    ASSERT_TRUE(list.Write(direct.get(), second.data(), 256, 0));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(PlatformBytes(direct->mpPlatformBuffer), second);

    Held<QXEffectParameterBuffer> fixed(NewParameterBuffer(64, eEffectParameterBufferUsage_Fixed));
    EXPECT_FALSE(list.Write(fixed.get(), first.data(), 16, 0)) << "an immutable buffer needs its whole block";
    EXPECT_EQ(fixed->mpPlatformBuffer, nullptr);
    ASSERT_TRUE(list.Write(fixed.get(), first.data(), 256, 0));
    EXPECT_EQ(PlatformBytes(fixed->mpPlatformBuffer), first);
}

TEST_F(ParameterBufferUploadListTest, AFailedFlushLeavesThatBufferAndTheRestQueued)
{
    ParameterBufferUploadList list;
    Held<QXEffectParameterBuffer> a(NewParameterBuffer(64, eEffectParameterBufferUsage_Flushed));
    Held<QXEffectParameterBuffer> b(NewParameterBuffer(64, eEffectParameterBufferUsage_Flushed));
    const std::vector<uint8_t> bytes = BytePattern(16, 5);
    ASSERT_TRUE(list.Write(a.get(), bytes.data(), 16, 0));
    ASSERT_TRUE(list.Write(b.get(), bytes.data(), 16, 16));
    ASSERT_EQ(list.GetCount(), 2);

    d3d11rec::FailMaps(E_OUTOFMEMORY, 1);
    EXPECT_FALSE(list.Flush());
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetHead(), a.get()) << "first in, first out";
    EXPECT_TRUE(list.Flush());
    EXPECT_EQ(list.GetCount(), 0);
    const std::vector<uint8_t> device = PlatformBytes(b->mpPlatformBuffer);
    EXPECT_EQ(std::vector<uint8_t>(device.begin() + 16, device.begin() + 32), bytes);
    d3d11rec::ClearMessages();
}

TEST_F(ParameterBufferUploadListTest, AFlushFailingMidwayDropsTheWrittenBuffersAndKeepsTheRestInOrder)
{
    using Links = LinkedList<QXEffectParameterBuffer, 0>;
    ParameterBufferUploadList list;
    Held<QXEffectParameterBuffer> a(NewParameterBuffer(64, eEffectParameterBufferUsage_Flushed));
    Held<QXEffectParameterBuffer> b(NewParameterBuffer(64, eEffectParameterBufferUsage_Flushed));
    Held<QXEffectParameterBuffer> c(NewParameterBuffer(64, eEffectParameterBufferUsage_Flushed));
    const std::vector<uint8_t> bytes = BytePattern(16, 9);
    for (QXEffectParameterBuffer* buffer : {a.get(), b.get(), c.get()})
        ASSERT_TRUE(list.Write(buffer, bytes.data(), 16, 0));
    ASSERT_EQ(list.GetCount(), 3);

    // The second buffer's device object is out of reach for one flush: its write fails.
    ID3D11Buffer* kept = b->mpPlatformBuffer->mpBuffer;
    b->mpPlatformBuffer->mpBuffer = nullptr;
    EXPECT_FALSE(list.Flush());
    b->mpPlatformBuffer->mpBuffer = kept;
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetHead(), b.get());
    EXPECT_EQ(Links::Prev(b.get()), nullptr) << "the failed buffer heads the list";
    EXPECT_EQ(Links::Next(b.get()), c.get());
    EXPECT_EQ(Links::Prev(c.get()), b.get());
    EXPECT_EQ(Links::Next(c.get()), nullptr);
    EXPECT_EQ(a->mFlags & QXEffectParameterBuffer::eFlag_Queued, 0u);
    EXPECT_EQ(Links::Prev(a.get()), nullptr) << "a written buffer keeps no links into the list";
    EXPECT_EQ(Links::Next(a.get()), nullptr);
    const std::vector<uint8_t> written = PlatformBytes(a->mpPlatformBuffer);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + 16), bytes);

    // Written again, the dropped buffer joins the list behind the ones still queued.
    ASSERT_TRUE(list.Write(a.get(), bytes.data(), 16, 16));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(Links::Next(c.get()), a.get());
    EXPECT_TRUE(list.Flush());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHead(), nullptr);
    for (QXEffectParameterBuffer* buffer : {a.get(), b.get(), c.get()})
    {
        EXPECT_EQ(buffer->mFlags & QXEffectParameterBuffer::eFlag_Queued, 0u);
        EXPECT_EQ(Links::Next(buffer), nullptr);
        const std::vector<uint8_t> device = PlatformBytes(buffer->mpPlatformBuffer);
        EXPECT_EQ(std::vector<uint8_t>(device.begin(), device.begin() + 16), bytes);
    }
}

class ParameterBufferWithoutRangesTest : public GFXContextFixture
{
};

TEST_F(ParameterBufferWithoutRangesTest, WithoutRangeBindingOnlyTheCPUCopyIsWritten)
{
    D3D11_FEATURE_DATA_D3D11_OPTIONS options{};
    d3d11rec::SetOptions(options);
    ASSERT_NE(StartContext(), nullptr);
    ASSERT_FALSE(RenderDevice::HasCapability(1));
    ParameterBufferUploadList list;
    Held<QXEffectParameterBuffer> buffer(NewParameterBuffer(8, eEffectParameterBufferUsage_Direct));
    const std::vector<uint8_t> bytes = BytePattern(32, 2);
    ASSERT_TRUE(list.Write(buffer.get(), bytes.data(), 32, 0));
    EXPECT_EQ(buffer->mpPlatformBuffer, nullptr);
    ASSERT_NE(buffer->mpCPUCopy, nullptr);
    EXPECT_EQ(std::memcmp(buffer->mpCPUCopy, bytes.data(), 32), 0);
    EXPECT_EQ(list.GetCount(), 0);
}

// A frame's buffer updates ask the device once where uniform buffers live: without range binding
// every write of the frame keeps only its CPU copy, whatever the buffer's usage.
TEST_F(ParameterBufferWithoutRangesTest, AFramesBufferUpdatesWithoutRangeBindingWriteOnlyTheCPUCopies)
{
    D3D11_FEATURE_DATA_D3D11_OPTIONS options{};
    d3d11rec::SetOptions(options);
    ASSERT_NE(StartContext(), nullptr);
    ASSERT_FALSE(ParameterBufferUploadList::UniformBuffersOnGPU());
    Held<QXEffectParameterBuffer> direct(NewParameterBuffer(8, eEffectParameterBufferUsage_Direct));
    Held<QXEffectParameterBuffer> flushed(NewParameterBuffer(8, eEffectParameterBufferUsage_Flushed));
    const std::vector<uint8_t> first = BytePattern(32, 5);
    const std::vector<uint8_t> second = BytePattern(16, 9);
    TestFrame frame;
    std::memcpy(frame.list->UpdateBuffer(direct.get(), 0, 32, -1), first.data(), 32);
    std::memcpy(frame.list->UpdateBuffer(flushed.get(), 16, 16, -1), second.data(), 16);
    RenderFrameFailedMemory failed;
    ASSERT_EQ(frame.list->Apply(failed, eRenderFrameApply_Normal, 2, 0), eRenderFrameApply_Done);
    for (QXEffectParameterBuffer* buffer : {direct.get(), flushed.get()})
    {
        EXPECT_EQ(buffer->mpPlatformBuffer, nullptr);
        EXPECT_EQ(buffer->mFlags & QXEffectParameterBuffer::eFlag_Queued, 0u);
        ASSERT_NE(buffer->mpCPUCopy, nullptr);
    }
    EXPECT_EQ(std::memcmp(direct->mpCPUCopy, first.data(), 32), 0);
    EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(flushed->mpCPUCopy) + 16, second.data(), 16), 0);
}
} // namespace
