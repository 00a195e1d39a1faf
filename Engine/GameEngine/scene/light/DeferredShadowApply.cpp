#include "scene/light/DeferredShadowApply.h"

#include "scene/light/ShadowMapCascades.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/memory/LinearHeap.h"
#include "render/LightProjection.h"
#include "render/QXTexture.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderFrameUpdateList.h"
#include "render/config/RenderTargetTable.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterNames.h"
#include "render/frame/DebugDraw.h"
#include "render/frame/PostEffectPassSupport.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/frame/ViewUniformBlocks.h"
#include "render/states/RenderStateBlock.h"
#include "scene/agent/Agent.h"
#include "scene/camera/Camera.h"
#include "scene/light/DeferredShadowStencil.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/light/ShadowMaps.h"
#include "scene/light/ShadowViewParams.h"

namespace
{
using RS = QXRenderStateBlock;

constexpr int32_t kLightingPassType = 5;
// The cascade draws test the light's bit and that no nearer group took the pixel (bit 5).
constexpr uint32_t kCascadeStencilReadMask = 160;
constexpr uint32_t kCascadeWriteMask = 1; // red
constexpr float kCascadeLambda = 0.6f;
constexpr float kCascadeUniformWeight = 0.39999998f;
// The light volume's record (its cone, LightProjection.h) is read from this block.
constexpr const char* kLightVolumeProjectionBlock = "BufferSimple";
constexpr uint32_t kLightVolumeProjectionFloats = 28;

const char* LightName(const EnvironmentLight* light)
{
    const Agent* agent = light != nullptr ? light->mpAgent : nullptr;
    return agent != nullptr ? agent->GetName().c_str() : "Light";
}

const QXEffectProgram* FindProgram(const RenderView& view, const char* name)
{
    PostEffectProgramInfo info;
    const int32_t type = FindEffectTypeNamed(name);
    return type >= 0 && GetPostEffectProgram(view, type, 0, 0, info) ? info.mpProgram : nullptr;
}

// A group on the draw's parameters holding the uniform blocks and the shadow sampler the draw binds;
// the blocks' storage comes from the frame's update list (none: the shaders read the defaults).
struct DrawBlocks
{
    float* mpCamera = nullptr;
    float* mpShadow = nullptr;
    float* mpObject = nullptr;
    float* mpProjection = nullptr;
    EffectParameterGroup* mpGroup = nullptr;
    int32_t mSamplerType = -1;
};

DrawBlocks AddDrawBlocks(DrawCall& draw, const ShadowFrameArgs& args, bool camera, bool shadow, bool object,
                         bool sampler, bool projection = false)
{
    DrawBlocks blocks;
    if (args.mpHeap == nullptr)
        return blocks;
    const int32_t cameraType = camera ? FindEffectParameterType("BufferCamera") : -1;
    const int32_t shadowType = shadow ? FindEffectParameterType("BufferShadow") : -1;
    const int32_t objectType = object ? FindEffectParameterType("BufferObject") : -1;
    const int32_t projectionType = projection ? FindEffectParameterType(kLightVolumeProjectionBlock) : -1;
    blocks.mSamplerType = sampler ? FindEffectParameterType("Sampler_sEVSMShadow0") : -1;
    EffectParameterMask mask;
    for (int32_t type : {cameraType, shadowType, objectType, projectionType, blocks.mSamplerType})
        if (type >= 0)
            mask.Set(uint32_t(type));
    if (cameraType < 0 && shadowType < 0 && objectType < 0 && projectionType < 0 && blocks.mSamplerType < 0)
        return blocks;
    blocks.mpGroup = draw.mParameters.AddGroup(*args.mpHeap, mask);
    if (blocks.mpGroup == nullptr || args.mpUpdates == nullptr)
        return blocks;
    RenderFrameUpdateList& updates = *args.mpUpdates;
    if (cameraType >= 0)
        blocks.mpCamera = static_cast<float*>(blocks.mpGroup->AllocateUniformBuffer(updates, cameraType, 0));
    if (shadowType >= 0)
        blocks.mpShadow = static_cast<float*>(blocks.mpGroup->AllocateUniformBuffer(updates, shadowType, 0));
    if (objectType >= 0)
        blocks.mpObject = static_cast<float*>(blocks.mpGroup->AllocateUniformBuffer(updates, objectType, 0));
    if (projectionType >= 0)
        blocks.mpProjection = static_cast<float*>(blocks.mpGroup->AllocateUniformBuffer(updates, projectionType, 0));
    return blocks;
}

// A full-screen draw placed at a depth of the view (its camera block's near distance), testing the
// scene's depth against it.
DrawCall ScreenDraw(const RenderView& view, const char* program, uint32_t depthCompare)
{
    DrawCall draw;
    SetPostEffectQuadDraw(draw, view.mFrameNumber);
    draw.mpProgramSet = program != nullptr ? FindProgram(view, program) : nullptr;
    RS::SetField(draw.mRenderState, eRSField_CullMode, 0);
    RS::SetField(draw.mRenderState, eRSField_DepthTest, 1);
    RS::SetField(draw.mRenderState, eRSField_DepthWrite, 0);
    RS::SetField(draw.mRenderState, eRSField_DepthFunc, depthCompare);
    return draw;
}

void FillScreenCamera(const DrawBlocks& blocks, const CameraViewValues& camera, float depth, float far)
{
    if (blocks.mpCamera == nullptr)
        return;
    CameraViewValues values = camera;
    values.mNearClip = depth;
    values.mFarClip = far;
    FillBufferCamera(blocks.mpCamera, values);
}

bool AddDrawAt(RenderPass& pass, DrawCall& draw, int32_t order)
{
    draw.SetSortKey(0, 0, order);
    return pass.AddDraw(draw) != nullptr;
}

// The volume's cone record: the built-in cone grid is bent to the light's angle and reach (a point
// light's sphere reads none of it).
void FillVolumeProjection(float* block, const FrameLightRecord& light, bool spot)
{
    if (block == nullptr)
        return;
    const LightConeRecord record = MakeLightVolumeProjection(light, spot);
    static_assert(sizeof(record) <= kLightVolumeProjectionFloats * sizeof(float), "the record fits the block");
    std::memset(block, 0, kLightVolumeProjectionFloats * sizeof(float));
    std::memcpy(block, &record, sizeof(record));
}

// The view's camera values and their scene camera; null when the view has none.
const CameraViewValues* ViewCamera(const RenderView& view)
{
    return view.mParams.mpCamera;
}
} // namespace

