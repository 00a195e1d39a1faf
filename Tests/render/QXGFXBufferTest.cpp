// GPU buffers on the recording device: uploads that update in place or make the platform buffer
// again, the CPU copy, sizes, copies between buffers, and creation from a data stream through the
// mesh buffer creation job.

#include "GFXContextFixture.h"
#include "core/jobs/JobScheduler.h"
#include "core/memory/MainHeap.h"
#include "core/thread/EventPool.h"
#include "core/thread/ThreadContext.h"
#include "render/GFXPlatform.h"
#include "render/GPUMemoryStats.h"
#include "render/QXGFXBuffer.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include <cstring>
#include <thread>
#include <vector>

namespace
{
std::vector<uint8_t> Pattern(uint32_t size, uint8_t first)
{
    std::vector<uint8_t> bytes(size);
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

// A buffer the test holds one reference on; dropping it deletes the buffer (no resource manager).
struct HeldBuffer
{
    explicit HeldBuffer(QXGFXBuffer* buffer) : mpBuffer(buffer)
    {
        if (mpBuffer != nullptr)
            mpBuffer->ModifyRefCount(1);
    }
    ~HeldBuffer()
    {
        if (mpBuffer != nullptr)
            mpBuffer->ModifyRefCount(-1);
    }
    HeldBuffer(const HeldBuffer&) = delete;
    HeldBuffer& operator=(const HeldBuffer&) = delete;
    QXGFXBuffer* operator->() const { return mpBuffer; }
    QXGFXBuffer* mpBuffer;
};

std::vector<uint8_t> DeviceBytes(const QXGFXBuffer& buffer)
{
    return d3d11rec::ReadBack(buffer.GetPlatformBuffer()->mpBuffer, 0);
}

class QXGFXBufferTest : public GFXStartedContextFixture
{
};

TEST_F(QXGFXBufferTest, UploadUpdatesInPlaceUntilTheBufferIsTooSmall)
{
    HeldBuffer buffer(CreateVertexBuffer(4, 16, 1));
    ASSERT_NE(buffer.mpBuffer, nullptr);
    EXPECT_EQ(buffer->GetGPUSize(), 64u) << "count x stride before creation";
    const std::vector<uint8_t> first = Pattern(64, 1);
    ASSERT_TRUE(buffer->Upload(4, first.data()));
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::Buffer), 1u);
    EXPECT_EQ(buffer->GetGPUCount(), 4u);
    EXPECT_EQ(DeviceBytes(*buffer.mpBuffer), first);

    // Fewer elements: written into the buffer that exists.
    const std::vector<uint8_t> second = Pattern(48, 100);
    ASSERT_TRUE(buffer->Upload(3, second.data()));
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::Buffer), 1u);
    std::vector<uint8_t> expected = second;
    expected.insert(expected.end(), first.begin() + 48, first.end());
    EXPECT_EQ(DeviceBytes(*buffer.mpBuffer), expected);

    // More elements than the platform buffer holds: made again, even for dynamic usage.
    const std::vector<uint8_t> third = Pattern(80, 50);
    ASSERT_TRUE(buffer->Upload(5, third.data()));
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::Buffer), 2u);
    EXPECT_EQ(buffer->GetGPUCount(), 5u);
    EXPECT_EQ(buffer->GetGPUSize(), 80u);
    EXPECT_EQ(DeviceBytes(*buffer.mpBuffer), third);
    EXPECT_EQ(GetGPUMemoryStats().mTotal.load(), 80u);
    EXPECT_EQ(GetGPUMemoryStats().mCategory[eGPUMemory_DynamicMesh].load(), 80u);
}

TEST_F(QXGFXBufferTest, StaticAndDefaultUsageRecreateOnEveryUpload)
{
    for (const uint32_t usage : {0u, 4u})
    {
        SCOPED_TRACE(usage);
        const uint32_t before = CreatedCount(d3d11rec::ObjectKind::Buffer);
        HeldBuffer buffer(CreateGFXBufferWithStride(eGFXBufferUsage_Vertex, 4, 16, usage));
        const std::vector<uint8_t> bytes = Pattern(64, 3);
        ASSERT_TRUE(buffer->Upload(4, bytes.data()));
        ASSERT_TRUE(buffer->Upload(2, bytes.data()));
        EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::Buffer), before + 2);
        EXPECT_EQ(buffer->GetGPUSize(), 32u);
        EXPECT_EQ(buffer->GetPlatformBuffer()->mObject.mMemory.mCategory,
                  usage == 0 ? uint32_t(eGPUMemory_StaticMesh) : uint32_t(eGPUMemory_DynamicMesh));
    }
    EXPECT_EQ(GetGPUMemoryStats().mTotal.load(), 0u);
}

