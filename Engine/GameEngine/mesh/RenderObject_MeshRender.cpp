// The mesh render object's per-frame hub: it brings the object up to date, keeps its transform,
// light-environment sample and material state current, makes one view context per view it is
// visible in, decides the reference camera of the level of detail and the velocity output, fills
// the object's uniform block and hands every mesh instance to the GPU preparation.
//
// Everything made here lives on the frame heap or on the thread's temporary buffer (released by
// mark before the call returns); nothing is freed one by one.

#include "core/memory/LinearHeap.h"
#include "core/memory/ThreadTempAlloc.h"
#include "mesh/CinematicLightBuffer.h"
#include "mesh/MeshFrameAlloc.h"
#include "mesh/MeshViewContext.h"
#include "mesh/RenderObject_Mesh.h"
#include "properties/PropertySet.h"
#include "render/D3DMesh.h"
#include "render/QXEffectParameterBuffer.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameUpdateList.h"
#include "render/config/RenderFeatures.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectQuality.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/frame/SceneParameterBlock.h"
#include "render/frame/ViewUniformBlocks.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/camera/Camera.h"
#include "scene/light/CinematicLight.h"
#include "scene/light/CinematicLightRig.h"
#include "scene/light/QXLightEnvGroupInstance.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderView.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
constexpr int32_t kParameterSceneBlock = 1;  // "BufferScene"
constexpr int32_t kParameterObjectBlock = 3; // "BufferObject"
constexpr int32_t kParameterLightCinBlock = 7;
// The rig's shadow map ("Sampler_sEVSMShadow1" of the rig's programs).
constexpr int32_t kParameterRigShadowMap = 79;
constexpr uint32_t kDirtyObjectBlock = 0x01;
constexpr uint32_t kDirtyPrograms = 0x20;
constexpr uint32_t kDirtyBatchesOnly = 0x40;
constexpr uint32_t kDirtyMaterials = 0x100;
// The stencil enums' values: None 1, Set 2, Clear 3.
constexpr int32_t kMaskNone = 1;
constexpr int32_t kMaskSet = 2;

// A colour's r, g, b converted from gamma to linear (power 2.2).
void LinearColorWords(float (&out)[3], const Color& color)
{
    Color linear;
    color.LinearCopy(linear);
    out[0] = linear.r;
    out[1] = linear.g;
    out[2] = linear.b;
}

// The rig's current values as the light block wants them, with its shadow projection when its map
// was drawn this frame.
void CopyCinematicLightSet(CinematicLightRig& rig, const RigShadowRecord* shadow, CinematicLightSet& set)
{
    for (int32_t slot = 0; slot < CinematicLightRig::kSlotCount; ++slot)
    {
        const CinematicLight* light = rig.GetLight(slot);
        if (light == nullptr)
            continue;
        CinematicLightParams& params = set.mLights[slot];
        params.mDirection = light->mDirection;
        params.mColor = light->mColor;
        params.mIntensity = light->mIntensity;
        params.mDimmer = light->mDimmer;
        params.mIntensityDiffuse = light->mIntensityDiffuse;
        params.mIntensitySpecular = light->mIntensitySpecular;
        params.mNPRBanding = light->mNPRBanding;
        params.mNPRBandThresholds = light->mNPRBandThresholds;
        params.mShadowIntensity = light->mShadowIntensity;
        params.mOpacity = light->mOpacity;
        params.mWrap = light->mWrap;
        params.mFlags = light->IsEnabled() ? CinematicLightParams::kFlagEnabled : 0;
        params.mHBAOParticipation = light->mHBAOParticipation;
    }
    set.mRigMultiplier = rig.mIntensityCinLight;
    set.mLightEnvIntensity = rig.mIntensityEnvLight;
    set.mShadowMaxDistance = rig.mShadowMaxDistance;
    set.mbHasShadow = shadow != nullptr;
    if (shadow != nullptr)
        set.mWorldToShadow = shadow->mShadowMatrix;
}

} // namespace