void ComputeDeferredCascadeRanges(float nearDistance, float viewFar, DeferredCascadeRanges& out)
{
    ShadowRange range;
    range.mNear = nearDistance;
    range.mFar = viewFar < kDeferredShadowMaxDistance ? viewFar : kDeferredShadowMaxDistance;
    out.mNear = range.mNear;
    out.mFar = range.mFar;
    float starts[kMaxShadowCascades] = {};
    float ends[kMaxShadowCascades] = {};
    ComputeCascadeDistances(starts, ends, range, kDeferredCascadeCount, kCascadeLambda, kCascadeUniformWeight);
    for (int32_t i = 0; i < kDeferredCascadeCount; ++i)
    {
        out.mStart[i] = starts[i];
        out.mEnd[i] = ends[i];
    }
}

LightConeRecord MakeLightVolumeProjection(const FrameLightRecord& light, bool spot)
{
    LightConeInput input;
    input.mPosition = Vector4(light.mLight.mPosition.x, light.mLight.mPosition.y, light.mLight.mPosition.z, 1.0f);
    const Vector3 direction = ComputeSpotLightValues(light.mLight).mDirection;
    input.mDirection = Vector4(direction.x, direction.y, direction.z, 0.0f);
    input.mAngle = spot && std::isfinite(light.mLight.mSpotAngleOuter) ? light.mLight.mSpotAngleOuter : 0.0f;
    input.mExtra[0] = light.mLight.mRadius * kDeferredLightVolumeScale;
    input.mSides = kLightVolumeSides;
    input.mValueA = kLightVolumeRows;
    LightConeRecord record;
    SetupLightProjection(record, input);
    return record;
}