TEST_F(QXGFXBufferTest, NeedsNewBufferOnlyForStaticUsageOrMoreElements)
{
    struct Case
    {
        uint32_t usage;
        uint32_t gpuCount;
        uint32_t count;
        bool expected;
    };
    const Case cases[] = {
        {0, 10, 5, true}, {4, 10, 5, true},  {1, 10, 10, false}, {2, 10, 11, true},
        {3, 0, 0, false}, {5, 10, 5, false}, {6, 4, 8, true},    {7, 8, 4, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QXGFXBuffer::NeedsNewBuffer(c.usage, c.gpuCount, c.count), c.expected)
            << c.usage << " " << c.gpuCount << " " << c.count;
}

TEST_F(QXGFXBufferTest, UniformBufferSizeIsTheDeviceBuffers)
{
    HeldBuffer buffer(CreateGFXBufferWithStride(eGFXBufferUsage_Uniform, 1, 100, 2));
    EXPECT_EQ(buffer->GetGPUSize(), 100u);
    ASSERT_TRUE(buffer->Upload(1, nullptr));
    EXPECT_EQ(buffer->GetGPUSize(), 256u);
    EXPECT_EQ(GetGPUMemoryStats().mCategory[eGPUMemory_UniformBuffer].load(), 256u);
}

TEST_F(QXGFXBufferTest, IndexBufferTakesTheStrideOfItsFormat)
{
    HeldBuffer buffer(CreateIndexBuffer(6, eGFXPlatformFormat_F32x2, 4));
    EXPECT_EQ(buffer->mBufferUsage, static_cast<uint32_t>(eGFXBufferUsage_Index));
    EXPECT_EQ(buffer->mStride, 8u);
    EXPECT_EQ(buffer->GetGPUSize(), 48u);
}

TEST_F(QXGFXBufferTest, CPUCopyIsAlignedAndUploaded)
{
    HeldBuffer buffer(CreateVertexBuffer(3, 12, 1));
    EXPECT_TRUE(buffer->UploadCPUData()) << "nothing to upload";
    EXPECT_EQ(buffer->GetPlatformBuffer(), nullptr);
    auto* copy = static_cast<uint8_t*>(buffer->AllocateCPUData());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy) % 32, 0u);
    EXPECT_EQ(buffer->GetCPUDataCapacity(), 3u);
    const std::vector<uint8_t> bytes = Pattern(36, 20);
    std::memcpy(copy, bytes.data(), bytes.size());
    EXPECT_EQ(buffer->AllocateCPUData(), copy) << "a copy large enough is kept";
    ASSERT_TRUE(buffer->UploadCPUData());
    EXPECT_EQ(DeviceBytes(*buffer.mpBuffer), bytes);

    buffer->mCount = 5;
    ASSERT_NE(buffer->AllocateCPUData(), nullptr);
    EXPECT_EQ(buffer->GetCPUDataCapacity(), 5u);
}

TEST_F(QXGFXBufferTest, ATakenBlockBecomesTheCPUCopyAndIsUploaded)
{
    HeldBuffer buffer(CreateVertexBuffer(3, 12, 1));
    ASSERT_NE(buffer->AllocateCPUData(), nullptr);
    auto* block = static_cast<uint8_t*>(MainHeap::Alloc(36, 32));
    ASSERT_NE(block, nullptr);
    const std::vector<uint8_t> bytes = Pattern(36, 7);
    std::memcpy(block, bytes.data(), bytes.size());
    buffer->TakeCPUData(block); // the old copy is freed: the sanitiser run catches a leak
    EXPECT_EQ(buffer->GetCPUData(), block);
    EXPECT_EQ(buffer->GetCPUDataCapacity(), 3u);
    EXPECT_EQ(buffer->AllocateCPUData(), block) << "the taken block covers the count";
    buffer->TakeCPUData(block);
    EXPECT_EQ(buffer->GetCPUData(), block) << "taking its own copy again keeps it";
    ASSERT_TRUE(buffer->UploadCPUData());
    EXPECT_EQ(DeviceBytes(*buffer.mpBuffer), bytes);
    buffer->TakeCPUData(nullptr);
    EXPECT_EQ(buffer->GetCPUData(), nullptr);
    EXPECT_EQ(buffer->GetCPUDataCapacity(), 0u);
}

