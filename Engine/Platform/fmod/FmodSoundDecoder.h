#pragma once

// Sound files read through the low-level system's file hooks and decoded with libsndfile (loaded on
// the first open, fmod/SndfileLibrary.h): RIFF WAVE, Ogg Vorbis and FLAC. A WAVE's "cue " points are
// the sound's sync points and the first loop of its "smpl" chunk its loop points. Any other format,
// a file without a frame or one that libsndfile cannot read is a format error. A decoder either
// decodes the whole file at once (a sample) or keeps it open and decodes as it is read (a stream).

#include "fmod/FmodDecodedSamples.h"
#include "fmod/FmodTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fmodstandin
{

// The file hooks a sound is read through: the system's at the time the sound was created.
struct SoundFileHooks
{
    FMOD_FILE_OPEN_CALLBACK open = nullptr;
    FMOD_FILE_CLOSE_CALLBACK close = nullptr;
    FMOD_FILE_READ_CALLBACK read = nullptr;
    FMOD_FILE_SEEK_CALLBACK seek = nullptr;
    void* userData = nullptr;
};

// A sound's shape: interleaved float frames of `channels` samples at `sampleRate`. Sync points and
// loop points are frame offsets inside the sound; the loop end is its last frame (inclusive). Without
// a loop in the file the loop covers the whole sound.
struct SoundFormat
{
    int32_t channels = 0;
    int32_t sampleRate = 0;
    uint32_t frames = 0;
    std::vector<uint32_t> syncPoints;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
};

struct SoundHookFile;

class SoundDecoder
{
public:
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;
    // Closes the file through the hooks.
    ~SoundDecoder();

    // Opens the named file and reads its format. FMOD_OK; the open hook's failure; FMOD_ERR_FORMAT;
    // or FMOD_ERR_PLUGIN_MISSING when libsndfile cannot be loaded; `why` says what went wrong. Once
    // `cancelled` is set, reads find the end of the file (an open given up midway).
    static FMOD_RESULT Open(const SoundFileHooks& hooks, const char* name,
                            std::shared_ptr<const std::atomic<bool>> cancelled, std::unique_ptr<SoundDecoder>& out,
                            std::string& why);

    const SoundFormat& Format() const;
    // Decodes up to `count` frames from the reading position into `out` (count × channels floats);
    // the frames decoded, fewer at the end of the data.
    uint32_t Read(float* out, uint32_t count);
    // Moves the reading position to a frame of the sound; false when the decoder cannot.
    bool Seek(uint32_t frame);
    uint32_t Position() const { return mPosition; }
    // Decodes the whole sound from its start into `out`, counting it against the memory pool as it
    // grows (the bytes counted are added to `chargedBytes`). The length becomes the frames decoded
    // (a file cut short holds fewer than its header says). FMOD_OK; FMOD_ERR_MEMORY when the pool
    // has no room (nothing is kept or counted); FMOD_ERR_FORMAT when no frame could be decoded.
    FMOD_RESULT DecodeAll(DecodedSamples& out, uint64_t& chargedBytes, std::string& why);

private:
    SoundDecoder() = default;
    // Keeps the sync and loop points that lie inside the sound's `frames`.
    void SettleFormat(uint32_t frames);

    std::unique_ptr<SoundHookFile> mFile;
    void* mSndfile = nullptr;
    SoundFormat mFormat;
    std::vector<uint32_t> mFileSyncPoints;
    bool mFileHasLoop = false;
    uint32_t mFileLoopStart = 0;
    uint32_t mFileLoopEnd = 0;
    uint32_t mPosition = 0;
};

} // namespace fmodstandin
