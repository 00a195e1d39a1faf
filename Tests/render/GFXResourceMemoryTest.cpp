// GPU memory held by GPU resources through their deferred deletion: the bytes stay counted while a
// resource is pending and leave when the render thread's pass deletes it; after every operation
// the memory categories add up to the total; a creation the device refuses counts its bytes as
// failed GPU allocations and nothing in the statistics.

#include "GFXContextFixture.h"
#include "core/thread/ThreadContext.h"
#include "render/GFXResourceManager.h"
#include "render/GPUMemoryStats.h"
#include "render/QXGFXResource.h"
#include "render/d3d11/GFXPlatformBuffer.h"

namespace
{

// A GPU resource owning one device buffer, counted in the memory statistics as a platform buffer
// record is.
class BufferResource : public QXGFXResource
{
public:
    ~BufferResource() override
    {
        GPUMemoryStats::RemoveRecord(GetGPUMemoryStats(), mRecord);
        ReleaseTestObject(mpBuffer);
    }

    bool Create(uint32_t bytes, uint32_t bufferUsage)
    {
        const uint32_t bind =
            (bufferUsage & eGFXBufferUsage_Uniform) != 0 ? D3D11_BIND_CONSTANT_BUFFER : D3D11_BIND_VERTEX_BUFFER;
        D3D11_BUFFER_DESC desc{bytes, D3D11_USAGE_DEFAULT, bind, 0, 0, 0};
        if (GetGFXPlatformContext()->mpDevice->CreateBuffer(&desc, nullptr, &mpBuffer) < 0)
        {
            AddDeviceAllocFailure(static_cast<int32_t>(bytes));
            return false;
        }
        GFXPlatformBufferDesc record;
        record.mBufferUsage = bufferUsage;
        record.mSize = bytes;
        GPUMemoryStats::SetBufferRecord(GetGPUMemoryStats(), mRecord, record);
        return true;
    }

private:
    ID3D11Buffer* mpBuffer = nullptr;
    GPUMemoryRecord mRecord;
};

class GFXResourceMemoryTest : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        ASSERT_TRUE(CreateGFXResourceManager());
        TakeDeviceAllocFailures();
    }

    void TearDown() override
    {
        d3d11rec::CompleteQueriesUpTo(0xFFFFFFFFu); // the context's end waits for every fence
        DestroyGFXResourceManager();
        GFXStartedContextFixture::TearDown();
    }

    static uint64_t CategorySum()
    {
        uint64_t sum = 0;
        for (const std::atomic<uint64_t>& category : GetGPUMemoryStats().mCategory)
            sum += category.load();
        return sum;
    }

    // The total, checked against the sum of the categories.
    static uint64_t CheckedTotal(const char* after)
    {
        const uint64_t total = GetGPUMemoryStats().mTotal.load();
        EXPECT_EQ(CategorySum(), total) << "after " << after;
        return total;
    }
};

TEST_F(GFXResourceMemoryTest, BytesLeaveWhenThePassDeletesAndCategoriesAlwaysAddUp)
{
    d3d11rec::SetFenceMode(d3d11rec::FenceMode::Manual);
    auto* vertices = new BufferResource;
    auto* uniforms = new BufferResource;
    ASSERT_TRUE(vertices->Create(1000, eGFXBufferUsage_Vertex));
    ASSERT_TRUE(uniforms->Create(256, eGFXBufferUsage_Uniform));
    vertices->ModifyRefCount(1);
    uniforms->ModifyRefCount(1);
    EXPECT_EQ(CheckedTotal("creation"), 1256u);
    EXPECT_EQ(GetGPUMemoryStats().mCategory[eGPUMemory_StaticMesh].load(), 1000u);
    EXPECT_EQ(GetGPUMemoryStats().mCategory[eGPUMemory_UniformBuffer].load(), 256u);

    // Both used by the frame recorded with fence 1 (the second frame, query 2).
    for (int frame = 0; frame < 2; ++frame)
    {
        BeginFrameRecording();
        vertices->SetLastGPUFence(GetGPUFrameFence());
        EndFrameRecording();
    }
    uniforms->SetLastGPUFence(1);
    vertices->ModifyRefCount(-1);
    uniforms->ModifyRefCount(-1);
    EXPECT_EQ(CheckedTotal("release"), 1256u) << "pending resources still hold their memory";

    GFXResourceManager::Get()->ProcessPendingDeletes(10, GetCompletedGPUFence(true));
    EXPECT_EQ(CheckedTotal("a pass before the GPU is done"), 1256u);
    d3d11rec::CompleteQueriesUpTo(2);
    GFXResourceManager::Get()->ProcessPendingDeletes(10, GetCompletedGPUFence(true));
    EXPECT_EQ(CheckedTotal("the pass after the fence"), 0u);
    EXPECT_EQ(GFXResourceManager::Get()->GetPendingCount(), 0);
}

TEST_F(GFXResourceMemoryTest, RefusedCreationCountsFailedBytesOnly)
{
    auto* kept = new BufferResource;
    ASSERT_TRUE(kept->Create(512, eGFXBufferUsage_Vertex));
    kept->ModifyRefCount(1);
    d3d11rec::FailNthCreation(d3d11rec::ObjectKind::Buffer, 1);
    auto* refused = new BufferResource;
    EXPECT_FALSE(refused->Create(4096, eGFXBufferUsage_Vertex));
    EXPECT_EQ(CheckedTotal("a refused creation"), 512u);
    EXPECT_EQ(TakeDeviceAllocFailures(), 4096);
    refused->ModifyRefCount(1);
    refused->ModifyRefCount(-1);
    kept->ModifyRefCount(-1);
    GFXResourceManager::Get()->DeleteAllPending();
    EXPECT_EQ(CheckedTotal("deleting both"), 0u);
    EXPECT_EQ(TakeDeviceAllocFailures(), 0);
}

} // namespace