bool IsCameraInsideLightVolume(float nearDistance, float lightViewDepth, float radius)
{
    return nearDistance > -lightViewDepth - radius * kDeferredLightVolumeScale;
}

const char* GetDeferredShadowApplyProgramName(int32_t lightType, bool bStaticTexture)
{
    if (lightType == eLightEnvType_Spot)
        return bStaticTexture ? "EnvLightShadowApply_Static_Spot" : "EnvLightShadowApply_Spot";
    if (lightType == eLightEnvType_Point)
        return bStaticTexture ? "EnvLightShadowApply_Static_Point" : "EnvLightShadowApply_Point";
    return nullptr;
}

const char* GetDeferredShadowNullProgramName(int32_t lightType)
{
    return lightType == eLightEnvType_Spot    ? "EnvLightShadowNull_Spot"
           : lightType == eLightEnvType_Point ? "EnvLightShadowNull_Point"
                                              : nullptr;
}

const char* GetDeferredCascadeProgramName(int32_t cascade)
{
    return cascade == kDeferredCascadeCount - 1 ? "EnvLightShadowApply_DirectionalFade"
                                                : "EnvLightShadowApply_Directional";
}

bool HasDeferredLightingPass(const RenderView& view)
{
    return view.GetPass(kLightingPassType) != nullptr;
}

RenderPass* AddDeferredShadowPass(RenderView& view, RenderFrameTargets& targets, const char* pName)
{
    RenderPassParams params;
    params.mTargets = RenderTargetIDSet(eRenderTargetID_EnvLightShadows);
    params.mTargets.SetDepth(eRenderTargetID_DepthBuffer, 0, 0);
    RenderPass* pass = view.CreatePass(params, targets);
    if (pass == nullptr)
        return nullptr;
    pass->SetName("%s", pName);
    RenderPass* lighting = view.GetPass(kLightingPassType);
    bool linked = false;
    if (lighting != nullptr && lighting->mpView == &view)
        for (RenderViewEntry* entry = view.mEntries.mpHead; entry != nullptr; entry = entry->mpNext)
            if (entry == lighting)
            {
                // Linked as LinkPass links, only before the lighting pass instead of last.
                targets.MarkUsed(pass->mParams.mTargets);
                pass->mpPrev = entry->mpPrev;
                pass->mpNext = entry;
                if (entry->mpPrev != nullptr)
                    entry->mpPrev->mpNext = pass;
                else
                    view.mEntries.mpHead = pass;
                entry->mpPrev = pass;
                ++view.mEntries.mCount;
                linked = true;
                break;
            }
    if (!linked)
        view.LinkPass(pass, targets);
    pass->AddTargetDependency(targets, eRenderTargetID_LinearDepth);
    return pass;
}