TEST_F(QXGFXBufferTest, CopyFromRaisesFencesAndCopiesTheBytes)
{
    HeldBuffer source(CreateVertexBuffer(4, 16, 0));
    HeldBuffer destination(CreateVertexBuffer(4, 16, 4));
    const std::vector<uint8_t> bytes = Pattern(64, 5);
    ASSERT_TRUE(source->Upload(4, bytes.data()));
    ASSERT_TRUE(destination->Upload(4, nullptr));
    destination->CopyFrom(*source.mpBuffer, 7);
    EXPECT_EQ(source->GetLastGPUFence(), 7u);
    EXPECT_EQ(destination->GetLastGPUFence(), 7u);
    EXPECT_EQ(DeviceBytes(*destination.mpBuffer), bytes);

    // Without a platform buffer on one side only the fences move.
    HeldBuffer empty(CreateVertexBuffer(4, 16, 4));
    d3d11rec::CallCursor cursor;
    empty->CopyFrom(*source.mpBuffer, 9);
    EXPECT_TRUE(CallNames(cursor).empty());
    EXPECT_EQ(source->GetLastGPUFence(), 9u);
    EXPECT_EQ(empty->GetLastGPUFence(), 9u);
}

TEST_F(QXGFXBufferTest, RefusedCreationCountsFailedBytes)
{
    TakeDeviceAllocFailures();
    HeldBuffer buffer(CreateGFXBufferWithStride(eGFXBufferUsage_Uniform, 1, 100, 2));
    d3d11rec::FailNthCreation(d3d11rec::ObjectKind::Buffer, 1);
    EXPECT_FALSE(buffer->Upload(1, nullptr));
    EXPECT_EQ(buffer->GetPlatformBuffer(), nullptr);
    EXPECT_EQ(TakeDeviceAllocFailures(), 256);
    EXPECT_EQ(GetGPUMemoryStats().mTotal.load(), 0u);
}

// The same with a job scheduler, for the creation jobs.
class QXGFXBufferThreadedTest : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        RegisterMainThread();
        ASSERT_TRUE(EventPool::Create());
        ASSERT_TRUE(JobScheduler::Create(2));
    }
    void TearDown() override
    {
        JobScheduler::Destroy();
        GFXStartedContextFixture::TearDown();
    }

    static size_t LiveBuffers()
    {
        size_t count = 0;
        for (const d3d11rec::CensusEntry& entry : d3d11rec::Census())
            count += entry.kind == d3d11rec::ObjectKind::Buffer ? 1 : 0;
        return count;
    }

    static Ptr<DataStream> StreamOver(std::vector<uint8_t>& bytes)
    {
        return CreateBufferStream(ResourceAddress(Symbol("buffer.bin"), ResourceAddress::eScheme_Memory), bytes.data(),
                                  bytes.size());
    }
};

TEST_F(QXGFXBufferThreadedTest, CreationJobMakesTheBufferFromItsStream)
{
    std::vector<uint8_t> bytes = Pattern(96, 11);
    HeldBuffer buffer(CreateVertexBuffer(8, 12, 0));
    buffer->mpDataStream = StreamOver(bytes);
    const JobHandleBase handle = buffer->CreateAsync();
    ASSERT_FALSE(handle.IsEmpty());
    EXPECT_EQ(buffer->GetRefCount(), 2) << "the job holds a reference";
    EXPECT_EQ(buffer->Wait(), eJobState_Success);
    EXPECT_TRUE(buffer->IsDone());
    ASSERT_NE(buffer->GetPlatformBuffer(), nullptr);
    EXPECT_EQ(DeviceBytes(*buffer.mpBuffer), bytes);
    EXPECT_FALSE(buffer->mpDataStream) << "the stream is dropped once the buffer exists";
    buffer->ReleaseJob();
    EXPECT_EQ(buffer->GetRefCount(), 1) << "the job's reference is dropped once it has completed";
}

