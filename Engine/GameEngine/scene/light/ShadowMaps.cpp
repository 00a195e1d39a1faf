// The rigs' shadows, the local lights' cached shadows and the plain maps of the deferred light
// passes. The key-light cascades are in ShadowMapKeyLight.cpp.

#include "scene/light/ShadowMaps.h"

#include <cmath>
#include <new>

#include "core/geometry/Sphere.h"
#include "core/memory/LinearHeap.h"
#include "render/QXTexture.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderTargetPool.h"
#include "render/d3d11/RenderTargetUsage.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/agent/Agent.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraShadowProjection.h"
#include "scene/light/CinematicLight.h"
#include "scene/light/CinematicLightRig.h"
#include "scene/light/EnvLightShadowCaches.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/light/ShadowMapCascades.h"
#include "scene/light/ShadowMapEVSM.h"
#include "scene/light/ShadowMapLocal.h"
#include "scene/light/ShadowMapViews.h"
#include "scene/light/ShadowViewParams.h"

namespace
{
constexpr float kLocalLightBiasScale = 0.01f;
constexpr float kNoView = 3.4028235e38f;

// The light's name for its views and targets: its agent's, "EnvLight" for a light without one.
const char* LightName(const FrameLightRecord& record)
{
    const Agent* agent = record.mpEnvLight != nullptr ? record.mpEnvLight->mpAgent : nullptr;
    return agent != nullptr && !agent->GetName().empty() ? agent->GetName().c_str() : "EnvLight";
}

// The smallest distance of the bounds to a view that holds them: the centre's depth less the half
// diagonal, for each view whose six planes all keep the centre within the half diagonal.
float DistanceToViews(const SceneLightFrameData& context, const BoundingBox& bounds)
{
    Sphere sphere;
    bounds.GetSphere(sphere);
    float nearest = kNoView;
    for (int32_t v = 0; v < context.mViewCount && context.mpViews != nullptr; ++v)
    {
        const LightFrameView& view = context.mpViews[v];
        bool inside = true;
        for (const Vector4& plane : view.mFrustumPlanes)
            inside = inside &&
                     plane.x * sphere.mCenter.x + plane.y * sphere.mCenter.y + plane.z * sphere.mCenter.z + plane.w >=
                         -sphere.mRadius;
        if (!inside)
            continue;
        const Matrix4& m = view.mView;
        const float depth =
            -(sphere.mCenter.x * m.m[0][2] + sphere.mCenter.y * m.m[1][2] + sphere.mCenter.z * m.m[2][2] + m.m[3][2]);
        nearest = std::fmin(nearest, depth - sphere.mRadius);
    }
    return nearest;
}
} // namespace

