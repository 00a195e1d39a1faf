#include "scene/light/LightClusteringGpu.h"

#include "core/diag/Diagnostics.h"
#include "core/memory/LinearHeap.h"
#include "render/GFXTransientPools.h"
#include "render/QXGFXBuffer.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderFrameUpdateList.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/RenderTargetUsage.h"
#include "render/d3d11/SurfaceFormat.h"
#include "render/d3d11/TextureDescription.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterNames.h"
#include "render/frame/PostEffectPassSupport.h"
#include "render/frame/PostEffectPasses.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/light/LightClusteringSetup.h"
#include "scene/light/LightViewBindings.h"

namespace
{
// The order of a clustering pass's two dispatches: the depth parameters first.
constexpr uint64_t kDepthParametersSortKey = 0;
constexpr uint64_t kClusteringSortKey = 1;

// The parameter types by name, looked up once the tables are built.
struct LightGpuTypes
{
    int32_t mLightEnv = -1;
    int32_t mLightData = -1;
    int32_t mViewBlock = -1;
    int32_t mDepthRange = -1;
    int32_t mDepthParameters = -1;
    int32_t mCascades = -1;
    int32_t mGrid = -1;

    bool IsComplete() const
    {
        return mLightEnv >= 0 && mLightData >= 0 && mViewBlock >= 0 && mDepthRange >= 0 && mDepthParameters >= 0 &&
               mCascades >= 0 && mGrid >= 0;
    }
};

LightGpuTypes FindLightGpuTypes()
{
    LightGpuTypes types;
    types.mLightEnv = FindEffectParameterType("BufferLightEnv");
    types.mLightData = FindEffectParameterType("BufferLightEnvData_High");
    types.mViewBlock = FindEffectParameterType("BufferLightEnvView");
    types.mDepthRange = FindEffectParameterType("sBufferDepthRange");
    types.mDepthParameters = FindEffectParameterType("sLightEnvDepthParameters");
    types.mCascades = FindEffectParameterType("sBufferShadowCascades");
    types.mGrid = FindEffectParameterType("Sampler_sLightGrid");
    return types;
}

bool BindLightGpuBuffer(DrawParameters& parameters, LinearHeap& heap, int32_t type, QXGFXBuffer* buffer)
{
    EffectParameterGroup* group = parameters.AddGroupForType(heap, type);
    if (group == nullptr)
        return false;
    group->SetResourceBuffer(type, buffer);
    return true;
}

// The view's depth parameters for this frame: written by the GPU from the measured range (six
// floats), else two floats the CPU writes now.
QXGFXBuffer* AcquireLightDepthParameters(RenderFrameUpdateList& updates, bool measured, float farDistance)
{
    GFXTransientFrameLists* lists = GetTransientFrameLists(updates);
    if (lists == nullptr)
        return nullptr;
    TransientBufferRequest request;
    request.mStride = 4;
    request.mCount = (measured ? kLightDepthParametersMeasuredBytes : kLightDepthParametersBytes) / request.mStride;
    request.mMode = measured ? eTransientBuffer_GPUFills : eTransientBuffer_CPUFills;
    request.mBufferUsage = eGFXBufferUsage_ShaderResource | (measured ? eGFXBufferUsage_UnorderedAccess : 0u);
    TransientBufferResult result;
    if (!AcquireTransientBuffer(*lists, updates, request, result) || result.mpBuffer == nullptr)
        return nullptr;
    if (!measured)
    {
        if (result.mpData == nullptr)
            return nullptr;
        WriteLightDepthParameters(static_cast<float*>(result.mpData), farDistance);
    }
    return result.mpBuffer;
}

// The frame-local grid the dispatch writes: tilesX x tilesY x 16 cells. The pool's only usage of
// 32-bit unsigned channels has four of them; the shaders read the first two, the mask.
int32_t AddLightGridTarget(RenderFrameTargets& targets, const LightGridSize& size)
{
    RenderTargetDesc desc;
    desc.mWidth = int32_t(size.mTilesX);
    desc.mHeight = int32_t(size.mTilesY);
    desc.mDepth = int32_t(size.mSlices);
    desc.mTextureLayout = eTextureLayout_3D;
    desc.mUsage = eRenderTargetUsage_RGBA32;
    desc.mResourceUsage = eResourceUsage_UnorderedAccessTarget;
    const int32_t id = targets.AddTarget(desc);
    if (id >= 0)
        targets.SetTargetName(id, "LightGrid %ux%ux%u", size.mTilesX, size.mTilesY, size.mSlices);
    return id;
}

// The view's lighting reads the grid, the depth parameters, the cascades and a slice mapping of
// scale 1, bias 0.
bool BindGpuClusteredViewLighting(RenderView& view, RenderFrameUpdateList& updates, RenderFrameTargets& targets,
                                  const LightGpuTypes& types, const GpuLightClusteringResult& result,
                                  QXGFXBuffer* cascades, float*& viewBlock)
{
    EffectParameterMask mask;
    mask.Set(uint32_t(types.mViewBlock));
    mask.Set(uint32_t(types.mGrid));
    mask.Set(uint32_t(types.mDepthParameters));
    if (cascades != nullptr)
        mask.Set(uint32_t(types.mCascades));
    EffectParameterGroup* group = AddViewLightingGroup(view, mask);
    if (group == nullptr)
        return false;
    group->SetRenderTargetTexture(types.mGrid, result.mGridTarget, false, QXTextureViewParams{});
    group->SetResourceBuffer(types.mDepthParameters, result.mpDepthParameters);
    if (cascades != nullptr)
        group->SetResourceBuffer(types.mCascades, cascades);
    viewBlock = static_cast<float*>(group->AllocateUniformBuffer(updates, types.mViewBlock, 0));
    if (viewBlock != nullptr)
        WriteGpuClusteredViewBlock(viewBlock);
    return view.AddTargetDependency(targets, result.mGridTarget);
}

bool SetupGpuClusteredView(RenderFrameGraph& frame, RenderFrameTargets& targets, const GpuLightClusteringView& setup,
                           EffectParameterGroup* environment, QXGFXBuffer* cascades, const LightGpuTypes& types,
                           const PostEffectProgramInfo& clustering, GpuLightClusteringResult& result)
{
    RenderView& view = *setup.mpView;
    RenderFrameUpdateList& updates = *frame.GetUpdateList();
    LinearHeap& heap = *view.mpHeap;
    result.mGridSize = ComputeLightGridSize(setup.mWidth, setup.mHeight);

    // The light assignment view runs before the view's own passes; a view of no scene kind has none
    // and takes the pass itself.
    RenderView* compute = view.AddLightAssignmentView(targets, int32_t(setup.mWidth), int32_t(setup.mHeight));
    if (compute == nullptr)
        compute = &view;
    RenderPassParams passParams;
    passParams.mWidth = int32_t(result.mGridSize.mTilesX);
    passParams.mHeight = int32_t(result.mGridSize.mTilesY);
    result.mpPass = compute->AddPass(passParams, targets);
    if (result.mpPass == nullptr)
        return false;
    result.mpPass->SetName("%s LightClustering", view.mpName);

    const bool measured = setup.mpDepthRange != nullptr && setup.mbCameraAllowsDepthRange;
    result.mpDepthParameters = AcquireLightDepthParameters(updates, measured, setup.mFarDistance);
    if (result.mpDepthParameters == nullptr)
        return false;
    result.mDepthParameterBytes = measured ? kLightDepthParametersMeasuredBytes : kLightDepthParametersBytes;
    if (measured)
    {
        result.mpDepthParametersDispatch =
            AddLightDepthParametersPass(*result.mpPass, *compute, setup.mpDepthRange, result.mpDepthParameters);
        if (result.mpDepthParametersDispatch == nullptr)
            return false;
    }

    result.mGridTarget = AddLightGridTarget(targets, result.mGridSize);
    if (result.mGridTarget < 0)
        return false;
    DispatchCall* dispatch = result.mpPass->NewDispatch();
    if (dispatch == nullptr)
        return false;
    dispatch->mSortKey = kClusteringSortKey;
    dispatch->mpProgramSet = clustering.mpProgram;
    // One group per cell.
    dispatch->mThreadCounts[0] = result.mGridSize.mTilesX * clustering.mGroupSize[0];
    dispatch->mThreadCounts[1] = result.mGridSize.mTilesY * clustering.mGroupSize[1];
    dispatch->mThreadCounts[2] = result.mGridSize.mSlices * clustering.mGroupSize[2];
    if (environment != nullptr && !dispatch->mParameters.AddGroup2(heap, environment))
        return false;
    if (!BindLightGpuBuffer(dispatch->mParameters, heap, types.mDepthParameters, result.mpDepthParameters))
        return false;
    PostEffectBindingTable output;
    output.BindTarget(kPostEffectOutputParameter, result.mGridTarget, 0, true);
    if (!AddPostEffectBindings(dispatch->mParameters, heap, output) ||
        !result.mpPass->AddTargetDependency(targets, result.mGridTarget))
        return false;
    result.mpClusteringDispatch = dispatch;

    return BindGpuClusteredViewLighting(view, updates, targets, types, result, cascades, result.mpViewBlock);
}
} // namespace

