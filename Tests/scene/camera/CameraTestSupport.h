#pragma once

// Shared by the camera tests: a camera owned by a new agent's node and bound to it, and the
// cameras of a scene's first layer from the top down.

#include <vector>

#include "../SceneTestSupport.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraLayer.h"

namespace scenetest
{
// The agent (with the class set) stands at the origin facing +Z; null when it cannot be made.
inline Camera* AddBoundCamera(Scene* scene, const char* agentName, const Handle<PropertySet>& classProps)
{
    Agent* agent = SceneHolder::AddAgent(scene, agentName, classProps);
    if (!agent)
        return nullptr;
    Camera* camera = new Camera();
    agent->GetNode()->AddObjData(Symbol(), camera);
    camera->BindToAgent(agent);
    return camera;
}

inline std::vector<Camera*> FirstLayerCameras(Scene* scene)
{
    std::vector<Camera*> stack;
    for (const WeakPtr<Camera>& entry : scene->GetFirstCameraLayer()->mCameras)
        stack.push_back(entry.Get());
    return stack;
}
} // namespace scenetest