void ApplyDeferredKeyLightShadow(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& view,
                                 int32_t keyLight)
{
    const CameraViewValues* values = ViewCamera(view);
    if (!HasDeferredLightingPass(view) || keyLight < 0 || keyLight >= context.mKeyLightCount ||
        context.mpKeyLights == nullptr || args.mpHeap == nullptr || args.mpTargets == nullptr || values == nullptr ||
        values->mpSourceCamera == nullptr)
        return;
    KeyLightShadowRecord& key = context.mpKeyLights[keyLight];
    const char* name = LightName(key.mpLight);

    DeferredCascadeRanges ranges;
    ComputeDeferredCascadeRanges(values->mNearClip, values->mFarClip, ranges);
    const Vector3 centre = (context.mSceneBounds.mMin + context.mSceneBounds.mMax) * 0.5f;
    const Vector3 position = PlaceShadowLight(context.mSceneBounds.mMin, context.mSceneBounds.mMax, key.mDirection);

    FrameLightRecord light;
    light.mpEnvLight = key.mpLight;
    light.mLight = key.mLight;
    int32_t order = 0;
    bool first = true;
    for (int32_t cascade = kDeferredCascadeCount - 1; cascade >= 0; --cascade)
    {
        const float start = ranges.mStart[cascade];
        const float end = ranges.mEnd[cascade];
        Camera* camera = CreateCascadeShadowCamera(*args.mpHeap, *values, position, centre, context.mSceneBounds.mMin,
                                                   context.mSceneBounds.mMax, start, end);
        if (camera == nullptr)
            continue;
        ShadowCasterLists casters;
        if (!GatherShadowCasters(casters, context, args, 2, light, 0, nullptr, &camera, 1, true))
            continue;
        const int32_t map =
            RenderLightShadowMap(context, args, view, name, &camera, 1, casters, kDeferredShadowMapSize);
        const int32_t next =
            AddDeferredCascadePass(context, args, view, key, cascade, *camera, map, ranges, first, order);
        if (next < 0)
            continue;
        order = next;
        first = false;
    }
}

int32_t AddDeferredCascadePass(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& view,
                               const KeyLightShadowRecord& key, int32_t cascade, Camera& camera, int32_t shadowMap,
                               const DeferredCascadeRanges& ranges, bool bFirst, int32_t order)
{
    const CameraViewValues* values = ViewCamera(view);
    if (values == nullptr || values->mpSourceCamera == nullptr || args.mpTargets == nullptr || cascade < 0 ||
        cascade >= kDeferredCascadeCount)
        return -1;
    Camera& viewCamera = *values->mpSourceCamera;
    const char* name = LightName(key.mpLight);
    const float start = ranges.mStart[cascade];
    const float end = ranges.mEnd[cascade];
    const int32_t map = shadowMap;
    const float startDepth = viewCamera.GetProjectedDepth(start);
    const float endDepth = viewCamera.GetProjectedDepth(end);
    char passName[RenderFrameTargets::kMaxNameBytes];
    std::snprintf(passName, sizeof(passName), "Apply Deferred Shadow Cascade %s %d", name, cascade);
    RenderPass* pass = AddDeferredShadowPass(view, *args.mpTargets, passName);
    if (pass == nullptr)
        return -1;

    // The light's groups over everything nearer than the cascade's far end.
    DrawCall area = ScreenDraw(view, GetDeferredCascadeProgramName(cascade), eRSCompare_GreaterEqual);
    if (bFirst)
    {
        DrawCall stencil = area;
        FillScreenCamera(AddDrawBlocks(stencil, args, true, false, false, false), *values, endDepth, values->mFarClip);
        order = AddStencilMaskDraws(context, *pass, stencil, order, key.mGroupMask, name);
    }
    // The shadow beyond the cascade's start, where the light's bit is set.
    DrawCall shadow = ScreenDraw(view, GetDeferredCascadeProgramName(cascade), eRSCompare_Less);
    RS::SetField(shadow.mRenderState, eRSField_ColorWriteMask, kCascadeWriteMask);
    SetStencilTest(shadow.mRenderState, eRSCompare_Equal, kDeferredShadowStencilBit, kCascadeStencilReadMask, 0,
                   eRSStencil_Keep);
    const DrawBlocks blocks = AddDrawBlocks(shadow, args, true, true, false, map >= 0);
    FillScreenCamera(blocks, *values, startDepth, values->mFarClip);
    if (blocks.mpShadow != nullptr)
    {
        ShadowViewParams params;
        params.mViewFarClip = values->mFarClip;
        params.mViewMatrix = values->mView;
        SetupShadowProjection(params.mShadowMatrices[0], camera.GetViewMatrix(), camera.GetProjectionMatrix(),
                              key.mLight.mShadowDepthBias * kKeyLightBiasScale);
        params.mShadowViewMatrix = camera.GetViewMatrix();
        params.mLightDirection = key.mDirection;
        params.mShadowDistance = end;
        params.mShadowMapResolution = kDeferredShadowMapSize;
        params.mSoftness = key.mLight.mShadowSoftness;
        params.mSceneMin = context.mSceneBounds.mMin;
        params.mSceneMax = context.mSceneBounds.mMax;
        FillBufferShadow(blocks.mpShadow, params);
    }
    if (blocks.mpGroup != nullptr && map >= 0)
        blocks.mpGroup->SetRenderTargetTexture(blocks.mSamplerType, map, false, QXTextureViewParams{});
    AddDrawAt(*pass, shadow, order++);

    // The farther cascades take their area's top bit away, so the nearer ones leave it alone.
    if (cascade > 0)
    {
        DrawCall clear = area;
        RS::SetField(clear.mRenderState, eRSField_DepthFunc, eRSCompare_Less);
        RS::SetField(clear.mRenderState, eRSField_ColorWriteMask, 0);
        SetStencilTest(clear.mRenderState, eRSCompare_Always, 0, 0, kDeferredShadowStencilBit, eRSStencil_Zero);
        FillScreenCamera(AddDrawBlocks(clear, args, true, false, false, false), *values, startDepth, values->mFarClip);
        AddDrawAt(*pass, clear, order++);
    }
    return order;
}

