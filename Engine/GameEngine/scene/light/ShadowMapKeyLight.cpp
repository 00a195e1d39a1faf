// Key-light cascades: fitted on the CPU into whole shadow-cache slices, or computed on the GPU from
// one camera over the whole range and converted into cache slots in EVSM mode.

#include <cmath>

#include "core/geometry/Frustum.h"
#include "core/memory/LinearHeap.h"
#include "render/GFXTransientPools.h"
#include "render/QXGFXBuffer.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderFrameUpdateList.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/RenderTargetUsage.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterNames.h"
#include "render/frame/PostEffectPassSupport.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraShadowProjection.h"
#include "scene/light/EnvLightShadowCaches.h"
#include "scene/light/LightEnvironmentBlock.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/light/ShadowMapCascades.h"
#include "scene/light/ShadowMapEVSM.h"
#include "scene/light/ShadowMapKeyLight.h"
#include "scene/light/ShadowMapSlots.h"
#include "scene/light/ShadowMapViews.h"
#include "scene/light/ShadowMaps.h"
#include "scene/light/ShadowViewParams.h"
#include "scene/render/RenderFrameBuild.h"

namespace
{
// The bias keys are in hundredths.
// A softness at or below this converts without a blur.
constexpr float kNoSoftness = 1e-6f;
constexpr uint32_t kCascadeArgsStride = 80;
constexpr uint32_t kCascadeArgsPerCascade = 24;
constexpr uint32_t kCascadeDataStride = 24;
constexpr uint32_t kCascadeDataPerCascade = 13;

void ReleaseSlots(ShadowSlotSource* slots, EnvLightCascadeShadowCache& cache, int32_t from)
{
    for (int32_t i = from; i < EnvLightCascadeShadowCache::kCascadeCount; ++i)
        if (slots != nullptr && !cache.mCascadeSlots[i].IsFree())
            slots->FreeSlot(cache.mCascadeSlots[i]);
}

// A depth usage the device writes straight into; any other cache format takes a temporary depth
// target beside it.
bool IsDepthUsage(int32_t usage)
{
    return usage >= eRenderTargetUsage_ShadowMap16 && usage <= eRenderTargetUsage_WriteOnlyDepthStencil;
}

QXGFXBuffer* AcquireGpuBuffer(RenderFrameUpdateList& updates, uint32_t stride, uint32_t count, uint32_t usage)
{
    GFXTransientFrameLists* lists = GetTransientFrameLists(updates);
    if (lists == nullptr)
        return nullptr;
    TransientBufferRequest request;
    request.mStride = stride;
    request.mCount = count;
    request.mMode = eTransientBuffer_GPUFills;
    request.mBufferUsage = usage;
    TransientBufferResult result;
    return AcquireTransientBuffer(*lists, updates, request, result) ? result.mpBuffer : nullptr;
}

bool BindBuffer(DrawParameters& parameters, LinearHeap& heap, const char* name, QXGFXBuffer* buffer)
{
    const int32_t type = FindEffectParameterType(name);
    if (type < 0 || buffer == nullptr)
        return false;
    EffectParameterGroup* group = parameters.AddGroupForType(heap, type);
    if (group == nullptr)
        return false;
    group->SetResourceBuffer(type, buffer);
    return true;
}
} // namespace

bool GetKeyLightRange(ShadowRange& out, const RenderView& view, bool bLimitFar)
{
    const CameraViewValues* camera = view.mParams.mpCamera;
    if (camera == nullptr)
        return false;
    return ComputeKeyLightShadowRange(out, camera->mNearClip, camera->mFarClip, 0.0f, 0.0f, bLimitFar);
}

uint32_t FillKeyLightCascades(LightKeyShadowCascade (&out)[4], const KeyLightShadowRecord& key)
{
    const int32_t count = key.mCascadeCount < 0 ? 0 : key.mCascadeCount > 4 ? 4 : key.mCascadeCount;
    for (int32_t c = 0; c < 4; ++c)
    {
        out[c] = LightKeyShadowCascade{};
        const ShadowCacheSlot* slot = key.mpCascadeCache != nullptr ? &key.mpCascadeCache->mCascadeSlots[c] : nullptr;
        if (c >= count || slot == nullptr || slot->IsFree())
            continue;
        out[c].mMatrix = key.mCascadeMatrices[c];
        out[c].mViewportSize = slot->mSize;
        out[c].mViewportX = slot->mU;
        out[c].mViewportY = slot->mV;
        out[c].mEndDistance = key.mCascadeEnds[c];
        out[c].mArrayIndex = slot->mSliceIndex;
    }
    return static_cast<uint32_t>(count);
}

