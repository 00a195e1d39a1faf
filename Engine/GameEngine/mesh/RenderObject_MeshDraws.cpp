// The draws of one batch of the chosen level of detail: which views take it, the batch's refreshed
// uniforms, textures and render state, then per view the line-generation dispatch and the draws
// the plan of MeshDrawRules.h lists, each a copy of one template with its pass, state, key and
// program.

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "core/memory/LinearHeap.h"
#include "mesh/MeshBatchDrawPlan.inl"
#include "mesh/MeshDrawRules.h"
#include "mesh/MeshViewContext.h"
#include "mesh/RenderObject_Mesh.h"
#include "render/EffectParameterBufferCache.h"
#include "render/QXTexture.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameGraph.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/effects/DefaultTextureBinding.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/DrawSortKeys.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/camera/Camera.h"
#include "scene/light/KeyLightDrawFlags.h"
#include "scene/light/LightManager.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderTexture.h"

namespace
{
constexpr int32_t kBufferMeshDynamicBatchType = 23;
constexpr int32_t kLightMap0Type = 85;
constexpr int32_t kMaterialInputSamplerType = 88; // "Sampler_sMaterialInput0", one type a slot
constexpr int32_t kStaticShadowMapType = 44;
constexpr uint32_t kRefreshBatchUniforms = 0x2;
constexpr uint32_t kRefreshBatchTextures = 0x4;
constexpr uint32_t kRefreshRenderState = 0x10;
constexpr uint64_t kStaticFeatureSkinning = uint64_t{1} << 1;
constexpr uint32_t kMaterialVisibleAndSetUp = QXMaterialInstance::kFlagVisible | QXMaterialInstance::kFlagSetUp;
constexpr uint32_t kMaterialGlowChannel = 9; // bit 0x200 of the channel set

// The texture of one of the batch's two slots, through the instance's texture map; null when
// either index is out of range or the texture is missing.
QXTexture* BatchTexture(RenderObject_Mesh& object, const MeshInstance& instance, const QXMeshBatch& batch, int32_t slot)
{
    const int32_t mapIndex = batch.mTextureIndices.mIndex[slot];
    if (mapIndex < 0 || mapIndex >= instance.mTextureInstanceIndices.GetSize())
        return nullptr;
    const int32_t textureIndex = instance.mTextureInstanceIndices[mapIndex];
    if (textureIndex < 0 || textureIndex >= object.mTextureInstances.GetSize())
        return nullptr;
    return GetTextureInstanceTexture(object.mTextureInstances[textureIndex]);
}

// Copies a group onto the heap and adds it to the list; nothing for an empty group.
void AddGroupCopy(DrawParameters& list, LinearHeap& heap, const EffectParameterGroup& group)
{
    if (group.mpBlock == nullptr)
        return;
    list.AddGroupCopy(heap, group);
}
} // namespace

// Each batch's template starts as a copy of this empty record: a copy is a few wide moves, while
// clearing a record in place is a string store whose start-up alone costs more than the copy. It is
// never written; it is not const only so that the compiler copies it rather than clearing in place.
DrawCall gMeshEmptyDrawTemplate;

QXMaterialInstance* RenderObject_Mesh::FindBatchMaterialInstance(const MeshInstance& instance, int32_t materialIndex)
{
    if (materialIndex < 0 || materialIndex >= instance.mMaterialInstanceIndices.GetSize())
        return nullptr;
    const int32_t index = instance.mMaterialInstanceIndices[materialIndex];
    if (index < 0 || index >= mMaterialInstances.GetSize())
        return nullptr;
    return &mMaterialInstances[index];
}

