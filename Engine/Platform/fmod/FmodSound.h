#pragma once

// Sounds of the low-level system (System::createSound, System::createStream): a file read through
// the system's file hooks and decoded (fmod/FmodSoundDecoder.h), whole at the open for a sample, as
// it is read for a stream. A non-blocking open runs on the loader thread and ends with the
// creation's callback; until then the sound is loading and answers FMOD_ERR_NOTREADY for what it
// does not know yet. A sound whose open failed is in the error state: it answers the open's failure
// and yields no length, point or subsound. A released sound's handle stays invalid.

#include "fmod/FmodSoundTypes.h"

namespace FMOD
{

class System;

class Sound
{
public:
    // The state (0 ready, 1 loading, 2 error); in the error state the result is the open's failure.
    FMOD_RESULT getOpenState(FMOD_OPENSTATE* state, uint32_t* percentBuffered, bool* starving, bool* diskBusy);
    // In milliseconds (truncated) or PCM frames.
    FMOD_RESULT getLength(uint32_t* length, FMOD_TIMEUNIT unit);
    // A loose file holds no subsound.
    FMOD_RESULT getNumSubSounds(int32_t* count);
    FMOD_RESULT getSubSound(int32_t index, Sound** subSound);
    FMOD_RESULT getNumSyncPoints(int32_t* count);
    // The loop's first and last frame, in milliseconds or PCM frames.
    FMOD_RESULT getLoopPoints(uint32_t* loopStart, FMOD_TIMEUNIT startUnit, uint32_t* loopEnd, FMOD_TIMEUNIT endUnit);
    FMOD_RESULT getSystemObject(System** system);
    FMOD_RESULT setUserData(void* userData);
    FMOD_RESULT getUserData(void** userData);
    // Also while it is opening: the open is given up and its callback is not called.
    FMOD_RESULT release();

    Sound() = delete;
};

} // namespace FMOD
