#pragma once

// A user stream (FMOD_OPENUSER): a sound without a file whose frames the creation's read callback
// writes as the mixer needs them. One pass of the stream is `length` bytes; the mixer loops over it
// like over any sound, but the frames of each pass are new ones: the callback's frames are heard in
// the order it wrote them. A frame asked for is placed in the pass nearest the last one asked for
// (so the frame after a pass's last, and a block's first frames read again for interpolation, land
// where they belong); frames are pulled when first asked for, a decode buffer's worth at a time
// (never past the pass's end), the set-position callback
// hearing of each new pass (and of a seek, which starts pulling afresh). One channel plays a user
// stream at a time.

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

    // Writes frame `frame` of the current pass (channels floats) into `out`; false past the end.
    // `sound` is the handle the callbacks are given.
    bool Frame(void* sound, uint32_t frame, float* out);

private:
    UserStreamReader() = default;
    // The frame's place in the stream's whole run of frames: in the pass nearest the last frame.
    int64_t Place(uint32_t frame) const;
    // Pulls frames through the read callback until `upTo` (a place) is kept.
    void PullUpTo(void* sound, int64_t upTo);

    FMOD_SOUND_PCMREAD_CALLBACK mRead = nullptr;
    FMOD_SOUND_PCMSETPOS_CALLBACK mSetPosition = nullptr;
    FMOD_SOUND_FORMAT mSampleFormat = FMOD_SOUND_FORMAT_NONE;
    int32_t mChannels = 0;
    uint32_t mSampleBytes = 0;
    uint32_t mFrames = 0;
    uint32_t mPullFrames = 0;
    // Frames pulled and kept, by place: [mKeptStart, mKeptStart + kept frames).
    std::vector<float> mKept;
    int64_t mKeptStart = 0;
    int64_t mLast = -1;
    std::vector<uint8_t> mBytes;
};

} // namespace fmodstandin
