#pragma once

// A caller's PCM stream as SoundSystem::PlayStream takes it and the audio thread's stream channel
// plays it: the function that writes the next bytes of PCM data into the mixer's buffer (called on
// the mixing thread, never before the stream plays), the function called once when the stream is
// done with the caller's data, their two contexts, and the PCM layout.

#include <cstdint>

using SoundStreamFillFunction = void (*)(void* context, void* buffer, uint32_t byteCount);
using SoundStreamReleaseFunction = void (*)(void* context);

struct SoundStreamDescription
{
    SoundStreamFillFunction fill = nullptr;
    SoundStreamReleaseFunction release = nullptr;
    void* fillContext = nullptr;
    void* releaseContext = nullptr;
    // Interleaved channels of the PCM data.
    int32_t channelCount = 0;
    // Samples per second.
    int32_t frequency = 0;
    // In samples; 0 is the frequency.
    uint32_t decodeBufferSize = 0;
    // Bytes of one pass of the stream; 0 is one second of 4-byte samples.
    uint32_t length = 0;
    // The FMOD sound format of the PCM data.
    int32_t format = 0;
};
