#pragma once

// The values and records of the stand-in's sound calls: the mode bits of createSound, the time units
// of lengths and loop points, the open states and the extra information a creation carries.

#include "fmod/FmodTypes.h"

namespace FMOD
{
class Sound;
}

using FMOD_MODE = uint32_t;
inline constexpr FMOD_MODE FMOD_DEFAULT = 0x0;
inline constexpr FMOD_MODE FMOD_LOOP_OFF = 0x1;
inline constexpr FMOD_MODE FMOD_LOOP_NORMAL = 0x2;
inline constexpr FMOD_MODE FMOD_2D = 0x8;
inline constexpr FMOD_MODE FMOD_3D = 0x10;
// Decoded as it is read instead of whole at the open.
inline constexpr FMOD_MODE FMOD_CREATESTREAM = 0x80;
inline constexpr FMOD_MODE FMOD_CREATESAMPLE = 0x100;
inline constexpr FMOD_MODE FMOD_CREATECOMPRESSEDSAMPLE = 0x200;
// A user stream: no file; the frames come from the creation's read callback as the mixer needs them.
inline constexpr FMOD_MODE FMOD_OPENUSER = 0x400;
// The name is the address of a whole audio file in memory, `length` bytes long; it is copied.
inline constexpr FMOD_MODE FMOD_OPENMEMORY = 0x800;
// Opened for its format and length; nothing is decoded.
inline constexpr FMOD_MODE FMOD_OPENONLY = 0x2000;
// Opened on the loader thread; createSound answers at once and the callback tells the outcome.
inline constexpr FMOD_MODE FMOD_NONBLOCKING = 0x10000;
inline constexpr FMOD_MODE FMOD_3D_LINEARSQUAREROLLOFF = 0x400000;
inline constexpr FMOD_MODE FMOD_IGNORETAGS = 0x2000000;
inline constexpr FMOD_MODE FMOD_LOWMEM = 0x8000000;

using FMOD_TIMEUNIT = uint32_t;
inline constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_MS = 0x1;
inline constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_PCM = 0x2;

using FMOD_OPENSTATE = int32_t;
inline constexpr FMOD_OPENSTATE FMOD_OPENSTATE_READY = 0;
inline constexpr FMOD_OPENSTATE FMOD_OPENSTATE_LOADING = 1;
inline constexpr FMOD_OPENSTATE FMOD_OPENSTATE_ERROR = 2;

// A hint of the file's type; the stand-in recognises files by their contents whatever it says.
using FMOD_SOUND_TYPE = int32_t;
inline constexpr FMOD_SOUND_TYPE FMOD_SOUND_TYPE_UNKNOWN = 0;
inline constexpr FMOD_SOUND_TYPE FMOD_SOUND_TYPE_FSB = 5;

// Called on the loader thread when a non-blocking open ends, with its result (FMOD_OK or why not).
using FMOD_SOUND_NONBLOCK_CALLBACK = FMOD_RESULT (*)(FMOD::Sound* sound, FMOD_RESULT result);

// The sample formats of a user stream's frames: signed integers of 8, 16, 24 and 32 bits, or floats.
using FMOD_SOUND_FORMAT = int32_t;
inline constexpr FMOD_SOUND_FORMAT FMOD_SOUND_FORMAT_NONE = 0;
inline constexpr FMOD_SOUND_FORMAT FMOD_SOUND_FORMAT_PCM8 = 1;
inline constexpr FMOD_SOUND_FORMAT FMOD_SOUND_FORMAT_PCM16 = 2;
inline constexpr FMOD_SOUND_FORMAT FMOD_SOUND_FORMAT_PCM24 = 3;
inline constexpr FMOD_SOUND_FORMAT FMOD_SOUND_FORMAT_PCM32 = 4;
inline constexpr FMOD_SOUND_FORMAT FMOD_SOUND_FORMAT_PCMFLOAT = 5;

// A user stream's read callback: fill `length` bytes of `data` with the next frames. Called by the
// thread that renders the mix, under the stand-in's lock; it may ask the sound for its user data.
using FMOD_SOUND_PCMREAD_CALLBACK = FMOD_RESULT (*)(FMOD::Sound* sound, void* data, uint32_t length);
// Told where the stream's next frames start when a loop or a seek moves it.
using FMOD_SOUND_PCMSETPOS_CALLBACK = FMOD_RESULT (*)(FMOD::Sound* sound, int32_t subsound, uint32_t position,
                                                      FMOD_TIMEUNIT unit);

// What a creation may carry besides the name and mode; a null pointer means all of it is zero.
struct FMOD_CREATESOUNDEXINFO
{
    int32_t cbsize = 0;
    FMOD_SOUND_NONBLOCK_CALLBACK nonblockcallback = nullptr;
    // Becomes the sound's user data from its creation on.
    void* userdata = nullptr;
    FMOD_SOUND_TYPE suggestedsoundtype = FMOD_SOUND_TYPE_UNKNOWN;
    // FMOD_OPENMEMORY: the bytes at the name. FMOD_OPENUSER: the stream's bytes, one pass of its loop.
    uint32_t length = 0;
    // FMOD_OPENUSER: the frames' interleaved channels, rate, sample format and the callbacks.
    int32_t numchannels = 0;
    int32_t defaultfrequency = 0;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    // FMOD_OPENUSER: the frames one read callback fills (0: 1024; at most 262144).
    uint32_t decodebuffersize = 0;
    FMOD_SOUND_PCMREAD_CALLBACK pcmreadcallback = nullptr;
    FMOD_SOUND_PCMSETPOS_CALLBACK pcmsetposcallback = nullptr;
};
