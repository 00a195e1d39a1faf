// The compute post effects: the depth-range reduction (passes down to one texel, frame-local
// targets between them, the result buffer last, its copy into the readback ring queued after the
// last pass and read two frames later) and the bokeh sprites (clear, sprite and raster passes over
// the frame's indirect and vertex buffers).

#include "PostEffectPassFixture.h"

#include "render/GFXPlatform.h"
#include "render/GFXTransientPools.h"
#include "render/QXGFXBuffer.h"
#include "render/RenderFrameUpdateList.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/UniformBufferLayouts.h"

#include <cmath>
#include <cstring>

namespace compute_post_effect_passes_test
{
const char* EffectNameOf(const DispatchCall& dispatch)
{
    return dispatch.mpProgramSet != nullptr ? GetEffectTypeName(dispatch.mpProgramSet->mpSet->mEffectType) : "";
}

template <class T>
T* BoundPointer(const DrawParameters& parameters, int32_t type)
{
    for (const DrawParameters* node = &parameters; node != nullptr; node = node->mpNext)
    {
        if (node->mpGroup == nullptr)
            continue;
        if (const uint32_t* slot = node->mpGroup->FindSlot(type))
            return GetSlotPointer<T>(slot, type >= kEffectFirstTextureType ? 1 : 0);
    }
    return nullptr;
}

int64_t BoundTarget(const DrawParameters& parameters, int32_t type, uint64_t* view = nullptr)
{
    for (const DrawParameters* node = &parameters; node != nullptr; node = node->mpNext)
    {
        if (node->mpGroup == nullptr)
            continue;
        const int32_t index = node->mpGroup->FindIndex(type);
        if (index < 0)
            continue;
        if (view != nullptr)
            *view = GetSlotField(node->mpGroup->GetSlot(index), 0);
        return static_cast<int64_t>(GetSlotField(node->mpGroup->GetSlot(index), 1));
    }
    return -1;
}

class DepthReductionPassesTest : public PostEffectPassFixture
{
protected:
    int32_t AddInput(int32_t width, int32_t height) { return mTargets.AddTarget(Desc(width, height)); }
};

TEST_F(DepthReductionPassesTest, AFullHDInputReducesInThreePassesToTheResultBuffer)
{
    DepthRangeReadbackRing ring;
    const int32_t input = AddInput(1920, 1080);
    ASSERT_TRUE(RenderDepthReduction(*mpView, mTargets, ring, input));

    const std::vector<RenderView*> subViews = SubViewsOf(*mpView);
    ASSERT_EQ(subViews.size(), 1u);
    const RenderView& sub = *subViews[0];
    EXPECT_STREQ(sub.mpName, "ComputeDepthReduction");
    EXPECT_EQ(sub.mParams.mViewKind, 8);
    EXPECT_EQ(sub.mParams.mpCamera, mpView->mParams.mpCamera);

    const std::vector<RenderPass*> passes = PassesOf(sub);
    ASSERT_EQ(passes.size(), 3u);
    const struct
    {
        const char* name;
        uint32_t threads[2];
        const char* program;
        int32_t outputSize[2]; // 0: the result buffer
    } expected[] = {
        {"ComputeDepthReduction Pass0", {1920, 1080}, "CS_DepthReduction_Pass0", {120, 68}},
        {"ComputeDepthReduction Pass1", {120, 68}, "CS_DepthReduction_PassN", {8, 5}},
        {"ComputeDepthReduction Pass2", {8, 5}, "CS_DepthReduction_PassFinal", {0, 0}},
    };
    int64_t previous = input;
    for (size_t i = 0; i < 3; ++i)
    {
        const RenderPass& pass = *passes[i];
        EXPECT_STREQ(pass.mpName, expected[i].name);
        ASSERT_EQ(pass.mRecords.mDispatchCount, 1u);
        const DispatchCall& dispatch = *pass.mRecords.mpDispatches;
        EXPECT_EQ(dispatch.mThreadCounts[0], expected[i].threads[0]) << i;
        EXPECT_EQ(dispatch.mThreadCounts[1], expected[i].threads[1]) << i;
        EXPECT_EQ(dispatch.mThreadCounts[2], 1u);
        EXPECT_STREQ(EffectNameOf(dispatch), expected[i].program);
        EXPECT_EQ(BoundTarget(dispatch.mParameters, kPostEffectInputParameter), previous) << i;
        const int64_t output = BoundTarget(dispatch.mParameters, kPostEffectOutputParameter);
        if (expected[i].outputSize[0] != 0)
        {
            RenderTargetDesc desc;
            ASSERT_TRUE(mTargets.GetTargetDesc(static_cast<int32_t>(output), desc)) << i;
            EXPECT_EQ(desc.mWidth, expected[i].outputSize[0]);
            EXPECT_EQ(desc.mHeight, expected[i].outputSize[1]);
            EXPECT_EQ(desc.mUsage, 14);
            EXPECT_EQ(std::string(mTargets.FindTarget(static_cast<int32_t>(output))->mpName),
                      "DepthReduction Target" + std::to_string(i));
            EXPECT_EQ(BoundPointer<QXGFXBuffer>(dispatch.mParameters, 38), nullptr);
        }
        else
        {
            EXPECT_EQ(output, -1);
            EXPECT_EQ(BoundPointer<QXGFXBuffer>(dispatch.mParameters, 38), ring.mpResult.Get());
        }
        previous = output;
    }
    uint64_t depthView = 0;
    EXPECT_EQ(BoundTarget(passes[0]->mRecords.mpDispatches->mParameters, kPostEffectInputParameter + 1, &depthView),
              eRenderTargetID_DepthBuffer);
    EXPECT_EQ(depthView, 2u);
    EXPECT_EQ(BoundTarget(passes[1]->mRecords.mpDispatches->mParameters, kPostEffectInputParameter + 1), -1);
    EXPECT_EQ(passes[2]->mPostPassCallbacks.mCount, 1u);
    EXPECT_EQ(passes[0]->mPostPassCallbacks.mCount, 0u);
}

TEST_F(DepthReductionPassesTest, TheRingReadsTheCopyWrittenTwoFramesBefore)
{
    DepthRangeReadbackRing ring;
    for (Ptr<QXGFXBuffer>& staging : ring.mpStaging)
        staging = CreateGFXBufferWithStride(0, 6, 4, 5);
    const QXGFXBuffer* staging[3] = {ring.mpStaging[0].Get(), ring.mpStaging[1].Get(), ring.mpStaging[2].Get()};
    const int32_t input = AddInput(64, 64);
    const QXGFXBuffer* result = nullptr;
    const struct
    {
        uint32_t writeBefore;
        uint32_t readable;
    } frames[] = {{0, 1}, {1, 2}, {2, 0}, {0, 1}};
    for (const auto& frame : frames)
    {
        EXPECT_EQ(ring.mWriteIndex, frame.writeBefore);
        ASSERT_TRUE(RenderDepthReduction(*mpView, mTargets, ring, input));
        EXPECT_EQ(ring.mpReadable.Get(), staging[frame.readable]) << frame.writeBefore;
        EXPECT_EQ(ring.mWriteIndex, (frame.writeBefore + 1) % 3);
        if (result == nullptr)
            result = ring.mpResult.Get();
        EXPECT_EQ(ring.mpResult.Get(), result); // kept across frames
    }
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(ring.mpStaging[i].Get(), staging[i]);
}

TEST_F(DepthReductionPassesTest, ExecutingTheFrameCopiesTheResultIntoTheStagingBuffer)
{
    DepthRangeReadbackRing ring;
    const int32_t input = AddInput(32, 32);
    ASSERT_TRUE(RenderDepthReduction(*mpView, mTargets, ring, input));
    ASSERT_TRUE(ring.mpResult);
    ASSERT_TRUE(ring.mpStaging[0]);
    const float range[6] = {0.25f, 0.75f, 1.0f, 2.0f, 3.0f, 4.0f};
    ASSERT_TRUE(ring.mpResult->Upload(6, range));
    Execute();
    float copied[6] = {};
    ASSERT_TRUE(ReadBackBuffer(copied, sizeof(copied), ring.mpStaging[0]->GetPlatformBuffer()));
    EXPECT_EQ(std::memcmp(copied, range, sizeof(range)), 0);
}

TEST_F(DepthReductionPassesTest, AnInputWithoutDescriptionOrAMissingProgramBuildsNothing)
{
    DepthRangeReadbackRing ring;
    EXPECT_FALSE(RenderDepthReduction(*mpView, mTargets, ring, 4000));
    SetEffectProgramProvider(nullptr);
    EXPECT_FALSE(RenderDepthReduction(*mpView, mTargets, ring, AddInput(64, 64)));
    EXPECT_EQ(mpView->mEntries.mCount, 0u);
    EXPECT_EQ(ring.mWriteIndex, 0u);
    EXPECT_FALSE(ring.mpResult);
}

// Bokeh sprites need the frame's transient buffers: a frame with its own update list.
class BokehSpritesPassesTest : public PostEffectPassFixture
{
protected:
    void SetUp() override
    {
        PostEffectPassFixture::SetUp();
        ASSERT_TRUE(CreateGFXTransientPools());
        mpFrame = std::make_unique<RenderFrameGraph>(mHeap, kFrame, &mUpdates);
        mpBokehRecord = mpFrame->AddEmptySceneRecord();
        mpBokehRecord->mpScene = mpRecord->mpScene;
        mpBokehView = mpFrame->AddView(*mpBokehRecord, RenderViewParams{});
        sSettings.mMaxBokehBufferAmount = 0.125f;
    }
    void TearDown() override
    {
        mpFrame.reset();
        GFXTransientPools::ReturnFrameLists(mLists);
        DestroyGFXTransientPools();
        PostEffectPassFixture::TearDown();
    }

