#include "scene/light/LightClusteringSetup.h"

#include <cstring>
#include <new>

#include "core/diag/Diagnostics.h"
#include "core/jobs/JobScheduler.h"
#include "core/memory/LinearHeap.h"
#include "render/GFXTransientPools.h"
#include "render/RenderFrameUpdateList.h"
#include "render/d3d11/TextureDescription.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterNames.h"
#include "render/effects/UniformBufferLayouts.h"
#include "render/effects/UniformBufferPacking.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightViewBindings.h"

namespace
{
// Two 32-bit unsigned integers per cell.
constexpr int32_t kLightGridSurfaceFormat = 12;

int32_t LightEnvViewBufferType()
{
    for (int32_t type = 0; type < kEffectUniformBufferTypeCount; ++type)
    {
        if (std::strcmp(kUniformBufferRows[type].name, "BufferLightEnvView") == 0)
            return type;
    }
    return -1;
}

// The frame's grid texture of the size, its upload block mapped as the job's grid; null when the
// frame cannot give one.
QXTexture* AcquireLightGridTexture(RenderFrameUpdateList& updates, const LightGridSize& size, LightGridTarget& grid)
{
    GFXTransientFrameLists* lists = GetTransientFrameLists(updates);
    if (lists == nullptr)
        return nullptr;
    TransientTextureRequest request;
    request.mSurfaceFormat = kLightGridSurfaceFormat;
    request.mWidth = size.mTilesX;
    request.mHeight = size.mTilesY;
    request.mSlices = size.mSlices;
    TransientTextureResult result;
    if (!AcquireTransientTexture(*lists, updates, request, result) || result.mLayout.mpData == nullptr ||
        result.mLayout.mSlices < size.mSlices)
        return nullptr;
    grid.mpData = static_cast<uint8_t*>(result.mLayout.mpData);
    grid.mRowPitch = result.mLayout.mRowPitch;
    grid.mSlicePitch = result.mLayout.mSlicePitch;
    grid.mSliceCount = size.mSlices;
    return result.mpTexture;
}

// The view's block, bound with the grid texture for the view's lighting; null without memory.
float* BindCpuClusteredViewGrid(RenderView& view, RenderFrameUpdateList& updates, int32_t viewBlockType,
                                QXTexture* grid)
{
    const int32_t gridType = FindEffectParameterType("Sampler_sLightGrid");
    if (viewBlockType < 0 || gridType < 0)
        return nullptr;
    EffectParameterMask mask;
    mask.Set(uint32_t(viewBlockType));
    if (grid != nullptr)
        mask.Set(uint32_t(gridType));
    EffectParameterGroup* group = AddViewLightingGroup(view, mask);
    if (group == nullptr)
        return nullptr;
    if (grid != nullptr)
        group->SetTexture(gridType, grid, QXTextureViewParams{});
    return static_cast<float*>(group->AllocateUniformBuffer(updates, viewBlockType, 0));
}
} // namespace

bool SetupLightClustering(LinearHeap& heap, RenderFrameUpdateList& updates, const FrameLightRecord* lights,
                          uint32_t lightCount, const LightClusteringViewSetup* views, uint32_t viewCount,
                          LightClusteringViewResult* results)
{
    JobScheduler* scheduler = JobScheduler::Get();
    if (scheduler == nullptr)
    {
        EngineLog(LogLevel::Ordinary, nullptr, "Light clustering: no job scheduler runs; %u views keep empty grids\n",
                  viewCount);
        return false;
    }
    FrameLightRecord* records = nullptr;
    if (lightCount > 0)
    {
        records = static_cast<FrameLightRecord*>(
            heap.Alloc(int32_t(sizeof(FrameLightRecord) * lightCount), alignof(FrameLightRecord)));
        if (records == nullptr)
        {
            EngineLog(LogLevel::Ordinary, nullptr, "Light clustering: no frame memory for %u lights\n", lightCount);
            return false;
        }
        for (uint32_t i = 0; i < lightCount; ++i)
        {
            std::memset(static_cast<void*>(records + i), 0, sizeof(FrameLightRecord));
            new (records + i) FrameLightRecord(lights[i]);
        }
    }
    const int32_t viewBlockType = LightEnvViewBufferType();
    for (uint32_t v = 0; v < viewCount; ++v)
    {
        const LightClusteringViewSetup& setup = views[v];
        LightClusteringViewResult& result = results[v];
        result = LightClusteringViewResult();
        result.mGridSize = ComputeLightGridSize(setup.mView.mWidth, setup.mView.mHeight);
        result.mMapping = ComputeLightGridDepthMapping(setup.mView.mFarDistance);
        LightGridTarget grid = setup.mGrid;
        if (grid.mpData == nullptr)
        {
            result.mpGridTexture = AcquireLightGridTexture(updates, result.mGridSize, grid);
            if (result.mpGridTexture == nullptr)
            {
                EngineLog(LogLevel::Ordinary, nullptr, "Light clustering: the frame gives view %u no grid texture\n",
                          v);
                return false;
            }
        }
        result.mpViewBlock =
            setup.mpRenderView != nullptr
                ? BindCpuClusteredViewGrid(*setup.mpRenderView, updates, viewBlockType, result.mpGridTexture)
                : static_cast<float*>(AllocUniformBlock(heap, viewBlockType));
        result.mpJob = heap.New<LightClusteringJob>(alignof(LightClusteringJob), setup.mView, setup.mViewIndex, records,
                                                    lightCount, grid);
        if (result.mpViewBlock == nullptr || result.mpJob == nullptr)
        {
            EngineLog(LogLevel::Ordinary, nullptr, "Light clustering: no frame memory for view %u\n", v);
            return false;
        }
        result.mpViewBlock[0] = result.mMapping.mZScale;
        result.mpViewBlock[1] = result.mMapping.mZBias;
        // The frame applies its GPU updates (the grid's upload among them) only after the job.
        const JobHandleBase handle = scheduler->EnqueueJob(JobHandleBase(), result.mpJob);
        if (!updates.WaitForJob(handle, true))
        {
            EngineLog(LogLevel::Ordinary, nullptr, "Light clustering: the frame cannot wait for view %u's job\n", v);
            scheduler->Wait(handle);
            return false;
        }
    }
    return true;
}

void WriteGpuClusteredViewBlock(float* block)
{
    block[0] = 1.0f;
    block[1] = 0.0f;
}

void WriteLightDepthParameters(float* parameters, float farDistance)
{
    const LightGridDepthMapping mapping = ComputeLightGridDepthMapping(farDistance);
    parameters[0] = mapping.mZScale;
    parameters[1] = mapping.mZBias;
}
