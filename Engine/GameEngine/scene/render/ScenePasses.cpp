#include "scene/render/ScenePasses.h"

#include "render/RenderFrameTargets.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/frame/PostEffectPasses.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "scene/render/RenderFrameBuild.h"

namespace
{
// Built-in render targets the scene passes draw into.
enum : int32_t
{
    eTarget_BackBufferHDR = 2,
    eTarget_DepthBuffer = 4,
    eTarget_GBuffer0 = 6,
    eTarget_GBuffer1 = 7,
    eTarget_Velocity = 8,
    eTarget_LinearDepth = 9,
    eTarget_AlphaMeshLinearDepth = 10,
    eTarget_Occlusion = 12,
    eTarget_EnvLightShadows = 13,
    eTarget_BackBufferQuarter = 14,
    eTarget_LinearDepthQuarter = 16,
    eTarget_HBAO = 40,
    eTarget_Lines1 = 45,
};

constexpr uint32_t kRenderFlagNoLineGBuffer = 0x10000;

int32_t QualityLevel()
{
    return RenderFeatures::GetQualityLevel();
}

// Colour 0, then the brush's second G-buffer target at every level but the highest.
RenderTargetIDSet MainTargets(Scene& scene)
{
    RenderTargetIDSet set(eTarget_BackBufferHDR);
    if (scene.IsRenderFeature6Enabled() && QualityLevel() != 0)
        set.SetColor(eTarget_GBuffer1, 1, 0, 0);
    set.SetDepth(eTarget_DepthBuffer, 0, 0);
    return set;
}

ScenePassRequest Request(int32_t type, const RenderTargetIDSet& targets)
{
    ScenePassRequest request;
    request.mPassType = type;
    request.mTargets = targets;
    return request;
}

// The line target of the scene's MSAA setting (stencil lines take the single-sample one).
int32_t LineTarget(const Scene& scene)
{
    if (scene.mbNPRStencilLines)
        return eTarget_Lines1;
    switch (scene.mNPRMSAAQuality)
    {
    case 2: return eTarget_Lines1 + 1;
    case 4: return eTarget_Lines1 + 2;
    case 8: return eTarget_Lines1 + 3;
    default: return eTarget_Lines1;
    }
}

void AddDependencies(RenderPass* pass, RenderFrameTargets& targets, std::initializer_list<int32_t> ids)
{
    if (pass == nullptr)
        return;
    for (int32_t id : ids)
        pass->AddTargetDependency(targets, id);
}
} // namespace

RenderPass* AddScenePasses(const ScenePassRequest& request, RenderView* const* views, int32_t viewCount,
                           RenderFrameTargets& targets, const char* name)
{
    if (views == nullptr || viewCount <= 0 || views[0] == nullptr)
        return nullptr;
    const bool anyClear = request.mbClearColor != 0 || request.mbClearDepth != 0 || request.mbClearStencil != 0;
    RenderPassParams base;
    base.mTargets = request.mTargets;
    base.mbBackBuffer = request.mbBackBuffer;
    if (request.mbUseRenderViewRectangle != 0)
    {
        NormalizedViewport& viewport = base.mViewport;
        RenderDevice::GetRenderViewRect(viewport.mWidth, viewport.mHeight, viewport.mX, viewport.mY);
        base.mbUseOwnViewport = 1;
    }
    RenderView* holder = views[0];
    if (request.mbOwnSubView != 0)
    {
        holder = views[0]->AddSubViewCopy(RenderSubViewOptions{1, 1, 0});
        if (holder == nullptr)
            return nullptr;
        holder->SetName("SubView \"%s\"", name);
    }
    RenderPass* last = nullptr;
    for (int32_t i = 0; i < viewCount; ++i)
    {
        RenderView* view = views[i];
        if (view == nullptr)
            continue;
        if (anyClear && i > 0)
        {
            // Clears the shared targets before a later camera draws, only when it draws at all.
            RenderPassParams clear = base;
            clear.mPassType = kRenderPassTypeNone;
            clear.mStateMode = -1;
            clear.mbClearColor = request.mbClearColor;
            clear.mbClearDepth = request.mbClearDepth;
            clear.mbClearStencil = request.mbClearStencil;
            clear.mbClearOnTargetChange = 1;
            if (request.mPassType >= 0 && request.mPassType < 32)
                clear.mAnyPassTypes |= 1u << request.mPassType;
            if (RenderPass* pass = holder->AddPassTo(*view, clear, targets))
                pass->SetName("Scene Clear \"%s\"", name);
        }
        RenderPassParams scene = base;
        scene.mPassType = request.mPassType;
        scene.mStateMode = RenderPassParams::DefaultStateMode(request.mPassType);
        scene.mbClearOnTargetChange = 1;
        if (i == 0 && request.mbClearFirstCamera != 0)
        {
            scene.mbClearColor = request.mbClearColor;
            scene.mbClearDepth = request.mbClearDepth;
            scene.mbClearStencil = request.mbClearStencil;
        }
        RenderPass* pass = holder->AddPassTo(*view, scene, targets);
        if (pass == nullptr)
            return last;
        pass->SetName("Scene \"%s\"", name);
        last = pass;
    }
    return last;
}

