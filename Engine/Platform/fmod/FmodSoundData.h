#pragma once

// What the stand-in's mixer reads of a sound: its format and its PCM frames. Callers hold
// ObjectLock() (fmod/FmodObjects.h) across a block of reads, as one sound may be read by the mixer
// while the audio thread releases it.

#include "fmod/FmodSoundDecoder.h"

#include <cstdint>

namespace fmodstandin
{
// The format of a ready sound; false for a handle that is not a sound or a sound not ready.
bool GetSoundFormat(const void* sound, SoundFormat& out);
// Writes up to `count` frames of the sound from frame `frame` on into `out` (count × channels
// floats) and answers how many it wrote: fewer at the end of the sound, 0 for a sound not ready. A
// sample's frames are copied; a stream decodes them, seeking first when its reader stands elsewhere.
uint32_t ReadSoundFrames(const void* sound, uint32_t frame, float* out, uint32_t count);
} // namespace fmodstandin
