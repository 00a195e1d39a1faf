#pragma once

// The steps of the sound frame that modules outside the frame's own files run: each slot is filled
// by its owner when it starts; an empty slot does nothing. The frame calls them in its fixed order.
// The bank maps, the listener, the bus parameters, the user-control volumes and the cache flush
// after a patch set was disabled live beside the frame in sound/ and are called directly.

#include "sound/SoundSystem.h"

class SoundCommandPosting;

struct SoundFrameHooks
{
    using Step = void (*)(SoundSystem::Implementation& system);
    // A step that sends messages: through the frame's one posting, shared with the channel flush.
    using PostingStep = void (*)(SoundSystem::Implementation& system, SoundCommandPosting& posting);

    // The generic playback modules: 3D sounds, snapshots, event emitters, in this order.
    Step playbackModules = nullptr;
    // The ambience system, then the music system.
    Step ambienceAndMusic = nullptr;
    // The playback scheduler: every entry's frame update, then the removal of finished entries.
    Step playbackScheduler = nullptr;
    // The reverb: the reverb snapshot in event mode, otherwise the reverb properties.
    PostingStep reverb = nullptr;
};

// The slots in force.
SoundFrameHooks& GetSoundFrameHooks();