void RenderKeyLightCascades(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& view,
                            int32_t keyLight)
{
    if (keyLight < 0 || keyLight >= context.mKeyLightCount || context.mpKeyLights == nullptr ||
        args.mpTargets == nullptr || args.mpHeap == nullptr)
        return;
    KeyLightShadowRecord& record = context.mpKeyLights[keyLight];
    EnvLightCascadeShadowCache* cache = record.mpCascadeCache;
    const CameraViewValues* viewCamera = view.mParams.mpCamera;
    if (cache == nullptr || viewCamera == nullptr)
        return;
    ShadowSlotSource* slots = GetShadowSlotSource();

    // 1. Whole slices for the cascades; a slice that cannot be had gives up every slot.
    const ShadowCascadeLayout layout = GetShadowCascadeLayout(record.mLight.mShadowQuality);
    ReleaseSlots(slots, *cache, layout.mCount);
    record.mCascadeCount = 0;
    if (layout.mCount == 0)
        return;
    for (int32_t i = 0; i < layout.mCount; ++i)
        if (slots == nullptr || !slots->AllocateSlice(cache->mCascadeSlots[i], i))
        {
            ReleaseSlots(slots, *cache, 0);
            return;
        }

    // 2. The range and the splits.
    ShadowRange range;
    if (!GetKeyLightRange(range, view, true))
        return;
    float starts[kMaxShadowCascades] = {};
    float ends[kMaxShadowCascades] = {};
    ComputeCascadeDistances(starts, ends, range, layout.mCount, layout.mLambda, 1.0f - layout.mLambda);
    for (float& end : record.mCascadeEnds)
        end = -viewCamera->mFarClip;

    const Vector3& sceneMin = context.mSceneBounds.mMin;
    const Vector3& sceneMax = context.mSceneBounds.mMax;
    const Vector3 position = PlaceShadowLight(sceneMin, sceneMax, record.mDirection);
    const Vector3 centre = (sceneMin + sceneMax) * 0.5f;
    const int32_t sliceSize = slots->SlotEdge(0);
    const bool depthCache = IsDepthUsage(context.mShadowCacheSettings.mFormat);
    int32_t temporaryDepth = -1;
    EnvLightData light = record.mLight;
    light.mGroupMask = record.mGroupMask;
    RenderView& parent = args.mpParentView != nullptr ? *args.mpParentView : view;
    const float bias =
        std::isfinite(record.mLight.mShadowDepthBias) ? record.mLight.mShadowDepthBias * kKeyLightBiasScale : 0.0f;

    // 3. Each cascade that has casters.
    for (int32_t i = 0; i < layout.mCount; ++i)
    {
        Camera* camera = CreateCascadeShadowCamera(*args.mpHeap, *viewCamera, position, centre, sceneMin, sceneMax,
                                                   starts[i], ends[i]);
        if (camera == nullptr)
            continue;
        ShadowCasterLists casters;
        if (!GatherShadowCasters(casters, context, args, eShadowGather_Cascades, light, 0, nullptr, &camera, 1, true))
            continue;
        const ShadowCacheSlot& slot = cache->mCascadeSlots[i];
        ShadowViewOutput output;
        output.mTarget = context.mShadowCacheTarget;
        output.mSlice = slot.mSliceIndex;
        output.mRect[0] = slot.mU;
        output.mRect[1] = slot.mV;
        output.mRect[2] = slot.mSize;
        output.mRect[3] = slot.mSize;
        output.mGroupMask = record.mGroupMask;
        output.mSize = sliceSize;
        output.mbDepth = depthCache;
        if (!depthCache)
        {
            if (temporaryDepth < 0)
            {
                RenderTargetDesc desc;
                desc.mWidth = kTemporaryShadowDepthSize;
                desc.mHeight = kTemporaryShadowDepthSize;
                desc.mUsage = eRenderTargetUsage_Depth;
                temporaryDepth = args.mpTargets->AddTarget(desc);
            }
            output.mDepthTarget = temporaryDepth;
        }
        RenderView* views[kMaxLightShadowViews];
        if (CreateShadowViews(views, eShadowView_Plain, args, parent, "KeyLight", output, &camera, 1) == 0)
            continue;
        for (int32_t list = 0; list < ShadowCasterLists::eListCount; ++list)
            AssignCastersToShadowViews(args, views, 1, nullptr, casters.mpEntries[list], casters.mCounts[list], false);
        SetupShadowProjection(record.mCascadeMatrices[i], *camera, bias);
        cache->mCascadeMatrices[i] = record.mCascadeMatrices[i];
        record.mCascadeEnds[i] = ends[i];
        record.mpShadowView = views[0];
        record.mShadowTarget = context.mShadowCacheTarget;
        ++context.mStats.mShadowMapsRendered;
        context.mStats.mTexelsRendered += static_cast<int64_t>(sliceSize) * sliceSize;
    }
    record.mCascadeCount = layout.mCount;
}