void RenderObject_Mesh::EmitBatchDraws(const RenderContext& context, MeshBatchDrawArgs& args)
{
    if (args.mpInstance == nullptr || args.mpBatch == nullptr || args.mpTriangleSet == nullptr ||
        args.mpMeshData == nullptr || args.mpLOD == nullptr || args.mpViews == nullptr || args.mViewCount <= 0)
        return;
    MeshInstance& instance = *args.mpInstance;
    const QXMeshBatch& batch = *args.mpBatch;
    MeshTriangleSetInstance& set = *args.mpTriangleSet;
    const QXMeshData& meshData = *args.mpMeshData;

    // ---- eligibility ----
    QXMaterialInstance* material = FindBatchMaterialInstance(instance, batch.mMaterialIndex);
    if (material == nullptr || (material->mFlags & kMaterialVisibleAndSetUp) != kMaterialVisibleAndSetUp)
        return;
    const int32_t group =
        material->mLightEnvGroup == kLightEnvGroupDefault ? mEnvLightGroup.mVal : material->mLightEnvGroup;
    uint32_t lightEnvMask = mEnvLightShadowCastGroups.mFlags.mFlags;
    if (group != kLightEnvGroupNone)
        lightEnvMask |= 1u << (group < 0 ? 0 : (group > kLightEnvGroupAmbient ? kLightEnvGroupAmbient : group));

    const int32_t blendMode = material->mAppliedBlendMode;
    const bool translucent = (blendMode != 0 && blendMode != 3) || mbConstantAlpha || mbForceAsAlpha;
    const bool twoSided =
        (material->mFlags & QXMaterialInstance::kFlagDoubleSided) != 0 || (batch.mBatchUsage.mFlags & 0x4) != 0;
    const bool toonOutline = mbRenderToonOutline && set.mPassPrograms[eMeshSlot_ToonOutline] != nullptr;
    const bool shadowMaterial = (material->mFlags & QXMaterialInstance::kFlagCastsShadows) != 0 &&
                                set.mPassPrograms[eMeshSlot_ShadowCaster] != nullptr;
    const bool glowMaterial = (material->mFlags & QXMaterialInstance::kFlagFirstParameterPositive) != 0 ||
                              material->mMaterialChannels.Test(kMaterialGlowChannel);
    const bool alphaDepthWrite = WritesDepthForAlpha();
    const bool z3dAlpha = mbZ3DAlpha && translucent && !alphaDepthWrite;
    const bool linearDepthAlpha =
        mbForceWriteLinearDepth && translucent && set.mPassPrograms[eMeshSlot_LinearDepth] != nullptr;
    const int32_t layer = MeshDrawPlanDetail::GetBlendModeSortLayerInline(blendMode, translucent);
    const bool skinned = (meshData.mFlags.mFlags & 0x1) != 0;

    // ---- view selection: whether a view skips the batch ----
    const uint32_t rule = GetMeshBatchSetRule(args.mSetIndex);
    const bool cullBatch = !skinned && mbCulling;
    auto skipView = [&](const MeshViewContext& view) {
        if (view.mpView == nullptr || (view.mPassWord & rule) == 0 ||
            (view.mViewWord != 0 && (view.mViewWord & lightEnvMask) == 0))
            return true;
        return cullBatch && view.mbCulled != 0 &&
               IsMeshSphereOutsidePlanes(view.mPlanes, batch.mBoundingSphere.mCenter, batch.mBoundingSphere.mRadius,
                                         mMaxScale);
    };
    const int32_t viewCount = args.mViewCount;
    // The first view that takes the batch; each later one is tested where it is drawn, so that every
    // view is tested once.
    int32_t firstView = 0;
    while (firstView < viewCount && skipView(args.mpViews[firstView]))
        ++firstView;
    if (firstView == viewCount)
        return;

    RenderFrameUpdateList* updates = context.mpGraph != nullptr ? context.mpGraph->GetUpdateList() : nullptr;

    // ---- per-batch preparation ----
    if ((set.mFlags & kRefreshBatchUniforms) != 0 && updates != nullptr)
    {
        float block[kMeshBatchBlockFloats];
        FillMeshBatchBlock(block, BatchTexture(*this, instance, batch, 0), BatchTexture(*this, instance, batch, 1),
                           meshData.mTexCoordTransforms, instance.mLightmapScale);
        if (EffectParameterBufferCache* cache = GetEffectParameterBufferCache())
        {
            EffectParameterSlotRef ref;
            ref.mPage = static_cast<uint16_t>(set.mBatchBufferRef.mPage);
            ref.mSlot = static_cast<uint16_t>(set.mBatchBufferRef.mSlot);
            cache->Get(ref, &set.mParameters, *updates, block);
            set.mBatchBufferRef.mPage = static_cast<int16_t>(ref.mPage);
            set.mBatchBufferRef.mSlot = static_cast<int16_t>(ref.mSlot);
        }
        set.mFlags &= ~kRefreshBatchUniforms;
    }
    if ((set.mFlags & kRefreshBatchTextures) != 0)
    {
        // A table of no defaults, never written: not cleared on the stack for each batch.
        static constexpr DefaultTextureBinding defaults[kDefaultTextureTableSize] = {};
        set.mParameters.SetDefaultTextures(defaults);
        if (QXTexture* texture = BatchTexture(*this, instance, batch, 0))
            set.mParameters.SetTexture(kLightMap0Type, texture, QXTextureViewParams{});
        if (QXTexture* texture = BatchTexture(*this, instance, batch, 1))
            set.mParameters.SetTexture(kStaticShadowMapType, texture, QXTextureViewParams{});
        set.mFlags &= ~kRefreshBatchTextures;
    }
    if ((set.mFlags & kRefreshRenderState) != 0)
    {
        MeshTriangleSetStateInputs state;
        state.mBlendMode = blendMode;
        state.mbZTest = mbZTest;
        state.mZFunc = mZFunc.mZTestType;
        state.mbTwoSided = twoSided;
        state.mbToonOutline = toonOutline;
        state.mMaskWrite = mMaskWrite.mVal;
        state.mMaskTest = mMaskTest.mVal;
        set.mRenderState = BuildMeshTriangleSetState(state, set.mDrawFlags);
        set.mFlags &= ~kRefreshRenderState;
    }

    const int32_t qualityLevel = RenderFeatures::GetQualityLevel();
    const SceneLightFrameData* lights = context.mpLightFrameData;
    uint32_t lightEnvMode = 0;
    uint32_t lightEnvFlags = 0;
    if (lights != nullptr && group >= 0)
    {
        if (qualityLevel == 0)
        {
            lightEnvMode = 1;
            // The group's flags stay out of these draws; its key light picks the lit program.
            lightEnvFlags = GetKeyLightDrawFlags(*lights, group);
        }
        else if (qualityLevel >= 2)
        {
            lightEnvMode = static_cast<uint32_t>(lights->mMode) + (skinned ? 0u : 0x20u);
            for (int32_t i = 0; i < mLightEnvGroupInstances.GetSize(); ++i)
                if (mLightEnvGroupInstances[i].mGroup == group)
                    lightEnvFlags |= mLightEnvGroupInstances[i].mFlags;
        }
    }

    // ---- the template ----
    MeshVertexStateInstance* vertexState =
        args.mpLODInstance != nullptr && args.mpLODInstance->mVertexStateIndex >= 0 &&
                args.mpLODInstance->mVertexStateIndex < instance.mVertexStates.GetSize()
            ? &instance.mVertexStates[args.mpLODInstance->mVertexStateIndex]
            : nullptr;
    DrawCall draw = gMeshEmptyDrawTemplate;
    draw.mRenderState = set.mRenderState;
    draw.mpGeometry = vertexState != nullptr ? vertexState->mpVertexState.Get() : nullptr;
    draw.SetVertexRange(static_cast<uint16_t>(batch.mMinVertIndex > 0xFFFF ? 0xFFFF : batch.mMinVertIndex),
                        static_cast<uint16_t>(batch.mMaxVertIndex > 0xFFFF ? 0xFFFF : batch.mMaxVertIndex));
    if (batch.mNumPrimitives != 0)
        draw.SetPrimitiveRange(4, batch.mStartIndex,
                               static_cast<uint16_t>(batch.mNumPrimitives > 0xFFFF ? 0xFFFF : batch.mNumPrimitives), 1);

    const uint64_t staticKey = uint64_t{set.mBatchData0} | uint64_t{set.mBatchData1} << 32;
    const uint64_t geometryId = MeshDrawPlanDetail::GetMeshGeometrySortIdInline(
        instance.mhD3DMesh.GetObjectName().GetCRC(),
        args.mpLODInstance != nullptr ? args.mpLODInstance->mVertexStateIndex : 0);
    MeshBatchDrawInputs plan;
    plan.mMainPass = mbAfterPostEffects ? 7 : (translucent ? 6 : 5);
    plan.mQualityLevel = qualityLevel;
    plan.mbTranslucent = translucent;
    plan.mbAlphaDepthWrite = alphaDepthWrite;
    plan.mbZ3DAlpha = z3dAlpha;
    plan.mbZWrite = mbZWrite;
    plan.mbColorWrite = mbColorWrite;
    plan.mbAfterPostEffects = mbAfterPostEffects;
    plan.mbReceiveShadowsDecal = mbRecieveShadowsDecal;
    plan.mbShadowMaterial = shadowMaterial;
    plan.mbLinearDepthAlpha = linearDepthAlpha;
    plan.mbToonOutline = toonOutline;
    plan.mbGlowMaterial = glowMaterial;
    plan.mMaskWrite = mMaskWrite.mVal;
    plan.mMaskTest = mMaskTest.mVal;
    plan.mLightEnvMode = lightEnvMode;
    plan.mBatchIndex = args.mBatchIndex;
    plan.mBlendMode = blendMode;
    plan.mLayer = layer;
    plan.mRenderLayer = mRenderLayer;
    plan.mOrder = args.mOrder;
    plan.mScaledRadius = batch.mBoundingSphere.mRadius * mMaxScale;
    plan.mState = set.mRenderState;
    plan.mFeatureMask = material->mFeatureMask;
    plan.mGeometryId = geometryId;
    // Whether the pre-pass writes normals: the scene's part here, each view's camera in the loop.
    // Without a draw record the pre-pass keeps its normals.
    MeshPrePassNormalsInputs normals;
    normals.mbLinearDepth = false;
    if (args.mpDrawRecord != nullptr)
    {
        normals.mbBrush = args.mpDrawRecord->mbBrush != 0;
        normals.mbLinearDepth = args.mpDrawRecord->mbLinearDepth != 0;
        plan.mbExtraPass = args.mpDrawRecord->mbVelocity != 0;
    }
    const Scene* scene = mpAgent != nullptr ? mpAgent->GetScene() : nullptr;
    // The plan looks at a program slot only where a draw needs it: most slots of most sets are empty.
    plan.mpSlotPrograms = set.mPassPrograms;
    const uint32_t lineKinds =
        MeshDrawPlanDetail::GetMeshLineKindFlagsInline(material->mFlags, material->mMaterialPasses);

    bool capabilityAsked = false;
    for (int32_t v = firstView; v < viewCount; ++v)
    {
        if (v != firstView && skipView(args.mpViews[v]))
            continue;
        MeshViewContext& context_v = args.mpViews[v];
        RenderView& view = *context_v.mpView;
        if (view.mpHeap == nullptr)
            continue;
        LinearHeap& heap = *view.mpHeap;
        MeshViewScratch* scratch = args.mpScratch != nullptr ? &args.mpScratch[v] : nullptr;
        const uint32_t passFlags = view.mPassTypeBits[0] & rule;

        // The view's parameters: the template's groups, then what the view adds.
        DrawParameters parameters;
        AddGroupCopy(parameters, heap, set.mParameters);
        AddGroupCopy(parameters, heap, material->mParameters);
        if (args.mpDrawRecord != nullptr)
            parameters.Merge(heap, args.mpDrawRecord->mObjectParameters);
        if (args.mpLightmapGroup != nullptr)
            parameters.AddGroup2(heap, args.mpLightmapGroup);
        if (args.mSetIndex == 0 && lights != nullptr)
        {
            // The group's own light environment (its key light, ambient set, fog and the key
            // light's shadow) before the frame's light tables.
            if (group >= 0)
            {
                uint32_t stencilFlags = 0;
                const bool perTile = HasCategory(kCategoryStatic) && mpEnvironmentTile != nullptr;
                if (EffectParameterGroup* own = LightManager::GetGroupParameters(
                        *lights, stencilFlags, perTile ? mpEnvironmentTile : nullptr, group, perTile))
                    parameters.AddGroup2(heap, own);
            }
            parameters.Merge(heap, lights->mParameters);
        }
        if (context_v.mbCameraFacing != 0 && context_v.mpViewParameters != nullptr)
            parameters.AddGroup2(heap, context_v.mpViewParameters);
        // A material showing a render texture samples its target in the ordinary views, but not in
        // the view that draws that target (it would read what it writes).
        if (view.mParams.mViewKind == 0 && material->mpRenderTexture != nullptr &&
            material->mpRenderTexture->mpView != &view && material->mFirstFlaggedTexture >= 0)
        {
            const int32_t target = material->mpRenderTexture->GetTargetID();
            const int32_t type = kMaterialInputSamplerType + material->mFirstFlaggedTexture;
            if (target != -1)
                if (EffectParameterGroup* group = parameters.AddGroupForType(heap, type))
                {
                    group->SetRenderTargetTexture(type, target, false, QXTextureViewParams{});
                    if (context.mpTargets != nullptr)
                        view.AddTargetDependency(*context.mpTargets, target);
                }
        }
        if ((staticKey & kStaticFeatureSkinning) != 0)
        {
            const int32_t palette = batch.mBonePaletteIndex;
            const int32_t local = batch.mLocalTransformIndex;
            if (palette >= 0 && palette < args.mSkinningGroupCount && args.mpSkinningGroups != nullptr &&
                args.mpSkinningGroups[palette] != nullptr)
                parameters.AddGroup2(heap, args.mpSkinningGroups[palette]);
            else if (local >= 0 && local < meshData.mLocalTransformPalettes.GetSize() && scratch != nullptr &&
                     scratch->mpLocalTransformGroups != nullptr && scratch->mpLocalTransformGroups[local] != nullptr)
                parameters.AddGroup2(heap, scratch->mpLocalTransformGroups[local]);
        }

        uint32_t drawFlags = context_v.mFlags | lightEnvFlags | set.mDrawFlags;
        if (args.mpDrawRecord != nullptr)
            drawFlags &= args.mpDrawRecord->mDrawMask;
        drawFlags &= material->mFeatureMask;

        // Line generation into this view's indirect records.
        int32_t lineIndex = -1;
        if (scratch != nullptr && scratch->mpIndirectArgs != nullptr && (passFlags & 0x4000) != 0 &&
            instance.mbLinesPrepared && set.mPassPrograms[eMeshSlot_LineGeneration] != nullptr && lineKinds != 0)
        {
            lineIndex = scratch->mLineCount++;
            if (DispatchCall* dispatch = view.AddDispatchInPass3(parameters))
            {
                const uint32_t flags = drawFlags | lineKinds;
                if (scratch->mpLineGroups != nullptr && args.mBatchIndex >= 0 &&
                    scratch->mpLineGroups[args.mBatchIndex] != nullptr)
                    dispatch->mParameters.AddGroup2(heap, scratch->mpLineGroups[args.mBatchIndex]);
                if (EffectParameterGroup* block =
                        dispatch->mParameters.AddGroupForType(heap, kBufferMeshDynamicBatchType))
                    if (updates != nullptr)
                        if (auto* words = static_cast<uint32_t*>(
                                block->AllocateUniformBuffer(*updates, kBufferMeshDynamicBatchType, 0)))
                        {
                            words[0] = static_cast<uint32_t>(lineIndex);
                            words[1] = static_cast<uint32_t>(scratch->mVertexOffset);
                            words[2] = static_cast<uint32_t>(
                                           GetMeshLineVertexMultiplier(material->mFlags, material->mMaterialPasses)) *
                                       batch.mNumPrimitives;
                        }
                scratch->mVertexOffset = 0;
                dispatch->mThreadCounts[0] = batch.mNumPrimitives;
                const QXEffectProgram* program = set.mPassPrograms[eMeshSlot_LineGeneration];
                dispatch->mpProgramSet = QXEffectCache::PrepareProgram(
                    updates, static_cast<int32_t>(context.mFrameNumber), program->mpSet, flags);
            }
        }

        // The device's capability is read by the plan only with a line index: asked once, by the
        // first view that generates lines.
        if (lineIndex >= 0 && !capabilityAsked)
        {
            plan.mbCapability7 = RenderDevice::HasCapability(7);
            capabilityAsked = true;
        }
        const Camera* camera = view.mParams.mpCamera != nullptr ? view.mParams.mpCamera->mpSourceCamera : nullptr;
        normals.mbHBAOEnabled = camera != nullptr ? camera->mbHBAOEnabled : scene != nullptr && scene->mbHBAOEnabled;
        normals.mHBAONormalsType =
            camera != nullptr ? camera->mHBAONormalsType : (scene != nullptr ? scene->mHBAONormalsMethod : -1);
        plan.mbPrePassNormals = MeshPrePassWritesNormals(normals);
        plan.mPassFlags = passFlags;
        plan.mViewKind = view.mParams.mViewKind;
        plan.mDistance = context_v.mDistance;
        plan.mViewByte = view.mParams.mOptionB;
        plan.mDrawFlags = drawFlags;
        plan.mLineIndex = lineIndex;
        plan.mbLineVertices = scratch != nullptr && scratch->mpLineVertices != nullptr && args.mBatchIndex >= 0 &&
                              scratch->mpLineVertices[args.mBatchIndex] != nullptr;
        plan.mbShadowIndirect = scratch != nullptr && scratch->mpShadowIndirectArgs != nullptr;

        // Each planned draw goes straight into its pass: the template copied, then given the draw's
        // own fields.
        MeshDrawPlanDetail::PlanMeshBatchDrawsEach(
            plan, [&](const MeshBatchDraw& d) __attribute__((always_inline)) {
                DrawCall* record = view.AddDraw(d.mPassType, draw);
                if (record == nullptr)
                    return;
                record->mSortKey = d.mSortKey;
                record->mRenderState = d.mState;
                record->mParameters = parameters;
                const QXEffectProgram* slotProgram = set.mPassPrograms[d.mProgramSlot];
                record->mpProgramSet =
                    slotProgram != nullptr
                        ? QXEffectCache::PrepareProgram(updates, static_cast<int32_t>(context.mFrameNumber),
                                                        slotProgram->mpSet, d.mDrawFlags)
                        : nullptr;
                if (d.mbLines && scratch != nullptr)
                {
                    record->mpGeometry =
                        scratch->mpLineVertices != nullptr ? scratch->mpLineVertices[args.mBatchIndex] : nullptr;
                    record->mpIndirectBuffer = scratch->mpIndirectArgs;
                    record->mIndirectOffset = d.mIndirectOffset;
                    record->mPrimitiveKind = 5;
                }
                if (d.mbShadowInstances && scratch != nullptr)
                {
                    if (scratch->mpStartInstanceGroup != nullptr)
                        record->mParameters.AddGroup2(heap, scratch->mpStartInstanceGroup);
                    if (scratch->mpShadowIndirectArgs != nullptr)
                    {
                        record->mpIndirectBuffer = scratch->mpShadowIndirectArgs;
                        record->mIndirectOffset = d.mIndirectOffset;
                    }
                }
            });
    }
}
