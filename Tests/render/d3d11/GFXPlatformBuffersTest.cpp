// Platform buffers on the recording device: the Direct3D buffer and views a description makes,
// writes by resource usage (the map type each takes), reads back, copies, the memory they count
// and the releases of platform object records.

#include "../GFXContextFixture.h"
#include "core/thread/ThreadContext.h"
#include "render/GFXPlatform.h"
#include "render/GFXVertexFormats.h"
#include "render/GPUMemoryStats.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/GFXPlatformBuffers.h"
#include "render/d3d11/GFXPlatformProgram.h"
#include "render/d3d11/GFXPlatformShaders.h"

#include <cstring>
#include <vector>

namespace
{
class GFXPlatformBuffersTest : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        TakeDeviceAllocFailures();
    }

    void TearDown() override
    {
        for (GFXPlatformBuffer* buffer : mBuffers)
            DeletePlatformBuffer(buffer);
        mBuffers.clear();
        EXPECT_EQ(CheckedTotal("deleting every buffer"), 0u);
        GFXStartedContextFixture::TearDown();
    }

    static GFXPlatformBufferDesc Desc(uint32_t bufferUsage, uint32_t resourceUsage, uint32_t size, uint32_t stride,
                                      const void* data = nullptr, uint32_t format = 0)
    {
        GFXPlatformBufferDesc desc;
        desc.mBufferUsage = bufferUsage;
        desc.mResourceUsage = resourceUsage;
        desc.mSize = size;
        desc.mStride = stride;
        desc.mpInitialData = data;
        desc.mBufferFormat = format;
        return desc;
    }

    GFXPlatformBuffer* Make(const GFXPlatformBufferDesc& desc)
    {
        GFXPlatformBuffer* buffer = CreatePlatformBuffer(desc);
        if (buffer != nullptr)
            mBuffers.push_back(buffer);
        return buffer;
    }

    // Deletes a buffer this fixture made.
    void Delete(GFXPlatformBuffer* buffer)
    {
        std::erase(mBuffers, buffer);
        DeletePlatformBuffer(buffer);
    }

    static D3D11_BUFFER_DESC DeviceDesc(const GFXPlatformBuffer* buffer)
    {
        D3D11_BUFFER_DESC desc{};
        buffer->mpBuffer->GetDesc(&desc);
        return desc;
    }

    static uint64_t CheckedTotal(const char* after)
    {
        const GPUMemoryStats& stats = GetGPUMemoryStats();
        uint64_t sum = 0;
        for (const std::atomic<uint64_t>& category : stats.mCategory)
            sum += category.load();
        EXPECT_EQ(sum, stats.mTotal.load()) << "after " << after;
        return stats.mTotal.load();
    }

    // The map types of the Map calls logged since the cursor was made or last read.
    static std::vector<uint64_t> MapTypes(d3d11rec::CallCursor& cursor)
    {
        std::vector<uint64_t> types;
        for (const d3d11rec::CallRecord& call : cursor.Take())
            if (std::strcmp(call.name, "Map") == 0)
                types.push_back(call.arguments[2]);
        return types;
    }

    static std::vector<uint8_t> Pattern(uint32_t size, uint8_t first)
    {
        std::vector<uint8_t> bytes(size);
        for (uint32_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(first + i);
        return bytes;
    }

    std::vector<GFXPlatformBuffer*> mBuffers;
};