void RenderKeyLightGpuCascades(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& view,
                               int32_t keyLight)
{
    if (keyLight < 0 || keyLight >= context.mKeyLightCount || context.mpKeyLights == nullptr ||
        args.mpTargets == nullptr || args.mpHeap == nullptr || args.mpUpdates == nullptr)
        return;
    KeyLightShadowRecord& record = context.mpKeyLights[keyLight];
    EnvLightCascadeShadowCache* cache = record.mpCascadeCache;
    const CameraViewValues* viewCamera = view.mParams.mpCamera;
    if (cache == nullptr || viewCamera == nullptr)
        return;
    ShadowSlotSource* slots = GetShadowSlotSource();
    const bool evsm = context.mMode == 0;

    // 1. Cascades and their slots.
    const ShadowCascadeLayout layout = GetShadowCascadeLayout(record.mLight.mShadowQuality);
    const int32_t count = layout.mCount;
    record.mCascadeCount = 0;
    if (count == 0 || slots == nullptr)
        return;
    const int32_t sizeClass = GetGpuCascadeSizeClass(record.mLight.mShadowQuality);
    ReleaseSlots(slots, *cache, count);
    if (evsm)
        for (int32_t i = 0; i < count; ++i)
        {
            ShadowCacheSlot& slot = cache->mCascadeSlots[i];
            if (!slot.IsFree() && slot.mLevel == sizeClass)
                continue;
            if (!slot.IsFree())
                slots->FreeSlot(slot);
            if (slots->AllocateSlot(slot, sizeClass) == 0)
            {
                ReleaseSlots(slots, *cache, 0);
                return;
            }
        }
    const int32_t resolution = slots->SlotEdge(sizeClass);
    if (resolution <= 0)
        return;

    // 2. One camera over the whole range.
    ShadowRange range;
    if (!GetKeyLightRange(range, view, false))
        return;
    const Vector3& sceneMin = context.mSceneBounds.mMin;
    const Vector3& sceneMax = context.mSceneBounds.mMax;
    const Vector3 position = PlaceShadowLight(sceneMin, sceneMax, record.mDirection);
    Camera* camera = NewFrameShadowCamera(*args.mpHeap);
    if (camera == nullptr)
        return;
    Vector3 corners[8];
    GetViewFrustumCornersBetween(*viewCamera, range.mNear, range.mFar, corners);
    if (!FitShadowCameraOrtho(*camera, corners, position, (sceneMin + sceneMax) * 0.5f, sceneMin, sceneMax))
        return;
    // The casters draw with the projection the cascade programs give every cascade, the scene box
    // fitted in this camera's view, so that the maps hold what the lit programs look up.
    ShadowOrthoBox sceneBox;
    if (!FitSceneBoxShadowOrthoBox(sceneBox, camera->GetViewMatrix(), sceneMin, sceneMax))
        return;
    SetShadowOrtho(*camera, sceneBox);

    // 3. The cascades' buffers and the shadow block.
    const uint32_t gpuUsage = eGFXBufferUsage_ShaderResource | eGFXBufferUsage_UnorderedAccess;
    QXGFXBuffer* arguments =
        AcquireGpuBuffer(*args.mpUpdates, kCascadeArgsStride, static_cast<uint32_t>(count) * kCascadeArgsPerCascade,
                         gpuUsage | eGFXBufferUsage_IndirectArguments);
    QXGFXBuffer* cascades = AcquireGpuBuffer(*args.mpUpdates, kCascadeDataStride,
                                             static_cast<uint32_t>(count) * kCascadeDataPerCascade + 1, gpuUsage);
    RenderView& parent = args.mpParentView != nullptr ? *args.mpParentView : view;
    const char* name = "KeyLight";

    // 4. The compute pass.
    RenderViewParams computeParams;
    computeParams.mpCamera = viewCamera;
    computeParams.mViewKind = 8;
    computeParams.mbCull = 0;
    RenderView* computeView = parent.AddSubView(RenderSubViewOptions{0, 1, 0}, computeParams);
    if (computeView == nullptr)
        return;
    computeView->SetName("Cascade ShadowMap Compute");
    RenderPass* compute = computeView->AddPass(RenderPassParams(), *args.mpTargets);
    if (compute == nullptr)
        return;
    compute->SetName("Cascade ShadowMap Compute");
    DispatchCall* dispatch = compute->NewDispatch();
    if (dispatch == nullptr)
        return;
    const bool automatic = context.mbHasDepthRange != 0;
    const char* effect = automatic ? "CS_ShadowCascades_Auto" : "CS_ShadowCascades_Manual";
    PostEffectProgramInfo program;
    const int32_t effectType = FindEffectTypeNamed(effect);
    uint32_t groupSize = 1;
    if (effectType >= 0 && GetPostEffectProgram(*computeView, effectType, 0, 0, program))
    {
        dispatch->mpProgramSet = program.mpProgram;
        groupSize = program.mGroupSize[0];
    }
    dispatch->mThreadCounts[0] = static_cast<uint32_t>(count) * groupSize;
    BindBuffer(dispatch->mParameters, *args.mpHeap, "sBufferIndirectArgs", arguments);
    BindBuffer(dispatch->mParameters, *args.mpHeap, "sBufferShadowCascades", cascades);
    ShadowViewParams shadow;
    shadow.mViewFarClip = viewCamera->mFarClip;
    shadow.mViewMatrix = viewCamera->mView;
    shadow.mShadowViewMatrix = camera->GetViewMatrix();
    shadow.mShadowMapResolution = resolution;
    shadow.mSceneMin = sceneMin;
    shadow.mSceneMax = sceneMax;
    shadow.mSoftness = std::isfinite(record.mLight.mShadowSoftness) ? record.mLight.mShadowSoftness : 0.0f;
    shadow.mCascadeSplitLambda = layout.mLambda;
    shadow.mCascadeCount = static_cast<float>(count);
    shadow.mMinDepth = range.mNear;
    shadow.mMaxDepth = range.mFar;
    shadow.mLightDirection = record.mDirection;
    BindBufferShadow(dispatch->mParameters, *args.mpHeap, *args.mpUpdates, shadow);

    // 5. The map of every cascade side by side, and the view that draws the casters into it.
    RenderTargetDesc desc;
    desc.mWidth = count * resolution;
    desc.mHeight = resolution;
    desc.mUsage = eRenderTargetUsage_ShadowMap24;
    const int32_t map = args.mpTargets->AddTarget(desc);
    if (map < 0)
        return;
    args.mpTargets->SetTargetName(map, "Dynamic ShadowMap %s", name);
    ShadowViewOutput output;
    output.mTarget = map;
    // Every cascade keeps the whole-range projection, so one drawing serves them all: the casters
    // draw into the first cascade's strip of the map, which each conversion reads.
    output.mRect[2] = 1.0f / static_cast<float>(count);
    output.mViewKind = kGpuCascadeViewKind;
    output.mGroupMask = record.mGroupMask;
    output.mSize = resolution;
    RenderView* views[kMaxLightShadowViews];
    if (CreateShadowViews(views, eShadowView_Plain, args, parent, name, output, &camera, 1) == 0)
        return;
    RenderView* cascadeView = views[0];
    cascadeView->SetName("Cascade ShadowMap %s", name);
    if (RenderPass* pass = cascadeView->GetPass(kShadowCasterPassType))
    {
        pass->SetName("Cascade ShadowMap Pass");
        BindBuffer(pass->mParameters, *args.mpHeap, "sBufferIndirectArgs", arguments);
        BindBuffer(pass->mParameters, *args.mpHeap, "sBufferShadowCascades", cascades);
    }

    // 6. Every caster of the light's groups the whole-range camera sees.
    const Vector4(&planes)[6] = camera->GetFrustumPlanes();
    for (int32_t c = 0; c < context.mCasterCount && args.mpEntries != nullptr; ++c)
    {
        const ShadowCasterItem& item = context.mpCasters[c];
        if ((item.mGroupMask & record.mGroupMask) == 0 || !TestBoxAgainstFrustum(planes, item.mBounds))
            continue;
        if (item.mObjectIndex >= 0 && item.mObjectIndex < args.mEntryCount)
            args.mpEntries[item.mObjectIndex].mViews.Add(*args.mpHeap, cascadeView);
    }
    ++context.mStats.mShadowMapsRendered;
    context.mStats.mTexelsRendered += static_cast<int64_t>(desc.mWidth) * desc.mHeight;

    record.mpShadowView = cascadeView;
    record.mpCascadeBuffer = cascades;
    record.mShadowTarget = evsm ? context.mShadowCacheTarget : map;
    record.mCascadeCount = count;
    // What the lit programs look up: each cascade's world-to-shadow-texture matrix (the whole-range
    // projection) and its end, the split rule the manual cascade program runs over the same range.
    const float bias =
        std::isfinite(record.mLight.mShadowDepthBias) ? record.mLight.mShadowDepthBias * kKeyLightBiasScale : 0.0f;
    float starts[kMaxShadowCascades] = {};
    float ends[kMaxShadowCascades] = {};
    ComputeCascadeDistances(starts, ends, range, count, layout.mLambda, 1.0f - layout.mLambda);
    for (int32_t i = 0; i < kMaxShadowCascades; ++i)
    {
        record.mCascadeEnds[i] = i < count ? ends[i] : -viewCamera->mFarClip;
        if (i < count)
        {
            SetupShadowProjection(record.mCascadeMatrices[i], *camera, bias);
            cache->mCascadeMatrices[i] = record.mCascadeMatrices[i];
        }
    }

    // 7. In EVSM mode each cascade's part of the map into its cache slot.
    if (!evsm)
        return;
    RenderViewParams convertParams;
    convertParams.mpCamera = viewCamera;
    convertParams.mViewKind = 8;
    convertParams.mbCull = 0;
    RenderView* convert = parent.AddSubView(RenderSubViewOptions{0, 1, 0}, convertParams);
    if (convert == nullptr)
        return;
    convert->SetName("Convert EVSM %s", name);
    const float softness = std::isfinite(record.mLight.mShadowSoftness) ? record.mLight.mShadowSoftness : 0.0f;
    for (int32_t slice = 0; slice < SceneLightFrameData::kMaxCacheSlices; ++slice)
        for (int32_t i = 0; i < count; ++i)
        {
            const ShadowCacheSlot& slot = cache->mCascadeSlots[i];
            if (slot.mSliceIndex != slice)
                continue;
            EVSMConversionInput in;
            in.mDynamicMap = map;
            in.mMapSize = resolution;
            in.mOutputTarget = context.mShadowCacheTarget;
            in.mOutputSlice = slice;
            in.mOutputRect[0] = slot.mU;
            in.mOutputRect[1] = slot.mV;
            in.mOutputRect[2] = slot.mSize;
            in.mOutputRect[3] = slot.mSize;
            // Blur radius 1 to 4 from the nearest cascade out; none without softness.
            in.mSoftness = softness <= kNoSoftness ? 0.0f : static_cast<float>(i + 1);
            in.mpShadowParams = &shadow;
            EVSMConversionResult result;
            if (ConvertShadowMapToEVSM(args, *convert, in, result))
                ++context.mStats.mShadowMapsRendered;
        }
}
