#pragma once

// A named stack of cameras on a scene. The scene's first layer carries its own name; chores that
// animate the scene's own agent add layers on top while they play. The active camera of a scene is
// the top camera of the newest layer that has one. Cameras are held weakly: a dead camera drops
// out when it reaches the top.
//
// Two modes (Scene::SetLegacyChoreCameraLayers): in legacy mode every request makes a layer of its
// own, found again by name and owner token; in shared mode layers are shared by name and counted,
// and every chore uses the one layer named "Chore".

#include <cstdint>
#include <vector>

#include "core/object/ListNode.h"
#include "core/object/WeakPtr.h"
#include "core/text/String.h"
#include "scene/camera/Camera.h"

class Scene;

class CameraLayer : public ListNode<CameraLayer>
{
public:
    // The top camera; dead cameras at the top are dropped on the way. Null for an empty stack.
    Camera* GetTopCamera();
    // Puts the camera on top (nothing for null or when it is the top already) and refreshes.
    void PushCamera(Camera* pCamera);
    // Makes the stack exactly [camera] (or empty for null) and refreshes, unless it is that already.
    void SetCamera(Camera* pCamera);
    // Removes every entry of the camera; refreshes when it was the scene's active camera.
    void RemoveCamera(Camera* pCamera);
    // The camera owned by the scene's agent of that name (null when none) becomes the stack.
    void SetCameraByAgentName(const String& agentName);

    Scene* mpScene = nullptr;
    String mName;
    int64_t mOwnerOrUseCount = 0;
    // Front = top.
    std::vector<WeakPtr<Camera>> mCameras;
};

// The engine frame's one count of coming frames not to render: raised when a camera layer that
// showed the active camera goes away, by chores, loads and the shell's resume; the render step
// takes one frame off it per skipped frame and empties it when it renders.
void RaiseRenderDelayFrames(int32_t atLeast);
int32_t GetRenderDelayFrames();
void ResetRenderDelayFrames();
// The render step's question: true, with one frame taken off the count, while frames are to be
// skipped.
bool TakeRenderDelayFrame();
