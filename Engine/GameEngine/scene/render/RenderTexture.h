#pragma once

// What a material instance shows when one of its materials displays a camera's picture (a monitor,
// a mirror-like screen): the scene whose view is used, the camera agent, the clear colour and the
// resolution, set through the instance's render-texture keys. The record sits in its scene's list of
// render textures while it lives; each frame the render frame asks it to render the named camera
// into frame-local targets of the chosen resolution, and the material samples the colour target. The
// scene's end of frame hands the target back.
//
// Main thread only.

#include <cstdint>

#include "core/math/Color.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/Symbol.h"
#include "meta/EnumWrapperTables.h"

class Camera;
class LinearHeap;
class RenderFrameGraph;
class RenderFrameTargets;
class Scene;
struct RenderSceneItem;
struct RenderView;

// What one frame's render textures are rendered with: the graph and its targets, the build heap the
// scene items' view chains live on, the frame's render quality level, and the frame's scene items
// (the render texture finds the scene it shows among them).
struct RenderTextureFrame
{
    RenderFrameGraph* mpGraph = nullptr;
    RenderFrameTargets* mpTargets = nullptr;
    LinearHeap* mpHeap = nullptr;
    RenderSceneItem* mpItems = nullptr;
    int32_t mItemCount = 0;
    int32_t mQualityLevel = 0;
};

class RenderTexture : public ListNode<RenderTexture>
{
public:
    static constexpr int32_t kResolutionSmall = 1;   // a quarter of the render view's size
    static constexpr int32_t kResolutionMedium = 2;  // a half
    static constexpr int32_t kResolutionDefault = 3; // full size
    // Neither side of the targets goes below this.
    static constexpr int32_t kMinimumSize = 16;

    // Records live in the pool "RenderTexture"; null when it is exhausted.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* pBlock, size_t size) noexcept;

    // Joins the scene's render textures (a null scene: none).
    explicit RenderTexture(Scene* pScene);
    // Leaves the scene's render textures and lets go of the camera and the scene.
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    // A changed name drops the resolved camera, so the next frame looks it up again.
    void SetSceneName(Symbol name);
    void SetCameraName(Symbol name);
    void SetResolution(int32_t resolution) { mResolution.mVal = resolution; }
    void SetClearColor(const Color& color) { mClearColor = color; }

    // Renders the camera into this frame's targets, once per frame: the scene item of the scene named
    // (none named: the item at `ownItem`, the item of the record's own scene), its camera agent's
    // camera, a view of that camera into a colour and a depth target of the resolution's size. True
    // when the frame has the texture's target (made now or earlier this frame); false when the scene,
    // the agent or its camera is missing or the frame has no room (the target stays -1).
    bool Render(const RenderTextureFrame& frame, int32_t ownItem);
    // The frame target the texture was rendered into this frame, or -1. Asking for it marks the view
    // made for it as used: a view nobody samples is not drawn.
    int32_t GetTargetID();
    // The end of the scene's frame: the camera keeps its matrices as the previous frame's, and the
    // view and target of the frame are forgotten.
    void EndFrame();

    // The size of the targets for a render view of the given size at a resolution class.
    static void ComputeTargetSize(int32_t viewWidth, int32_t viewHeight, int32_t resolution, int32_t& width,
                                  int32_t& height);

    // The render textures listed for a scene, in creation order (for the scene's renderer).
    static RenderTexture* GetFirst(const Scene* pScene);
    static RenderTexture* GetNext(const RenderTexture* pTexture);

    RenderView* mpView = nullptr; // the view made for the texture in this frame, or null
    int32_t mTargetID = -1;
    Ptr<Scene> mpScene;
    WeakPtr<Camera> mpCamera;
    Symbol mSceneName;       // empty: the owner's scene
    Symbol mCameraAgentName; // the camera agent
    Color mClearColor{0.0f, 0.0f, 0.0f, 1.0f};
    EnumRenderTextureResolution mResolution{{}, kResolutionDefault};

private:
    // The item of the frame whose scene this texture shows; null when the frame has none.
    RenderSceneItem* FindItem(const RenderTextureFrame& frame, int32_t ownItem) const;
};
