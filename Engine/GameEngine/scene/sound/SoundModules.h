#pragma once

// The sound agent modules' part of the scene layer's start-up: the module set-up steps of the 3D
// sound, the snapshot, the event emitter, the voice speaker and the ambience, music, listener, reverb,
// sound effects and event preload interfaces; the sound frame's playback module step (the three
// playback module classes, in that order), its ambience and music step
// (scene/sound/SceneAmbienceMusic.h) and its reverb step (scene/sound/SceneAudioReverb.h).

#include "sound/SoundSystem.h"

// The sound frame's step: the dirty instances of each playback module class.
void UpdateSoundPlaybackModules(SoundSystem::Implementation& system);

// The start-up row "sound modules": installs the set-up steps and the frame's steps, and removes
// them (only its own) at the stop.
bool InstallSoundModules();
void RemoveSoundModules();