TEST_F(GFXPlatformBuffersTest, DescriptionsGiveTheDeviceBufferAndViews)
{
    struct Case
    {
        const char* name;
        uint32_t bufferUsage;
        uint32_t resourceUsage;
        uint32_t size;
        uint32_t stride;
        uint32_t format;
        uint32_t byteWidth;
        UINT bindFlags;
        UINT miscFlags;
        UINT structureStride;
        DXGI_FORMAT viewFormat; // of the views, when the buffer has any
        UINT viewElements;
        uint32_t category;
    };
    const Case cases[] = {
        {"uniform of 100 bytes", eGFXBufferUsage_Uniform, 4, 100, 100, 0, 256, D3D11_BIND_CONSTANT_BUFFER, 0, 0,
         DXGI_FORMAT_UNKNOWN, 0, eGPUMemory_UniformBuffer},
        {"vertex of 6 bytes", eGFXBufferUsage_Vertex, 4, 6, 6, 0, 8, D3D11_BIND_VERTEX_BUFFER, 0, 0,
         DXGI_FORMAT_UNKNOWN, 0, eGPUMemory_DynamicMesh},
        {"index of 12 bytes", eGFXBufferUsage_Index, 4, 12, 2, 0, 12, D3D11_BIND_INDEX_BUFFER, 0, 0,
         DXGI_FORMAT_UNKNOWN, 0, eGPUMemory_DynamicMesh},
        {"raw of 40 bytes", eGFXBufferUsage_ShaderResource | eGFXBufferUsage_Raw, 4, 40, 1, 0, 40,
         D3D11_BIND_SHADER_RESOURCE, D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS, 0, DXGI_FORMAT_R32_TYPELESS, 10,
         eGPUMemory_GenericBuffer},
        {"structured, shader-writable", eGFXBufferUsage_ShaderResource | eGFXBufferUsage_UnorderedAccess, 1, 64, 16, 0,
         64, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 16,
         DXGI_FORMAT_UNKNOWN, 4, eGPUMemory_GenericBuffer},
        {"typed R32_FLOAT", eGFXBufferUsage_ShaderResource, 4, 64, 4, eGFXPlatformFormat_F32, 64,
         D3D11_BIND_SHADER_RESOURCE, 0, 0, DXGI_FORMAT_R32_FLOAT, 16, eGPUMemory_GenericBuffer},
        {"indirect arguments", eGFXBufferUsage_UnorderedAccess | eGFXBufferUsage_IndirectArguments, 4, 20, 4,
         eGFXPlatformFormat_F32, 20, D3D11_BIND_UNORDERED_ACCESS, D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS, 0,
         DXGI_FORMAT_R32_FLOAT, 5, eGPUMemory_GenericBuffer},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GFXPlatformBuffer* buffer = Make(Desc(c.bufferUsage, c.resourceUsage, c.size, c.stride, nullptr, c.format));
        ASSERT_NE(buffer, nullptr);
        const D3D11_BUFFER_DESC desc = DeviceDesc(buffer);
        EXPECT_EQ(desc.ByteWidth, c.byteWidth);
        EXPECT_EQ(desc.BindFlags, c.bindFlags);
        EXPECT_EQ(desc.MiscFlags, c.miscFlags);
        EXPECT_EQ(desc.StructureByteStride, c.structureStride);
        EXPECT_EQ(buffer->mObject.mKind, static_cast<uint32_t>(eGFXPlatformObject_Buffer));
        EXPECT_EQ(buffer->mBytesPerCopy, c.byteWidth);
        EXPECT_EQ(buffer->mCopyCount, 1u);
        EXPECT_EQ(buffer->mObject.mMemory.mSize, c.byteWidth);
        EXPECT_EQ(buffer->mObject.mMemory.mCategory, c.category);
        if ((c.bufferUsage & eGFXBufferUsage_ShaderResource) != 0)
        {
            ASSERT_NE(buffer->mpShaderResourceView[0], nullptr);
            D3D11_SHADER_RESOURCE_VIEW_DESC view{};
            buffer->mpShaderResourceView[0]->GetDesc(&view);
            EXPECT_EQ(view.Format, c.viewFormat);
            if ((c.bufferUsage & eGFXBufferUsage_Raw) != 0)
            {
                EXPECT_EQ(view.ViewDimension, D3D11_SRV_DIMENSION_BUFFEREX);
                EXPECT_EQ(view.BufferEx.NumElements, c.viewElements);
                EXPECT_EQ(view.BufferEx.Flags, static_cast<UINT>(D3D11_BUFFEREX_SRV_FLAG_RAW));
            }
            else
            {
                EXPECT_EQ(view.ViewDimension, D3D11_SRV_DIMENSION_BUFFER);
                EXPECT_EQ(view.Buffer.NumElements, c.viewElements);
            }
        }
        else
            EXPECT_EQ(buffer->mpShaderResourceView[0], nullptr);
        if ((c.bufferUsage & eGFXBufferUsage_UnorderedAccess) != 0)
        {
            ASSERT_NE(buffer->mpUnorderedAccessView[0], nullptr);
            D3D11_UNORDERED_ACCESS_VIEW_DESC view{};
            buffer->mpUnorderedAccessView[0]->GetDesc(&view);
            EXPECT_EQ(view.Format, c.viewFormat);
            EXPECT_EQ(view.Buffer.NumElements, c.viewElements);
        }
        else
            EXPECT_EQ(buffer->mpUnorderedAccessView[0], nullptr);
    }
    EXPECT_EQ(CheckedTotal("creating every case"), 256u + 8 + 12 + 40 + 64 + 64 + 20);
}

