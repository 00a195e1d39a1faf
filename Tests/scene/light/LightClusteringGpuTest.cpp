// Light clustering on the GPU, on the recording device: the clustered view's compute pass with its
// dispatch over the grid's cells into a frame-local 3D target, the depth parameters (24 bytes derived
// on the GPU from a measured depth range, else 8 written by the CPU), and the bindings of the view's
// lighting.

#include "LightClusteringGpuFixture.h"

#include "render/GFXPlatform.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/SurfaceFormat.h"
#include "render/effects/EffectParameterNames.h"
#include "render/frame/PostEffectPasses.h"
#include "scene/light/LightGrid.h"

#include <cstring>

namespace light_clustering_gpu_test
{
const char* EffectNameOf(const DispatchCall* dispatch)
{
    return dispatch != nullptr && dispatch->mpProgramSet != nullptr
               ? GetEffectTypeName(dispatch->mpProgramSet->mpSet->mEffectType)
               : "";
}

// The newest binding of the type on the list: its group's header index, or -1.
const EffectParameterGroup* GroupBinding(const DrawParameters& parameters, int32_t type, int32_t& index)
{
    for (const DrawParameters* node = &parameters; node != nullptr; node = node->mpNext)
        if (node->mpGroup != nullptr && (index = node->mpGroup->FindIndex(type)) >= 0)
            return node->mpGroup;
    index = -1;
    return nullptr;
}

// The render target id a texture type binds (kinds 5 and 6), with its kind; -1 when none.
int64_t BoundTarget(const DrawParameters& parameters, const char* name, int32_t* kind = nullptr)
{
    int32_t index = -1;
    const EffectParameterGroup* group = GroupBinding(parameters, FindEffectParameterType(name), index);
    if (group == nullptr)
        return -1;
    if (kind != nullptr)
        *kind = group->GetBinding(index);
    return int64_t(GetSlotField(group->GetSlot(index), 1));
}

QXGFXBuffer* BoundBuffer(const DrawParameters& parameters, const char* name)
{
    int32_t index = -1;
    const EffectParameterGroup* group = GroupBinding(parameters, FindEffectParameterType(name), index);
    return group != nullptr && group->GetBinding(index) == eEffectBinding_Buffer
               ? GetSlotPointer<QXGFXBuffer>(group->GetSlot(index), 0)
               : nullptr;
}

bool Binds(const DrawParameters& parameters, const char* name)
{
    int32_t index = -1;
    return GroupBinding(parameters, FindEffectParameterType(name), index) != nullptr &&
           parameters.mMask.Test(uint32_t(FindEffectParameterType(name)));
}

struct Dispatched
{
    uint64_t groups[3];
};

std::vector<Dispatched> Dispatches(d3d11rec::CallCursor& cursor)
{
    std::vector<Dispatched> out;
    for (const d3d11rec::CallRecord& call : cursor.Take())
        if (std::strcmp(call.name, "Dispatch") == 0)
            out.push_back({{call.arguments[0], call.arguments[1], call.arguments[2]}});
    return out;
}

class LightClusteringGpuTest : public LightClusteringGpuFixture
{
};

TEST_F(LightClusteringGpuTest, AViewOf640By360DispatchesTwentyByTwelveBySixteenGroupsIntoA3DTarget)
{
    LoadClusteringPrograms();
    EffectParameterGroup* environment = MakeEnvironment();
    ASSERT_NE(environment, nullptr);
    const GpuLightClusteringView view = ClusteredView();
    GpuLightClusteringResult result;
    ASSERT_TRUE(SetupGpuLightClustering(*mpFrame, mTargets, &view, 1, environment, nullptr, &result));

    EXPECT_EQ(result.mGridSize.mTilesX, 20u);
    EXPECT_EQ(result.mGridSize.mTilesY, 12u);
    EXPECT_EQ(result.mGridSize.mSlices, 16u);
    // The pass runs in the view's light assignment view, before the view's own passes.
    ASSERT_NE(result.mpPass, nullptr);
    ASSERT_NE(mpView->mpLightAssignmentView, nullptr);
    EXPECT_EQ(result.mpPass->mpView, mpView->mpLightAssignmentView);
    EXPECT_STREQ(result.mpPass->mpName, "Main LightClustering");

    const DispatchCall* dispatch = result.mpClusteringDispatch;
    ASSERT_NE(dispatch, nullptr);
    EXPECT_STREQ(EffectNameOf(dispatch), "CS_LightClustering");
    EXPECT_EQ(dispatch->mThreadCounts[0], 20u);
    EXPECT_EQ(dispatch->mThreadCounts[1], 12u);
    EXPECT_EQ(dispatch->mThreadCounts[2], 16u);
    int32_t kind = 0;
    EXPECT_EQ(BoundTarget(dispatch->mParameters, "Sampler_sPostOutput0", &kind), result.mGridTarget);
    EXPECT_EQ(kind, eEffectBinding_RenderTargetAcquire);
    EXPECT_TRUE(Binds(dispatch->mParameters, "BufferLightEnv"));
    EXPECT_TRUE(Binds(dispatch->mParameters, "BufferLightEnvData_High"));
    EXPECT_EQ(BoundBuffer(dispatch->mParameters, "sLightEnvDepthParameters"), result.mpDepthParameters);

    RenderTargetDesc grid;
    ASSERT_TRUE(mTargets.GetTargetDesc(result.mGridTarget, grid));
    EXPECT_EQ(grid.mWidth, 20);
    EXPECT_EQ(grid.mHeight, 12);
    EXPECT_EQ(grid.mDepth, 16);
    EXPECT_EQ(grid.mTextureLayout, eTextureLayout_3D);
    EXPECT_EQ(grid.mResourceUsage, eResourceUsage_UnorderedAccessTarget);

    d3d11rec::CallCursor cursor;
    ASSERT_TRUE(ExecuteFrame());
    const std::vector<Dispatched> dispatched = Dispatches(cursor);
    ASSERT_EQ(dispatched.size(), 1u);
    EXPECT_EQ(dispatched[0].groups[0], 20u);
    EXPECT_EQ(dispatched[0].groups[1], 12u);
    EXPECT_EQ(dispatched[0].groups[2], 16u);
}

// The depth parameters: 24 bytes written on the GPU only with a measured range the camera allows;
// otherwise 8 bytes of the view's slice mapping, written by the CPU.
TEST_F(LightClusteringGpuTest, TheDepthParametersAreEightBytesUnlessAMeasuredRangeIsAllowed)
{
    LoadClusteringPrograms();
    EffectParameterGroup* environment = MakeEnvironment();
    ASSERT_NE(environment, nullptr);
    Ptr<QXGFXBuffer> range(
        CreateGFXBufferWithStride(eGFXBufferUsage_UnorderedAccess | eGFXBufferUsage_ShaderResource, 6, 4, 4));
    ASSERT_TRUE(range);
    const struct
    {
        bool range;
        bool allowed;
        uint32_t bytes;
    } cases[] = {{false, true, 8}, {true, false, 8}, {true, true, 24}};
    GpuLightClusteringView views[3];
    for (uint32_t i = 0; i < 3; ++i)
    {
        views[i] = ClusteredView();
        views[i].mFarDistance = 100.0f;
        views[i].mpDepthRange = cases[i].range ? range.Get() : nullptr;
        views[i].mbCameraAllowsDepthRange = cases[i].allowed;
        if (i > 0)
        {
            views[i].mpView = mpFrame->AddView(*mpRecord, RenderViewParams{});
            views[i].mpView->SetName("View%u", i);
        }
    }
    GpuLightClusteringResult results[3];
    ASSERT_TRUE(SetupGpuLightClustering(*mpFrame, mTargets, views, 3, environment, nullptr, results));
    for (uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const GpuLightClusteringResult& result = results[i];
        EXPECT_EQ(result.mDepthParameterBytes, cases[i].bytes);
        ASSERT_NE(result.mpDepthParameters, nullptr);
        EXPECT_EQ(result.mpDepthParameters->mCount * result.mpDepthParameters->mStride, cases[i].bytes);
        const DispatchCall* depth = result.mpDepthParametersDispatch;
        if (cases[i].bytes == 8)
        {
            EXPECT_EQ(depth, nullptr);
            continue;
        }
        ASSERT_NE(depth, nullptr);
        EXPECT_STREQ(EffectNameOf(depth), "CS_LightDepthParameters");
        EXPECT_EQ(depth->mThreadCounts[0], 1u);
        EXPECT_EQ(depth->mThreadCounts[1], 1u);
        EXPECT_EQ(depth->mThreadCounts[2], 1u);
        EXPECT_EQ(BoundBuffer(depth->mParameters, "sBufferDepthRange"), range.Get());
        EXPECT_EQ(BoundBuffer(depth->mParameters, "sLightEnvDepthParameters"), result.mpDepthParameters);
        EXPECT_LT(depth->mSortKey, result.mpClusteringDispatch->mSortKey) << "the parameters come first";
    }

    d3d11rec::CallCursor cursor;
    ASSERT_TRUE(ExecuteFrame());
    // The CPU's eight bytes: the slice mapping of the view's light range.
    Ptr<QXGFXBuffer> staging(CreateGFXBufferWithStride(0, 2, 4, 5));
    const float zeros[2] = {};
    ASSERT_TRUE(staging && staging->Upload(2, zeros));
    staging->CopyFrom(*results[0].mpDepthParameters, 1);
    float written[2] = {};
    ASSERT_TRUE(ReadBackBuffer(written, sizeof(written), staging->GetPlatformBuffer()));
    EXPECT_NEAR(written[0], 3.702051f, 1e-5f);
    EXPECT_NEAR(written[1], 16.0f, 1e-4f);
    // The third view derives its parameters (one group) before it clusters.
    const std::vector<Dispatched> dispatched = Dispatches(cursor);
    ASSERT_EQ(dispatched.size(), 4u);
    EXPECT_EQ(dispatched[2].groups[0] * dispatched[2].groups[1] * dispatched[2].groups[2], 1u);
    EXPECT_EQ(dispatched[3].groups[0], 20u);
}

TEST_F(LightClusteringGpuTest, TheViewsLightingReadsTheGridTheDepthParametersAndTheCascades)
{
    LoadClusteringPrograms();
    EffectParameterGroup* environment = MakeEnvironment();
    ASSERT_NE(environment, nullptr);
    Ptr<QXGFXBuffer> cascades(CreateGFXBufferWithStride(eGFXBufferUsage_ShaderResource, 16, 4, 0));
    ASSERT_TRUE(cascades);
    // A pass made before the clustering and one made after both see the bindings.
    RenderPass* before = mpView->AddPass(RenderPassParams(5), mTargets);
    ASSERT_NE(before, nullptr);
    const GpuLightClusteringView view = ClusteredView();
    GpuLightClusteringResult result;
    ASSERT_TRUE(SetupGpuLightClustering(*mpFrame, mTargets, &view, 1, environment, cascades.Get(), &result));
    RenderPass* after = mpView->AddPass(RenderPassParams(6), mTargets);
    ASSERT_NE(after, nullptr);

    ASSERT_NE(result.mpViewBlock, nullptr);
    EXPECT_EQ(result.mpViewBlock[0], 1.0f) << "sLightGridZScale";
    EXPECT_EQ(result.mpViewBlock[1], 0.0f) << "sLightGridZBias";
    for (const DrawParameters* parameters : {&mpView->mParameters, &before->mParameters, &after->mParameters})
    {
        int32_t kind = 0;
        EXPECT_EQ(BoundTarget(*parameters, "Sampler_sLightGrid", &kind), result.mGridTarget);
        EXPECT_EQ(kind, eEffectBinding_RenderTarget);
        EXPECT_EQ(BoundBuffer(*parameters, "sLightEnvDepthParameters"), result.mpDepthParameters);
        EXPECT_EQ(BoundBuffer(*parameters, "sBufferShadowCascades"), cascades.Get());
        EXPECT_TRUE(Binds(*parameters, "BufferLightEnvView"));
    }
    // The compute pass writes the grid; the lit view reads it.
    EXPECT_EQ(BoundTarget(result.mpPass->mParameters, "Sampler_sLightGrid"), -1);

    // Without a cascade buffer none is bound.
    RenderView* second = mpFrame->AddView(*mpRecord, RenderViewParams{});
    GpuLightClusteringView secondView = ClusteredView();
    secondView.mpView = second;
    ASSERT_TRUE(SetupGpuLightClustering(*mpFrame, mTargets, &secondView, 1, environment, nullptr, &result));
    EXPECT_EQ(BoundBuffer(second->mParameters, "sBufferShadowCascades"), nullptr);
    EXPECT_EQ(BoundTarget(second->mParameters, "Sampler_sLightGrid"), result.mGridTarget);
}

TEST_F(LightClusteringGpuTest, WithoutProgramsOrFrameResourcesNothingIsClustered)
{
    const GpuLightClusteringView view = ClusteredView();
    GpuLightClusteringResult result;
    EXPECT_FALSE(SetupGpuLightClustering(*mpFrame, mTargets, &view, 1, nullptr, nullptr, &result));
    EXPECT_EQ(result.mpPass, nullptr);
    EXPECT_EQ(mpView->mEntries.mCount, 0u);
    EXPECT_EQ(mTargets.GetNextID(), RenderFrameTargets::kBuiltInCount);

    LoadClusteringPrograms();
    // A frame without its update list has no transient resources.
    RenderFrameGraph bare(mHeap, kFrame, nullptr);
    RenderSceneRecord* record = bare.AddEmptySceneRecord();
    GpuLightClusteringView bareView = ClusteredView();
    bareView.mpView = bare.AddView(*record, RenderViewParams{});
    EXPECT_FALSE(SetupGpuLightClustering(bare, mTargets, &bareView, 1, nullptr, nullptr, &result));
    EXPECT_EQ(bareView.mpView->mEntries.mCount, 0u);

    // A view without pixels has no grid.
    for (const GpuLightClusteringView& empty : {ClusteredView(0, kHeight), ClusteredView(kWidth, 0)})
    {
        EXPECT_FALSE(SetupGpuLightClustering(*mpFrame, mTargets, &empty, 1, nullptr, nullptr, &result));
        EXPECT_EQ(mpView->mEntries.mCount, 0u);
    }

    // No views: nothing to do.
    EXPECT_TRUE(SetupGpuLightClustering(*mpFrame, mTargets, nullptr, 0, nullptr, nullptr, nullptr));
}
} // namespace light_clustering_gpu_test
