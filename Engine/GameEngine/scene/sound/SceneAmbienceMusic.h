#pragma once

// The sound frame's ambience and music passes (its step after the bank maps): they serve the
// scenes' pending requests, start and replace the scenes' ambience and music channels, pause them
// while their scene is still or covered, keep them in step with the interface modules, let music
// drift into the next scene and stop what closed scenes leave behind. The lists live with the sound
// system (sound/SoundSceneMusic.h); scenes are what this layer adds. Main thread only.

#include "sound/SoundSystem.h"

class Scene;
struct SoundReference;

// The frame's step: the ambience pass, then the music pass.
void UpdateSceneAmbienceAndMusic(SoundSystem::Implementation& system);

void UpdateAmbience(SoundSystem::Implementation& system);
// The scene's ambience becomes the reference: the old channel stops (with its ending) unless the
// same playable sound is asked for again; a playable new one starts a looping channel.
void StartSceneAmbience(SoundSystem::Implementation& system, Scene* scene, const SoundReference& reference);

void UpdateMusic(SoundSystem::Implementation& system);
// The scene's music becomes the reference: the old music stops (fading over its fade time) unless
// the same one is asked for again; a detached entry playing the same music is taken over without a
// break, otherwise a new channel starts under a new music controller and every detached entry
// fades out.
void StartSceneMusic(SoundSystem::Implementation& system, Scene* scene, const SoundReference& reference);
