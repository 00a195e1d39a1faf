#include "scene/light/DeferredLightBuild.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/jobs/JobScheduler.h"
#include "core/memory/LinearHeap.h"
#include "render/LightProjection.h"
#include "render/QXTexture.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderTargetDesc.h"
#include "render/d3d11/RenderTargetUsage.h"
#include "render/frame/DrawSortKeys.h"
#include "render/frame/PostEffectPassSupport.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/camera/Camera.h"
#include "scene/light/DeferredLightEntry.h"
#include "scene/light/DeferredLightMath.h"
#include "scene/light/LightInstance.h"
#include "scene/light/ShadowGrid.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/SceneMeshHooks.h"

namespace
{
constexpr int32_t kShadowMapPassType = 12;
constexpr uint32_t kRenderOptionExactCasterRange = 0x1;
constexpr uint32_t kRenderOptionCascadeFade = 0x10;
constexpr int32_t kShadowGridJobPriority = 1;

const char* AgentNameOf(const LightInstance& light)
{
    Ptr<Agent> agent = light.GetAgent();
    return agent ? agent->GetName().c_str() : "";
}

int32_t ShadowProgram(const DeferredLightBuildContext& context)
{
    return FindEffectTypeNamed(context.mbHighQualityProgram ? "DirectionalLightShadow_High" : "DirectionalLightShadow");
}

int32_t ShadowMapSize(const DeferredLightBuildContext& context)
{
    return context.mbPerLightMaps ? 1024 : 512;
}

// The job runs on a worker when there is a scheduler, here otherwise; either way it ends the
// frame's counter itself.
void StartGridJob(DeferredLightFrame& frame, void (*function)(void*), void* record)
{
    frame.mJobs.Begin();
    if (JobScheduler* scheduler = JobScheduler::Get())
    {
        JobHandleBase handle = scheduler->EnqueueFunction(function, record, kShadowGridJobPriority, JobKey{}, 0);
        if (!handle.IsEmpty())
        {
            handle.Release();
            return;
        }
    }
    function(record);
}

ShadowGridResult* NewGridResult(DeferredLightBuildContext& context, const ShadowGrid& grid, const Vector3& direction)
{
    ShadowGridResult* result = context.mpHeap->New<ShadowGridResult>(16);
    if (result == nullptr || !result->Init(grid, direction))
        return nullptr;
    return result;
}

DeferredLightEntry* NewEntry(DeferredLightBuildContext& context, LightInstance& light, int32_t effectType,
                             int32_t mapSize)
{
    DeferredLightEntry* entry = context.mpHeap->New<DeferredLightEntry>(16);
    if (entry == nullptr)
        return nullptr;
    entry->mpLight = &light;
    entry->mEffectType = effectType;
    entry->mMapSize = mapSize;
    return entry;
}

// The values the shadow-map view draws with.
CameraViewValues* NewLightCameraValues(DeferredLightBuildContext& context, const DeferredLightCamera& camera,
                                       int32_t size)
{
    void* memory = context.mpHeap->Alloc(static_cast<int32_t>(sizeof(CameraViewValues)), 16);
    if (memory == nullptr)
        return nullptr;
    CameraViewValues* values = new (memory) CameraViewValues();
    values->mView = camera.mView;
    values->mPrevView = camera.mView;
    values->mProjection = camera.mProjection;
    values->mPosition = camera.mPosition;
    values->mNearClip = camera.mNearClip;
    values->mFarClip = camera.mFarClip;
    values->mAspect = 1.0f;
    values->mTargetWidth = size;
    values->mTargetHeight = size;
    return values;
}

// The entry's map (its own target, or an atlas region) and the view drawing into it, with one
// shadow-map pass over the given depth range.
bool CreateShadowMap(DeferredLightBuildContext& context, DeferredLightEntry& entry, const DeferredLightCamera& camera,
                     float depthRangeMin, float depthRangeMax)
{
    DeferredLightFrame& frame = *context.mpFrame;
    RenderFrameTargets& targets = *context.mpTargets;
    const char* name = AgentNameOf(*entry.mpLight);
    if (context.mbPerLightMaps)
    {
        RenderTargetDesc desc;
        desc.mWidth = entry.mMapSize;
        desc.mHeight = entry.mMapSize;
        desc.mUsage = eRenderTargetUsage_ShadowMap24;
        entry.mRegion = DeferredShadowRegion{};
        entry.mRegion.mTarget = targets.AddTarget(desc);
        if (entry.mRegion.mTarget >= 0)
            targets.SetTargetName(entry.mRegion.mTarget, "ShadowMap %s", name);
    }
    else
        entry.mRegion = frame.mAtlas.Allocate(targets, entry.mMapSize);

    RenderSceneRecord* record = frame.mpSceneRecord;
    CameraViewValues* values = NewLightCameraValues(context, camera, entry.mMapSize);
    if (record == nullptr || values == nullptr)
        return false;
    RenderViewParams params;
    params.mpCamera = values;
    params.mViewport = NormalizedViewport{
        entry.mRegion.mUScale, entry.mRegion.mVScale, entry.mRegion.mUOffset, entry.mRegion.mVOffset, 0.0f, 1.0f};
    params.mViewportInset = kDeferredShadowMapBorder;
    RenderView* view = record->CreateView(params);
    if (view == nullptr)
        return false;
    view->SetName("ShadowMap %s", name);
    RenderPassParams pass(kShadowMapPassType);
    pass.mTargets = RenderTargetIDSet();
    pass.mTargets.SetDepth(entry.mRegion.mTarget, 0, 0);
    pass.mDepthRange[0] = depthRangeMin;
    pass.mDepthRange[1] = depthRangeMax;
    entry.mpShadowView = view;
    entry.mpShadowPass = view->AddPass(pass, targets);
    return entry.mpShadowPass != nullptr;
}

// So that the caster draws itself into the entry's map.
void TellCaster(DeferredLightBuildContext& context, const DeferredCaster& caster, RenderView* shadowView)
{
    if (context.mpEntries == nullptr || caster.mEntryIndex < 0 || caster.mEntryIndex >= context.mEntryCount ||
        shadowView == nullptr)
        return;
    context.mpEntries[caster.mEntryIndex].mViews.Add(*context.mpHeap, shadowView);
}

void SetShadowMatrix(DeferredLightEntry& entry, const DeferredLightCamera& camera)
{
    const float bias = ScaledShadowBias(entry.mpLight->mShadowBias, camera.mNearClip, camera.mFarClip);
    SetupShadowProjectionEx(entry.mShadowMatrix, camera.mView, camera.mProjection, bias,
                            static_cast<float>(entry.mMapSize), static_cast<float>(kDeferredShadowMapBorder));
}

void AppendEntry(DeferredLightFrame& frame, DeferredLightEntry* entry)
{
    frame.mLists[entry->mListIndex].Append(entry);
}
} // namespace

