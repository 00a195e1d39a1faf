// The passes and draws of a frame's deferred light entries (declared in
// scene/render/DeferredLightFrame.h).

#include <new>

#include "render/DynamicDrawData.h"
#include "render/GFXPrimitiveCounts.h"
#include "render/RenderFrameGraph.h"
#include "render/config/RenderFeatures.h"
#include "render/config/RenderTargetTable.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/DebugDraw.h"
#include "render/frame/PostEffectPassSupport.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "scene/light/DeferredLightEntry.h"
#include "scene/light/DeferredLightMath.h"
#include "scene/light/LightGroup.h"
#include "scene/light/LightInstance.h"
#include "scene/light/ShadowGrid.h"
#include "scene/render/DeferredLightFrame.h"

namespace
{
constexpr uint32_t kFeatureLinearDepthFetch = 0x40000;
constexpr uint32_t kFeatureSharpShadows = 0x10000;
constexpr int32_t kCellVertexPreset = 9; // clip position and depth, then u and v
constexpr int32_t kGoboColorPassType = 6;
constexpr int32_t kMostMarkDraws = 64;

const QXEffectProgram* FrameProgram(const RenderView& view, int32_t effectType, uint32_t dynamicFeatures)
{
    if (effectType < 0)
        return nullptr;
    RenderFrameUpdateList* updates = view.mpSceneRecord != nullptr && view.mpSceneRecord->mpGraph != nullptr
                                         ? view.mpSceneRecord->mpGraph->GetUpdateList()
                                         : nullptr;
    return QXEffectCache::GetProgram(updates, static_cast<int32_t>(view.mFrameNumber), effectType, 0, dynamicFeatures,
                                     GetViewEffectQuality(view));
}

void SwitchOff(DeferredLightEntry& entry)
{
    if (entry.mpShadowView != nullptr)
        entry.mpShadowView->mParams.mbEnabled = 0;
}

// One full-screen mark draw per state: bit 7 of the stencil set where the light's groups are.
void AddLightGroupMarks(RenderPass& pass, const Scene& scene, const DeferredLightEntry& entry,
                        const QXEffectProgram* nullProgram)
{
    bool groups[kMostMarkDraws];
    int32_t groupCount = 0;
    for (LightGroup* group = scene.GetLightGroups().GetHead(); group != nullptr && groupCount < kMostMarkDraws;
         group = LinkedList<LightGroup>::Next(group))
        groups[groupCount++] = group->ContainsLight(entry.mpLight);
    QXRenderStateBlock states[kMostMarkDraws];
    const QXRenderStateBlock base = MakeLightGroupMarkBase(entry.mFadeDepth > 0.0f);
    const int32_t count =
        BuildLightGroupMarkStates(base, groups, groupCount, scene.miShadowLayerSingleBits, states, kMostMarkDraws);
    const DrawParameters none;
    for (int32_t i = 0; i < count; ++i)
        pass.AddFullScreenDraw(nullProgram, none, states[i], entry.mSortKey);
}

// The quads of the cells the entry's shadow reaches, in frame vertex memory; false when none could
// be had (the draw then covers the whole screen).
bool SetCellGeometry(DrawCall& draw, RenderView& view, const DeferredLightEntry& entry, const Matrix4& projection,
                     uint32_t cells)
{
    RenderFrameUpdateList* updates = view.mpSceneRecord != nullptr && view.mpSceneRecord->mpGraph != nullptr
                                         ? view.mpSceneRecord->mpGraph->GetUpdateList()
                                         : nullptr;
    if (updates == nullptr || !DynamicDrawData::Exists() || view.mpHeap == nullptr || cells * 4 > 0xFFFFu)
        return false;
    FrameDynamicDraws* taken = view.mpHeap->New<FrameDynamicDraws>(8);
    DynamicDrawResult vertices;
    if (taken == nullptr || !DynamicDrawData::AllocateWithPreset(taken->mList, *updates, vertices, kCellVertexPreset,
                                                                 cells * 4, eDynamicDrawIndex_SharedQuads))
        return false;
    if (vertices.mpVertexData == nullptr || vertices.mpVertexState == nullptr ||
        vertices.mVertexStride != sizeof(DeferredCellVertex))
        return false;
    const uint32_t quads = WriteCellQuads(*entry.mpGridResult, entry.mNear, entry.mFar, projection,
                                          static_cast<DeferredCellVertex*>(vertices.mpVertexData), cells * 4);
    if (quads == 0)
        return false;
    draw.mpGeometry = vertices.mpVertexState;
    draw.mpIndexBuffer = vertices.mpIndexBuffer;
    draw.SetPrimitiveRange(ePrimitive_TriangleList, 0, static_cast<uint16_t>(2 * quads), 1);
    draw.SetVertexRange(0, static_cast<uint16_t>(4 * quads - 1));
    return true;
}
} // namespace

