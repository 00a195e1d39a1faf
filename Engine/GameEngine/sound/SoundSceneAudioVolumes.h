#pragma once

// The scene volumes of the five sound buses (the scene keys "Scene Audio: ..." set them): process-wide,
// they keep what the last scene set. The user-control volume of the master bus takes the master's as
// a factor.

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

// The preferences' part of a user control's volume: "Audio Mix <bus>" times "Volume <bus>", and for
// the buses other than the master the preferences' "Scene Audio: <bus>". The preferences (above
// sound) fill the slot when they start; empty, every part is 1.
using UserControlPreferenceQuery = float (*)(int32_t control);
void SetUserControlPreferenceQuery(UserControlPreferenceQuery query);

// The volume of a user control (0 master, 1 music, 2 voice, 3 ambient, 4 sfx): the preferences'
// part times, for the master, the scene's master volume when it is not negative; any other control 1.
float UserControlVolume(int32_t control);