void DeferredLightList::Append(DeferredLightEntry* entry)
{
    entry->mpPrev = mpLast;
    entry->mpNext = nullptr;
    if (mpLast != nullptr)
        mpLast->mpNext = entry;
    else
        mpFirst = entry;
    mpLast = entry;
    ++mCount;
}

DeferredShadowRegion DeferredShadowAtlas::Allocate(RenderFrameTargets& targets, int32_t size)
{
    DeferredShadowRegion region;
    if (size <= 0 || size > kPageSize)
        return region;
    const int32_t perSide = kPageSize / size;
    if (mPageTarget < 0 || size != mSlotSize || mNextSlot >= perSide * perSide)
    {
        RenderTargetDesc desc;
        desc.mWidth = kPageSize;
        desc.mHeight = kPageSize;
        desc.mUsage = eRenderTargetUsage_ShadowMap24;
        mPageTarget = targets.AddTarget(desc);
        if (mPageTarget < 0)
            return region;
        targets.SetTargetName(mPageTarget, "ShadowMap Atlas %d", mPageCount);
        ++mPageCount;
        mSlotSize = size;
        mNextSlot = 0;
    }
    const int32_t slot = mNextSlot++;
    const float scale = static_cast<float>(size) / static_cast<float>(kPageSize);
    region.mTarget = mPageTarget;
    region.mUOffset = static_cast<float>(slot % perSide) * scale;
    region.mVOffset = static_cast<float>(slot / perSide) * scale;
    region.mUScale = scale;
    region.mVScale = scale;
    return region;
}