bool WantsSceneLinePasses(Scene& scene, bool cameraDepthOfField)
{
    const RenderFrameBuildSettings& settings = GetRenderFrameBuildSettings();
    if ((settings.mRenderFlags & kRenderFlagNoLineGBuffer) != 0)
        return false;
    if (scene.IsNPRLinesActive())
        return true;
    return RenderFeatures::IsEnabled(eRenderFeature_DOF) && !settings.mbLineOption &&
           (scene.mbFXDOFEnabled || cameraDepthOfField);
}

namespace
{
bool CameraDepthOfField(Scene& scene)
{
    Camera* camera = scene.GetCamera();
    return camera != nullptr && camera->mbDOFEnabled;
}
} // namespace

RenderPass* AddGBufferPass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets)
{
    RenderTargetIDSet set(eTarget_GBuffer0);
    int32_t next = 1;
    if (scene.IsRenderFeature6Enabled())
        set.SetColor(eTarget_GBuffer1, next++, 0, 0);
    if (!RenderFeatures::IsEnabled(eRenderFeature_LinearDepth))
        set.SetColor(eTarget_LinearDepth, next, 0, 0);
    set.SetDepth(eTarget_DepthBuffer, 0, 0);
    ScenePassRequest request = Request(0, set);
    request.mbClearColor = request.mbClearDepth = request.mbClearStencil = 1;
    request.mbClearFirstCamera = 1;
    return AddScenePasses(request, views, count, targets, "GBuffer");
}

RenderPass* AddGBufferSimplePass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets)
{
    ScenePassRequest request = Request(1, MainTargets(scene));
    request.mbClearColor = request.mbClearDepth = request.mbClearStencil = 1;
    request.mbClearFirstCamera = 1;
    return AddScenePasses(request, views, count, targets, "GBuffer_Simple");
}

RenderPass* AddLinesGBufferPass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets)
{
    if (!WantsSceneLinePasses(scene, CameraDepthOfField(scene)))
        return nullptr;
    RenderTargetIDSet set;
    set.SetDepth(eTarget_DepthBuffer, 0, 0);
    ScenePassRequest request = Request(15, set);
    request.mbClearDepth = request.mbClearStencil = 1;
    request.mbClearFirstCamera = 1;
    return AddScenePasses(request, views, count, targets, "LinesCS_GBuffer");
}

RenderPass* AddForceLinearDepthPass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets,
                                    bool ownSubView)
{
    if (!WantsSceneLinePasses(scene, CameraDepthOfField(scene)))
        return nullptr;
    RenderTargetIDSet set(eTarget_AlphaMeshLinearDepth);
    set.SetDepth(eTarget_DepthBuffer, 0, 0);
    ScenePassRequest request = Request(13, set);
    request.mbOwnSubView = ownSubView ? 1 : 0;
    request.mbClearColor = 1;
    return AddScenePasses(request, views, count, targets, "ForceLinearDepth");
}

RenderPass* AddGlowPass(Scene&, RenderView* const* views, int32_t count, RenderFrameTargets& targets,
                        int32_t qualityLevel)
{
    RenderTargetIDSet set(eTarget_GBuffer0);
    set.SetDepth(eTarget_DepthBuffer, 0, 0);
    ScenePassRequest request = Request(10, set);
    request.mbClearColor = qualityLevel != 0 && qualityLevel != 3 ? 1 : 0;
    return AddScenePasses(request, views, count, targets, "Glow");
}

