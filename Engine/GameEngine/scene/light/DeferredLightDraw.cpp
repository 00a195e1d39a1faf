// The passes and draws of a frame's deferred light entries (declared in
// scene/render/DeferredLightFrame.h).

#include "scene/light/DeferredLightDraw.h"

#include <new>

#include "render/DynamicDrawData.h"
#include "render/GFXPrimitiveCounts.h"
#include "render/LightProjection.h"
#include "render/QXTexture.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameUpdateList.h"
#include "render/config/RenderFeatures.h"
#include "render/config/RenderTargetTable.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/BufferPostFill.h"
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
// The parameter types an apply draw binds.
constexpr int32_t kShadowBlockType = 10;
constexpr int32_t kShadowMapTextureType = 45;
constexpr int32_t kProjectedMapTextureType = 46;
constexpr int32_t kDepthBufferTextureType = 57;
constexpr int32_t kLinearDepthTextureType = 58;
constexpr int32_t kGBuffer0TextureType = 61;
constexpr int32_t kGBuffer1TextureType = 62;
constexpr int32_t kPostBlockType = 13;

RenderFrameUpdateList* UpdatesOfView(const RenderView& view)
{
    return view.mpSceneRecord != nullptr && view.mpSceneRecord->mpGraph != nullptr
               ? view.mpSceneRecord->mpGraph->GetUpdateList()
               : nullptr;
}

// The apply draw's shadow block and textures: the scene's depth and G-buffer targets, the entry's
// map and its projected texture. False when the group cannot be had: the draw is then taken back,
// since without its block it would shade with another draw's values.
bool BindApplyParameters(DrawCall& draw, const RenderView& view, const DeferredLightEntry& entry,
                         const ShadowViewParams& params)
{
    RenderFrameUpdateList* updates = UpdatesOfView(view);
    if (updates == nullptr)
        return false;
    EffectParameterMask mask;
    for (int32_t type : {kShadowBlockType, kDepthBufferTextureType, kLinearDepthTextureType, kGBuffer0TextureType,
                         kGBuffer1TextureType})
        mask.Set(type);
    if (entry.mRegion.mTarget >= 0)
        mask.Set(kShadowMapTextureType);
    if (entry.mpGoboTexture != nullptr)
        mask.Set(kProjectedMapTextureType);
    void* blocks[kEffectUniformBufferTypeCount] = {};
    EffectParameterGroup* group = AllocEffectParameterGroup(draw.mParameters, *updates, blocks, mask);
    if (group == nullptr || blocks[kShadowBlockType] == nullptr)
        return false;
    FillBufferShadow(static_cast<float*>(blocks[kShadowBlockType]), params);
    const QXTextureViewParams whole;
    group->SetRenderTargetTexture(kDepthBufferTextureType, eRenderTargetID_DepthBuffer, false, whole);
    group->SetRenderTargetTexture(kLinearDepthTextureType, eRenderTargetID_LinearDepth, false, whole);
    group->SetRenderTargetTexture(kGBuffer0TextureType, eRenderTargetID_GBuffer0, false, whole);
    group->SetRenderTargetTexture(kGBuffer1TextureType, eRenderTargetID_GBuffer1, false, whole);
    if (entry.mRegion.mTarget >= 0)
        group->SetRenderTargetTexture(kShadowMapTextureType, entry.mRegion.mTarget, false, whole);
    if (entry.mpGoboTexture != nullptr)
    {
        group->SetTexture(kProjectedMapTextureType, entry.mpGoboTexture, whole);
        updates->UpdateTexture(entry.mpGoboTexture, 2, 0.0f);
    }
    return true;
}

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