bool BeginDeferredLightView(DeferredLightBuildContext& context)
{
    DeferredLightFrame* frame = context.mpFrame;
    if (frame == nullptr || context.mpView == nullptr || context.mpView->mpSceneRecord == nullptr ||
        context.mpCamera == nullptr || context.mpHeap == nullptr || context.mpTargets == nullptr)
        return false;
    frame->mpSceneRecord = context.mpView->mpSceneRecord;
    frame->mpViewCamera = context.mpCamera;
    ShadowGridView* grid = context.mpHeap->New<ShadowGridView>(16);
    if (grid == nullptr || !grid->Init(*context.mpHeap, kDeferredGridColumns, kDeferredGridRows, *context.mpCamera))
        return false;
    frame->mpGridView = grid;
    return true;
}

ShadowGrid* MakeReceiverGrid(DeferredLightBuildContext& context, const LightInstance& light)
{
    if (context.mpFrame == nullptr || context.mpFrame->mpGridView == nullptr)
        return nullptr;
    ShadowGrid* grid = context.mpHeap->New<ShadowGrid>(16);
    if (grid == nullptr || !grid->Init(*context.mpFrame->mpGridView))
        return nullptr;
    const SceneMeshHooks& hooks = GetSceneMeshHooks();
    for (int32_t i = 0; i < context.mEntryCount && context.mpEntries != nullptr; ++i)
    {
        RenderObjectInterface* object = context.mpEntries[i].mpObject;
        RenderObject_Mesh* mesh = object != nullptr ? object->GetMesh() : nullptr;
        if (mesh == nullptr || !object->HasCategory(RenderObjectInterface::kCategoryVisible) ||
            hooks.isLitByLight2 == nullptr || !hooks.isLitByLight2(mesh, &light))
            continue;
        Sphere sphere;
        if (hooks.getWorldBoundingSphere != nullptr && hooks.getWorldBoundingSphere(mesh, &sphere))
            grid->AddReceiver(sphere);
    }
    grid->Finish();
    return grid;
}

int32_t AddCasterEntries(DeferredLightBuildContext& context, LightInstance& light, ShadowGrid& receivers,
                         const DeferredCaster* casters, int32_t count)
{
    DeferredLightFrame& frame = *context.mpFrame;
    const int32_t type = light.mLightType.mLightType;
    const int32_t size = ShadowMapSize(context);
    const bool exactRange = (context.mRenderOptions & kRenderOptionExactCasterRange) != 0;
    const float viewNear = context.mpCamera->GetNearClip();
    const float viewFar = context.mpCamera->GetFarClip();
    if (!IsUsableDepthRange(viewNear, viewFar))
        return 0;
    int32_t made = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        ShadowCasterBounds* bounds = casters[i].mpBounds;
        if (bounds == nullptr)
            continue;
        const Vector3 direction = type == LightType::ePointShadows
                                      ? PointShadowDirection(light.GetWorldPosition(), bounds->mCenter)
                                      : light.GetDirection();
        DeferredLightCamera camera;
        if (!FitCasterLightCamera(bounds->mCenter, bounds->mCorners, direction, size, exactRange, camera))
            continue;
        ShadowGridResult* result = NewGridResult(context, receivers, direction);
        DeferredLightEntry* entry = NewEntry(context, light, ShadowProgram(context), size);
        if (result == nullptr || entry == nullptr)
            continue;
        SetShadowMatrix(*entry, camera);
        entry->mVector = camera.mPosition;
        if (!CreateShadowMap(context, *entry, camera, 0.0f, 1.0f))
            continue;
        TellCaster(context, casters[i], entry->mpShadowView);
        entry->mState = MakeDeferredApplyState();
        entry->mNear = viewNear;
        entry->mFar = viewFar;
        entry->mpGridResult = result;
        AppendEntry(frame, entry);
        ++made;
        // The entry and everything its job reads are complete: the job may run.
        bounds->mpResult = result;
        bounds->mpCounter = &frame.mJobs;
        StartGridJob(frame, &FitShadowViewDirectional, bounds);
    }
    return made;
}

