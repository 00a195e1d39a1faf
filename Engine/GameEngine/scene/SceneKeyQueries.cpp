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
    // The camera's own listener and the sound-listener interface come first once their owners
    // (the full camera, the sound modules) provide them; until then the key and the camera remain.
    if (Agent* listener = mpAudioListenerAgent.Get())
        return listener;
    Camera* camera = GetCamera();
    return camera ? camera->GetAgent() : nullptr;
}
