#include "render/frame/SceneRecordParameters.h"

#include "render/RenderFrameGraph.h"
#include "render/RenderFrameUpdateList.h"
#include "render/config/RenderPrefs.h"
#include "render/d3d11/TextureDescription.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectDefaultBlocks.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/UniformBufferLayouts.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/frame/ViewUniformBlocks.h"

#include <algorithm>
#include <cstring>

namespace
{
RenderFrameUpdateList* UpdateListOf(const RenderSceneRecord& record)
{
    return record.mpGraph != nullptr ? record.mpGraph->GetUpdateList() : nullptr;
}

// A fresh block starts from what a draw would read without it.
void CopyDefaultBlock(void* block, int32_t type)
{
    const void* defaults = GetEffectDefaultBlock(type);
    const uint32_t words = kUniformBufferRows[type].size;
    if (defaults != nullptr)
        std::memcpy(block, defaults, words * sizeof(float));
    else
        std::memset(block, 0, words * sizeof(float));
}

void BindTexture(EffectParameterGroup& group, int32_t type, QXTexture* texture)
{
    if (texture != nullptr)
        group.SetTexture(type, texture, QXTextureViewParams{});
}
} // namespace

RenderSceneRecordHooks& GetRenderSceneRecordHooks()
{
    static RenderSceneRecordHooks sHooks;
    return sHooks;
}

void PrepareSceneRecordParameters(RenderSceneRecord& record, const RenderSceneRecordRequest& request)
{
    SceneShaderParams& params = record.mSceneShaderParams;
    params = SceneShaderParams{};
    params.mGlobalLevelWhite = RenderPrefs::GetLevelWhitePoint();
    params.mGlobalLevelBlack = RenderPrefs::GetLevelBlackPoint();
    params.mGlobalLevelIntensity = RenderPrefs::GetLevelIntensity();
    params.mShadowAtlasResolution = request.mShadowAtlasResolution;
    params.mbHDR = request.mbHDR != 0;

    SceneRecordTextures textures;
    if (record.mpScene != nullptr)
        if (auto prepare = GetRenderSceneRecordHooks().prepareScene.Get())
            prepare(record, textures);
    record.mpGoboTexture = textures.mpGobo;
    const bool environment = request.mbEnvironmentTexture != 0 && textures.mpEnvironment != nullptr;
    if (environment)
        record.mFlags |= kSceneRecordFlagEnvironment;

    RenderFrameUpdateList* updates = UpdateListOf(record);
    if (updates == nullptr)
        return;
    EffectParameterMask mask;
    for (int32_t type : {kBufferSceneType, kBrushNearMapType, kBrushFarMapType, kLightEnvShadowGoboMapType})
        mask.Set(static_cast<uint32_t>(type));
    if (environment)
        mask.Set(static_cast<uint32_t>(kEnvironmentMapType));
    void* blocks[kEffectUniformBufferTypeCount] = {};
    EffectParameterGroup* group = AllocEffectParameterGroup(record.mParameters, *updates, blocks, mask);
    if (group == nullptr)
        return;
    if (auto* block = static_cast<float*>(blocks[kBufferSceneType]))
    {
        CopyDefaultBlock(block, kBufferSceneType);
        FillSceneParameterBuffer(block, params);
    }
    BindTexture(*group, kBrushNearMapType, textures.mpBrushNear);
    BindTexture(*group, kBrushFarMapType, textures.mpBrushFar);
    BindTexture(*group, kLightEnvShadowGoboMapType, textures.mpGobo);
    if (environment)
        BindTexture(*group, kEnvironmentMapType, textures.mpEnvironment);
    group->MarkResourcesUsed(*updates);
}

void AllocCameraViewBlocks(RenderSceneRecord& record, RenderCameraView& view)
{
    RenderFrameUpdateList* updates = UpdateListOf(record);
    if (updates == nullptr)
        return;
    EffectParameterMask mask;
    mask.Set(static_cast<uint32_t>(kBufferCameraType));
    const bool sceneView = view.mViewKind == 0 && record.mpScene != nullptr;
    if (sceneView)
    {
        mask.Set(static_cast<uint32_t>(kBufferPostType));
        mask.Set(static_cast<uint32_t>(kBufferBrushType));
    }
    void* blocks[kEffectUniformBufferTypeCount] = {};
    view.mpParameterGroup = AllocEffectParameterGroup(view.mParameters, *updates, blocks, mask);
    if (view.mpParameterGroup == nullptr)
        return;
    view.mpCameraBlock = static_cast<float*>(blocks[kBufferCameraType]);
    if (view.mpCameraBlock != nullptr)
        InitBufferCameraDefaults(view.mpCameraBlock);
    if (!sceneView)
        return;
    view.mpPostBlock = static_cast<float*>(blocks[kBufferPostType]);
    view.mpBrushBlock = static_cast<float*>(blocks[kBufferBrushType]);
    if (view.mpPostBlock != nullptr)
        CopyDefaultBlock(view.mpPostBlock, kBufferPostType);
    if (view.mpBrushBlock != nullptr)
        CopyDefaultBlock(view.mpBrushBlock, kBufferBrushType);
}

void RenderSceneRecord::FillCameraViews()
{
    auto fillFromScene = GetRenderSceneRecordHooks().fillCameraView.Get();
    for (RenderCameraView* view = mCameraViews.mpHead; view != nullptr; view = view->mpNext)
    {
        if (fillFromScene != nullptr && view->mpCamera != nullptr && view->mpCamera->mpSourceCamera != nullptr &&
            fillFromScene(*this, *view))
            continue;
        if (view->mpCameraBlock == nullptr)
            continue;
        CameraViewValues values;
        if (view->mpCamera != nullptr)
            values = *view->mpCamera;
        values.mViewport = view->mViewport;
        const uint32_t planeCount = std::min(view->mClipPlaneCount, 4u);
        for (uint32_t i = 0; i < planeCount; ++i)
            values.mClipPlanes[i] = view->mClipPlanes[i];
        values.mClipPlaneCount = planeCount;
        values.mTargetWidth = view->mWidth;
        values.mTargetHeight = view->mHeight;
        FillBufferCamera(view->mpCameraBlock, values);
    }
}
