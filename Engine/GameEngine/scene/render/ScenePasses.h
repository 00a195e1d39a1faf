#pragma once

// The scene passes of a scene's views: one pass per camera view of a kind (G-buffer, main, alpha,
// glow...), linked into the first view or a sub-view of it, with clear passes for the second and
// later cameras that run only when the scene pass of that type has records. Game thread only.

#include <cstdint>

#include "render/RenderTargetIDSet.h"

class RenderFrameTargets;
class Scene;
struct RenderPass;
struct RenderView;

struct ScenePassRequest
{
    int32_t mPassType = 0;
    RenderTargetIDSet mTargets;
    uint8_t mbOwnSubView = 0;
    uint8_t mbUseRenderViewRectangle = 0;
    uint8_t mbClearColor = 0;
    uint8_t mbClearDepth = 0;
    uint8_t mbClearStencil = 0;
    uint8_t mbClearFirstCamera = 0;
    // Draws into the back buffer (over the render view rectangle) instead of the targets.
    uint8_t mbBackBuffer = 0;
};

// The scene pass of every view (and the clears of the later ones); the last scene pass made, null
// when there is no view.
RenderPass* AddScenePasses(const ScenePassRequest& request, RenderView* const* views, int32_t viewCount,
                           RenderFrameTargets& targets, const char* name);

// The scene pass builders: each answers the first camera's "Scene" pass (null when it made none).
RenderPass* AddGBufferPass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets);
RenderPass* AddGBufferSimplePass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets);
RenderPass* AddLinesGBufferPass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets);
RenderPass* AddForceLinearDepthPass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets,
                                    bool ownSubView);
RenderPass* AddGlowPass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets,
                        int32_t qualityLevel);
RenderPass* AddVelocityPass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets);
RenderPass* AddMainShadowsPass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets,
                               bool clearColor, bool clearDepth);
RenderPass* AddMainPostShadowsPass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets);
RenderPass* AddMainAlphaPass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets);
RenderPass* AddMainLinesPass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets);
RenderPass* AddMainAfterPostEffectsPass(Scene& scene, RenderView* const* views, int32_t count,
                                        RenderFrameTargets& targets, int32_t passType, bool backBuffer);
RenderPass* AddDownsampledPass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets);
RenderPass* AddSSSPass(Scene& scene, RenderView* const* views, int32_t count, RenderFrameTargets& targets);
// A "Scene Compute" pass of type 3, state mode 1, of the given size, in the view.
RenderPass* AddSceneComputePass(RenderView& view, RenderFrameTargets& targets, int32_t width, int32_t height);

// Whether the lines G-buffer and forced linear depth passes are made for the scene and camera's
// depth of field.
bool WantsSceneLinePasses(Scene& scene, bool cameraDepthOfField);
