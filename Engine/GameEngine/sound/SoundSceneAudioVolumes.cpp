#include "sound/SoundSceneAudioVolumes.h"

#include <cstddef>

namespace
{
float gSceneAudioVolumes[static_cast<size_t>(SceneAudioBus::Count)] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
int32_t gSceneReverbPreset = 0;
} // namespace

float GetSceneAudioVolume(SceneAudioBus bus)
{
    return bus < SceneAudioBus::Count ? gSceneAudioVolumes[static_cast<size_t>(bus)] : 0.0f;
}

void SetSceneAudioVolume(SceneAudioBus bus, float volume)
{
    if (bus < SceneAudioBus::Count)
        gSceneAudioVolumes[static_cast<size_t>(bus)] = volume < 0.0f ? 0.0f : volume;
}

int32_t GetSceneReverbPreset()
{
    return gSceneReverbPreset;
}

void SetSceneReverbPreset(int32_t preset)
{
    gSceneReverbPreset = preset;
}