    GFXTransientFrameLists mLists;
    RenderFrameUpdateList mUpdates{&mHeap, &mLists, kFrame, 0};
    std::unique_ptr<RenderFrameGraph> mpFrame;
    RenderSceneRecord* mpBokehRecord = nullptr;
    RenderView* mpBokehView = nullptr;
};

TEST_F(BokehSpritesPassesTest, ClearSpriteAndRasterPassesShareTheFramesBuffers)
{
    RenderTargetDesc bokeh;
    ASSERT_TRUE(mTargets.GetTargetDesc(eRenderTargetID_Bokeh, bokeh));
    ASSERT_GT(bokeh.mWidth, 1);
    ASSERT_TRUE(RenderBokehSprites(*mpFrame, *mpBokehView, mTargets));

    const std::vector<RenderView*> subViews = SubViewsOf(*mpBokehView);
    ASSERT_EQ(subViews.size(), 1u);
    EXPECT_STREQ(subViews[0]->mpName, "ComputeBokehSprites");
    const std::vector<RenderPass*> passes = PassesOf(*subViews[0]);
    ASSERT_EQ(passes.size(), 3u);

    const DispatchCall& clear = *passes[0]->mRecords.mpDispatches;
    EXPECT_STREQ(EffectNameOf(clear), "CS_ClearIndirectDraw");
    auto* indirect = BoundPointer<QXGFXBuffer>(clear.mParameters, 36);
    ASSERT_NE(indirect, nullptr);
    EXPECT_EQ(indirect->mCount * indirect->mStride, 80u);

    EXPECT_STREQ(passes[1]->mpName, "ComputeBokehSprite Pass");
    const DispatchCall& sprites = *passes[1]->mRecords.mpDispatches;
    EXPECT_STREQ(EffectNameOf(sprites), "CS_BokehSprites");
    EXPECT_EQ(sprites.mThreadCounts[0], uint32_t(bokeh.mWidth));
    EXPECT_EQ(sprites.mThreadCounts[1], uint32_t(bokeh.mHeight));
    EXPECT_EQ(BoundPointer<QXGFXBuffer>(sprites.mParameters, 36), indirect);
    auto* vertices = BoundPointer<QXGFXBuffer>(sprites.mParameters, 33);
    ASSERT_NE(vertices, nullptr);
    // One sprite per eighth of the bokeh texels, six vertices each without geometry-shader sprites.
    const uint32_t count = static_cast<uint32_t>(std::trunc(0.125 * bokeh.mWidth * bokeh.mHeight));
    EXPECT_EQ(vertices->mCount, count * 6);
    EXPECT_EQ(BoundTarget(sprites.mParameters, kPostEffectInputParameter), eRenderTargetID_NewDepthOfField);

    EXPECT_STREQ(passes[2]->mpName, "RasterizeBokehSprite Pass");
    EXPECT_EQ(passes[2]->mParams.mTargets.mColor[0].mID, eRenderTargetID_Bokeh);
    const DrawCall& raster = *passes[2]->mRecords.mpDraws;
    EXPECT_STREQ(GetEffectTypeName(raster.mpProgramSet->mpSet->mEffectType), "FX_BokehRaster");
    EXPECT_EQ(raster.mpIndirectBuffer, indirect);
    EXPECT_EQ(raster.mSortKey, 3u);
    EXPECT_EQ(raster.mPrimitiveKind, 4);
    EXPECT_EQ(BoundTarget(raster.mParameters, 68), eRenderTargetID_NewDepthOfField);
}

// The sprite passes' "BufferPost" block: a fresh record with the bokeh step's values, the rest at
// the record's defaults.
TEST_F(BokehSpritesPassesTest, TheSpriteBlockHoldsTheBokehValuesOverTheDefaults)
{
    mpContext->mCapabilityBits |= 1u << kEmulatedUniformBuffersCapability; // blocks on the frame heap
    sSettings.mBokehFalloff = 0.7f;
    sSettings.mFarClip = 250.0f;
    RenderTargetDesc bokeh;
    ASSERT_TRUE(mTargets.GetTargetDesc(eRenderTargetID_Bokeh, bokeh));
    ASSERT_TRUE(RenderBokehSprites(*mpFrame, *mpBokehView, mTargets));
    const RenderView& sub = *SubViewsOf(*mpBokehView)[0];
    const auto* block = BoundPointer<const float>(sub.mParameters, 13);
    ASSERT_NE(block, nullptr);
    const auto at = [block](const char* name) {
        const UniformMemberRow* row = FindUniformMemberRow(13, name);
        return row != nullptr ? block[row->offset] : -1.0f;
    };
    EXPECT_EQ(at("sBokehDomainSizeX"), float(bokeh.mWidth));
    EXPECT_EQ(at("sBokehFalloff"), 0.7f);
    const uint32_t count = static_cast<uint32_t>(std::trunc(0.125 * bokeh.mWidth * bokeh.mHeight));
    uint32_t vertices = 0;
    std::memcpy(&vertices, block + FindUniformMemberRow(13, "sMaxBokehVertices")->offset, 4);
    EXPECT_EQ(vertices, count);
    // Untouched by the bokeh step: the vignette tint keeps the record's (0, 0, 0, 1).
    const uint32_t tint = FindUniformMemberRow(13, "sVignetteTint")->offset;
    EXPECT_EQ(block[tint + 0], 0.0f);
    EXPECT_EQ(block[tint + 3], 1.0f);
    // Every pass of the sub-view carries it.
    for (RenderPass* pass : PassesOf(sub))
        EXPECT_EQ(BoundPointer<const float>(pass->mParameters, 13), block);
}

TEST_F(BokehSpritesPassesTest, NoSpritesOrNoBokehTarget)
{
    // Half quality reads the half-size depth of field.
    SetPref("Render - Bokeh Quality", EnumBokehQualityLevel{{}, 1});
    ASSERT_TRUE(RenderBokehSprites(*mpFrame, *mpBokehView, mTargets));
    const RenderPass& sprites = *PassesOf(*SubViewsOf(*mpBokehView)[0])[1];
    EXPECT_EQ(BoundTarget(sprites.mRecords.mpDispatches->mParameters, kPostEffectInputParameter),
              eRenderTargetID_NewDepthOfFieldHalf);

    // No sprite budget: the sub-view stands, without passes, and the step succeeds.
    sSettings.mMaxBokehBufferAmount = 0.0f;
    RenderView* empty = mpFrame->AddView(*mpBokehRecord, RenderViewParams{});
    ASSERT_TRUE(RenderBokehSprites(*mpFrame, *empty, mTargets));
    ASSERT_EQ(SubViewsOf(*empty).size(), 1u);
    EXPECT_TRUE(PassesOf(*SubViewsOf(*empty)[0]).empty());

    // A bokeh target of one texel: nothing at all.
    RenderDevice::SetRenderViewSize(1, 1);
    BuildRenderTargetTable(0);
    RenderView* tiny = mpFrame->AddView(*mpBokehRecord, RenderViewParams{});
    EXPECT_FALSE(RenderBokehSprites(*mpFrame, *tiny, mTargets));
    EXPECT_EQ(tiny->mEntries.mCount, 0u);

    // Without the frame's update list no buffers can be had.
    RenderDevice::SetRenderViewSize(320, 240);
    BuildRenderTargetTable(0);
    RenderView* noList = AddView("No list");
    EXPECT_FALSE(RenderBokehSprites(mGraph, *noList, mTargets));
    EXPECT_EQ(noList->mEntries.mCount, 0u);
}
} // namespace compute_post_effect_passes_test
