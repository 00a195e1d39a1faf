// What the renderer and the sound system ask of a scene's key values beyond the fields themselves.

#include "scene/Scene.h"
#include "scene/camera/Camera.h"

void Scene::SetCameraColorOverrideEnabled(bool bEnabled)
{
    if (mbCameraColorOverride == bEnabled)
        return;
    mbCameraColorOverride = bEnabled;
    MarkRenderObjectsDirty(0x20);
}

Agent* Scene::GetAudioListenerAgent()
{
    // The sound-listener interface comes between the key and the camera's agent once the sound
    // modules provide it.
    Camera* camera = GetCamera();
    if (camera != nullptr)
        if (Agent* own = camera->GetAudioListenerOverride())
            return own;
    if (Agent* listener = mpAudioListenerAgent.Get())
        return listener;
    return camera ? camera->GetAgent() : nullptr;
}

Agent* Scene::GetAudioPlayerOriginAgent()
{
    // The sound-listener interface's player origin follows the key once the sound modules provide it.
    if (Camera* camera = GetCamera())
        if (Agent* own = camera->GetAudioPlayerOriginOverride())
            return own;
    return mpAudioPlayerOriginAgent.Get();
}