TEST_F(GFXPlatformBuffersTest, ResourceUsageGivesDeviceUsageAndCPUAccess)
{
    struct Case
    {
        uint32_t resourceUsage;
        uint32_t bufferUsage;
        D3D11_USAGE usage;
        UINT cpuAccess;
    };
    const Case cases[] = {
        {0, eGFXBufferUsage_Vertex, D3D11_USAGE_IMMUTABLE, 0},
        {1, eGFXBufferUsage_Vertex, D3D11_USAGE_DYNAMIC, D3D11_CPU_ACCESS_WRITE},
        {2, eGFXBufferUsage_Vertex, D3D11_USAGE_DYNAMIC, D3D11_CPU_ACCESS_WRITE},
        {3, eGFXBufferUsage_Vertex, D3D11_USAGE_DYNAMIC, D3D11_CPU_ACCESS_WRITE},
        {1, eGFXBufferUsage_ShaderResource, D3D11_USAGE_DEFAULT, 0},
        {3, eGFXBufferUsage_UnorderedAccess, D3D11_USAGE_DEFAULT, 0},
        {4, eGFXBufferUsage_Vertex, D3D11_USAGE_DEFAULT, 0},
        {5, 0, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE},
        {6, 0, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_WRITE},
        {7, eGFXBufferUsage_Vertex, D3D11_USAGE_DEFAULT, 0},
    };
    const std::vector<uint8_t> contents = Pattern(64, 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "resource usage " << c.resourceUsage << ", bind " << c.bufferUsage);
        GFXPlatformBuffer* buffer =
            Make(Desc(c.bufferUsage, c.resourceUsage, 64, 4, contents.data(), eGFXPlatformFormat_F32));
        ASSERT_NE(buffer, nullptr);
        const D3D11_BUFFER_DESC desc = DeviceDesc(buffer);
        EXPECT_EQ(desc.Usage, c.usage);
        EXPECT_EQ(desc.CPUAccessFlags, c.cpuAccess);
        EXPECT_EQ(buffer->mD3DUsage, static_cast<uint32_t>(c.usage));
        EXPECT_EQ(buffer->mResourceUsage, c.resourceUsage);
        EXPECT_EQ(d3d11rec::ReadBack(buffer->mpBuffer, 0), contents);
    }
}

TEST_F(GFXPlatformBuffersTest, ShortInitialDataIsPaddedWithZeros)
{
    const std::vector<uint8_t> contents = Pattern(100, 7);
    GFXPlatformBuffer* buffer = Make(Desc(eGFXBufferUsage_Uniform, 0, 100, 100, contents.data()));
    ASSERT_NE(buffer, nullptr);
    std::vector<uint8_t> expected = contents;
    expected.resize(256, 0);
    EXPECT_EQ(d3d11rec::ReadBack(buffer->mpBuffer, 0), expected);
}

TEST_F(GFXPlatformBuffersTest, WritesMapByResourceUsage)
{
    struct Case
    {
        const char* name;
        uint32_t resourceUsage;
        uint32_t bufferUsage;
        uint32_t offset;
        uint32_t size;
        std::vector<uint64_t> mapTypes; // none: written with UpdateSubresource1
    };
    const Case cases[] = {
        {"usage 1, whole", 1, eGFXBufferUsage_Vertex, 0, 64, {D3D11_MAP_WRITE_DISCARD}},
        {"usage 1, part", 1, eGFXBufferUsage_Vertex, 16, 8, {D3D11_MAP_WRITE_NO_OVERWRITE}},
        {"usage 2, part", 2, eGFXBufferUsage_Vertex, 16, 8, {D3D11_MAP_WRITE_DISCARD}},
        {"usage 3, whole", 3, eGFXBufferUsage_Vertex, 0, 64, {D3D11_MAP_WRITE_NO_OVERWRITE}},
        {"usage 5", 5, 0, 16, 8, {D3D11_MAP_WRITE}},
        {"usage 6", 6, 0, 16, 8, {D3D11_MAP_WRITE}},
        {"usage 4", 4, eGFXBufferUsage_Vertex, 16, 8, {}},
        {"usage 1 with a view", 1, eGFXBufferUsage_ShaderResource, 16, 8, {}},
    };
    const std::vector<uint8_t> before = Pattern(64, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GFXPlatformBuffer* buffer =
            Make(Desc(c.bufferUsage, c.resourceUsage, 64, 4, before.data(), eGFXPlatformFormat_F32));
        ASSERT_NE(buffer, nullptr);
        const std::vector<uint8_t> written = Pattern(c.size, 100);
        const uint32_t updates = d3d11rec::CallCount("UpdateSubresource1");
        d3d11rec::CallCursor cursor;
        ASSERT_TRUE(UpdatePlatformBuffer(buffer, {written.data(), c.size, c.offset}));
        EXPECT_EQ(MapTypes(cursor), c.mapTypes);
        EXPECT_EQ(d3d11rec::CallCount("UpdateSubresource1"), updates + (c.mapTypes.empty() ? 1 : 0));
        const std::vector<uint8_t> stored = d3d11rec::ReadBack(buffer->mpBuffer, 0);
        ASSERT_EQ(stored.size(), 64u);
        EXPECT_TRUE(std::equal(written.begin(), written.end(), stored.begin() + c.offset));
        // A discarded buffer holds only what was written; otherwise the rest is kept.
        const bool discarded = !c.mapTypes.empty() && c.mapTypes[0] == D3D11_MAP_WRITE_DISCARD;
        if (!discarded)
        {
            EXPECT_TRUE(std::equal(before.begin(), before.begin() + c.offset, stored.begin()));
            EXPECT_TRUE(
                std::equal(before.begin() + c.offset + c.size, before.end(), stored.begin() + c.offset + c.size));
        }
    }
    EXPECT_EQ(d3d11rec::GetCounters().refusedMaps, 0u);
}

