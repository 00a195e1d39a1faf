#pragma once

// The scene reverb: the frame's scene decides the reverb of the whole mix, and each scene how much
// of its sounds goes into it. Once a frame, after the listener:
// - event mode: the snapshot the scene names (Scene::GetReverbSnapshot) plays as a direct
//   playback whose volume is the reverb agent's "Sound Reverb - Intensity" (1 without one); a
//   change of name stops the old snapshot with its ending and starts the new one;
// - mixer mode: the scene's reverb definition (the active camera's, else the scene's) is sent
//   ("ChangeReverb") when its handle differs from the one last sent; one that does not load sends
//   the definition of preset 0;
// - otherwise: the definition of the current reverb preset ("Scene Audio Reverb") is sent when it
//   differs from the value last sent.
// A message that does not fit is not counted as sent: the next frame tries again.
//
// Main thread only.

#include "sound/SoundSystem.h"

class Scene;
class SoundCommandPosting;
struct ChannelPlayback;

void UpdateReverbSnapshot(SoundSystem::Implementation& system, Scene* bottomScene);
void UpdateReverb(SoundSystem::Implementation& system, Scene* bottomScene, SoundCommandPosting& posting);
// The frame's step: one of the two above for the frame's bottom scene, by the system's mode.
void UpdateSceneReverb(SoundSystem::Implementation& system, SoundCommandPosting& posting);

// The reverb send of a sound file's channel outside mixer mode: 0 for music and ambience; for a
// sound of a scene, 0 when the scene's "Scene Audio Reverb" is -1, else its "Scene Audio Reverb
// Scale" (1 when absent, and 1 when the scene has no agent or no loaded set); without a scene, 1 for
// a voice and 0 otherwise.
float GetSceneReverbScale(const ChannelPlayback& playback);
