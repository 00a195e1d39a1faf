#pragma once

// The record behind a sound handle, shared by the sound calls, their creation and the low-level
// system that releases its sounds with it.

#include "fmod/FmodObjects.h"
#include "fmod/FmodSoundDecoder.h"
#include "fmod/FmodSoundTypes.h"
#include "fmod/FmodUserStream.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace fmodstandin
{

struct LowLevelSystemState;

struct SoundState : Object
{
    static constexpr ObjectKind kKind = ObjectKind::Sound;
    SoundState() : Object(kKind) {}

    void* system = nullptr;
    FMOD_MODE mode = FMOD_DEFAULT;
    FMOD_SOUND_NONBLOCK_CALLBACK callback = nullptr;
    void* userData = nullptr;
    FMOD_OPENSTATE openState = FMOD_OPENSTATE_LOADING;
    FMOD_RESULT openResult = FMOD_OK;
    // Set when the sound is released or its system goes while the open runs on the loader thread.
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    SoundFormat format;
    // A sample's decoded frames (interleaved floats); empty for a stream.
    DecodedSamples samples;
    // A sound opened from memory: its copied bytes, read by the open and by a stream as it plays
    // (declared before the stream, which reads them until it is gone).
    std::shared_ptr<const std::string> memory;
    // A stream's open file, decoded as it is read.
    std::unique_ptr<SoundDecoder> stream;
    // A user stream's frames, pulled through its read callback.
    std::unique_ptr<UserStreamReader> userStream;
};

// Gives up the opens in flight of the system's sounds (its release has begun).
void CancelSoundOpens(LowLevelSystemState& system);
// Releases every sound of the system.
void ReleaseSystemSounds(LowLevelSystemState& system);

} // namespace fmodstandin