TEST_F(GFXPlatformBuffersTest, WritesAreClippedToTheBuffer)
{
    const std::vector<uint8_t> before = Pattern(64, 0);
    GFXPlatformBuffer* buffer = Make(Desc(eGFXBufferUsage_Vertex, 4, 64, 4, before.data()));
    ASSERT_NE(buffer, nullptr);
    const std::vector<uint8_t> written = Pattern(32, 200);

    d3d11rec::CallCursor cursor;
    EXPECT_TRUE(UpdatePlatformBuffer(buffer, {written.data(), 32, 64}));
    EXPECT_TRUE(UpdatePlatformBuffer(buffer, {written.data(), 32, 1000}));
    EXPECT_TRUE(CallNames(cursor).empty()) << "a write past the end reaches no device call";
    EXPECT_EQ(d3d11rec::ReadBack(buffer->mpBuffer, 0), before);

    EXPECT_TRUE(UpdatePlatformBuffer(buffer, {written.data(), 32, 48}));
    std::vector<uint8_t> expected = before;
    std::copy(written.begin(), written.begin() + 16, expected.begin() + 48);
    EXPECT_EQ(d3d11rec::ReadBack(buffer->mpBuffer, 0), expected);
}

TEST_F(GFXPlatformBuffersTest, ImmutableBufferAndFailedMapWriteNothing)
{
    const std::vector<uint8_t> before = Pattern(64, 0);
    const std::vector<uint8_t> written = Pattern(64, 50);
    GFXPlatformBuffer* immutable = Make(Desc(eGFXBufferUsage_Vertex, 0, 64, 4, before.data()));
    GFXPlatformBuffer* dynamic = Make(Desc(eGFXBufferUsage_Vertex, 1, 64, 4, before.data()));
    ASSERT_NE(immutable, nullptr);
    ASSERT_NE(dynamic, nullptr);
    d3d11rec::CallCursor cursor;
    EXPECT_FALSE(UpdatePlatformBuffer(immutable, {written.data(), 64, 0}));
    EXPECT_TRUE(CallNames(cursor).empty());
    EXPECT_EQ(d3d11rec::ReadBack(immutable->mpBuffer, 0), before);

    d3d11rec::FailMaps(E_OUTOFMEMORY, 1);
    EXPECT_FALSE(UpdatePlatformBuffer(dynamic, {written.data(), 64, 0}));
    EXPECT_EQ(d3d11rec::ReadBack(dynamic->mpBuffer, 0), before);
    EXPECT_TRUE(UpdatePlatformBuffer(dynamic, {written.data(), 64, 0}));
    EXPECT_EQ(d3d11rec::ReadBack(dynamic->mpBuffer, 0), written);
}