void ApplyDeferredLocalLights(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& view)
{
    const CameraViewValues* values = ViewCamera(view);
    if (!HasDeferredLightingPass(view) || args.mpHeap == nullptr || args.mpTargets == nullptr || values == nullptr ||
        context.mpLights == nullptr)
        return;
    // However its links run, the walk ends after as many lights as the table holds.
    int32_t visited = 0;
    for (int32_t index = context.mFirstStationaryLight;
         index >= 0 && index < context.mLightCapacity && visited < context.mLightCapacity;
         index = context.mpLights[index].mNextStationary, ++visited)
    {
        FrameLightRecord& light = context.mpLights[index];
        const int32_t type = light.mLight.mType;
        const char* nullProgram = GetDeferredShadowNullProgramName(type);
        if (nullProgram == nullptr)
            continue;
        const bool spot = type == eLightEnvType_Spot;
        const char* name = LightName(light.mpEnvLight);
        const float radius = light.mLight.mRadius;
        const Vector3 viewPosition = light.mLight.mPosition * values->mView;
        const bool inside = IsCameraInsideLightVolume(values->mNearClip, viewPosition.z, radius);

        Camera* cameras[4] = {};
        Matrix4 matrices[4];
        const int32_t cameraCount =
            CreateLightShadowCameras(*args.mpHeap, cameras, matrices, light, light.mLight.mShadowDepthBias, 0);
        int32_t map = -1;
        ShadowCasterLists casters;
        if (cameraCount > 0 &&
            GatherShadowCasters(casters, context, args, context.mMode, light, 0, nullptr, cameras, cameraCount, true))
            map =
                RenderLightShadowMap(context, args, view, name, cameras, cameraCount, casters, kDeferredShadowMapSize);

        char passName[RenderFrameTargets::kMaxNameBytes];
        std::snprintf(passName, sizeof(passName), "Apply Deferred Light %s", name);
        RenderPass* pass = AddDeferredShadowPass(view, *args.mpTargets, passName);
        if (pass == nullptr)
            continue;

        ShadowViewParams params;
        params.mViewFarClip = values->mFarClip;
        params.mViewMatrix = values->mView;
        const int32_t matrixCount = spot ? 1 : 4;
        for (int32_t i = 0; i < matrixCount; ++i)
            params.mShadowMatrices[i] = cameraCount > i ? matrices[i] : light.mShadowMatrices[i];
        params.mLightPosition = spot ? light.mLight.mPosition : viewPosition;
        params.mbLightInViewSpace = !spot;
        params.mLightRadius = radius;
        params.mShadowDistance = radius;
        params.mSoftness = light.mLight.mShadowSoftness;

        // The volume: a cone placed by the light's rotation and position, or a sphere a little larger
        // than the light at its position.
        Matrix4 world;
        if (spot)
            world.FromUniformScaleRotationTranslation(radius * kDeferredLightVolumeScale, light.mLight.mRotation,
                                                      light.mLight.mPosition);
        else
            world.FromScaleTranslation(Vector3(radius * kDeferredLightVolumeScale, radius * kDeferredLightVolumeScale,
                                               radius * kDeferredLightVolumeScale),
                                       light.mLight.mPosition);

        DrawCall volume;
        if (spot)
            SetDrawConeGrid(volume, view.mFrameNumber);
        else
            SetDrawSolidSphere(volume, view.mFrameNumber);
        volume.mpProgramSet = FindProgram(view, nullProgram);
        RS::SetField(volume.mRenderState, eRSField_DepthWrite, 0);
        RS::SetField(volume.mRenderState, eRSField_DepthTest, inside ? 0 : 1);
        RS::SetField(volume.mRenderState, eRSField_DepthFunc, eRSCompare_LessEqual);
        // Inside the volume only its far side is on screen.
        RS::SetField(volume.mRenderState, eRSField_CullMode, inside ? 2 : 1);
        const DrawBlocks volumeBlocks = AddDrawBlocks(volume, args, false, false, true, false, true);
        if (volumeBlocks.mpObject != nullptr)
            FillBufferObject(volumeBlocks.mpObject, world, ObjectRenderValues{});
        FillVolumeProjection(volumeBlocks.mpProjection, light, spot);
        int32_t order = AddStencilMaskDraws(context, *pass, volume, 0, light.mLight.mGroupMask, name);

        const uint32_t channelMask = ShadowChannelWriteMask(light.mStationaryChannel);
        for (int32_t kind = 0; kind < 2; ++kind)
        {
            const bool bStatic = kind == 1;
            if (bStatic ? light.mpStaticShadowTexture == nullptr : map < 0)
                continue;
            DrawCall apply = volume;
            apply.mParameters = DrawParameters{};
            apply.mpProgramSet = FindProgram(view, GetDeferredShadowApplyProgramName(type, bStatic));
            RS::SetField(apply.mRenderState, eRSField_ColorWriteMask, channelMask);
            SetStencilTest(apply.mRenderState, eRSCompare_Equal, kDeferredShadowStencilBit, kDeferredShadowStencilBit,
                           0, eRSStencil_Keep);
            const DrawBlocks blocks = AddDrawBlocks(apply, args, false, true, true, true, true);
            if (blocks.mpObject != nullptr)
                FillBufferObject(blocks.mpObject, world, ObjectRenderValues{});
            FillVolumeProjection(blocks.mpProjection, light, spot);
            if (blocks.mpShadow != nullptr)
            {
                ShadowViewParams drawParams;
                drawParams.CopyFrom(params);
                drawParams.mShadowMapResolution =
                    bStatic ? static_cast<int32_t>(light.mpStaticShadowTexture->mWidth) : kDeferredShadowMapSize;
                FillBufferShadow(blocks.mpShadow, drawParams);
            }
            if (blocks.mpGroup != nullptr)
            {
                if (bStatic)
                {
                    blocks.mpGroup->SetTexture(blocks.mSamplerType, light.mpStaticShadowTexture, QXTextureViewParams{});
                    if (args.mpUpdates != nullptr)
                        blocks.mpGroup->MarkResourcesUsed(*args.mpUpdates);
                }
                else
                    blocks.mpGroup->SetRenderTargetTexture(blocks.mSamplerType, map, false, QXTextureViewParams{});
            }
            AddDrawAt(*pass, apply, order++);
        }

        // The light's stencil bit goes again for the next light.
        DrawCall reset = volume;
        RS::SetField(reset.mRenderState, eRSField_ColorWriteMask, 0);
        SetStencilTest(reset.mRenderState, eRSCompare_Always, 0, 0, kDeferredShadowStencilBit, eRSStencil_Zero);
        AddDrawAt(*pass, reset, order++);
    }
}
