#include "scene/light/LightFrameClustering.h"

#include "core/memory/LinearHeap.h"
#include "render/QXEffectParameterBuffer.h"
#include "render/RenderFrameGraph.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterNames.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightClusteringGpu.h"
#include "scene/light/LightClusteringSetup.h"
#include "scene/light/SceneLightFrameData.h"

namespace
{
// Mode 0: the environment's constants and the light table in one group, bound to every view's
// clustering dispatch.
bool ClusterFrameLightsOnGpu(SceneLightFrameData& data, const LightFrameClusteringArgs& args)
{
    RenderFrameGraph& graph = *args.mpGraph;
    LinearHeap& heap = graph.GetHeap();
    const int32_t environmentType = FindEffectParameterType("BufferLightEnv");
    const int32_t tableType = FindEffectParameterType("BufferLightEnvData_High");
    EffectParameterGroup* environment = nullptr;
    if (environmentType >= 0 && tableType >= 0 && args.mpLightTable != nullptr && graph.GetUpdateList() != nullptr)
    {
        EffectParameterMask mask;
        mask.Set(uint32_t(environmentType));
        mask.Set(uint32_t(tableType));
        environment = data.mEnvironmentParameters.AddGroup(heap, mask);
        if (environment != nullptr)
        {
            environment->SetBuffer(tableType, args.mpLightTable, 0);
            if (auto* block =
                    static_cast<float*>(environment->AllocateUniformBuffer(*graph.GetUpdateList(), environmentType, 0)))
            {
                LightEnvironmentRecord record;
                FillFrameLightEnvironment(record, data);
                FillBufferLightEnv(block, record, args.mCamera);
            }
        }
    }
    GpuLightClusteringView views[SceneLightFrameData::kMaxViews];
    GpuLightClusteringResult results[SceneLightFrameData::kMaxViews];
    for (int32_t v = 0; v < data.mViewCount; ++v)
    {
        const LightFrameView& view = data.mpViews[v];
        views[v].mpView = view.mpView;
        views[v].mWidth = view.mWidth;
        views[v].mHeight = view.mHeight;
        views[v].mFarDistance = view.mFarDistance;
    }
    return SetupGpuLightClustering(graph, *args.mpTargets, views, uint32_t(data.mViewCount), environment, nullptr,
                                   results);
}

// Mode 1: a job per view over the frame's copy of the visible lights; the jobs and the copy live on
// the frame's heap, which outlives the upload that waits for them.
bool ClusterFrameLightsOnCpu(SceneLightFrameData& data, const LightFrameClusteringArgs& args)
{
    RenderFrameGraph& graph = *args.mpGraph;
    if (graph.GetUpdateList() == nullptr)
        return false;
    LightClusteringViewSetup setups[SceneLightFrameData::kMaxViews];
    LightClusteringViewResult results[SceneLightFrameData::kMaxViews];
    for (int32_t v = 0; v < data.mViewCount; ++v)
    {
        const LightFrameView& view = data.mpViews[v];
        LightClusteringViewSetup& setup = setups[v];
        setup.mView.mView = view.mView;
        setup.mView.mProjection = view.mProjection;
        setup.mView.mNearDistance = view.mNearDistance;
        setup.mView.mFarDistance = view.mFarDistance;
        setup.mView.mWidth = view.mWidth;
        setup.mView.mHeight = view.mHeight;
        setup.mViewIndex = uint32_t(v);
        setup.mpRenderView = view.mpView;
    }
    return SetupLightClustering(graph.GetHeap(), *graph.GetUpdateList(), data.mpLights, uint32_t(data.mVisibleCount),
                                setups, uint32_t(data.mViewCount), results);
}
} // namespace

void FillFrameLightEnvironment(LightEnvironmentRecord& record, const SceneLightFrameData& data)
{
    record.mPositionScale = data.mPositionQuantisation.mScale;
    record.mPositionBias = data.mPositionQuantisation.mBias;
    record.mLightCount = data.mVisibleCount > 0 ? uint32_t(data.mVisibleCount) : 0u;
    for (int32_t i = 0; i < data.mVisibleCount; ++i)
    {
        const uint32_t slot = data.mpLights[i].mClusterSlot;
        if (slot < 128)
            record.mValidLightMask[slot / 32] |= 1u << (slot % 32);
    }
}

bool SetupFrameLightClustering(SceneLightFrameData& data, const LightFrameClusteringArgs& args)
{
    if (args.mpGraph == nullptr || args.mpTargets == nullptr || data.mViewCount <= 0)
        return true;
    if (data.mMode == 0)
        return ClusterFrameLightsOnGpu(data, args);
    if (data.mMode == 1)
        return ClusterFrameLightsOnCpu(data, args);
    return true;
}
