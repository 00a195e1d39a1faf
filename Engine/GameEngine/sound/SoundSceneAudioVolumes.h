#pragma once

// The scene factors of the five user-control volumes (the scene keys "Scene Audio: ..." set them,
// and the user-control step reads the four other than the master from the bottom scene's agent each
// frame): process-wide, they keep what the last scene set. A negative value counts as 0.

#include <cstdint>

enum class SceneAudioBus : int32_t
{
    Master,
    Voice,
    SFX,
    Music,
    Ambient,
    Count,
};

float GetSceneAudioVolume(SceneAudioBus bus);
void SetSceneAudioVolume(SceneAudioBus bus, float volume);

// The reverb preset the last scene chose ("Scene Audio Reverb"), process-wide like the volumes; 0
// until a scene sets one. The reverb used outside the event and mixer modes is its definition.
int32_t GetSceneReverbPreset();
void SetSceneReverbPreset(int32_t preset);
