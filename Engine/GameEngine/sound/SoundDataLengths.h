#pragma once

// How the main thread learns a sound's length: asking the audio thread and waiting for the answer
// (a round trip), or, when a sound starts playing before its length is known, going on with a
// provisional length and letting the audio thread's "AsyncSoundDataLengthResult" reply correct it.

#include "core/text/Symbol.h"
#include "sound/SoundSystem.h"

#include <cstdint>

class SoundData;

// A length that the audio thread cannot answer before the sound is played.
inline constexpr float kProvisionalSoundDataLength = 1000.0f;

// Payload of "SoundLength" after its reply slot, and of "QueryAsyncSoundDataLength": the sound key
// {sound name, location name}, then the stream flag (a 32-bit 0 or 1, whose first byte is the flag
// the audio thread reads).
inline constexpr uint64_t kSoundLengthQueryPayloadSize = 20;
void EncodeSoundLengthQuery(uint8_t (&payload)[kSoundLengthQueryPayloadSize], Symbol sound, Symbol location,
                            bool stream);

struct SoundDataPlayLength
{
    float mSeconds = 0.0f;
    // True while the length is provisional: the answer arrives with a later frame's replies.
    bool mbPending = false;
};

// The length a sound's new controller starts with when the sound is played: its cached length when
// above 0; otherwise the provisional length, with a "QueryAsyncSoundDataLength" posted on the command
// queue (with the next frame's flush). While disabled, the cached length or 0, nothing posted.
SoundDataPlayLength BeginSoundDataPlayLength(SoundSystem* system, const SoundData& sound);

// The reply's handling: the sound of that name, loaded now when it is not, keeps the length as its
// cached length, and the system notes that lengths arrived (the next update corrects the lengths of
// the controllers playing it). A name no resource has changes nothing.
void OnReplyAsyncSoundDataLengthResult(void* owner, const uint8_t* payload);