// One full-screen mark draw per state: bit 7 of the stencil set where the light's groups are. The
// draws share one post block, which places the quad at the light's fade depth when it has one.
void AddLightGroupMarks(RenderPass& pass, const Scene& scene, const DeferredLightEntry& entry,
                        const QXEffectProgram* nullProgram, const RenderView& view, float farClip)
{
    QXRenderStateBlock states[kMostLightGroupMarks];
    const int32_t count = GetLightGroupMarkStates(scene, entry.mpLight, entry.mFadeDepth > 0.0f, states);
    if (count == 0)
        return;
    DrawParameters shared;
    RenderFrameUpdateList* updates = UpdatesOfView(view);
    if (updates != nullptr)
    {
        EffectParameterMask mask;
        mask.Set(kPostBlockType);
        void* blocks[kEffectUniformBufferTypeCount] = {};
        if (AllocEffectParameterGroup(shared, *updates, blocks, mask) != nullptr && blocks[kPostBlockType] != nullptr)
            FillBufferPost(static_cast<float*>(blocks[kPostBlockType]),
                           MakeLightGroupMarkPostValues(entry.mFadeDepth, farClip, pass.mWidth, pass.mHeight), 0.0f);
    }
    for (int32_t i = 0; i < count; ++i)
        pass.AddFullScreenDraw(nullProgram, shared, states[i], entry.mSortKey);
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

PostEffectViewValues MakeLightGroupMarkPostValues(float fadeDepth, float farClip, int32_t width, int32_t height)
{
    PostEffectViewValues values;
    values.mFarClip = farClip;
    values.mTargetWidth = width;
    values.mTargetHeight = height;
    if (fadeDepth > 0.0f)
    {
        values.mScreenSpaceDepthScale = 0.0f;
        values.mScreenSpaceDepthOffset = fadeDepth;
    }
    return values;
}

int32_t GetLightGroupMarkStates(const Scene& scene, const LightInstance* light, bool fadeDepth,
                                QXRenderStateBlock (&states)[kMostLightGroupMarks])
{
    bool groups[kMostLightGroupMarks];
    int32_t groupCount = 0;
    for (LightGroup* group = scene.GetLightGroups().GetHead(); group != nullptr && groupCount < kMostLightGroupMarks;
         group = LinkedList<LightGroup>::Next(group))
        groups[groupCount++] = group->ContainsLight(light);
    return BuildLightGroupMarkStates(MakeLightGroupMarkBase(fadeDepth), groups, groupCount,
                                     scene.miShadowLayerSingleBits, states, kMostLightGroupMarks);
}

ShadowViewParams MakeApplyShadowViewParams(const DeferredLightEntry& entry, float viewFarClip,
                                           const Matrix4& viewMatrix, bool occlusion)
{
    ShadowViewParams params;
    params.mViewFarClip = viewFarClip;
    params.mViewMatrix = viewMatrix;
    params.mShadowMatrices[0] = entry.mShadowMatrix;
    params.mViewport[0] = entry.mRegion.mUOffset;
    params.mViewport[1] = entry.mRegion.mVOffset;
    params.mViewport[2] = entry.mRegion.mUScale;
    params.mViewport[3] = entry.mRegion.mVScale;
    params.mLightDirection = entry.mVector;
    params.mShadowMapResolution = entry.mMapSize;
    params.mGoboAlphaFactor[0] = entry.mGoboAlphaFactor;
    params.mGoboAlphaFactor[1] = entry.mGoboAlphaFactor;
    params.mGoboAlphaFactor[2] = entry.mGoboAlphaFactor;
    params.mExtraShadowParameter = entry.mExtraParameter;
    params.mFadeDepth = entry.mFadeDepth;
    const LightInstance* light = entry.mpLight;
    if (light == nullptr)
        return params;
    const bool gobo = entry.mpGoboTexture != nullptr;
    params.mLightIntensity = light->mIntensity * (occlusion || gobo ? 1.0f : kDeferredDirectIntensityFactor);
    params.mLightColor = light->mFinalColor;
    params.mSpotAlpha = light->mSpotAlpha;
    if (gobo)
    {
        // Move, scale about (0, 0), shear, rotation, then into 0..1 about the centre.
        const float record[17] = {light->mSpotTextureTranslate.x,
                                  light->mSpotTextureTranslate.y,
                                  light->mSpotTextureScale.x,
                                  light->mSpotTextureScale.y,
                                  0.0f,
                                  0.0f,
                                  light->mSpotTextureShear.x,
                                  light->mSpotTextureShear.y,
                                  light->mSpotTextureShearOrigin.x,
                                  light->mSpotTextureShearOrigin.y,
                                  light->mSpotTextureRotate * 0.017453292f,
                                  light->mSpotTextureRotateOrigin.x,
                                  light->mSpotTextureRotateOrigin.y,
                                  0.5f,
                                  0.5f,
                                  0.5f,
                                  0.5f};
        float transform[6];
        MakeTextureTransform2D(transform, record);
        for (int32_t i = 0; i < 4; ++i)
            params.mTextureMatrix0[i] = transform[i];
        params.mTextureMatrix1[0] = transform[4];
        params.mTextureMatrix1[1] = transform[5];
    }
    return params;
}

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
    const Matrix4 viewMatrix = frame.mpViewCamera->GetViewMatrix();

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
                AddLightGroupMarks(*pass, *scene, *entry, nullProgram, *main, frame.mpViewCamera->GetFarClip());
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
            const ShadowViewParams shadow =
                MakeApplyShadowViewParams(*entry, frame.mpViewCamera->GetFarClip(), viewMatrix, occlusion);
            if (!BindApplyParameters(*apply, *main, *entry, shadow))
            {
                pass->mRecords.mpDraws = apply->mpNext;
                --pass->mRecords.mDrawCount;
                continue;
            }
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