DispatchCall* AddLightDepthParametersPass(RenderPass& pass, const RenderView& view, QXGFXBuffer* depthRange,
                                          QXGFXBuffer* parameters)
{
    const LightGpuTypes types = FindLightGpuTypes();
    PostEffectProgramInfo program;
    if (!types.IsComplete() ||
        !GetPostEffectProgram(view, FindEffectTypeNamed("CS_LightDepthParameters"), 0, 0, program))
    {
        EngineLog(LogLevel::Ordinary, "Render", "Light clustering: no program CS_LightDepthParameters\n");
        return nullptr;
    }
    DispatchCall* dispatch = pass.NewDispatch();
    if (dispatch == nullptr)
        return nullptr;
    dispatch->mSortKey = kDepthParametersSortKey;
    dispatch->mpProgramSet = program.mpProgram;
    LinearHeap& heap = *pass.mpHeap;
    if (!BindLightGpuBuffer(dispatch->mParameters, heap, types.mDepthRange, depthRange) ||
        !BindLightGpuBuffer(dispatch->mParameters, heap, types.mDepthParameters, parameters))
        return nullptr;
    return dispatch;
}

bool SetupGpuLightClustering(RenderFrameGraph& frame, RenderFrameTargets& targets, const GpuLightClusteringView* views,
                             uint32_t viewCount, EffectParameterGroup* environment, QXGFXBuffer* cascades,
                             GpuLightClusteringResult* results)
{
    if (viewCount == 0)
        return true;
    if (frame.GetUpdateList() == nullptr || GetTransientFrameLists(*frame.GetUpdateList()) == nullptr)
    {
        EngineLog(LogLevel::Ordinary, "Render", "Light clustering: the frame has no resources for %u views\n",
                  viewCount);
        return false;
    }
    const LightGpuTypes types = FindLightGpuTypes();
    for (uint32_t v = 0; v < viewCount; ++v)
    {
        results[v] = GpuLightClusteringResult();
        const GpuLightClusteringView& setup = views[v];
        PostEffectProgramInfo clustering;
        if (setup.mpView == nullptr || !types.IsComplete() ||
            !GetPostEffectProgram(*setup.mpView, FindEffectTypeNamed("CS_LightClustering"), 0, 0, clustering))
        {
            EngineLog(LogLevel::Ordinary, "Render", "Light clustering: no program CS_LightClustering for view %u\n", v);
            return false;
        }
        if (setup.mWidth == 0 || setup.mHeight == 0)
        {
            EngineLog(LogLevel::Ordinary, "Render", "Light clustering: view %u has no pixels (%u x %u)\n", v,
                      setup.mWidth, setup.mHeight);
            return false;
        }
        if (!SetupGpuClusteredView(frame, targets, setup, environment, cascades, types, clustering, results[v]))
        {
            EngineLog(LogLevel::Ordinary, "Render", "Light clustering: view %u cannot be clustered on the GPU\n", v);
            return false;
        }
    }
    return true;
}

EffectParameterGroup* AddLightEnvironmentBlocks(DrawParameters& parameters, RenderFrameUpdateList& updates,
                                                float*& lightEnvironment, uint32_t*& lightData)
{
    lightEnvironment = nullptr;
    lightData = nullptr;
    const LightGpuTypes types = FindLightGpuTypes();
    if (types.mLightEnv < 0 || types.mLightData < 0)
        return nullptr;
    EffectParameterMask mask;
    mask.Set(uint32_t(types.mLightEnv));
    mask.Set(uint32_t(types.mLightData));
    void* pointers[kEffectUniformBufferTypeCount] = {};
    EffectParameterGroup* group = AllocEffectParameterGroup(parameters, updates, pointers, mask);
    if (group == nullptr)
        return nullptr;
    lightEnvironment = static_cast<float*>(pointers[types.mLightEnv]);
    lightData = static_cast<uint32_t*>(pointers[types.mLightData]);
    return group;
}
