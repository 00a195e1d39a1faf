// Steady frames that take transient buffers, uniform upload space and dynamic draw data make no
// general-heap allocation: everything comes from the pools and the frame's linear heap.

#include "TransientFrameFixture.h"
#include "os/PrivateHeap.h"
#include "render/QXGFXBuffer.h"

#include <cstring>
#include <memory>

namespace
{
// A frame slot as the render thread keeps it: its heap, transient lists and dynamic draw list are
// reused by every frame built in it.
struct SteadySlot
{
    LinearHeap mHeap{0x100000, -1, eMiscAlloc};
    GFXTransientFrameLists mLists;
    DynamicDrawList mDynamicDraws;
    RenderFrameUpdateList* mpUpdateList = nullptr;
};

class SteadyFrameTest : public TransientFrameFixture
{
protected:
    // One frame's work: what a pass with dynamic geometry, per-draw uniforms and a scratch buffer
    // records. False when anything could not be had.
    static bool BuildFrame(SteadySlot& slot, int32_t number)
    {
        slot.mHeap.Reset();
        slot.mpUpdateList =
            slot.mHeap.New<RenderFrameUpdateList>(alignof(RenderFrameUpdateList), &slot.mHeap, &slot.mLists, number, 0);
        if (slot.mpUpdateList == nullptr)
            return false;
        RenderFrameUpdateList& updateList = *slot.mpUpdateList;
        DynamicDrawResult draw;
        if (!DynamicDrawData::AllocateWithPreset(slot.mDynamicDraws, updateList, draw, 11, 300,
                                                 eDynamicDrawIndex_None) ||
            draw.mpVertexData == nullptr)
            return false;
        std::memset(draw.mpVertexData, 1, 300 * draw.mVertexStride);
        for (int32_t i = 0; i < 200; ++i)
        {
            UniformUploadSpace region;
            if (!updateList.AllocateUploadSpace(region, 64))
                return false;
            std::memset(region.mpWrite, i, 256);
        }
        TransientBufferRequest request;
        request.mMode = eTransientBuffer_CPUFills | eTransientBuffer_GPUFills;
        request.mBufferUsage = 8;
        request.mCount = 100;
        request.mStride = 12;
        TransientBufferResult scratch;
        return AcquireTransientBuffer(slot.mLists, updateList, request, scratch) && scratch.mpData != nullptr;
    }

    // Hands the frame's resources back as the render thread does once the frame is drawn.
    static void FinishFrame(SteadySlot& slot, int32_t number)
    {
        DynamicDrawData::ReturnBuffers(slot.mDynamicDraws);
        GFXTransientPools::ReturnFrameListsAfter(slot.mLists, number + 1);
    }
};

TEST_F(SteadyFrameTest, SteadyFramesMakeNoHeapAllocation)
{
    // Three frames in flight: a frame's resources come back while the next two are built.
    auto slots = std::make_unique<SteadySlot[]>(3);
    int32_t number = 2;
    for (int32_t warm = 0; warm < 9; ++warm, ++number)
    {
        SteadySlot& slot = slots[number % 3];
        if (warm >= 2)
            FinishFrame(slots[(number + 1) % 3], number - 2);
        ASSERT_TRUE(BuildFrame(slot, number));
    }
    const int32_t pooledBefore = DynamicDrawData::GetPooledCount();
    const int32_t buffersBefore = GFXTransientPools::Get()->GetPooledCount(eGFXTransient_Buffer);

    // From here on the next general-heap allocation fails: a frame that made one would fail, and
    // the failure would not be left for the probe at the end.
    os::PrivateHeapInjectFailures(1);
    bool built = true;
    for (int32_t steady = 0; steady < 9; ++steady, ++number)
    {
        FinishFrame(slots[(number + 1) % 3], number - 2);
        built = BuildFrame(slots[number % 3], number) && built;
    }
    void* probe = MainHeap::Alloc(16, 16);
    if (probe != nullptr)
        MainHeap::Free(probe);
    else
        os::PrivateHeapInjectFailures(0);
    EXPECT_TRUE(built);
    EXPECT_EQ(probe, nullptr) << "a steady frame allocated from the general heap";
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), pooledBefore);
    EXPECT_EQ(GFXTransientPools::Get()->GetPooledCount(eGFXTransient_Buffer), buffersBefore);
    for (int32_t i = 0; i < 3; ++i)
        FinishFrame(slots[i], number);
}
} // namespace
