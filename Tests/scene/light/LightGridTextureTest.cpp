// The CPU clustering's grid as the frame's dynamic 3D texture: the frame's upload block is the job's
// grid (tilesX x tilesY x 16 cells of two 32-bit integers), the texture receives it once the frame
// has waited for the job, and the view's lighting reads it as "Sampler_sLightGrid" beside its slice
// mapping in "BufferLightEnvView".

#include "render/frame/FrameGraphFixture.h"

#include "core/jobs/JobScheduler.h"
#include "core/thread/EventPool.h"
#include "render/GFXTransientPools.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterNames.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightClusteringSetup.h"

#include <cstring>
#include <memory>
#include <vector>

namespace light_grid_texture_test
{
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 360;

class LightGridTextureTest : public FrameGraphFixture
{
protected:
    void SetUp() override
    {
        FrameGraphFixture::SetUp();
        ASSERT_TRUE(EventPool::Create());
        mbOwnScheduler = JobScheduler::Get() == nullptr && JobScheduler::Create(1);
        ASSERT_TRUE(CreateGFXTransientPools());
        mpFrame = std::make_unique<RenderFrameGraph>(mHeap, kFrame, &mUpdates);
        mpRecord = mpFrame->AddEmptySceneRecord();
        mpView = mpFrame->AddView(*mpRecord, RenderViewParams{});

        FrameLightRecord& light = mLights.emplace_back();
        light.mLight.mType = eLightEnvType_Point;
        light.mLight.mPosition = Vector3(0.0f, 0.0f, -20.0f);
        light.mLight.mRadius = 3.0f;
        light.mClusterSlot = 5;
        light.mViewMask = 1;
    }
    void TearDown() override
    {
        // The job waits hold the jobs, which the heap destroys.
        RenderFrameFailedMemory failed;
        mUpdates.Apply(failed, eRenderFrameApply_Force, kFrame, 1);
        mpFrame.reset();
        GFXTransientPools::ReturnFrameLists(mLists);
        DestroyGFXTransientPools();
        if (mbOwnScheduler)
            JobScheduler::Destroy();
        FrameGraphFixture::TearDown();
    }

    LightClusteringViewSetup ViewSetup() const
    {
        LightClusteringViewSetup setup;
        setup.mView.mWidth = kWidth;
        setup.mView.mHeight = kHeight;
        setup.mView.mFarDistance = 100.0f;
        setup.mView.mProjection.Perspective(1.0471976f, float(kWidth) / float(kHeight), 0.1f, 100.0f);
        setup.mpRenderView = mpView;
        return setup;
    }

    GFXTransientFrameLists mLists;
    RenderFrameUpdateList mUpdates{&mHeap, &mLists, kFrame, 0};
    std::unique_ptr<RenderFrameGraph> mpFrame;
    RenderView* mpView = nullptr;
    std::vector<FrameLightRecord> mLights;
    bool mbOwnScheduler = false;
};

const EffectParameterGroup* GroupOf(const DrawParameters& parameters, int32_t type, int32_t& index)
{
    for (const DrawParameters* node = &parameters; node != nullptr; node = node->mpNext)
        if (node->mpGroup != nullptr && (index = node->mpGroup->FindIndex(type)) >= 0)
            return node->mpGroup;
    return nullptr;
}

TEST_F(LightGridTextureTest, TheJobFillsTheFramesGridTextureWhichTheViewReads)
{
    RenderPass* before = mpView->AddPass(RenderPassParams(5), mTargets);
    ASSERT_NE(before, nullptr);
    const LightClusteringViewSetup setup = ViewSetup();
    LightClusteringViewResult result;
    ASSERT_TRUE(SetupLightClustering(mHeap, mUpdates, mLights.data(), 1, &setup, 1, &result));
    ASSERT_NE(result.mpGridTexture, nullptr);
    EXPECT_EQ(result.mGridSize.mTilesX, 20u);
    EXPECT_EQ(result.mGridSize.mTilesY, 12u);

    // The frame uploads the whole grid: one 3D surface of two 32-bit unsigned integers per cell.
    const RenderFrameUpdateList::TextureUpload* upload = mUpdates.GetTextureUploads().GetHead();
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->mpTexture, result.mpGridTexture);
    EXPECT_EQ(upload->mWidth, 20u);
    EXPECT_EQ(upload->mHeight, 12u);
    EXPECT_EQ(upload->mLayout.mSlices, 16u);
    EXPECT_EQ(upload->mLayout.mSurfaceFormat, 12);
    EXPECT_EQ(mUpdates.GetJobWaits().GetCount(), 1);

    // The view and the pass it had both read the grid and the mapping.
    for (const DrawParameters* parameters : {&mpView->mParameters, &before->mParameters})
    {
        int32_t index = -1;
        const EffectParameterGroup* grid = GroupOf(*parameters, FindEffectParameterType("Sampler_sLightGrid"), index);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetBinding(index), eEffectBinding_Texture);
        EXPECT_EQ(GetSlotPointer<QXTexture>(grid->GetSlot(index), 1), result.mpGridTexture);
        EXPECT_NE(GroupOf(*parameters, FindEffectParameterType("BufferLightEnvView"), index), nullptr);
    }
    ASSERT_NE(result.mpViewBlock, nullptr);
    EXPECT_EQ(result.mpViewBlock[0], result.mMapping.mZScale);
    EXPECT_EQ(result.mpViewBlock[1], result.mMapping.mZBias);

    // Applied, the frame waits for the job, then the texture holds what the job wrote: the cells a
    // hand run of the same fill gives.
    RenderFrameFailedMemory failed;
    ASSERT_EQ(mUpdates.Apply(failed, eRenderFrameApply_Force, kFrame, 1), eRenderFrameApply_Done);
    ASSERT_NE(result.mpGridTexture->GetD3DTexture(), nullptr);
    const std::vector<uint8_t> bytes = d3d11rec::ReadBack(result.mpGridTexture->GetD3DTexture(), 0);
    std::vector<uint32_t> expected(20 * 12 * 16 * 2, 0xFFFFFFFFu);
    LightGridTarget hand;
    hand.mpData = reinterpret_cast<uint8_t*>(expected.data());
    hand.mRowPitch = 20 * 8;
    hand.mSlicePitch = hand.mRowPitch * 12;
    FillLightGrid(hand, setup.mView, 0, mLights.data(), 1);
    ASSERT_EQ(bytes.size(), expected.size() * 4);
    EXPECT_EQ(std::memcmp(bytes.data(), expected.data(), bytes.size()), 0);
    uint32_t touched = 0;
    for (size_t i = 0; i < expected.size(); i += 2)
        touched += expected[i] == (1u << 5) ? 1 : 0;
    EXPECT_GT(touched, 0u) << "the light touches cells of the view";
}

TEST_F(LightGridTextureTest, AFrameWithoutTransientResourcesGivesNoGrid)
{
    RenderFrameUpdateList bare(&mHeap, nullptr, kFrame, 0);
    const LightClusteringViewSetup setup = ViewSetup();
    LightClusteringViewResult result;
    EXPECT_FALSE(SetupLightClustering(mHeap, bare, mLights.data(), 1, &setup, 1, &result));
    EXPECT_EQ(result.mpGridTexture, nullptr);
    EXPECT_EQ(result.mpJob, nullptr);
    EXPECT_EQ(bare.GetJobWaits().GetCount(), 0);
}
} // namespace light_grid_texture_test
