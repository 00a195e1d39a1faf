#include "scene/render/RenderFrameBuild.h"

#include <cmath>
#include <new>
#include <optional>

#include "core/jobs/CallbackQueues.h"
#include "core/memory/LinearHeap.h"
#include "core/thread/FrameTimer.h"
#include "render/QXGFXBuffer.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderThread.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/config/RenderTargetTable.h"
#include "render/effects/EffectQuality.h"
#include "render/frame/PostEffectPasses.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/states/RenderFrameHeap.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/camera/Camera.h"
#include "scene/light/DeferredLightEntry.h"
#include "scene/light/DeferredLightStats.h"
#include "scene/light/EnvLightShadowCache.h"
#include "scene/light/LightFrameClustering.h"
#include "scene/light/LightManager.h"
#include "scene/light/LightManagerRenderStep.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/light/ShadowCacheSettings.h"
#include "scene/render/ApplicationRenderListener.h"
#include "scene/render/CameraViewFill.h"
#include "scene/render/DeferredLightFrame.h"
#include "scene/render/RenderJobBatch.h"
#include "scene/render/RenderObject_Viewport.h"
#include "scene/render/RenderTexture.h"
#include "scene/render/RenderTextureCameras.h"
#include "scene/render/ScenePasses.h"

namespace
{
uint32_t sRequestedFrameGraphs = 0;
RenderFrameBuiltListener sBuiltListener = nullptr;
void* sBuiltListenerData = nullptr;

// What IsCameraVelocityAllowed remembers across frames.
struct VelocityHistory
{
    Camera* mpCamera = nullptr;
    Vector3 mPosition;
    Vector3 mForward;
};
VelocityHistory sVelocity;

// The depth-range readback of the full pipeline's main view, kept across frames.
DepthRangeReadbackRing sDepthRangeRing;

constexpr uint32_t kRenderFlagDeferredLights = 0x20;
constexpr uint32_t kRenderFlagDeferredLightsBelowHigh = 0x4;

// Static feature-key bits of the brush outline programs.
constexpr uint64_t kFeatureBrushDepthOfField = 1ull << 36;
constexpr uint64_t kFeatureBrushOutline = 1ull << 35;
constexpr uint64_t kFeatureDOFVignette = 1ull << 34;

// What one build reads once at its start.
struct FrameValues
{
    int32_t mWidth = 1;
    int32_t mHeight = 1;
    uint32_t mFrameNumber = 0;
    int32_t mAntiAliasing = 19;
    int32_t mQuality = 0;
    float mFrameTime = 0.0f;
    bool mbFinalResolve = false;
    bool mbCompute = false;
    bool mbScaled = false;
    bool mbDeferred = false;
    bool mbHigh = false;
    bool mbGlow = false;
    bool mbDeferredLighting = false;
};

// The running state of one build: the anti-aliasing still owed and the back buffer's first clear.
struct FrameState
{
    bool mbAntiAliasing = false;
    bool mbClearBackBuffer = true;
};

template <class T>
T* HeapArray(LinearHeap& heap, int32_t count)
{
    if (count <= 0)
        return nullptr;
    void* memory = heap.Alloc(static_cast<int32_t>(sizeof(T)) * count, alignof(T) > 8 ? alignof(T) : 8);
    if (memory == nullptr)
        return nullptr;
    T* array = static_cast<T*>(memory);
    for (int32_t i = 0; i < count; ++i)
        new (&array[i]) T();
    return array;
}

CameraViewValues* NewCameraValues(LinearHeap& heap)
{
    void* memory = heap.Alloc(static_cast<int32_t>(sizeof(CameraViewValues)), 16);
    return memory != nullptr ? new (memory) CameraViewValues() : nullptr;
}

NormalizedViewport RenderViewRectangle()
{
    NormalizedViewport viewport;
    RenderDevice::GetRenderViewRect(viewport.mWidth, viewport.mHeight, viewport.mX, viewport.mY);
    return viewport;
}

bool PostEffect(RenderView& view, RenderFrameTargets& targets, int32_t id)
{
    PostEffectParams params;
    return RenderPostEffect(view, targets, id, params);
}

const char* CameraName(Camera* camera)
{
    Agent* agent = camera != nullptr ? camera->GetAgent() : nullptr;
    return agent != nullptr ? agent->GetName().c_str() : "Camera";
}

void AddBrushOutline(Scene& scene, RenderView& main, RenderFrameTargets& targets, const FrameValues& frame)
{
    const bool dof = scene.mbFXBrushDOFEnable;
    const bool outline = scene.mbFXBrushOutlineEnable;
    if (!RenderFeatures::IsEnabled(eRenderFeature_Brush) || !(dof || outline) || main.mpSceneRecord == nullptr)
        return;
    RenderView* brush = main.mpSceneRecord->CreateView(main.mParams);
    if (brush == nullptr || !main.LinkSubView(RenderSubViewOptions{1, 1, 1}, brush))
        return;
    brush->SetName("Brush Outline");
    PostEffect(*brush, targets, frame.mbHigh ? 24 : 25);
    PostEffect(*brush, targets, 26);
    if (dof)
        PostEffect(*brush, targets, 29);
    PostEffectParams params;
    if (dof)
        params.mFeatureKey |= kFeatureBrushDepthOfField;
    if (outline)
        params.mFeatureKey |= kFeatureBrushOutline;
    if (scene.mbFXVignetteDOFEnabled)
        params.mFeatureKey |= kFeatureDOFVignette;
    if (frame.mbHigh && GetRenderFrameBuildSettings().mbBrushOffsetOption)
    {
        RenderPostEffect(main, targets, 31, params);
        PostEffect(main, targets, 33);
    }
    else
        RenderPostEffect(main, targets, 32, params);
    if (outline && scene.mbFXBrushOutlineFilterEnable && frame.mbHigh)
    {
        PostEffect(main, targets, 34);
        PostEffect(main, targets, 35);
    }
}

int32_t LineResolvePostEffect(const Scene& scene)
{
    if (scene.mbNPRStencilLines)
        return 46;
    switch (scene.mNPRMSAAQuality)
    {
    case 2: return 47;
    case 4: return 48;
    case 8: return 49;
    default: return 46;
    }
}

// The full pipeline of the first scene: G-buffer, lighting, main, alpha, post effects and the
// passes after them, into the main view M.
void BuildFullPipeline(RenderSceneItem& item, RenderView* const* views, int32_t viewCount, RenderFrameGraph& graph,
                       RenderFrameTargets& targets, const FrameValues& frame, FrameState& state, bool antiAliasing,
                       RenderJobBatch* batch, DeferredLightFrame* lights)
{
    Scene& scene = *item.mpScene;
    RenderView& main = *views[0];
    const bool k0 = scene.HasRenderObjectKind(0);
    const bool k1 = scene.HasRenderObjectKind(1);
    const bool velocity = RenderFeatures::IsEnabled(eRenderFeature_MotionBlur) &&
                          IsCameraVelocityAllowed(&scene, item.mpCamera, frame.mFrameTime);
    if (lights != nullptr)
        NoteDeferredLightTime(*lights);
    const bool lightEntries = frame.mbDeferredLighting && !scene.GetLights().IsEmpty() && batch != nullptr &&
                              lights != nullptr && BuildDeferredLights(item, main, targets, *lights, *batch);
    // The quality levels with a G-buffer write the shadows into the occlusion target.
    const bool occlusion = frame.mbDeferred;
    const bool lines = scene.IsNPRLinesActive();

    if (frame.mbCompute)
        AddSceneComputePass(main, targets, frame.mWidth, frame.mHeight);
    if (frame.mbDeferred)
    {
        AddLinesGBufferPass(scene, views, viewCount, targets);
        AddForceLinearDepthPass(scene, views, viewCount, targets, false);
        AddGBufferPass(scene, views, viewCount, targets);
        if (frame.mbGlow)
            AddGlowPass(scene, views, viewCount, targets, frame.mQuality);
        if (RenderFeatures::IsEnabled(eRenderFeature_LinearDepth))
        {
            PostEffectParams params;
            params.mbOwnSubView = 1;
            RenderPostEffect(main, targets, 20, params);
        }
        if (frame.mbHigh)
            RenderDepthReduction(main, targets, sDepthRangeRing, 9);
        main.AddLightAssignmentView(targets, frame.mWidth, frame.mHeight);
        if (lightEntries)
        {
            CreateDeferredLightPasses(targets, *lights, DeferredLightFrame::kShadowedList, occlusion);
            PostEffect(main, targets, 22);
        }
        if (frame.mbHigh)
        {
            if (velocity)
                AddVelocityPass(scene, views, viewCount, targets);
            AddSSSPass(scene, views, viewCount, targets);
        }
    }
    else
    {
        AddForceLinearDepthPass(scene, views, viewCount, targets, false);
        AddGBufferSimplePass(scene, views, viewCount, targets);
        main.AddLightAssignmentView(targets, frame.mWidth, frame.mHeight);
    }

    AddMainShadowsPass(scene, views, viewCount, targets, frame.mbDeferred, false);
    AddMainPostShadowsPass(scene, views, viewCount, targets);

    const bool alphaDepth = k1 && RenderFeatures::IsEnabled(eRenderFeature_ParticleLinearDepth);
    const bool shadowDepth = lightEntries && RenderFeatures::IsEnabled(eRenderFeature_ShadowLinearDepth);
    if (!frame.mbDeferred && (k0 || alphaDepth || shadowDepth))
    {
        PostEffectParams params;
        params.mbOwnSubView = 1;
        params.mbOwnSubViewSecond = 1;
        RenderPostEffect(main, targets, 20, params);
    }
    if (!frame.mbDeferred && lightEntries)
        CreateDeferredLightPasses(targets, *lights, DeferredLightFrame::kShadowedList, occlusion);

    if (lines)
    {
        RenderPass* linesPass = AddMainLinesPass(scene, views, viewCount, targets);
        if (k0 && linesPass != nullptr)
            for (int32_t id : {9, 10, 4})
                linesPass->AddTargetDependency(targets, id);
        PostEffect(main, targets, LineResolvePostEffect(scene));
    }

    RenderPass* alpha = AddMainAlphaPass(scene, views, viewCount, targets);
    if (alpha != nullptr && (alphaDepth || k0))
    {
        alpha->AddTargetDependency(targets, 9);
        if (lines)
            alpha->AddTargetDependency(targets, 10);
    }

    if (lightEntries)
        CreateDeferredLightPasses(targets, *lights, DeferredLightFrame::kColorList, occlusion);

    if (frame.mbGlow && !frame.mbDeferred)
        AddGlowPass(scene, views, viewCount, targets, frame.mQuality);
    if (frame.mbDeferred)
        PostEffect(main, targets, 21);
    if (RenderFeatures::IsEnabled(eRenderFeature_LowResAlpha))
        AddDownsampledPass(scene, views, viewCount, targets);
    if (frame.mbGlow)
        RenderGlow(main, targets, false);

    AddBrushOutline(scene, main, targets, frame);

    if (velocity)
        PostEffect(main, targets, 14);

    const bool afterToBackBuffer = !(state.mbAntiAliasing || frame.mbScaled || frame.mbFinalResolve);
    const bool finalToBackBuffer = !(frame.mbScaled || frame.mbFinalResolve);
    RenderDepthOfField(graph, main, targets, afterToBackBuffer);
    AddMainAfterPostEffectsPass(scene, views, viewCount, targets, 7, afterToBackBuffer);
    if (antiAliasing)
    {
        PostEffectParams params;
        params.mbLastPassToBackBuffer = finalToBackBuffer ? 1 : 0;
        RenderPostEffect(main, targets, frame.mAntiAliasing, params);
        state.mbAntiAliasing = false;
    }
    AddMainAfterPostEffectsPass(scene, views, viewCount, targets, 8, finalToBackBuffer);
    if (frame.mbScaled)
    {
        PostEffectParams params;
        if (frame.mbFinalResolve)
        {
            params.mbExplicitTargets = 1;
            params.mExplicitTargets = RenderTargetIDSet(1);
            params.mExplicitTargets.SetDepth(5, 0, 0);
        }
        else
            params.mbLastPassToBackBuffer = 1;
        RenderPostEffect(main, targets, 19, params);
    }
}

// Main passes straight into the back buffer (or the scene targets while anti-aliasing or the final
// resolve still follow).
RenderView* BuildSimplePipeline(RenderSceneItem& item, RenderFrameGraph& graph, RenderFrameTargets& targets,
                                const FrameValues& frame, FrameState& state, bool antiAliasing)
{
    RenderViewParams params;
    params.mpCamera = item.mpCameraValues;
    params.mFlags |= RenderView::kFlagSceneCamera;
    MainPassesRequest request;
    request.mbLightAssignment = true;
    request.mLightAssignmentWidth = frame.mWidth;
    request.mLightAssignmentHeight = frame.mHeight;
    request.mClearDepth = 1.0f;
    request.mbClearDepth = 1;
    request.mbClearStencil = 1;
    if (state.mbAntiAliasing || frame.mbFinalResolve)
    {
        request.mTargets = RenderTargetIDSet(frame.mbScaled ? 1 : 0);
        request.mTargets.SetDepth(frame.mbScaled ? 5 : 4, 0, 0);
    }
    else
    {
        params.mViewport = RenderViewRectangle();
        request.mbBackBuffer = 1;
        request.mbClearColor = state.mbClearBackBuffer ? 1 : 0;
    }
    RenderView* main = graph.AddView(*item.mpSceneRecord, params);
    if (main == nullptr)
        return nullptr;
    main->SetName("%s", CameraName(item.mpCamera));
    main->AddMainPasses(targets, request);
    if (state.mbAntiAliasing && antiAliasing)
    {
        PostEffectParams post;
        post.mbLastPassToBackBuffer = frame.mbFinalResolve ? 0 : 1;
        RenderPostEffect(*main, targets, frame.mAntiAliasing, post);
        state.mbAntiAliasing = false;
        if (!frame.mbFinalResolve)
            state.mbClearBackBuffer = false;
    }
    else if (request.mbBackBuffer != 0)
        state.mbClearBackBuffer = false;
    return main;
}

// The views and passes of one visible item with a camera, at its place in the sorted order.
void BuildItemViews(RenderSceneItem* items, int32_t visibleCount, int32_t index, LinearHeap& heap,
                    RenderFrameGraph& graph, RenderFrameTargets& targets, const FrameValues& frame, FrameState& state,
                    RenderJobBatch* batch, DeferredLightFrame* lights)
{
    RenderSceneItem& item = items[index];
    Scene& scene = *item.mpScene;
    if (item.mpLightManager != nullptr)
        item.mpLightFrameData = SceneLightFrameData::Create(heap);
    // Slot 0 is the main view's; each viewport of a shown agent adds its camera's view after it, in
    // the order the viewports were made, and the view joins the frame's and the record's views.
    const int32_t slotCount = static_cast<int32_t>(scene.CountVisibleViewports()) + 1;
    RenderView** views = HeapArray<RenderView*>(heap, slotCount);
    if (views == nullptr)
        return;
    int32_t viewCount = 1;
    for (RenderObject_Viewport* viewport = scene.GetViewports().GetHead(); viewport != nullptr && viewCount < slotCount;
         viewport = LinkedList<RenderObject_Viewport>::Next(viewport))
    {
        if (!viewport->mpAgent || viewport->mpAgent->IsHidden() || item.mpSceneRecord == nullptr)
            continue;
        if (RenderView* view = viewport->AddView(*item.mpSceneRecord))
        {
            view->SetName("Viewport \"%s\"", CameraName(viewport->mpCamera.Get()));
            graph.LinkView(view);
            views[viewCount++] = view;
        }
    }

    const bool nextWants = index + 1 < visibleCount && items[index + 1].mbWantsAntiAliasing != 0;
    const bool antiAliasing = state.mbAntiAliasing && item.mbWantsAntiAliasing != 0 && !(nextWants && !frame.mbScaled);
    const RenderFrameBuildSettings& settings = GetRenderFrameBuildSettings();
    const bool full = index == 0 && settings.mbFullPipeline && scene.mbAfterEffectsEnabled;
    if (full)
    {
        RenderViewParams params;
        params.mpCamera = item.mpCameraValues;
        params.mViewport = NormalizedViewport{1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
        params.mFlags |= RenderView::kFlagSceneCamera;
        params.mbEnabled = 1;
        views[0] = graph.AddView(*item.mpSceneRecord, params);
        if (views[0] == nullptr)
            return;
        views[0]->SetName("%s", CameraName(item.mpCamera));
        BuildFullPipeline(item, views, viewCount, graph, targets, frame, state, antiAliasing, batch, lights);
    }
    else
    {
        views[0] = BuildSimplePipeline(item, graph, targets, frame, state, antiAliasing);
        if (views[0] == nullptr)
            return;
    }
    item.mpMainView = views[0];
    for (int32_t i = 0; i < viewCount; ++i)
        if (views[i] != nullptr)
            item.AddView(heap, views[i]);
}

// The camera the debug view draws with: identity projection, near clip at its minimum, far 1.
CameraViewValues* NewDebugCamera(LinearHeap& heap)
{
    CameraViewValues* camera = NewCameraValues(heap);
    if (camera == nullptr)
        return nullptr;
    camera->mNearClip = 0.1f;
    camera->mFarClip = 1.0f;
    return camera;
}

// The final resolve reads the frame's picture (the unscaled copy when rendering is scaled, where the
// scaled frame was copied up to) and writes the back buffer: it is what the screen shows.
void AddFinalResolve(RenderView& view, RenderFrameTargets& targets, const FrameValues& frame)
{
    constexpr int32_t kFinalResolveEffect = 39;
    PostEffectParams params;
    params.mbLastPassToBackBuffer = 1;
    if (frame.mbScaled)
        params.mInputOverrides[0] = eRenderTargetID_BackBufferUnscaled;
    RenderPostEffect(view, targets, kFinalResolveEffect, params);
}

MainPassesRequest BackBufferMainPasses(bool lightAssignment, const FrameValues& frame)
{
    MainPassesRequest request;
    request.mbBackBuffer = 1;
    request.mClearDepth = 1.0f;
    request.mbClearDepth = 1;
    request.mbLightAssignment = lightAssignment;
    request.mLightAssignmentWidth = frame.mWidth;
    request.mLightAssignmentHeight = frame.mHeight;
    return request;
}
} // namespace

RenderFrameBuildSettings& GetRenderFrameBuildSettings()
{
    static RenderFrameBuildSettings sSettings;
    return sSettings;
}

void SetRenderFrameBuiltListener(RenderFrameBuiltListener listener, void* data)
{
    sBuiltListener = listener;
    sBuiltListenerData = listener != nullptr ? data : nullptr;
}

void RequestFrameGraphFlag(uint32_t n)
{
    if (n > sRequestedFrameGraphs)
        sRequestedFrameGraphs = n;
}

uint32_t GetRequestedFrameGraphCount()
{
    return sRequestedFrameGraphs;
}

int32_t ShadowQualityFromLevel(int32_t qualityLevel)
{
    return qualityLevel == 0 ? 0 : qualityLevel == 1 ? 1 : 2;
}

namespace
{
// Where the camera's agent stands (a free camera: its world matrix's translation row).
Vector3 CameraPosition(Camera& camera)
{
    if (Agent* agent = camera.GetAgent(); agent != nullptr && agent->GetNode() != nullptr)
        return agent->GetWorldPosition();
    const Matrix4& world = camera.GetWorldMatrix();
    return Vector3(world.m[3][0], world.m[3][1], world.m[3][2]);
}

// The item's light frame data: the frame's words, then the scene's light environment step (views,
// tiles, key lights, frame lights and their shadows, the groups' blocks, the clustering).
void BuildItemLights(RenderSceneItem& item, LinearHeap& heap, RenderFrameGraph& graph, RenderFrameTargets& targets,
                     const FrameValues& frame, const EnvLightShadowCacheSettings& cacheSettings, int32_t cacheTarget)
{
    SceneLightFrameData* data = item.mpLightFrameData;
    if (item.mpLightManager == nullptr || data == nullptr || item.mpSceneRecord == nullptr)
        return;
    data->SetFrameWords(frame.mQuality, EffectQualityFromLevel(frame.mQuality), cacheSettings, cacheTarget);
    data->mbShadows = item.mbShadows;
    data->mbStaticLightsBaked = item.mpScene->IsLightEnvBakeActive() ? 1 : 0;

    LightEnvironmentArgs args;
    args.mBuild.mpHeap = &heap;
    args.mBuild.mpFrameHeap = &graph.GetHeap();
    args.mBuild.mpUpdates = graph.GetUpdateList();
    args.mShadow.mpGraph = &graph;
    args.mShadow.mpTargets = &targets;
    args.mShadow.mpHeap = &graph.GetHeap();
    args.mShadow.mpUpdates = graph.GetUpdateList();
    args.mShadow.mpSceneRecord = item.mpSceneRecord;
    args.mShadow.mpEntries = item.mpEntries;
    args.mShadow.mEntryCount = item.mEntryCount;
    args.mClustering.mpGraph = &graph;
    args.mClustering.mpTargets = &targets;
    args.mClustering.mpLightTable = nullptr; // the manager's own table
    if (item.mpCamera != nullptr)
    {
        args.mClustering.mCamera.mWorldY = CameraPosition(*item.mpCamera).y;
        args.mClustering.mCamera.mFarDistance = item.mpCamera->GetFarClip();
    }
    args.mpSceneRecord = item.mpSceneRecord;
    args.mWidth = static_cast<uint32_t>(frame.mWidth);
    args.mHeight = static_cast<uint32_t>(frame.mHeight);
    args.mpSceneView = item.mpMainView;
    args.mpSceneName = item.mpScene->GetName().c_str();
    item.mpLightManager->RenderLightEnvironment(*data, args);
}
} // namespace

void ResetCameraVelocityHistory()
{
    sVelocity = VelocityHistory{};
}

bool IsCameraVelocityAllowed(Scene*, Camera* pCamera, float frameTime)
{
    if (pCamera == nullptr || pCamera != sVelocity.mpCamera)
    {
        sVelocity = VelocityHistory{};
        sVelocity.mpCamera = pCamera;
        if (pCamera != nullptr)
        {
            sVelocity.mPosition = CameraPosition(*pCamera);
            sVelocity.mForward = pCamera->GetWorldForward();
        }
        return false;
    }
    const Vector3 position = CameraPosition(*pCamera);
    const Vector3 forward = pCamera->GetWorldForward();
    if (pCamera->mbFXDelayMotionBlur)
    {
        sVelocity.mPosition = position;
        sVelocity.mForward = forward;
        pCamera->ClearDelayMotionBlur();
        return false;
    }
    bool allowed = true;
    if (pCamera->mbFXMotionBlurMovementThresholdEnabled)
        allowed = (position - sVelocity.mPosition).Length() <= pCamera->mFXMotionBlurMovementThreshold;
    if (pCamera->mbFXMotionBlurRotationThresholdEnabled)
    {
        const float degrees = std::fmin(std::fabs(pCamera->mFXMotionBlurRotationThreshold), 180.0f);
        const float limit = 1.0f - std::cos(degrees * 0.017453292f);
        const float m = Dot(forward, sVelocity.mForward);
        // A frame of no length makes no cut: there is no rate to compare.
        const bool turnedSlowly = frameTime <= 0.0f || limit >= std::fabs(1.0f - m) / frameTime * 0.033333335f;
        allowed = allowed && m >= 0.0f && turnedSlowly;
    }
    sVelocity.mPosition = position;
    sVelocity.mForward = forward;
    return allowed && pCamera->mbFXMotionBlurEnabled;
}

// ---- items --------------------------------------------------------------------------------------

bool RenderSceneItem::Init(LinearHeap& heap, RenderFrameGraph& graph, Scene& scene, const Request& request)
{
    *this = RenderSceneItem{};
    mpScene = &scene;
    mbHidden = scene.IsHidden() ? 1 : 0;
    if (mbHidden == 0 || request.mbMakeRecord != 0)
    {
        RenderSceneRecordRequest record;
        record.mpScene = &scene;
        record.mQualityLevel = request.mQualityLevel;
        record.mShadowAtlasResolution = request.mShadowAtlasResolution;
        record.mbHDR = request.mbTakeHDR != 0 && scene.mbAfterEffectsEnabled ? 1u : 0u;
        record.mbEnvironmentTexture = request.mbTakeExtraTexture != 0 && scene.mbLightEnvReflectionEnabled ? 1u : 0u;
        mpSceneRecord = graph.AddSceneRecord(record);
        if (mpSceneRecord == nullptr)
            return false;
        mpSceneRecord->SetName("%s", scene.GetName().c_str());
    }
    mpCamera = scene.GetCamera();
    const RenderFrameBuildSettings& settings = GetRenderFrameBuildSettings();
    if (settings.mRenderLevel >= 7)
        mpLightManager = scene.GetLightManager();
    mName = Symbol(scene.GetName());
    mShadowFrame = scene.miLastCameraCutFrame;
    mRenderLayer = scene.miRenderLayer;
    mbFullPipeline = mpCamera != nullptr && scene.mbAfterEffectsEnabled ? 1 : 0;
    mbWantsAntiAliasing = mbFullPipeline != 0 || scene.mbFXAntiAliasing ? 1 : 0;
    mbShadows =
        request.mbShadows != 0 && (settings.mRenderLevel != 0 || RenderFeatures::IsEnabled(eRenderFeature_BakeLit)) ? 1
                                                                                                                    : 0;
    if (mpCamera != nullptr && mpSceneRecord != nullptr)
    {
        CameraViewValues* values = NewCameraValues(graph.GetHeap());
        if (values == nullptr)
            return false;
        FillViewTransforms(*values, *mpCamera, false);
        // The scene's views draw at the render view's size, which the objects' level-of-detail
        // choice projects into: a height of 0 would make every object smaller than a pixel.
        RenderDevice::GetRenderViewSize(values->mTargetWidth, values->mTargetHeight);
        values->mTargetWidth = values->mTargetWidth > 0 ? values->mTargetWidth : 1;
        values->mTargetHeight = values->mTargetHeight > 0 ? values->mTargetHeight : 1;
        mpCameraValues = values;
    }

    LinkedList<RenderObjectInterface>& objects = scene.GetRenderObjects();
    mEntryCapacity = objects.GetCount();
    if (mEntryCapacity > 0)
    {
        mpEntries = HeapArray<RenderObjectEntry>(heap, mEntryCapacity);
        if (mpEntries == nullptr)
            return false;
    }
    for (RenderObjectInterface* object = objects.GetHead(); object != nullptr && mEntryCount < mEntryCapacity;
         object = LinkedList<RenderObjectInterface>::Next(object))
    {
        if (!object->HasCategory(request.mRequiredMask))
            continue;
        RenderObjectEntry& entry = mpEntries[mEntryCount++];
        entry.mpObject = object;
        entry.mOwner = object->mName;
    }
    return true;
}

void RenderSceneItem::AddView(LinearHeap& heap, RenderView* view)
{
    // The view's own camera decides what it excludes: a viewport's is not the scene's.
    const Camera* camera =
        view != nullptr && view->mParams.mpCamera != nullptr && view->mParams.mpCamera->mpSourceCamera != nullptr
            ? view->mParams.mpCamera->mpSourceCamera
            : mpCamera;
    for (int32_t i = 0; i < mEntryCount; ++i)
    {
        RenderObjectEntry& entry = mpEntries[i];
        if (camera != nullptr && camera->IsAgentExcluded(entry.mOwner))
            continue;
        entry.mViews.Add(heap, view);
    }
}

void RenderSceneItem::AddGlobalCompute(RenderFrameGraph& graph, RenderFrameTargets& targets, int32_t width,
                                       int32_t height)
{
    if (mpSceneRecord == nullptr)
        return;
    RenderViewParams params;
    params.mpCamera = mpCameraValues;
    params.mViewKind = 8;
    params.mbCull = 0;
    RenderView* view = graph.AddViewFirst(*mpSceneRecord, params);
    if (view == nullptr)
        return;
    mpSceneRecord->mSceneViews.Prepend(view);
    view->SetName("\"%s\" Global Compute", mpScene->GetName().c_str());
    mpGlobalComputePass = AddSceneComputePass(*view, targets, width, height);
}

void RenderSceneItem::RenderViews(const RenderContext& frameContext)
{
    RenderContext context = frameContext;
    context.mpSceneRecord = mpSceneRecord;
    context.mpGlobalComputePass = mpGlobalComputePass;
    context.mpLightFrameData = mpLightFrameData;
    context.mbShadows = mbShadows;
    for (int32_t i = 0; i < mEntryCount; ++i)
    {
        RenderObjectEntry& entry = mpEntries[i];
        context.mEntryIndex = entry.mIndex;
        context.mEntryNumber = i;
        entry.mpObject->Render(entry.mViews, &entry.mVisibility, context);
    }
}

void RenderSceneItem::CallUpdate(RenderFrameContext& context)
{
    for (int32_t i = 0; i < mEntryCount; ++i)
        mpEntries[i].mpObject->PrepareFrame(context);
}

void RenderSceneItem::CallJobs(RenderJobHandleList& jobs, LinearHeap& heap, bool secondPass)
{
    for (int32_t i = 0; i < mEntryCount; ++i)
    {
        RenderObjectEntry& entry = mpEntries[i];
        entry.mpObject->UpdateSkeleton(jobs, heap, secondPass, secondPass && entry.mVisibility != 0);
    }
}

void RenderSceneItem::CallAfterJobs()
{
    for (int32_t i = 0; i < mEntryCount; ++i)
    {
        RenderObjectEntry& entry = mpEntries[i];
        entry.mpObject->Cull(entry.mViews, &entry.mVisibility);
    }
}

void RenderSceneItem::ResetViews()
{
    for (int32_t i = 0; i < mEntryCount; ++i)
    {
        mpEntries[i].mViews.Clear();
        mpEntries[i].mVisibility = 0;
    }
}

// ---- the frame ----------------------------------------------------------------------------------

bool BuildRenderFrame(RenderFrameGraph& graph, RenderFrameTargets& targets, LinearHeap& buildHeap, float frameTime)
{
    FrameValues frame;
    RenderDevice::GetRenderViewSize(frame.mWidth, frame.mHeight);
    frame.mWidth = frame.mWidth > 0 ? frame.mWidth : 1;
    frame.mHeight = frame.mHeight > 0 ? frame.mHeight : 1;
    const RenderFrameBuildSettings& settings = GetRenderFrameBuildSettings();
    const bool renderLevel7 = settings.mRenderLevel >= 7;
    frame.mFrameNumber = static_cast<uint32_t>(graph.GetFrameNumber());
    frame.mFrameTime = frameTime;
    frame.mbFinalResolve = RenderFeatures::IsEnabled(eRenderFeature_FinalResolve);
    frame.mAntiAliasing = GetAntiAliasingPostEffect();
    frame.mQuality = RenderFeatures::GetQualityLevel();
    frame.mbCompute = RenderFeatures::GetCapability7AtLevel0();
    frame.mbScaled = RenderFeatures::GetResolutionScale() < 1.0f || settings.mExplicitRenderWidth != 0;
    frame.mbDeferred = frame.mQuality == 0 || frame.mQuality == 3;
    frame.mbHigh = frame.mQuality == 0;
    frame.mbGlow = RenderFeatures::IsEnabled(eRenderFeature_Glow);
    frame.mbDeferredLighting = !renderLevel7 && RenderFeatures::IsEnabled(eRenderFeature_Shadows) &&
                               (settings.mRenderFlags & kRenderFlagDeferredLights) != 0 &&
                               settings.mbDeferredLighting &&
                               (frame.mbHigh || (settings.mRenderFlags & kRenderFlagDeferredLightsBelowHigh) != 0);

    // Each requested frame is flagged once.
    if (sRequestedFrameGraphs > 0)
    {
        graph.SetRequestedFrame(true);
        --sRequestedFrameGraphs;
    }

    RenderJobBatch batch(buildHeap);
    batch.Reset();
    // Made only when the lights may be deferred; it outlives the build's use of its jobs' memory.
    std::optional<DeferredLightFrame> deferredLights;
    if (frame.mbDeferredLighting)
    {
        deferredLights.emplace();
        NoteDeferredLightTime(*deferredLights);
    }
    DeferredLightFrame* lights = deferredLights ? &*deferredLights : nullptr;

    // Items: the visible scenes in list order, stably sorted by render layer, then the hidden ones.
    int32_t sceneCount = 0;
    for (Scene* scene = Scene::OpenScenes().GetHead(); scene; scene = LinkedList<Scene>::Next(scene))
        ++sceneCount;
    // A frame without scenes makes no items (nor clears any). The spare item and the bound keep a
    // scene that joins the list during the build from writing past the array.
    const int32_t itemCapacity = sceneCount > 0 ? sceneCount + 1 : 0;
    RenderSceneItem* items = HeapArray<RenderSceneItem>(buildHeap, itemCapacity);
    int32_t itemCount = 0;
    FrameState state;
    RenderSceneItem::Request request;
    request.mQualityLevel = frame.mQuality;
    for (Scene* scene = Scene::OpenScenes().GetHead(); scene && items && itemCount < itemCapacity;
         scene = LinkedList<Scene>::Next(scene))
    {
        if (scene->IsHidden())
            continue;
        // The particles of the scenes drawn step with the frame.
        scene->UpdateParticles(frameTime);
        if (!items[itemCount].Init(buildHeap, graph, *scene, request))
            continue;
        state.mbAntiAliasing = state.mbAntiAliasing || items[itemCount].mbWantsAntiAliasing != 0;
        ++itemCount;
    }
    const int32_t visibleCount = itemCount;
    // A stable insertion sort: a handful of scenes, and no allocation.
    for (int32_t i = 1; i < visibleCount; ++i)
    {
        const RenderSceneItem moved = items[i];
        int32_t j = i;
        for (; j > 0 && items[j - 1].mRenderLayer > moved.mRenderLayer; --j)
            items[j] = items[j - 1];
        items[j] = moved;
    }
    RenderSceneItem::Request hiddenRequest;
    hiddenRequest.mQualityLevel = 0;
    for (Scene* scene = Scene::OpenScenes().GetHead(); scene && items && itemCount < itemCapacity;
         scene = LinkedList<Scene>::Next(scene))
        if (scene->IsHidden() && items[itemCount].Init(buildHeap, graph, *scene, hiddenRequest))
            ++itemCount;

    RenderFrameContext frameContext;
    frameContext.mpJobBatch = &batch;
    for (int32_t i = 0; i < itemCount; ++i)
        items[i].CallUpdate(frameContext);

    const bool visible = visibleCount > 0 && items[0].mpSceneRecord != nullptr;
    RenderView* debugView = nullptr;
    if (visible)
    {
        RenderViewParams params;
        params.mpCamera = NewDebugCamera(graph.GetHeap());
        params.mViewKind = 5;
        debugView = items[0].mpSceneRecord->CreateView(params);
        if (debugView != nullptr)
        {
            debugView->SetName("DebugView");
            debugView->AddMainPasses(targets, BackBufferMainPasses(true, frame));
        }
    }

    RenderJobHandleList firstJobs(buildHeap);
    for (int32_t i = 0; i < itemCount; ++i)
        items[i].CallJobs(firstJobs, buildHeap, false);

    RenderTextureFrame textureFrame;
    textureFrame.mpGraph = &graph;
    textureFrame.mpTargets = &targets;
    textureFrame.mpHeap = &buildHeap;
    textureFrame.mpItems = items;
    textureFrame.mItemCount = itemCount;
    textureFrame.mQualityLevel = frame.mQuality;
    for (int32_t i = 0; i < visibleCount; ++i)
        RenderTextureCameras(textureFrame, i);
    for (int32_t i = 0; i < visibleCount; ++i)
        if (items[i].mpCamera != nullptr && items[i].mpSceneRecord != nullptr)
            BuildItemViews(items, visibleCount, i, buildHeap, graph, targets, frame, state, &batch, lights);

    EnvLightShadowCacheSettings cacheSettings;
    GetEnvLightShadowCacheSettings(cacheSettings, frame.mQuality, false);
    const int32_t cacheTarget = UpdateEnvLightShadowCache(cacheSettings, targets, graph.GetUpdateList());
    for (int32_t i = 0; i < visibleCount; ++i)
        BuildItemLights(items[i], buildHeap, graph, targets, frame, cacheSettings, cacheTarget);
    EnvLightShadowCache::Get().RecordStats();
    if (frame.mbCompute)
        for (int32_t i = 0; i < visibleCount; ++i)
            items[i].AddGlobalCompute(graph, targets, frame.mWidth, frame.mHeight);

    firstJobs.WaitAll();
    for (int32_t i = 0; i < itemCount; ++i)
        items[i].CallAfterJobs();
    RenderJobHandleList secondJobs(buildHeap);
    for (int32_t i = 0; i < itemCount; ++i)
        items[i].CallJobs(secondJobs, buildHeap, true);
    secondJobs.WaitAll();

    RenderContext context;
    context.mpGraph = &graph;
    context.mpJobBatch = &batch;
    context.mpTargets = &targets;
    context.mFrameNumber = frame.mFrameNumber;
    context.mpUpdateList = graph.GetUpdateList();
    context.mpHeap = &graph.GetHeap();
    context.mQualityLevel = frame.mQuality;
    for (int32_t i = 0; i < itemCount; ++i)
        items[i].RenderViews(context);

    if (visible)
    {
        RenderSceneRecord& record = *items[0].mpSceneRecord;
        RenderViewParams fullParams;
        fullParams.mpCamera = items[0].mpCameraValues;
        RenderView* full = graph.AddView(record, fullParams);
        if (full != nullptr)
        {
            full->SetName("Final");
            if (frame.mbFinalResolve)
                AddFinalResolve(*full, targets, frame);
        }
        RenderViewParams viewportParams = fullParams;
        viewportParams.mViewport = RenderViewRectangle();
        RenderView* viewport = graph.AddView(record, viewportParams);
        if (viewport != nullptr)
        {
            viewport->SetName("Final Viewport");
            viewport->AddMainPasses(targets, BackBufferMainPasses(false, frame));
        }
        if (full != nullptr)
            full->AddMainPasses(targets, BackBufferMainPasses(false, frame));
        ApplicationRenderFrame hook;
        hook.mpFinalViewportView = viewport;
        hook.mpFinalFullView = full;
        hook.mpDebugView = debugView;
        hook.mpCamera = items[0].mpCamera;
        hook.mFrameNumber = frame.mFrameNumber;
        CallApplicationRenderListener(hook);
    }
    // After the final views, so that what the debug view draws (the cursors) lands on top of the
    // final resolve.
    graph.LinkView(debugView);

    batch.Finish();
    if (lights != nullptr && lights->IsUsed())
    {
        DrawDeferredLights(targets, *lights, frame.mbDeferred);
        RecordDeferredLightTime(*lights, static_cast<int32_t>(frame.mFrameNumber));
    }
    firstJobs.Release();
    secondJobs.Release();
    return visible;
}

bool SubmitRenderFrame()
{
    if (!RenderThread::Exists())
        return false;
    if (RenderThread::GetCurrentFrameGraph() == nullptr)
        RenderThread::BeginFrameGraph();
    RenderFrameGraph* graph = RenderThread::GetCurrentFrameGraph();
    RenderFrameTargets* targets = RenderThread::GetCurrentFrameTargets();
    LinearHeap* heap = GetRenderFrameHeap();
    if (graph == nullptr || targets == nullptr || heap == nullptr)
        return false;

    const bool visible = BuildRenderFrame(*graph, *targets, *heap, FrameTimer::GetFrameDelta());
    if (sBuiltListener != nullptr)
        sBuiltListener(*graph, *targets, sBuiltListenerData);

    graph->Finish();
    RenderThread::ClearFrameFlag();
    CallbackQueues* queues = GetCallbackQueues();
    if (queues != nullptr)
        queues->Drain(0);
    RenderThread::SubmitFrame();
    if (queues != nullptr)
        queues->Drain(0);
    for (Scene* scene = Scene::OpenScenes().GetHead(); scene; scene = LinkedList<Scene>::Next(scene))
        if (!scene->IsHidden())
            scene->EndRenderFrame();
    heap->Reset();
    return visible;
}