void RenderRigShadow(SceneLightFrameData& context, const ShadowFrameArgs& args, int32_t rigShadow)
{
    if (rigShadow < 0 || rigShadow >= context.mRigShadowCount || context.mpRigShadows == nullptr ||
        args.mpHeap == nullptr || args.mpTargets == nullptr || args.mpParentView == nullptr)
        return;
    RigShadowRecord& record = context.mpRigShadows[rigShadow];
    record.mShadowTarget = -1;
    if (record.mpRig == nullptr || record.mpShadowLight == nullptr)
        return;

    // 1. Nothing for a rig no nearer than its shadow distance.
    record.mDistance = DistanceToViews(context, record.mBounds);
    if (!(record.mDistance < record.mpRig->mShadowMaxDistance))
        return;

    // 2. A camera behind the bounds along the light, boxed round the rig's casters.
    Sphere sphere;
    record.mBounds.GetSphere(sphere);
    const Vector3 direction = record.mpShadowLight->mDirection;
    Camera* camera = NewFrameShadowCamera(*args.mpHeap);
    if (camera == nullptr)
        return;
    camera->SetPositionAndTarget(sphere.mCenter - direction * (2.0f * sphere.mRadius), sphere.mCenter);
    const Matrix4& lightView = camera->GetViewMatrix();
    BoundingBox box;
    bool any = false;
    int32_t guard = 0;
    for (int32_t c = record.mFirstCaster; c >= 0 && c < context.mCasterCount && guard < context.mCasterCount;
         c = context.mpCasters[c].mNextInRig, ++guard)
    {
        Vector3 corners[8];
        context.mpCasters[c].mBounds.GetCorners(corners);
        for (const Vector3& corner : corners)
        {
            const Vector3 p = corner * lightView;
            if (!any)
                box.SetPoint(p);
            else
                box.Merge(p);
            any = true;
        }
    }
    if (!any || !(box.mMax.z - box.mMin.z >= 0.0f))
        return;
    const float nearClip = -box.mMax.z;
    const float farClip = std::fmax(-box.mMin.z, nearClip + 0.01f);
    ShadowOrthoBox ortho;
    ortho.mLeft = box.mMin.x;
    ortho.mRight = box.mMax.x;
    ortho.mBottom = box.mMin.y;
    ortho.mTop = box.mMax.y;
    ortho.mNear = nearClip;
    ortho.mFar = farClip;
    SetShadowOrtho(*camera, ortho);

    // 3. The casters into a map of the rig's own.
    ShadowCasterLists casters;
    EnvLightData light;
    light.mType = eLightEnvType_DirectionalKey;
    light.mGroupMask = ~0u;
    const ShadowRect map = CreateLightShadowMapTarget(args, kRigShadowMapSize, eRenderTargetUsage_ShadowMap24, "Rig");
    if (map.mTarget < 0)
        return;
    // Only the rig's own casters: the chain, as the gathered lists.
    int32_t count = 0;
    for (int32_t c = record.mFirstCaster, g = 0; c >= 0 && c < context.mCasterCount && g < context.mCasterCount;
         c = context.mpCasters[c].mNextInRig, ++g)
        ++count;
    auto* entries = static_cast<ShadowCasterEntry*>(
        args.mpHeap->Alloc(static_cast<int32_t>(sizeof(ShadowCasterEntry)) * (count > 0 ? count : 1), 16));
    if (entries == nullptr)
        return;
    int32_t written = 0;
    for (int32_t c = record.mFirstCaster; c >= 0 && c < context.mCasterCount && written < count;
         c = context.mpCasters[c].mNextInRig)
    {
        const ShadowCasterItem& item = context.mpCasters[c];
        entries[written].mKey =
            (item.mDynamicKey & ~ShadowCasterEntry::kViewBits) | (1ull << ShadowCasterEntry::kViewBitShift);
        entries[written].mFlags = item.mFlags;
        entries[written].mObjectIndex = item.mObjectIndex;
        ++written;
    }
    casters.mpEntries[ShadowCasterLists::eDynamic] = entries;
    casters.mCounts[ShadowCasterLists::eDynamic] = written;

    EnvLightShadowRequest request;
    request.mpName = "Rig";
    request.mpCameras = &camera;
    request.mCameraCount = 1;
    request.mpCasters = &casters;
    request.mOutput.mTarget = map.mTarget;
    request.mOutput.mSize = kRigShadowMapSize;
    EnvLightShadowResult result;
    // The rig's map is a depth map in every mode: drawn as a plain dynamic map, never converted.
    const int32_t mode = context.mMode;
    context.mMode = 1;
    const bool rendered = RenderEnvLightShadowMaps(context, args, *args.mpParentView, request, result);
    context.mMode = mode;
    if (!rendered)
        return;
    record.mShadowTarget = map.mTarget;
    SetupShadowProjectionEx(record.mShadowMatrix, *camera, 0.0f, static_cast<float>(kRigShadowMapSize), 0.0f);
}

