#include "particles/ParticleRenderViews.h"

#include "core/memory/LinearHeap.h"
#include "particles/ParticleDrawSubmit.h"
#include "render/RenderDefaultRecords.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderObjectInterface.h"

ParticleRenderViews* MakeParticleRenderViews(const RenderViewChain& chain, const RenderContext& context)
{
    if (context.mpHeap == nullptr || context.mpJobBatch == nullptr)
        return nullptr;
    LinearHeap& heap = *context.mpHeap;
    auto* views = heap.New<ParticleRenderViews>(8);
    const int32_t most = chain.GetCount();
    auto* list =
        most > 0
            ? static_cast<ParticleRenderView*>(heap.Alloc(static_cast<int32_t>(sizeof(ParticleRenderView)) * most, 16))
            : nullptr;
    if (views == nullptr || (most > 0 && list == nullptr))
        return nullptr;
    int32_t count = 0;
    chain.ForEach([&](RenderView& view) {
        const CameraViewValues* camera = view.mParams.mpCamera;
        if (camera == nullptr || view.GetPass(kParticleDrawPassType) == nullptr || count >= most)
            return;
        ParticleRenderView* out = new (&list[count++]) ParticleRenderView();
        out->mpView = &view;
        out->mViewMatrix = camera->mView;
        ComputeFrustumPlanesOf(camera->mView * camera->mProjection, out->mPlanes);
    });
    views->mpViews = list;
    views->mCount = count;
    views->mpJobBatch = context.mpJobBatch;
    views->mpUpdates = context.mpUpdateList;
    views->mpHeap = &heap;
    views->mpLightFrameData = context.mpLightFrameData;
    views->mFrameNumber = context.mFrameNumber;
    views->mQualityLevel = context.mQualityLevel;
    return views;
}
