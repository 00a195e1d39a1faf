#include "scene/render/DeferredLightFrame.h"

#include "core/memory/LinearHeap.h"
#include "render/RenderFrameGraph.h"
#include "render/config/RenderFeatures.h"
#include "render/config/RenderOptionFlags.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/Scene.h"
#include "scene/light/DeferredLightBuild.h"
#include "scene/light/DeferredLightEntry.h"
#include "scene/light/LightInstance.h"
#include "scene/light/ShadowGrid.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderJobBatch.h"
#include "scene/render/SceneMeshHooks.h"

namespace
{
// The casters of a light: the visible shadow-casting meshes the light reaches, each with its bounds
// filled on the frame heap. The count kept.
int32_t CollectCasters(DeferredLightBuildContext& context, LightInstance& light, RenderFrameUpdateList* updates,
                       DeferredCaster* casters, int32_t capacity)
{
    const SceneMeshHooks& hooks = GetSceneMeshHooks();
    if (hooks.isLitByLight == nullptr || hooks.castsShadows == nullptr || hooks.getShadowBounds == nullptr)
        return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < context.mEntryCount && count < capacity; ++i)
    {
        RenderObjectInterface* object = context.mpEntries[i].mpObject;
        RenderObject_Mesh* mesh = object != nullptr ? object->GetMesh() : nullptr;
        if (mesh == nullptr || !object->HasCategory(RenderObjectInterface::kCategoryVisible) ||
            !hooks.castsShadows(mesh) || !hooks.isLitByLight(mesh, &light))
            continue;
        ShadowCasterBounds* bounds = context.mpHeap->New<ShadowCasterBounds>(16);
        if (bounds == nullptr || !hooks.getShadowBounds(mesh, updates, bounds->mCenter, bounds->mCorners))
            continue;
        casters[count].mpBounds = bounds;
        casters[count].mEntryIndex = i;
        ++count;
    }
    return count;
}
} // namespace

bool BuildDeferredLights(RenderSceneItem& item, RenderView& view, RenderFrameTargets& targets,
                         DeferredLightFrame& frame, RenderJobBatch& batch)
{
    Scene* scene = item.mpScene;
    if (scene == nullptr || item.mpCamera == nullptr || view.mpSceneRecord == nullptr || view.mpHeap == nullptr)
        return false;
    DeferredLightBuildContext context;
    context.mpFrame = &frame;
    context.mpView = &view;
    context.mpTargets = &targets;
    context.mpCamera = item.mpCamera;
    context.mpHeap = view.mpHeap;
    context.mpEntries = item.mpEntries;
    context.mEntryCount = item.mEntryCount;
    context.mbPerLightMaps = view.mpSceneRecord->mQualityLevel == 0;
    context.mbHighQualityProgram = RenderFeatures::IsEnabled(eRenderFeature_ShadowsHQ);
    context.mRenderOptions = GetRenderOptionFlags();
    if (!BeginDeferredLightView(context))
        return false;

    RenderFrameGraph* graph = view.mpSceneRecord->mpGraph;
    RenderFrameUpdateList* updates = graph != nullptr ? graph->GetUpdateList() : nullptr;
    LinearHeap& scratch = batch.GetHeap();
    const int32_t capacity = item.mEntryCount;
    for (LightInstance* light = scene->GetLights().GetHead(); light != nullptr;
         light = LinkedList<LightInstance>::Next(light))
    {
        if (!light->mbTurnedOn)
            continue;
        switch (light->mLightType.mLightType)
        {
        case LightType::eDirectionalShadows:
        case LightType::ePointShadows:
        case LightType::eDirectionalSceneShadows:
        {
            // The index list is build scratch, gone with the build heap's reset.
            DeferredCaster* casters = capacity > 0 ? static_cast<DeferredCaster*>(scratch.Alloc(
                                                         static_cast<int32_t>(sizeof(DeferredCaster)) * capacity, 8))
                                                   : nullptr;
            const int32_t count = casters != nullptr ? CollectCasters(context, *light, updates, casters, capacity) : 0;
            if (count > 0)
                if (ShadowGrid* receivers = MakeReceiverGrid(context, *light))
                {
                    if (light->mLightType.mLightType == LightType::eDirectionalSceneShadows)
                        AddCascadeEntries(context, *light, *receivers, casters, count);
                    else
                        AddCasterEntries(context, *light, *receivers, casters, count);
                }
            break;
        }
        case LightType::eGoboShadows:
        case LightType::eGoboColor: AddGoboEntry(context, *light); break;
        default: break;
        }
    }
    if (frame.mLists[0].IsEmpty() && frame.mLists[1].IsEmpty())
        return false;
    frame.mbEntriesMade = true;
    frame.mpView = &view;
    return true;
}