TEST_F(GFXPlatformBuffersTest, DirectWriteMapOnDynamicBufferIsRefused)
{
    GFXPlatformBuffer* buffer = Make(Desc(eGFXBufferUsage_Vertex, 1, 64, 4));
    ASSERT_NE(buffer, nullptr);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    EXPECT_EQ(mpContext->mpContext->Map(buffer->mpBuffer, 0, D3D11_MAP_WRITE, 0, &mapped), E_INVALIDARG);
    EXPECT_EQ(mapped.pData, nullptr);
    EXPECT_EQ(d3d11rec::Messages().size(), 1u);
    EXPECT_EQ(d3d11rec::GetCounters().refusedMaps, 1u);
    d3d11rec::ClearMessages();
}

TEST_F(GFXPlatformBuffersTest, BufferWithSeveralCopiesWritesTheNextCopyEachFrame)
{
    // Three copies of 64 bytes side by side, as a ring made for per-frame data.
    GFXPlatformBuffer* ring = Make(Desc(eGFXBufferUsage_Vertex, 1, 192, 16));
    ASSERT_NE(ring, nullptr);
    ring->mBytesPerCopy = 64;
    ring->mCopyCount = 3;
    const std::vector<uint8_t> first = Pattern(16, 10);
    const std::vector<uint8_t> second = Pattern(16, 40);
    // One frame recorded first, so that the ring's last write (none, 0) differs from the frame's.
    BeginFrameRecording();
    EndFrameRecording();
    ASSERT_NE(mpContext->mFrameFence, 0u);

    BeginFrameRecording();
    d3d11rec::CallCursor cursor;
    ASSERT_TRUE(UpdatePlatformBuffer(ring, {first.data(), 16, 8}));
    ASSERT_TRUE(UpdatePlatformBuffer(ring, {second.data(), 16, 32}));
    EXPECT_EQ(MapTypes(cursor), (std::vector<uint64_t>{D3D11_MAP_WRITE_NO_OVERWRITE, D3D11_MAP_WRITE_NO_OVERWRITE}));
    EXPECT_EQ(ring->mCopyIndex, 1u) << "both writes of a frame go to one copy";
    const uint32_t frameFence = mpContext->mFrameFence;
    EXPECT_EQ(ring->mCopyFence[1], frameFence);
    EndFrameRecording();

    BeginFrameRecording();
    ASSERT_TRUE(UpdatePlatformBuffer(ring, {second.data(), 16, 0}));
    EXPECT_EQ(ring->mCopyIndex, 2u);
    EXPECT_EQ(ring->mCopyFence[2], frameFence + 1);
    EndFrameRecording();

    const std::vector<uint8_t> stored = d3d11rec::ReadBack(ring->mpBuffer, 0);
    ASSERT_EQ(stored.size(), 192u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), stored.begin() + 64 + 8));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), stored.begin() + 64 + 32));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), stored.begin() + 128));

    // Reads take the current copy too.
    std::vector<uint8_t> read(16, 0);
    GFXPlatformBuffer* staging = Make(Desc(0, 5, 192, 16, stored.data()));
    ASSERT_NE(staging, nullptr);
    staging->mBytesPerCopy = 64;
    staging->mCopyCount = 3;
    staging->mCopyIndex = 2;
    EXPECT_TRUE(ReadBackBuffer(read.data(), 16, staging));
    EXPECT_EQ(read, second);
}

TEST_F(GFXPlatformBuffersTest, ReadsBackTheCurrentCopy)
{
    const std::vector<uint8_t> contents = Pattern(64, 3);
    GFXPlatformBuffer* staging = Make(Desc(0, 5, 64, 4, contents.data()));
    ASSERT_NE(staging, nullptr);
    std::vector<uint8_t> read(64, 0xEE);
    EXPECT_TRUE(ReadBackBuffer(read.data(), 64, staging));
    EXPECT_EQ(read, contents);

    std::vector<uint8_t> part(8, 0xEE);
    GFXPlatformBufferRead request{&CopyMappedBytes, part.data(), 8, 56};
    EXPECT_TRUE(MapBufferRead(staging, request));
    EXPECT_TRUE(std::equal(part.begin(), part.end(), contents.begin() + 56));

    request.mOffset = 60;
    d3d11rec::CallCursor cursor;
    EXPECT_FALSE(MapBufferRead(staging, request)) << "a read past the copy's end";
    EXPECT_TRUE(CallNames(cursor).empty());

    d3d11rec::FailMaps(E_OUTOFMEMORY, 1);
    EXPECT_FALSE(ReadBackBuffer(read.data(), 64, staging));
}

