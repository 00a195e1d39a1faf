#pragma once

// A user stream (FMOD_OPENUSER): a sound without a file whose frames the creation's read callback
// writes as the mixer needs them. One pass of the stream is `length` bytes; the mixer loops over it
// like over any sound. Frames are pulled in the order they are played: a read that continues the
// last one pulls only what it has not seen, one that goes back a little (a new block's
// interpolation) is served from the frames kept, and one that jumps (a loop, a seek) tells the
// set-position callback and starts pulling there.

#include "fmod/FmodSoundDecoder.h"
#include "fmod/FmodSoundTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fmodstandin
{

class UserStreamReader
{
public:
    // Checks the creation's information: channels, rate, a known format, a length of at least one
    // frame and a read callback. FMOD_ERR_INVALID_PARAM when one is missing.
    static FMOD_RESULT Create(const FMOD_CREATESOUNDEXINFO* info, std::unique_ptr<UserStreamReader>& out,
                              SoundFormat& format);

    // Writes up to `count` frames from frame `frame` on (count × channels floats), calling the read
    // callback for frames not pulled yet; `sound` is the handle the callbacks are given. Frames
    // past the stream's end are not read.
    uint32_t Read(void* sound, uint32_t frame, float* out, uint32_t count);

private:
    UserStreamReader() = default;
    void Pull(void* sound, uint32_t frames);

    FMOD_SOUND_PCMREAD_CALLBACK mRead = nullptr;
    FMOD_SOUND_PCMSETPOS_CALLBACK mSetPosition = nullptr;
    FMOD_SOUND_FORMAT mSampleFormat = FMOD_SOUND_FORMAT_NONE;
    int32_t mChannels = 0;
    uint32_t mSampleBytes = 0;
    uint32_t mFrames = 0;
    // Frames pulled and kept: [mKeptStart, mKeptStart + kept frames).
    std::vector<float> mKept;
    uint32_t mKeptStart = 0;
    std::vector<uint8_t> mBytes;
};

} // namespace fmodstandin