void RenderLocalLightShadows(SceneLightFrameData& context, const ShadowFrameArgs& args)
{
    if (args.mpHeap == nullptr || args.mpParentView == nullptr || context.mpLights == nullptr)
        return;
    const int32_t sliceSize = context.mShadowCacheSettings.mSliceSize;
    const int32_t total = context.mVisibleCount;
    for (int32_t slice = 0; slice < SceneLightFrameData::kMaxCacheSlices; ++slice)
    {
        int32_t guard = 0;
        for (int32_t l = context.mSliceFirstLight[slice]; l >= 0 && l < context.mLightCapacity && guard <= total;
             l = context.mpLights[l].mNextInCacheSlice, ++guard)
        {
            FrameLightRecord& record = context.mpLights[l];
            auto* state = static_cast<EnvLightLocalShadowCache*>(record.mpShadowCache);
            if (state == nullptr || state->mSlot.IsFree() || context.mShadowCacheTarget < 0)
                continue;
            const EnvLightData& light = record.mLight;
            Camera* cameras[4];
            const float bias =
                std::isfinite(light.mShadowDepthBias) ? light.mShadowDepthBias * kLocalLightBiasScale : 0.0f;
            const int32_t count =
                CreateLightShadowCameras(*args.mpHeap, cameras, record.mShadowMatrices, record, bias, 0);
            if (count == 0)
                continue;
            ShadowCasterLists casters;
            GatherShadowCasters(casters, context, args, eShadowGather_Local, record, 0, state, cameras, count, true);

            EnvLightShadowRequest request;
            request.mpName = LightName(record);
            request.mpCameras = cameras;
            request.mCameraCount = count;
            // The light's share of the screen stands for its update priority.
            request.mPriority = record.mCoverage;
            request.mpState = state;
            request.mpCasters = &casters;
            request.mSoftness = light.mShadowSoftness;
            ShadowViewOutput& output = request.mOutput;
            output.mTarget = context.mShadowCacheTarget;
            output.mSlice = state->mSlot.mSliceIndex;
            output.mRect[0] = state->mSlot.mU;
            output.mRect[1] = state->mSlot.mV;
            output.mRect[2] = state->mSlot.mSize;
            output.mRect[3] = state->mSlot.mSize;
            output.mbTetraFaces = count == 4;
            output.mGroupMask = light.mGroupMask;
            output.mSize = static_cast<int32_t>(
                state->mSlot.mSize * static_cast<float>(sliceSize > 0 ? sliceSize : kLocalLightShadowMapSize));
            // What the conversion's shaders read of the light's shadow view.
            ShadowViewParams shadow;
            if (const CameraViewValues* lit = args.mpParentView->mParams.mpCamera)
            {
                shadow.mViewFarClip = lit->mFarClip;
                shadow.mViewMatrix = lit->mView;
            }
            for (int32_t i = 0; i < 4; ++i)
            {
                shadow.mShadowMatrices[i] = record.mShadowMatrices[i];
                shadow.mViewport[i] = output.mRect[i];
            }
            shadow.mShadowViewMatrix = cameras[0]->GetViewMatrix();
            shadow.mLightPosition = light.mPosition;
            shadow.mLightDirection = ComputeSpotLightValues(light).mDirection;
            shadow.mLightColor = light.mColor;
            shadow.mLightIntensity = light.mIntensity;
            shadow.mLightRadius = light.mRadius;
            shadow.mShadowMapResolution = output.mSize;
            shadow.mSoftness = std::isfinite(light.mShadowSoftness) ? light.mShadowSoftness : 0.0f;
            request.mpShadowParams = &shadow;
            EnvLightShadowResult result;
            RenderEnvLightShadowMaps(context, args, *args.mpParentView, request, result);
        }
    }
}

namespace
{
// The light's views into the map and its casters listed for them.
int32_t DrawLightShadowMap(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& parentView,
                           const char* pLightName, Camera* const* cameras, int32_t cameraCount,
                           const ShadowCasterLists& casters, int32_t size, int32_t target)
{
    ShadowViewOutput output;
    output.mTarget = target;
    output.mSize = size;
    output.mbTetraFaces = cameraCount == 4;
    RenderView* views[kMaxLightShadowViews];
    if (CreateShadowViews(views, eShadowView_Plain, args, parentView, pLightName, output, cameras, cameraCount) == 0)
        return -1;
    for (int32_t list = 0; list < ShadowCasterLists::eListCount; ++list)
        AssignCastersToShadowViews(args, views, cameraCount, nullptr, casters.mpEntries[list], casters.mCounts[list],
                                   false);
    ++context.mStats.mShadowMapsRendered;
    context.mStats.mTexelsRendered += static_cast<int64_t>(size) * size;
    return target;
}

RenderTargetDesc ShadowMapDesc(int32_t size, int32_t usage)
{
    RenderTargetDesc desc;
    desc.mWidth = size;
    desc.mHeight = size;
    desc.mUsage = usage;
    return desc;
}
} // namespace

