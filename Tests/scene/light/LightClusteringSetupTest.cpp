// The frame's side of CPU light clustering: lights copied onto the frame heap, a job per view on the
// scheduler that the frame waits for, and the views' slice mapping blocks.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/jobs/JobScheduler.h"
#include "core/memory/LinearHeap.h"
#include "core/memory/MainHeap.h"
#include "core/thread/EventPool.h"
#include "core/thread/ThreadContext.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/EffectParameterTypes.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightClusteringSetup.h"

namespace
{

class LightClusteringSetupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterMainThread();
        BuildEffectParameterTables();
        ASSERT_TRUE(EventPool::Create());
        ASSERT_TRUE(JobScheduler::Create(1));
    }
    void TearDown() override { JobScheduler::Destroy(); }
};

LightClusteringViewSetup MakeView(uint32_t index, std::vector<uint32_t>& words)
{
    LightClusteringViewSetup setup;
    setup.mView.mWidth = 320;
    setup.mView.mHeight = 180;
    setup.mView.mFarDistance = 100.0f;
    setup.mView.mProjection.Perspective(1.0471976f, 320.0f / 180.0f, 0.1f, 100.0f);
    setup.mViewIndex = index;
    const LightGridSize size = ComputeLightGridSize(320, 180);
    words.assign(size_t(size.mTilesX) * size.mTilesY * size.mSlices * 2, 0xFFFFFFFFu);
    setup.mGrid.mpData = reinterpret_cast<uint8_t*>(words.data());
    setup.mGrid.mRowPitch = size.mTilesX * 8;
    setup.mGrid.mSlicePitch = setup.mGrid.mRowPitch * size.mTilesY;
    return setup;
}

} // namespace

TEST_F(LightClusteringSetupTest, EachViewGetsItsJobItsWaitAndItsMapping)
{
    LinearHeap heap(0x10000, -1, eMiscAlloc);
    RenderFrameUpdateList updates(&heap, nullptr, 2, 0);
    std::vector<FrameLightRecord> lights(2);
    for (uint32_t i = 0; i < 2; ++i)
    {
        lights[i].mLight.mType = eLightEnvType_Point;
        lights[i].mLight.mPosition = Vector3(0.0f, 0.0f, -20.0f);
        lights[i].mLight.mRadius = 3.0f;
        lights[i].mClusterSlot = i;
        lights[i].mViewMask = 1u << i;
    }
    std::vector<uint32_t> grid0, grid1;
    const LightClusteringViewSetup views[2] = {MakeView(0, grid0), MakeView(1, grid1)};
    LightClusteringViewResult results[2];
    ASSERT_TRUE(SetupLightClustering(heap, updates, lights.data(), 2, views, 2, results));
    // The caller's lights may change at once: the jobs read the frame's copy.
    lights[0].mViewMask = 0;
    lights[1].mClusterSlot = 40;

    EXPECT_EQ(updates.GetJobWaits().GetCount(), 2);
    for (const LightClusteringViewResult& result : results)
    {
        ASSERT_NE(result.mpJob, nullptr);
        JobScheduler::Get()->Wait(JobHandleBase(result.mpJob));
        EXPECT_EQ(result.mpJob->state.load(), eJobState_Success);
        EXPECT_EQ(result.mGridSize.mTilesX, 10u);
        EXPECT_EQ(result.mGridSize.mTilesY, 6u);
        ASSERT_NE(result.mpViewBlock, nullptr);
        EXPECT_EQ(result.mpViewBlock[0], ComputeLightGridDepthMapping(100.0f).mZScale);
        EXPECT_EQ(result.mpViewBlock[1], ComputeLightGridDepthMapping(100.0f).mZBias);
    }
    uint32_t bits0 = 0, bits1 = 0;
    for (size_t i = 0; i < grid0.size(); ++i)
    {
        bits0 |= grid0[i];
        bits1 |= grid1[i];
    }
    EXPECT_EQ(bits0, 0x1u) << "view 0 holds light 0 only, at its slot";
    EXPECT_EQ(bits1, 0x2u) << "view 1 holds light 1 only, at the slot it had when set up";
}

TEST(LightClusteringSetupNoSchedulerTest, WithoutSchedulerNothingIsSetUp)
{
    LinearHeap heap(0x10000, -1, eMiscAlloc);
    RenderFrameUpdateList updates(&heap, nullptr, 2, 0);
    std::vector<uint32_t> grid;
    const LightClusteringViewSetup view = MakeView(0, grid);
    LightClusteringViewResult result;
    EXPECT_FALSE(SetupLightClustering(heap, updates, nullptr, 0, &view, 1, &result));
    EXPECT_EQ(updates.GetJobWaits().GetCount(), 0);
}

TEST(LightClusteringSetupNoSchedulerTest, GpuClusteredViewsTakeTheMappingFromTheDepthParameters)
{
    float block[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    WriteGpuClusteredViewBlock(block);
    EXPECT_EQ(block[0], 1.0f);
    EXPECT_EQ(block[1], 0.0f);
    float parameters[2] = {};
    WriteLightDepthParameters(parameters, 100.0f);
    EXPECT_NEAR(parameters[0], 3.702051f, 1e-5f);
    EXPECT_NEAR(parameters[1], 16.0f, 1e-4f);
}