void CreateDeferredLightPasses(RenderFrameTargets& targets, DeferredLightFrame& frame, int32_t listIndex,
                               bool occlusion)
{
    RenderView* main = frame.mpView;
    if (main == nullptr || listIndex < 0 || listIndex > 1)
        return;
    Scene* scene = main->GetScene();
    RenderPassParams params;
    params.mPassType = kRenderPassTypeNone;
    params.mStateMode = 2;
    if (occlusion)
    {
        params.mTargets = RenderTargetIDSet(eRenderTargetID_Occlusion);
        params.mbClearOnTargetChange = 1;
    }
    else
    {
        params.mTargets = RenderTargetIDSet(eRenderTargetID_BackBufferHDR);
        if (scene != nullptr && scene->IsRenderFeature6Enabled())
            params.mTargets.SetColor(eRenderTargetID_GBuffer1, 1, 0, 0);
        params.mbOnceHook = RenderFeatures::IsEnabled(eRenderFeature_ShadowLinearDepth) ? 0 : 1;
    }
    params.mTargets.SetDepth(eRenderTargetID_DepthBuffer, 0, 0);
    if (occlusion && frame.mpClearOcclusion == nullptr)
    {
        RenderPassParams clear = params;
        clear.mbClearColor = 1;
        frame.mpClearOcclusion = main->AddPass(clear, targets);
        if (frame.mpClearOcclusion != nullptr)
            frame.mpClearOcclusion->SetName("Clear occlusion");
    }

    RenderFrameGraph* graph = main->mpSceneRecord != nullptr ? main->mpSceneRecord->mpGraph : nullptr;
    for (DeferredLightEntry* entry = frame.mLists[listIndex].mpFirst; entry != nullptr; entry = entry->mpNext)
    {
        if (entry->mpShadowView != nullptr)
        {
            if (occlusion)
                main->LinkSubView(RenderSubViewOptions{1, 1, 0}, entry->mpShadowView);
            else if (graph != nullptr)
                graph->LinkView(entry->mpShadowView);
        }
        if (listIndex == DeferredLightFrame::kColorList)
            entry->mpApplyPass = main->GetPass(kGoboColorPassType);
        else
        {
            entry->mpApplyPass = main->AddPass(params, targets);
            if (entry->mpApplyPass != nullptr)
                entry->mpApplyPass->SetName("Apply Deferred Light %s", entry->mpLight->GetAgentName().AsString());
        }
    }
}

void DrawDeferredLights(RenderFrameTargets& targets, DeferredLightFrame& frame, bool occlusion)
{
    RenderView* main = frame.mpView;
    frame.mJobs.Wait();
    frame.mbEntriesMade = false;
    if (main == nullptr || frame.mpViewCamera == nullptr)
        return;
    Scene* scene = main->GetScene();
    uint32_t features = 0;
    if (RenderFeatures::IsEnabled(eRenderFeature_ShadowLinearDepth) || occlusion)
        features |= kFeatureLinearDepthFetch;
    if (scene != nullptr && scene->mbFXSharpShadows)
        features |= kFeatureSharpShadows;
    const QXEffectProgram* nullProgram = FrameProgram(*main, FindEffectTypeNamed("FX_Null"), 0);
    const Matrix4 projection = frame.mpViewCamera->GetProjectionMatrix();

    const LightInstance* previousLight = nullptr;
    bool first = true;
    for (int32_t list = 0; list < 2; ++list)
        for (DeferredLightEntry* entry = frame.mLists[list].mpFirst; entry != nullptr; entry = entry->mpNext)
        {
            const bool drewMap = entry->mpShadowPass != nullptr && entry->mpShadowPass->HasRecords();
            if (!drewMap && entry->mpGoboTexture == nullptr)
            {
                SwitchOff(*entry);
                continue;
            }
            const uint32_t cells =
                entry->mpGridResult != nullptr ? entry->mpGridResult->CountShadowedTiles(entry->mNear, entry->mFar) : 0;
            RenderPass* pass = entry->mpApplyPass;
            if ((entry->mpGridResult != nullptr && cells == 0) || pass == nullptr)
            {
                SwitchOff(*entry);
                continue;
            }
            if (entry->mpLight != previousLight && scene != nullptr)
                AddLightGroupMarks(*pass, *scene, *entry, nullProgram);
            previousLight = entry->mpLight;

            pass->mParams.mbOnceHook = first && !occlusion ? 1 : 0;
            first = false;
            pass->AddTargetDependency(targets, eRenderTargetID_LinearDepth);
            pass->AddTargetDependency(targets, eRenderTargetID_GBuffer0);
            if (entry->mRegion.mTarget >= 0)
                pass->AddTargetDependency(targets, entry->mRegion.mTarget);

            const QXEffectProgram* program = FrameProgram(*main, entry->mEffectType, features);
            DrawCall cellDraw;
            cellDraw.mSortKey = entry->mSortKey;
            cellDraw.mpProgramSet = program;
            cellDraw.mRenderState = entry->mState;
            DrawCall* apply = nullptr;
            if (entry->mpGridResult != nullptr && SetCellGeometry(cellDraw, *main, *entry, projection, cells))
                apply = pass->AddDraw(cellDraw);
            else
                apply = pass->AddFullScreenDraw(program, DrawParameters(), entry->mState, entry->mSortKey);
            if (apply == nullptr)
                continue;
            SetRenderEventName(*apply, nullptr, "Apply Deferred Light \"%s\"",
                               entry->mpLight->GetAgentName().AsString());
            ++frame.mDrawnCounts[list];
            if (entry->mbClearStencil)
                pass->AddFullScreenDraw(nullProgram, DrawParameters(), MakeDeferredStencilClearState(),
                                        entry->mSortKey + 1);
        }
    if (occlusion && frame.mpClearOcclusion != nullptr)
        frame.mpClearOcclusion->mParams.mbEnabled = frame.mDrawnCounts[0] == 0 ? 1 : 0;
}