RenderPass* AddVelocityPass(Scene&, RenderView* const* views, int32_t count, RenderFrameTargets& targets)
{
    RenderTargetIDSet set(eTarget_Velocity);
    set.SetDepth(eTarget_DepthBuffer, 0, 0);
    ScenePassRequest request = Request(11, set);
    request.mbClearColor = 1;
    return AddScenePasses(request, views, count, targets, "Velocity");
}

RenderPass* AddMainShadowsPass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets,
                               bool clearColor, bool clearDepth)
{
    ScenePassRequest request = Request(4, MainTargets(scene));
    request.mbClearColor = clearColor ? 1 : 0;
    request.mbClearDepth = request.mbClearStencil = clearDepth ? 1 : 0;
    request.mbClearFirstCamera = 1;
    RenderPass* pass = AddScenePasses(request, views, count, targets, "Main_Shadows");
    AddDependencies(pass, targets, {eTarget_Occlusion, eTarget_EnvLightShadows, eTarget_HBAO});
    return pass;
}

RenderPass* AddMainPostShadowsPass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets)
{
    RenderPass* pass = AddScenePasses(Request(5, MainTargets(scene)), views, count, targets, "Main_PostShadows");
    AddDependencies(pass, targets, {eTarget_EnvLightShadows, eTarget_HBAO});
    return pass;
}

RenderPass* AddMainAlphaPass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets)
{
    return AddScenePasses(Request(6, MainTargets(scene)), views, count, targets, "Main_Alpha");
}

RenderPass* AddMainLinesPass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets)
{
    ScenePassRequest request = Request(14, RenderTargetIDSet(LineTarget(scene)));
    request.mbOwnSubView = 1;
    request.mbClearColor = 1;
    return AddScenePasses(request, views, count, targets, "Main_Lines");
}

RenderPass* AddMainAfterPostEffectsPass(Scene&, RenderView* const* views, int32_t count, RenderFrameTargets& targets,
                                        int32_t passType, bool backBuffer)
{
    ScenePassRequest request;
    request.mPassType = passType;
    if (backBuffer)
    {
        request.mbUseRenderViewRectangle = 1;
        request.mbBackBuffer = 1;
    }
    else
    {
        request.mTargets = RenderTargetIDSet(0);
        request.mTargets.SetDepth(eTarget_DepthBuffer, 0, 0);
    }
    // The pass after anti-aliasing keeps the name of its type.
    return AddScenePasses(request, views, count, targets,
                          passType == 8 ? "Main_AfterAntialiasing" : "Main_AfterPostEffects");
}

RenderPass* AddDownsampledPass(Scene&, RenderView* const* views, int32_t count, RenderFrameTargets& targets)
{
    if (count <= 0 || views == nullptr || views[0] == nullptr)
        return nullptr;
    PostEffectParams params;
    RenderPostEffect(*views[0], targets, 37, params);
    ScenePassRequest request = Request(9, RenderTargetIDSet(eTarget_BackBufferQuarter));
    request.mbClearColor = 1;
    RenderPass* pass = AddScenePasses(request, views, count, targets, "Downsampled");
    AddDependencies(pass, targets, {eTarget_LinearDepthQuarter});
    RenderPostEffect(*views[0], targets, 38, params);
    return pass;
}

RenderPass* AddSSSPass(Scene&, RenderView* const* views, int32_t count, RenderFrameTargets& targets)
{
    RenderTargetIDSet set;
    set.SetDepth(eTarget_DepthBuffer, 0, 0);
    ScenePassRequest request = Request(2, set);
    request.mbClearColor = 1;
    return AddScenePasses(request, views, count, targets, "SSS");
}

RenderPass* AddSceneComputePass(RenderView& view, RenderFrameTargets& targets, int32_t width, int32_t height)
{
    RenderPassParams params(3);
    params.mStateMode = 1;
    params.mWidth = width;
    params.mHeight = height;
    RenderPass* pass = view.AddPass(params, targets);
    if (pass != nullptr)
        pass->SetName("Scene Compute");
    return pass;
}