QXTexture* CreateShadowMapTexture(int32_t size, int32_t usage)
{
    if (size <= 0)
        return nullptr;
    QXTexture* texture = new (std::nothrow) QXTexture();
    if (texture == nullptr)
        return nullptr;
    if (RenderTargetPool::CreateTexture(*texture, ShadowMapDesc(size, usage)))
        return texture;
    QXRenderResource::Release(texture);
    return nullptr;
}

int32_t RenderLightShadowMap(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& parentView,
                             const char* pLightName, Camera* const* cameras, int32_t cameraCount,
                             const ShadowCasterLists& casters, int32_t size)
{
    if (casters.IsEmpty() || cameras == nullptr || cameraCount <= 0)
        return -1;
    const ShadowRect map = CreateLightShadowMapTarget(args, size, eRenderTargetUsage_ShadowMap24, pLightName);
    if (map.mTarget < 0)
        return -1;
    return DrawLightShadowMap(context, args, parentView, pLightName, cameras, cameraCount, casters, size, map.mTarget);
}

int32_t RenderLightShadowMapToTexture(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& parentView,
                                      const char* pLightName, Camera* const* cameras, int32_t cameraCount,
                                      const ShadowCasterLists& casters, int32_t size, QXTexture** ppTexture)
{
    if (ppTexture == nullptr || casters.IsEmpty() || cameras == nullptr || cameraCount <= 0 || size <= 0 ||
        args.mpTargets == nullptr)
        return -1;
    if (*ppTexture != nullptr &&
        (static_cast<int32_t>((*ppTexture)->mWidth) != size || static_cast<int32_t>((*ppTexture)->mHeight) != size))
    {
        QXRenderResource::Release(*ppTexture);
        *ppTexture = nullptr;
    }
    if (*ppTexture == nullptr)
        *ppTexture = CreateShadowMapTexture(size, eRenderTargetUsage_ShadowMap24);
    if (*ppTexture == nullptr)
        return -1;
    const int32_t target = args.mpTargets->AddTextureTarget(args.mpUpdates, *ppTexture,
                                                            ShadowMapDesc(size, eRenderTargetUsage_ShadowMap24));
    if (target < 0)
        return -1;
    args.mpTargets->SetTargetName(target, "ShadowMap %s", pLightName != nullptr ? pLightName : "");
    return DrawLightShadowMap(context, args, parentView, pLightName, cameras, cameraCount, casters, size, target);
}

int32_t RenderLightShadowMapEVSM(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& parentView,
                                 const char* pLightName, Camera* const* cameras, int32_t cameraCount,
                                 const ShadowCasterLists& casters, int32_t size, float softness)
{
    const int32_t map =
        RenderLightShadowMap(context, args, parentView, pLightName, cameras, cameraCount, casters, size);
    if (map < 0)
        return -1;
    const char* name = pLightName != nullptr ? pLightName : "";
    const int32_t format = context.mShadowCacheSettings.mFormat;
    const int32_t evsm =
        args.mpTargets->AddTarget(ShadowMapDesc(size, format >= 0 ? format : eRenderTargetUsage_RGBA16F));
    if (evsm < 0)
        return -1;
    args.mpTargets->SetTargetName(evsm, "EVSM ShadowMap %s", name);
    RenderViewParams params;
    params.mpCamera = parentView.mParams.mpCamera;
    params.mbCull = 0;
    RenderView* convert = parentView.AddSubView(RenderSubViewOptions{0, 1, 0}, params);
    if (convert == nullptr)
        return -1;
    convert->SetName("Convert EVSM %s", name);
    EVSMConversionInput in;
    in.mDynamicMap = map;
    in.mMapSize = size;
    in.mOutputTarget = evsm;
    in.mSoftness = softness;
    EVSMConversionResult result;
    return ConvertShadowMapToEVSM(args, *convert, in, result) ? evsm : -1;
}
