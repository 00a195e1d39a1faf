// What the renderer and the sound system ask of a scene's key values beyond the fields themselves.

#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "scene/sound/SoundListenerInterface.h"

void Scene::SetCameraColorOverrideEnabled(bool bEnabled)
{
    if (mbCameraColorOverride == bEnabled)
        return;
    mbCameraColorOverride = bEnabled;
    MarkRenderObjectsDirty(0x20);
}

Agent* Scene::GetAudioListenerAgent()
{
    Camera* camera = GetCamera();
    if (camera != nullptr)
        if (Agent* own = camera->GetAudioListenerOverride())
            return own;
    if (Agent* listener = mpAudioListenerAgent.Get())
        return listener;
    if (const SoundListenerInterface* module = SoundListenerInterface::Find(mListenerAgentName))
        if (Agent* named = Agent::FindAgent(Symbol(module->mListenerAgentName.c_str())))
            return named;
    return camera ? camera->GetAgent() : nullptr;
}

Agent* Scene::GetAudioPlayerOriginAgent()
{
    if (Camera* camera = GetCamera())
        if (Agent* own = camera->GetAudioPlayerOriginOverride())
            return own;
    if (Agent* origin = mpAudioPlayerOriginAgent.Get())
        return origin;
    if (const SoundListenerInterface* module = SoundListenerInterface::Find(mListenerAgentName))
        if (Agent* named = Agent::FindAgent(Symbol(module->mPlayerOriginName.c_str())))
            return named;
    return nullptr;
}