TEST_F(GFXPlatformBuffersTest, CopiesOneBufferIntoAnother)
{
    const std::vector<uint8_t> contents = Pattern(64, 9);
    GFXPlatformBuffer* source = Make(Desc(eGFXBufferUsage_Vertex, 0, 64, 4, contents.data()));
    GFXPlatformBuffer* destination = Make(Desc(eGFXBufferUsage_Vertex, 4, 64, 4));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(destination, nullptr);
    CopyPlatformBuffer(destination, source);
    EXPECT_EQ(d3d11rec::ReadBack(destination->mpBuffer, 0), contents);
    CopyPlatformBuffer(destination, nullptr);
    CopyPlatformBuffer(nullptr, source);
}

TEST_F(GFXPlatformBuffersTest, CategoriesAddUpAndFailuresCountFailedBytes)
{
    GFXPlatformBuffer* uniform = Make(Desc(eGFXBufferUsage_Uniform, 1, 100, 100));
    EXPECT_EQ(CheckedTotal("a uniform buffer"), 256u);
    GFXPlatformBuffer* mesh = Make(Desc(eGFXBufferUsage_Vertex, 4, 96, 12));
    EXPECT_EQ(CheckedTotal("a mesh buffer"), 256u + 96);
    const std::vector<uint8_t> written = Pattern(96, 1);
    EXPECT_TRUE(UpdatePlatformBuffer(mesh, {written.data(), 96, 0}));
    EXPECT_EQ(CheckedTotal("a write"), 256u + 96);
    ASSERT_NE(uniform, nullptr);
    ASSERT_NE(mesh, nullptr);

    d3d11rec::FailNthCreation(d3d11rec::ObjectKind::Buffer, 1);
    EXPECT_EQ(Make(Desc(eGFXBufferUsage_Uniform, 1, 100, 100)), nullptr);
    EXPECT_EQ(CheckedTotal("a refused buffer"), 256u + 96);
    EXPECT_EQ(TakeDeviceAllocFailures(), 256);

    // A refused view leaves no buffer behind and is not a failed allocation.
    const uint32_t buffersBefore = CreatedCount(d3d11rec::ObjectKind::Buffer);
    d3d11rec::FailNthCreation(d3d11rec::ObjectKind::ShaderResourceView, 1);
    EXPECT_EQ(Make(Desc(eGFXBufferUsage_ShaderResource | eGFXBufferUsage_Raw, 4, 40, 4)), nullptr);
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::Buffer), buffersBefore + 1);
    EXPECT_EQ(CheckedTotal("a refused view"), 256u + 96);
    EXPECT_EQ(TakeDeviceAllocFailures(), 0);

    Delete(uniform);
    EXPECT_EQ(CheckedTotal("deleting the uniform buffer"), 96u);
    EXPECT_EQ(GetGPUMemoryStats().mCategory[eGPUMemory_DynamicMesh].load(), 96u);
}

TEST_F(GFXPlatformBuffersTest, EmptyBufferIsRefusedBeforeTheDevice)
{
    d3d11rec::CallCursor cursor;
    EXPECT_EQ(Make(Desc(eGFXBufferUsage_Vertex, 4, 0, 4)), nullptr);
    EXPECT_EQ(Make(Desc(eGFXBufferUsage_ShaderResource | eGFXBufferUsage_Raw, 4, 2, 1)), nullptr)
        << "a raw view of no whole word";
    EXPECT_TRUE(CallNames(cursor).empty());
    EXPECT_EQ(TakeDeviceAllocFailures(), 0);
}

TEST_F(GFXPlatformBuffersTest, ReleasePlatformObjectDispatchesOnTheKind)
{
    GFXPlatformBuffer* buffer = CreatePlatformBuffer(Desc(eGFXBufferUsage_ShaderResource, 4, 64, 4, nullptr, 1));
    ASSERT_NE(buffer, nullptr);
    const size_t liveWithBuffer = d3d11rec::Census().size();
    ReleasePlatformObject(&buffer->mObject);
    EXPECT_EQ(d3d11rec::Census().size(), liveWithBuffer - 2) << "the buffer and its view";
    EXPECT_EQ(CheckedTotal("releasing a buffer record"), 0u);

    GFXPlatformProgram* program = CreatePlatformProgram(nullptr, nullptr, nullptr);
    ASSERT_NE(program, nullptr);
    ReleasePlatformObject(&program->mObject);

    GFXPlatformObject unknown{7, {}};
    ReleasePlatformObject(&unknown);
    ReleasePlatformObject(nullptr);
    EXPECT_EQ(GetPlatformObjectBytes(nullptr), 0u);
}

} // namespace
