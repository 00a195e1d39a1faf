#include "fmod/FmodSoundDecoder.h"

#include "fmod/FmodFiniteSamples.h"
#include "fmod/FmodMemory.h"
#include "fmod/SndfileLibrary.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace fmodstandin
{

// A file opened through the hooks, read by libsndfile through its virtual I/O. The hooks know no
// "tell", so the position is kept here and the hook is sought only when it differs from the hook's.
struct SoundHookFile
{
    SoundFileHooks hooks;
    void* handle = nullptr;
    sf_count_t size = 0;
    sf_count_t position = 0;
    sf_count_t hookPosition = 0;
    std::shared_ptr<const std::atomic<bool>> cancelled;

    ~SoundHookFile()
    {
        if (hooks.close != nullptr)
            hooks.close(handle, hooks.userData);
    }
};

} // namespace fmodstandin

namespace
{
using fmodstandin::SoundHookFile;

constexpr uint32_t kSoundDecodeChunkFrames = 4096;
// A whole decode sizes its buffer by the length the file announces, up to this many samples (32 MB;
// stereo at 48 kHz, about 87 seconds): a damaged header may announce anything, and a longer sound
// grows its buffer as its frames arrive.
constexpr uint64_t kSoundTrustedAnnouncedSamples = uint64_t{1} << 23;
constexpr int32_t kSoundMaxChannels = 32;
// A file names at most this many cue points that are read; the rest are left out.
constexpr uint32_t kSoundMaxCuePoints = 4096;

SoundHookFile& HookFileOf(void* user)
{
    return *static_cast<SoundHookFile*>(user);
}

sf_count_t SoundFileLength(void* user)
{
    return HookFileOf(user).size;
}

sf_count_t SoundFileSeek(sf_count_t offset, int whence, void* user)
{
    SoundHookFile& file = HookFileOf(user);
    sf_count_t target = offset;
    if (whence == SEEK_CUR)
        target = file.position + offset;
    else if (whence == SEEK_END)
        target = file.size + offset;
    if (target < 0 || target > file.size)
        return -1;
    file.position = target;
    return target;
}

sf_count_t SoundFileRead(void* buffer, sf_count_t count, void* user)
{
    SoundHookFile& file = HookFileOf(user);
    if ((file.cancelled != nullptr && file.cancelled->load(std::memory_order_acquire)) || count <= 0 ||
        file.position >= file.size)
        return 0;
    if (file.hookPosition != file.position)
    {
        if (file.hooks.seek == nullptr ||
            file.hooks.seek(file.handle, static_cast<uint32_t>(file.position), file.hooks.userData) != FMOD_OK)
            return 0;
        file.hookPosition = file.position;
    }
    const sf_count_t want = std::min(count, file.size - file.position);
    sf_count_t done = 0;
    while (done < want)
    {
        uint32_t got = 0;
        const uint32_t ask = static_cast<uint32_t>(std::min<sf_count_t>(want - done, 1 << 20));
        const FMOD_RESULT read =
            file.hooks.read(file.handle, static_cast<char*>(buffer) + done, ask, &got, file.hooks.userData);
        got = std::min(got, ask);
        done += got;
        if (got == 0 || read != FMOD_OK)
            break;
    }
    file.position += done;
    file.hookPosition = file.position;
    return done;
}

sf_count_t SoundFileWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t SoundFileTell(void* user)
{
    return HookFileOf(user).position;
}

SF_VIRTUAL_IO gSoundVirtualIo = {&SoundFileLength, &SoundFileSeek, &SoundFileRead, &SoundFileWrite, &SoundFileTell};

bool IsDecodedFormat(int format)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    const int minor = format & SF_FORMAT_SUBMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_FLAC ||
           (major == SF_FORMAT_OGG && minor == SF_FORMAT_VORBIS);
}

bool IsWave(int format)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
}

