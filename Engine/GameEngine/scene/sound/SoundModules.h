#pragma once

// The sound agent modules' part of the scene layer's start-up: the module set-up steps of the 3D
// sound, the snapshot, the event emitter, the voice speaker and the ambience and music interfaces,
// the sound frame's playback module step (the three playback module classes, in that order) and its
// ambience and music step (scene/sound/SceneAmbienceMusic.h).

#include "sound/SoundSystem.h"

// The sound frame's step: the dirty instances of each playback module class.
void UpdateSoundPlaybackModules(SoundSystem::Implementation& system);

// The start-up row "sound modules": installs the set-up steps and the frame's step, and removes
// them (only its own) at the stop.
bool InstallSoundModules();
void RemoveSoundModules();