void RenderObject_Mesh::Render(const RenderViewChain& views, uint64_t* pVisibility, const RenderContext& context)
{
    // ---- entry ---------------------------------------------------------------------------------
    if (!mbDraw || views.IsEmpty() || !GetRenderView().mbHasWindow || !mpAgent)
        return;
    Update(context.mpUpdateList);
    if (mMeshInstanceList.GetSize() == 0 || context.mpHeap == nullptr || context.mpUpdateList == nullptr)
        return;
    LinearHeap& heap = *context.mpHeap;
    RenderFrameUpdateList& updates = *context.mpUpdateList;

    // ---- object set-up -------------------------------------------------------------------------
    const int32_t qualityLevel = context.mQualityLevel;
    Scene* scene = mpAgent->GetScene();
    SkeletonInstance* skeleton = FindSkeletonInstance();
    const bool brush = scene != nullptr && scene->IsRenderFeature6Enabled();
    const bool linearDepth = RenderFeatures::IsEnabled(eRenderFeature_LinearDepth);

    const uint32_t mark = ThreadTempGetMark();
    MeshViewContext* contexts = NewThreadViewContexts(views.GetCount());
    if (contexts == nullptr)
        return;

    const bool lightEnvActive = scene != nullptr && scene->mbLightEnvEnabled && mbLightEnvEnable;
    const bool fxColorOptOut = scene != nullptr && scene->IsColorEffectEnabled() && !mbFXColorActive;
    const Vector3 worldCenter = mBoundingSphere.mCenter * mWorldMatrix;

    UpdateTransform(mpAgent->GetWorldTransform());

    ObjectRenderValues values;
    values.mPrevMatrixA = mInverseWorldMatrix;
    values.mPrevMatrixB = mPrevWorldMatrix;
    LinearColorWords(values.mDiffuseColor, mDiffuseColor);
    values.mAlpha = mbConstantAlpha ? mAlphaMultiply * mAlphaStreamValue : 1.0f;
    values.mRimBumpDepth = 0.0f;
    values.mBrushScale = mBrushScale;
    values.mBrushNearDetailBias = mBrushNearDetailBias;
    values.mBrushFarDetailBias = mBrushFarDetailBias;
    values.mMaterialTime = mMaterialTime;
    values.mReceiveShadowsIntensity = mRecShadowsIntensity;
    // The scene's light-environment data lives with its light manager. It keeps no reflection
    // texture size or scale of its own yet, so those two stay 0.
    if (scene != nullptr && scene->mbLightEnvEnabled && scene->GetLightManagerIfAny() != nullptr)
    {
        LinearColorWords(values.mReflectionColor, scene->mLightEnvReflectionTint);
        values.mReflectionIntensity = scene->mLightEnvReflectionIntensity * mLightEnvReflectionIntensity;
        values.mReflectionIntensityShadow = scene->mLightEnvReflectionIntensityShadow;
    }
    values.mbBrushScaleHalfStep = mbBrushForceEnable;
    values.mbBrushScaleNotByVertex = mbBrushScaleByVertex;
    values.mbReceiveShadowsDoubleSided = mbRecieveShadowsDoublesided;
    // Stencil: a masked test without a mask write reads bit 64 (Set) or its absence (Clear).
    if (mMaskTest.mVal != kMaskNone && mMaskWrite.mVal == kMaskNone)
    {
        values.mStencilMask = 64;
        values.mStencilRef = mMaskTest.mVal == kMaskSet ? 64 : 0;
    }

    EffectParameterMask parameterFlags;
    parameterFlags.Set(kParameterObjectBlock);
    CinematicLightRig* rig = GetCinLightRig();
    const SceneLightFrameData* lights = context.mpLightFrameData;
    const RigShadowRecord* rigShadow =
        lights != nullptr ? FindDrawnRigShadow(lights->mpRigShadows, lights->mRigShadowCount, rig) : nullptr;
    uint32_t rigFlags = 0;
    if (rig != nullptr)
    {
        parameterFlags.Set(kParameterLightCinBlock);
        if (rigShadow != nullptr)
            parameterFlags.Set(kParameterRigShadowMap);
        uint32_t rigSecond = 0;
        rig->AdjustPassFlags(rigFlags, rigSecond);
    }
    if (fxColorOptOut)
        parameterFlags.Set(kParameterSceneBlock);

    auto* objectBuffer = static_cast<QXEffectParameterBuffer*>(mpObjectUniformBuffer.Get());
    DrawParameters* objectParameters = NewParameterRef(heap, 8);
    EffectParameterGroup* objectGroup =
        objectParameters != nullptr ? objectParameters->AddGroup(heap, parameterFlags) : nullptr;
    if (objectGroup == nullptr)
    {
        ThreadTempSetMark(mark);
        return;
    }
    objectGroup->SetBuffer(kParameterObjectBlock, objectBuffer, 0);
    if (fxColorOptOut && context.mpSceneRecord != nullptr)
    {
        // The object stays out of the scene's colour effect: its own scene block without fog and
        // colour-plane colours.
        SceneShaderParams sceneValues = context.mpSceneRecord->mSceneShaderParams;
        sceneValues.mFogColor = Color(0.0f, 0.0f, 0.0f, 0.0f);
        sceneValues.mColorPlaneColor = Color(0.0f, 0.0f, 0.0f, 0.0f);
        if (auto* block = static_cast<float*>(objectGroup->AllocateUniformBuffer(updates, kParameterSceneBlock, 0)))
            FillSceneParameterBuffer(block, sceneValues);
    }

    MeshObjectDrawRecord drawRecord;
    drawRecord.mObjectParameters = *objectParameters;
    drawRecord.mbBrush = brush;
    drawRecord.mbLinearDepth = linearDepth;

    Matrix4 drawBase = mWorldMatrix;
    Matrix4 root;
    if (GetRootNodeMatrix(skeleton, root))
        drawBase = root * mWorldMatrix;

    // ---- views ---------------------------------------------------------------------------------
    MeshViewLoopResult loop;
    MeshViewLoopInput input;
    input.mpVisibility = pVisibility;
    input.mpDrawBase = &drawBase;
    input.mWorldCenter = worldCenter;
    input.mRigFlags = rigFlags;
    input.mpValues = &values;
    const int32_t contextCount = BuildViewContexts(views, input, heap, updates, contexts, loop);
    drawRecord.mMainViewIndex = loop.mMainViewIndex;
    const RenderView* mainView = loop.mpMainView;
    const CameraViewValues* mainCamera = loop.mpMainCamera;

    const MeshLODProjection projection = MakeMeshLODProjection(loop.mpReferenceCamera, loop.mReferenceDistance);
    if (skeleton != nullptr)
        ChooseSkeletonLODs(*skeleton, projection);

    if (contextCount == 0)
    {
        // The dirty word stays: the next complete render applies it.
        mbDrawnInMainView = false;
        ThreadTempSetMark(mark);
        return;
    }

    // ---- drawing -------------------------------------------------------------------------------
    mbDrawnInMainView = !loop.mbOnlySecondary;
    bool forced = false;
    if (qualityLevel != mQualityLevel)
    {
        // The lightmaps of the new level are applied again.
        if (PropertySet* props = mpAgent->GetAgentProps())
            props->MarkKeyModified(Symbol("Render Scene Lightmap Data"));
        SetRenderDirty(kRenderDirtyAll, 0);
        mQualityLevel = qualityLevel;
        forced = true;
        for (int32_t i = 0; i < mMeshInstanceList.GetSize(); ++i)
            mMeshInstanceList[i].mVertexStates.ClearElements();
    }
    for (int32_t i = 0; i < mMeshInstanceList.GetSize(); ++i)
        if (mMeshInstanceList[i].mbVisible)
            mMeshInstanceList[i].mhD3DMesh.GetObject(); // stamps the record's frames, loads on demand
    RequestTextures(context.mpUpdateList, true);

    const uint32_t drawMark = ThreadTempGetMark();
    if ((mRenderDirty & kDirtyObjectBlock) != 0 && objectBuffer != nullptr)
    {
        if (auto* block = static_cast<float*>(updates.UpdateBuffer(objectBuffer, 0, 0, kParameterObjectBlock)))
        {
            Matrix4 scale;
            scale.FromScale(mScale.x, mScale.y, mScale.z);
            FillBufferObject(block, scale * mWorldMatrix, values);
        }
    }
    if ((mRenderDirty & kDirtyMaterials) != 0 || forced)
        RefreshMaterials(context.mpUpdateList, forced);
    if (lightEnvActive)
        SampleLightProbes(scene);
    // The batch-only bit never reaches the triangle sets.
    if ((mRenderDirty & kDirtyBatchesOnly) != 0)
        ClearRenderDirty(kDirtyBatchesOnly);

    if (mLightEnvGroupInstances.GetSize() > 0 && context.mpLightFrameData != nullptr)
    {
        LightEnvObjectQuery query;
        query.mName = mName;
        query.mSphere.mCenter = worldCenter;
        query.mSphere.mRadius = mBoundingSphere.mRadius;
        if (HasCategory(kCategoryStatic))
        {
            query.mpEnvironmentTile = mpEnvironmentTile;
            query.mbFilterByTile = true;
        }
        for (int32_t i = 0; i < mLightEnvGroupInstances.GetSize(); ++i)
            mLightEnvGroupInstances[i].Update(*context.mpLightFrameData, updates, query);
    }
    if (rig != nullptr)
    {
        CinematicLightSet set;
        CopyCinematicLightSet(*rig, rigShadow, set);
        if (rigShadow != nullptr)
            objectGroup->SetRenderTargetTexture(kParameterRigShadowMap, rigShadow->mShadowTarget, false,
                                                QXTextureViewParams{});
        if (auto* block = static_cast<float*>(objectGroup->AllocateUniformBuffer(updates, kParameterLightCinBlock, 0)))
            FillCinematicLightBuffer(block, set);
    }

    drawRecord.mbVelocity = DecideVelocity(mainView, mainCamera != nullptr ? mainCamera->mpSourceCamera : nullptr);

    if (objectBuffer != nullptr)
        objectBuffer->SetLastUsedFrame(context.mFrameNumber);
    if (QXGFXResource* materialBuffer = mpMaterialUniformBuffer.Get())
        materialBuffer->SetLastUsedFrame(context.mFrameNumber);

    QXMaterialObjectOverrides toon;
    toon.mOutlineColor = mToonOutlineColor;
    toon.mbOverrideOutlineColor = mbOverrideToonOutlineColor;
    toon.mLineFalloff = Vector3(mNPRLineFalloff, mNPRLineBias, mNPRLineFalloffBiasOverride);
    toon.mLineAlphaFalloff = Vector3(mNPRLineAlphaFalloff, mNPRLineAlphaBias, mNPRLineAlphaFalloffBiasOverride);
    auto* materialBlocks = static_cast<QXEffectParameterBuffer*>(mpMaterialUniformBuffer.Get());
    for (int32_t i = 0; i < mMaterialInstances.GetSize(); ++i)
        mMaterialInstances[i].Update(updates, materialBlocks, toon, &mMaterialTime);

    if (forced || mRenderDirty != 0)
        PropagateRefreshFlags();
    if ((mRenderDirty & kDirtyPrograms) != 0 || mProgramGeneration != context.mProgramGeneration)
    {
        ResolvePrograms(EffectQualityFromLevel(mQualityLevel), context.mProgramGeneration != 0);
        mProgramGeneration = context.mProgramGeneration;
    }

    for (int32_t i = 0; i < mMeshInstanceList.GetSize(); ++i)
        PrepareGPU(context, Symbol(), mMeshInstanceList[i], drawRecord, contexts, contextCount, skeleton, projection);

    ClearRenderFlags();
    ThreadTempSetMark(drawMark);
    mPrevWorldMatrix = mWorldMatrix;
    if (mainView != nullptr)
        mLastMainCamera = mainCamera != nullptr ? mainCamera->mpSourceCamera : nullptr;
    ThreadTempSetMark(mark);
}
