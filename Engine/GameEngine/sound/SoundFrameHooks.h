#pragma once

// The steps of the sound frame that other parts of the sound system run: each slot is filled by its
// owner when it is built; an empty slot does nothing. The frame calls them in its fixed order.

#include "sound/SoundSystem.h"

struct SoundFrameHooks
{
    using Step = void (*)(SoundSystem::Implementation& system);

    // The generic playback modules: 3D sounds, snapshots, event emitters, in this order.
    Step playbackModules = nullptr;
    // The event bank maps.
    Step bankMaps = nullptr;
    // The ambience system, then the music system.
    Step ambienceAndMusic = nullptr;
    // The playback scheduler: every entry's frame update, then the removal of finished entries.
    Step playbackScheduler = nullptr;
    // The listener.
    Step listener = nullptr;
    // The reverb: the reverb snapshot in event mode, otherwise the reverb properties.
    Step reverb = nullptr;
    // The bus parameters (not run in event mode).
    Step busParameters = nullptr;
    // The user-control volumes.
    Step userControlVolumes = nullptr;
    // After a patch set was disabled, while the audio thread is parked: the flush of its sound data
    // cache.
    Step flushSoundCacheParked = nullptr;
};

// The slots in force.
SoundFrameHooks& GetSoundFrameHooks();
