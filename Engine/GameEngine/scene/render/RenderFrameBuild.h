#pragma once

// Building a frame's render graph from the open scenes and handing it to the render thread. Each
// open scene becomes an item: its render objects that are shown, a scene record, the views of its
// camera with the fixed sequence of scene passes and post effects; every render object then
// prepares, runs its skeleton jobs, culls against its views and adds its draws, and the graph is
// finished and submitted. Game thread only, once per engine frame.

#include <cstdint>

#include "core/text/Symbol.h"
#include "scene/render/RenderObjectInterface.h"

class Camera;
class LightManager;
class LinearHeap;
class RenderFrameGraph;
class RenderFrameUpdateList;
class RenderFrameTargets;
class RenderJobBatch;
class RenderJobHandleList;
class Scene;
struct CameraViewValues;
struct RenderPass;
struct RenderSceneRecord;
struct RenderView;
struct SceneLightFrameData;

// What RenderObjectInterface::PrepareFrame is handed.
struct RenderFrameContext
{
    RenderJobBatch* mpJobBatch = nullptr;
};

// What RenderObjectInterface::Render is handed: made once per frame, copied per item and entry.
struct RenderContext
{
    RenderFrameGraph* mpGraph = nullptr;
    RenderSceneRecord* mpSceneRecord = nullptr; // null for a hidden scene
    RenderPass* mpGlobalComputePass = nullptr;
    RenderJobBatch* mpJobBatch = nullptr;
    RenderFrameTargets* mpTargets = nullptr;
    SceneLightFrameData* mpLightFrameData = nullptr;
    int32_t mEntryIndex = -1;
    int32_t mEntryNumber = 0;
    uint32_t mFrameNumber = 0;
    uint8_t mbShadows = 0;
    // What the mesh objects read besides: the graph's update list and heap, the frame's render
    // quality level, and the generation the effect programs are resolved for (objects resolve
    // their programs again when it differs from the one they remember).
    RenderFrameUpdateList* mpUpdateList = nullptr;
    LinearHeap* mpHeap = nullptr;
    int32_t mQualityLevel = 0;
    int32_t mProgramGeneration = 0;
};

// One collected render object of an item.
struct RenderObjectEntry
{
    RenderObjectInterface* mpObject = nullptr;
    Symbol mOwner; // the object's name, which a view's camera may exclude
    RenderViewChain mViews;
    uint64_t mVisibility = 0;
    int32_t mIndex = -1;
};

// One open scene in the frame being built.
struct RenderSceneItem
{
    struct Request
    {
        int32_t mQualityLevel = 0;
        uint32_t mRequiredMask = RenderObjectInterface::kCategoryVisible;
        uint32_t mShadowAtlasResolution = 0;
        uint8_t mbMakeRecord = 0;
        uint8_t mbTakeHDR = 1;
        uint8_t mbTakeExtraTexture = 1;
        uint8_t mbShadows = 1;
    };

    Scene* mpScene = nullptr;
    Camera* mpCamera = nullptr;
    LightManager* mpLightManager = nullptr;
    // Made on the build heap when a light manager was taken; null otherwise.
    SceneLightFrameData* mpLightFrameData = nullptr;
    Symbol mName;
    RenderSceneRecord* mpSceneRecord = nullptr;
    RenderView* mpMainView = nullptr;
    RenderPass* mpGlobalComputePass = nullptr;
    RenderObjectEntry* mpEntries = nullptr;
    // The camera's values for this frame, on the graph's heap (null without a camera).
    const CameraViewValues* mpCameraValues = nullptr;
    int32_t mShadowFrame = 0;
    int32_t mRenderLayer = 0;
    int32_t mEntryCapacity = 0;
    int32_t mEntryCount = 0;
    uint8_t mbFullPipeline = 0;
    uint8_t mbWantsAntiAliasing = 0;
    uint8_t mbShadows = 0;
    uint8_t mbHidden = 0;

    // Record (unless hidden without make-record), scene values and one entry per render object of
    // the scene whose masked category holds the required mask, in list order. False without memory.
    bool Init(LinearHeap& heap, RenderFrameGraph& graph, Scene& scene, const Request& request);
    // Appends the view to every entry whose owner the view's camera does not exclude.
    void AddView(LinearHeap& heap, RenderView* view);
    // A compute-only view first in the frame with a "Scene Compute" pass of the given size.
    void AddGlobalCompute(RenderFrameGraph& graph, RenderFrameTargets& targets, int32_t width, int32_t height);
    void RenderViews(const RenderContext& frameContext);
    void CallUpdate(RenderFrameContext& context);
    void CallJobs(RenderJobHandleList& jobs, LinearHeap& heap, bool secondPass);
    void CallAfterJobs();
    void ResetViews();
};

// The render device's platform level (render/config/RenderDevice.h).
int32_t GetRenderPlatformLevel();

// Process-wide settings the build reads besides the render features and the device: the render
// level (the platform's unless changed: from 7 on scenes light through their light managers), the
// render-flags word, the global switches and the device's options.
struct RenderFrameBuildSettings
{
    int32_t mRenderLevel = GetRenderPlatformLevel();
    uint32_t mRenderFlags = 0;
    bool mbDeferredLighting = true;
    bool mbFullPipeline = true;
    bool mbLineOption = false;
    bool mbBrushOffsetOption = false;
    // An explicit render width (0: none) counts as scaled rendering.
    int32_t mExplicitRenderWidth = 0;
};
RenderFrameBuildSettings& GetRenderFrameBuildSettings();

// Told of every graph SubmitRenderFrame built, with the frame's targets, before it is finished and
// submitted (null: none).
using RenderFrameBuiltListener = void (*)(const RenderFrameGraph& graph, const RenderFrameTargets& targets, void* data);
void SetRenderFrameBuiltListener(RenderFrameBuiltListener listener, void* data);

// Builds and submits one frame; false when no frame slot is free or no visible scene took part (the
// frame is submitted all the same then).
bool SubmitRenderFrame();
// The next n frames set the graph's requested-frames flag; a smaller n never lowers the count.
void RequestFrameGraphFlag(uint32_t n);
uint32_t GetRequestedFrameGraphCount();

// Steps 2 to 19 of a frame over a graph and its targets, with the build heap: what SubmitRenderFrame
// does between taking a frame slot and submitting it. True when a visible scene was built.
bool BuildRenderFrame(RenderFrameGraph& graph, RenderFrameTargets& targets, LinearHeap& buildHeap, float frameTime);

// Whether the camera may draw motion blur this frame: never on the first frame of a camera, nor when
// it asked to delay it, nor past its movement and rotation thresholds. Remembers the camera's
// position and direction for the next frame. A frame time of 0 or less makes no rotation cut.
bool IsCameraVelocityAllowed(Scene* pScene, Camera* pCamera, float frameTime);
// Forgets the last camera (tests).
void ResetCameraVelocityHistory();

int32_t ShadowQualityFromLevel(int32_t qualityLevel);