std::vector<uint32_t> ReadCuePoints(const SndfileLibrary& library, SNDFILE* file)
{
    std::vector<uint32_t> points;
    uint32_t count = 0;
    if (library.command(file, SFC_GET_CUE_COUNT, &count, sizeof(count)) != SF_TRUE || count == 0)
        return points;
    count = std::min(count, kSoundMaxCuePoints);
    const size_t bytes = sizeof(uint32_t) + static_cast<size_t>(count) * sizeof(SF_CUE_POINT);
    std::vector<uint32_t> buffer((bytes + sizeof(uint32_t) - 1) / sizeof(uint32_t), 0);
    if (library.command(file, SFC_GET_CUE, buffer.data(), static_cast<int>(bytes)) != SF_TRUE)
        return points;
    const uint32_t got = std::min(buffer[0], count);
    const auto* cues = reinterpret_cast<const SF_CUE_POINT*>(buffer.data() + 1);
    // The offset inside the data chunk (the position is the cue's place in a play list).
    for (uint32_t i = 0; i < got; ++i)
        points.push_back(cues[i].sample_offset);
    return points;
}

} // namespace

namespace fmodstandin
{

SoundDecoder::~SoundDecoder()
{
    // The library is loaded whenever a decoder holds a file.
    if (mSndfile != nullptr)
        LoadSndfile()->close(static_cast<SNDFILE*>(mSndfile));
}

FMOD_RESULT SoundDecoder::Open(const SoundFileHooks& hooks, const char* name,
                               std::shared_ptr<const std::atomic<bool>> cancelled, std::unique_ptr<SoundDecoder>& out,
                               std::string& why)
{
    out.reset();
    const SndfileLibrary* library = LoadSndfile();
    if (library == nullptr)
    {
        why = std::string("sounds cannot be decoded: ") + GetSndfileLoadFailure();
        return FMOD_ERR_PLUGIN_MISSING;
    }
    if (hooks.open == nullptr || hooks.read == nullptr)
    {
        why = "no file system is set";
        return FMOD_ERR_FILE_NOTFOUND;
    }
    auto file = std::make_unique<SoundHookFile>();
    uint32_t size = 0;
    void* handle = nullptr;
    const FMOD_RESULT opened = hooks.open(name, &size, &handle, hooks.userData);
    if (opened != FMOD_OK)
    {
        why = "the file cannot be opened";
        return opened;
    }
    file->hooks = hooks;
    file->handle = handle;
    file->size = size;
    file->cancelled = std::move(cancelled);

    std::unique_ptr<SoundDecoder> decoder(new SoundDecoder());
    decoder->mFile = std::move(file);
    SF_INFO info = {};
    SNDFILE* sndfile = library->open_virtual(&gSoundVirtualIo, SFM_READ, &info, decoder->mFile.get());
    if (sndfile == nullptr)
    {
        why = std::string("not a sound file that can be decoded (") + library->strerror(nullptr) + ")";
        return FMOD_ERR_FORMAT;
    }
    decoder->mSndfile = sndfile;
    if (!IsDecodedFormat(info.format))
        why = "only RIFF WAVE, Ogg Vorbis and FLAC files are decoded";
    else if (info.channels < 1 || info.channels > kSoundMaxChannels || info.samplerate < 1)
        why = "the file's channels or sample rate are out of range";
    else if (info.frames <= 0)
        why = "the file holds no frame";
    else if (info.frames > std::numeric_limits<uint32_t>::max())
        why = "the file is too long";
    if (!why.empty())
        return FMOD_ERR_FORMAT;

    SoundFormat& format = decoder->mFormat;
    format.channels = info.channels;
    format.sampleRate = info.samplerate;
    if (IsWave(info.format))
    {
        decoder->mFileSyncPoints = ReadCuePoints(*library, sndfile);
        SF_INSTRUMENT instrument = {};
        if (library->command(sndfile, SFC_GET_INSTRUMENT, &instrument, sizeof(instrument)) == SF_TRUE &&
            instrument.loop_count > 0 && instrument.loops[0].end > 0)
        {
            // libsndfile gives the end one past the loop's last frame, which the "smpl" chunk names.
            decoder->mFileHasLoop = true;
            decoder->mFileLoopStart = instrument.loops[0].start;
            decoder->mFileLoopEnd = instrument.loops[0].end - 1;
        }
    }
    decoder->SettleFormat(static_cast<uint32_t>(info.frames));
    out = std::move(decoder);
    return FMOD_OK;
}

void SoundDecoder::SettleFormat(uint32_t frames)
{
    mFormat.frames = frames;
    mFormat.syncPoints.clear();
    for (uint32_t point : mFileSyncPoints)
        if (point < frames)
            mFormat.syncPoints.push_back(point);
    // A loop that does not lie inside the sound is left out: the whole sound loops.
    const bool loopInside = mFileHasLoop && mFileLoopStart <= mFileLoopEnd && mFileLoopEnd < frames;
    mFormat.loopStart = loopInside ? mFileLoopStart : 0;
    mFormat.loopEnd = loopInside ? mFileLoopEnd : frames - 1;
}

const SoundFormat& SoundDecoder::Format() const
{
    return mFormat;
}

uint32_t SoundDecoder::Read(float* out, uint32_t count)
{
    if (count == 0)
        return 0;
    const sf_count_t got = LoadSndfile()->readf_float(static_cast<SNDFILE*>(mSndfile), out, count);
    const uint32_t frames = got > 0 ? static_cast<uint32_t>(got) : 0;
    // Checked while the frames just decoded are still in the cache.
    SilenceNonFiniteSamples(out, static_cast<size_t>(frames) * static_cast<size_t>(mFormat.channels));
    mPosition += frames;
    return frames;
}

bool SoundDecoder::Seek(uint32_t frame)
{
    if (frame == mPosition)
        return true;
    if (LoadSndfile()->seek(static_cast<SNDFILE*>(mSndfile), frame, SEEK_SET) < 0)
        return false;
    mPosition = frame;
    return true;
}

FMOD_RESULT SoundDecoder::DecodeAll(DecodedSamples& out, uint64_t& chargedBytes, std::string& why)
{
    out.clear();
    if (!Seek(0))
    {
        why = "the file cannot be read from its start";
        return FMOD_ERR_FORMAT;
    }
    const size_t channels = static_cast<size_t>(mFormat.channels);
    uint64_t charged = 0;
    uint64_t frames = 0;
    // One frame past the announced length, so that the read that finds the end of a sound of
    // exactly that length needs no larger buffer: the frames are decoded in place, never copied.
    // The storage grows unset (DecodedSamples): only frames the decoder wrote are counted, and it
    // is cut to them at the end, so no unset float is ever read.
    uint64_t capacity = std::min<uint64_t>(mFormat.frames, kSoundTrustedAnnouncedSamples / channels) + 1;
    out.resize(static_cast<size_t>(capacity) * channels);
    for (;;)
    {
        if (frames == capacity)
        {
            capacity += std::max<uint64_t>(capacity, kSoundDecodeChunkFrames);
            out.resize(static_cast<size_t>(capacity) * channels);
        }
        const auto want = static_cast<uint32_t>(std::min<uint64_t>(kSoundDecodeChunkFrames, capacity - frames));
        const uint32_t got = Read(out.data() + frames * channels, want);
        const uint64_t bytes = uint64_t{got} * channels * sizeof(float);
        if (got == 0)
            break;
        if (frames + got > std::numeric_limits<uint32_t>::max() || !ChargeMemory(bytes))
        {
            ReleaseMemory(charged);
            out.clear();
            out.shrink_to_fit();
            why = "the decoded sound does not fit in the memory pool";
            return FMOD_ERR_MEMORY;
        }
        charged += bytes;
        frames += got;
    }
    out.resize(static_cast<size_t>(frames) * channels);
    // The spare frame stays; a buffer that grew past the sound is cut to it.
    if (out.capacity() - out.size() > channels)
        out.shrink_to_fit();
    if (frames == 0)
    {
        why = "no frame of the file can be decoded";
        return FMOD_ERR_FORMAT;
    }
    chargedBytes += charged;
    SettleFormat(static_cast<uint32_t>(frames));
    return FMOD_OK;
}

} // namespace fmodstandin
