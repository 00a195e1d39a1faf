#pragma once

// What a material instance shows when one of its materials displays a camera's picture (a monitor,
// a mirror-like screen): the scene whose view is used, the camera agent, the clear colour and the
// resolution, set through the instance's render-texture keys. The record registers with its scene
// while it lives; the scene renders the named camera into a frame target of the chosen resolution
// each frame and records the target here.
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
struct RenderView;
class Scene;

class RenderTexture : public ListNode<RenderTexture>
{
public:
    static constexpr int32_t kResolutionSmall = 1;   // a quarter of the back buffer's size
    static constexpr int32_t kResolutionMedium = 2;  // a half
    static constexpr int32_t kResolutionDefault = 3; // full size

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

    // The frame target the texture was rendered into this frame, or -1.
    int32_t GetTarget() const { return mTargetId; }

    // The render textures listed for a scene, in creation order (for the scene's renderer).
    static RenderTexture* GetFirst(const Scene* pScene);
    static RenderTexture* GetNext(const RenderTexture* pTexture);

    RenderView* mpView = nullptr; // the view made for the texture in this frame, or null
    int32_t mTargetId = -1;
    Ptr<Scene> mpScene;
    WeakPtr<Camera> mCachedCamera;
    Symbol mSceneName;  // empty: the owner's scene view
    Symbol mCameraName; // the camera agent
    Color mClearColor{0.0f, 0.0f, 0.0f, 1.0f};
    EnumRenderTextureResolution mResolution{{}, kResolutionDefault};
};