TEST_F(QXGFXBufferThreadedTest, CreationJobOutcomes)
{
    // No stream: no read job, the creation fails.
    {
        HeldBuffer buffer(CreateVertexBuffer(8, 12, 0));
        buffer->CreateAsync();
        EXPECT_EQ(buffer->Wait(), eJobState_Failed);
        EXPECT_EQ(buffer->GetPlatformBuffer(), nullptr);
    }
    // A stream shorter than the contents: nothing uploaded, the stream kept.
    {
        std::vector<uint8_t> bytes = Pattern(50, 1);
        HeldBuffer buffer(CreateVertexBuffer(8, 12, 0));
        buffer->mpDataStream = StreamOver(bytes);
        buffer->CreateAsync();
        EXPECT_EQ(buffer->Wait(), eJobState_Failed);
        EXPECT_EQ(buffer->GetPlatformBuffer(), nullptr);
        EXPECT_TRUE(buffer->mpDataStream);
    }
    // The device refuses the buffer: out of memory.
    {
        std::vector<uint8_t> bytes = Pattern(96, 1);
        HeldBuffer buffer(CreateVertexBuffer(8, 12, 0));
        buffer->mpDataStream = StreamOver(bytes);
        d3d11rec::FailNthCreation(d3d11rec::ObjectKind::Buffer, 1);
        buffer->CreateAsync();
        EXPECT_EQ(buffer->Wait(), eJobState_OutOfMemory);
        EXPECT_EQ(buffer->GetPlatformBuffer(), nullptr);
        EXPECT_TRUE(buffer->mpDataStream);
        buffer->ReleaseJob();
        EXPECT_EQ(buffer->GetRefCount(), 1);
    }
    EXPECT_EQ(GetGPUMemoryStats().mTotal.load(), 0u);
}

TEST_F(QXGFXBufferThreadedTest, BufferReleasedDuringItsJobLivesUntilTheJobCompletes)
{
    std::vector<uint8_t> bytes = Pattern(96, 1);
    QXGFXBuffer* buffer = CreateVertexBuffer(8, 12, 0);
    buffer->ModifyRefCount(1);
    buffer->mpDataStream = StreamOver(bytes);
    JobHandleBase handle = buffer->CreateAsync();
    buffer->ModifyRefCount(-1); // the job's reference keeps it
    JobScheduler::Get()->Wait(handle);
    handle.Release();
    // The completion deletes the buffer; its platform buffer goes with it.
    while (LiveBuffers() != 0)
        std::this_thread::yield();
    EXPECT_EQ(GetGPUMemoryStats().mTotal.load(), 0u);
}

TEST_F(QXGFXBufferThreadedTest, LoadAsyncTakesTheDataBlockOfAMetaStream)
{
    const std::vector<uint8_t> contents = Pattern(48, 30);
    Ptr<DataStream> stored =
        CreateMemoryStream(ResourceAddress(Symbol("mesh.bin"), ResourceAddress::eScheme_Memory), nullptr);
    {
        MetaStream writer;
        ASSERT_TRUE(writer.Attach(stored, eMetaStreamMode_Write, MetaStreamParams()));
        writer.BeginBlock();
        writer.WriteData(contents.data(), static_cast<uint32_t>(contents.size()));
        writer.EndBlock();
        uint32_t after = 0xABCD;
        writer.SerializeUInt32(&after);
        ASSERT_NE(writer.Close(), 0u);
    }
    MetaStream reader;
    ASSERT_TRUE(reader.Attach(stored, eMetaStreamMode_Read, MetaStreamParams()));
    HeldBuffer buffer(CreateVertexBuffer(4, 12, 0));
    const JobHandleBase handle = buffer->LoadAsync(reader);
    ASSERT_FALSE(handle.IsEmpty());
    uint32_t after = 0;
    reader.SerializeUInt32(&after);
    EXPECT_EQ(after, 0xABCDu) << "the block is closed";
    EXPECT_EQ(buffer->Wait(), eJobState_Success);
    EXPECT_EQ(DeviceBytes(*buffer.mpBuffer), contents);

    // A block too small for the contents starts nothing.
    HeldBuffer larger(CreateVertexBuffer(5, 12, 0));
    MetaStream again;
    ASSERT_TRUE(again.Attach(stored, eMetaStreamMode_Read, MetaStreamParams()));
    EXPECT_TRUE(larger->LoadAsync(again).IsEmpty());
    EXPECT_EQ(larger->GetPlatformBuffer(), nullptr);
}

} // namespace