int32_t AddCascadeEntries(DeferredLightBuildContext& context, LightInstance& light, ShadowGrid& receivers,
                          const DeferredCaster* casters, int32_t count)
{
    DeferredLightFrame& frame = *context.mpFrame;
    Camera& viewCamera = *context.mpCamera;
    const int32_t size = ShadowMapSize(context);
    const Vector3 direction = light.GetDirection();
    const float n = viewCamera.GetNearClip();
    const float f = std::fmin(light.mShadowMaxDistance, viewCamera.GetFarClip());
    const int32_t cascades = std::clamp(light.mShadowCascades, 1, kDeferredMaxCascades);
    float starts[kDeferredMaxCascades + 1];
    float ends[kDeferredMaxCascades];
    if (count <= 0 || !ComputeCascadeSplits(n, f, cascades, starts, ends))
        return 0;

    Vector3 boxMin(FLT_MAX, FLT_MAX, FLT_MAX);
    Vector3 boxMax(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    int32_t boxed = 0;
    for (int32_t i = 0; i < count; ++i)
        if (const ShadowCasterBounds* bounds = casters[i].mpBounds)
        {
            for (const Vector3& corner : bounds->mCorners)
            {
                boxMin = Vector3(std::fmin(boxMin.x, corner.x), std::fmin(boxMin.y, corner.y),
                                 std::fmin(boxMin.z, corner.z));
                boxMax = Vector3(std::fmax(boxMax.x, corner.x), std::fmax(boxMax.y, corner.y),
                                 std::fmax(boxMax.z, corner.z));
            }
            ++boxed;
        }
    if (boxed == 0)
        return 0;
    ShadowGridResult* result = NewGridResult(context, receivers, direction);
    if (result == nullptr)
        return 0;
    const Vector3 center = (boxMin + boxMax) * 0.5f;
    const float diagonal = (boxMax - boxMin).Length();
    const float directionLength = direction.Length();
    if (!(directionLength > 0.0f))
        return 0;
    const Vector3 eye = center - direction * (diagonal * kDeferredLightEyeFraction / directionLength);
    const bool fade = (context.mRenderOptions & kRenderOptionCascadeFade) != 0;
    const float fadeDepth = viewCamera.GetProjectedDepth(light.mShadowMaxDistance);

    int32_t made = 0;
    for (int32_t i = cascades - 1; i >= 0; --i)
    {
        Vector3 slice[8];
        viewCamera.GetWorldFrustumCorners(slice, starts[i], ends[i]);
        DeferredLightCamera camera;
        if (!FitCascadeLightCamera(slice, eye, boxMin, boxMax, size, camera))
            continue;
        DeferredLightEntry* entry = NewEntry(context, light, ShadowProgram(context), size);
        if (entry == nullptr)
            continue;
        entry->mFadeDepth = fadeDepth;
        entry->mVector = camera.mForward;
        SetShadowMatrix(*entry, camera);
        entry->mState = MakeDeferredApplyState();
        if (fade)
            QXRenderStateBlock::SetField(entry->mState, eRSField_UnreadFlag, 1);
        const float rangeMin = fade ? viewCamera.GetProjectedDepth(starts[i]) : 0.0f;
        const float rangeMax = !fade ? 1.0f : i == cascades - 1 ? 1.0f : viewCamera.GetProjectedDepth(ends[i]);
        if (!CreateShadowMap(context, *entry, camera, rangeMin, rangeMax))
            continue;
        for (int32_t k = 0; k < count; ++k)
            TellCaster(context, casters[k], entry->mpShadowView);
        entry->mNear = starts[i];
        entry->mFar = ends[i];
        entry->mpGridResult = result;
        entry->mbClearStencil = i != 0 && !fade;
        AppendEntry(frame, entry);
        ++made;
    }
    // Jobs only for a light that kept a cascade: a rejected light's results have no reader.
    if (made > 0)
        for (int32_t i = 0; i < count; ++i)
            if (ShadowCasterBounds* bounds = casters[i].mpBounds)
            {
                bounds->mpResult = result;
                bounds->mpCounter = &frame.mJobs;
                StartGridJob(frame, &FitShadowViewDirectional, bounds);
            }
    return made;
}

int32_t AddGoboEntry(DeferredLightBuildContext& context, LightInstance& light)
{
    DeferredLightFrame& frame = *context.mpFrame;
    QXTexture* texture = light.mhSpotTexture.GetObject(); // asks for the load when missing
    const float viewNear = context.mpCamera->GetNearClip();
    const float viewFar = context.mpCamera->GetFarClip();
    if (texture == nullptr || !IsUsableDepthRange(viewNear, viewFar))
        return 0;
    const bool color = light.mLightType.mLightType == LightType::eGoboColor;
    const float angle = light.mSpotOuterRadius * 0.017453292f;
    const Transform& transform = light.GetGlobalTransform();

    ShadowGrid* receivers = MakeReceiverGrid(context, light);
    const Vector3 direction = light.GetDirection();
    ShadowGridResult* result = receivers != nullptr ? NewGridResult(context, *receivers, direction) : nullptr;
    GoboLightBounds* bounds = context.mpHeap->New<GoboLightBounds>(16);
    DeferredLightEntry* entry =
        NewEntry(context, light, FindEffectTypeNamed(color ? "ProjectedTextureColor" : "ProjectedTextureShadow"),
                 GoboMapSize(static_cast<int32_t>(texture->mWidth)));
    if (result == nullptr || bounds == nullptr || entry == nullptr)
        return 0;

    entry->mListIndex = color ? DeferredLightFrame::kColorList : DeferredLightFrame::kShadowedList;
    entry->mpGoboTexture = texture;
    entry->mVector = direction;
    Matrix4 world;
    world.FromScaleRotationTranslation(Vector3(1.0f, 1.0f, 1.0f), transform.mRot, transform.mTrans);
    Matrix4 inverse;
    Matrix4::GetInverse(world, inverse);
    Matrix4 projection;
    projection.Perspective(angle, 1.0f, kDeferredGoboNear, kDeferredGoboFar);
    entry->mShadowMatrix = inverse * projection;
    entry->mState = MakeDeferredApplyState();
    if (color)
    {
        const int32_t mode = light.mSpotAlphaMode;
        QXRenderStateBlock::SetBlendMode(entry->mState, mode, false);
        QXRenderStateBlock::SetField(entry->mState, eRSField_ColorWriteMask, GoboColorWriteMask(mode));
        entry->mGoboAlphaFactor = GoboAlphaFactor(mode);
        entry->mSortKey = MakeDrawSortKeyNoDepth(GoboSortLayer(mode), light.mRenderLayer, 0);
    }
    entry->mNear = viewNear;
    entry->mFar = viewFar;
    entry->mpGridResult = result;
    AppendEntry(frame, entry);

    bounds->mTransform = transform;
    bounds->mConeAngle = angle;
    bounds->mpResult = result;
    bounds->mpCounter = &frame.mJobs;
    StartGridJob(frame, &FitShadowViewCascades, bounds);
    return 1;
}
