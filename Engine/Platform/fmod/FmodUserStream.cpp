#include "fmod/FmodUserStream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Frames kept behind the last one asked for, for a block that reads again where the last one ended.
constexpr int64_t kUserStreamHistory = 4096;
// Frames pulled by one read callback when the creation names no decode buffer size.
constexpr uint32_t kUserStreamPullFrames = 1024;
// The most one callback fills, whatever decode buffer the creation names (a few seconds).
constexpr uint32_t kUserStreamMaxPullFrames = 1u << 18;
// A frame this far past those pulled is a seek: pulling starts afresh there.
constexpr int64_t kUserStreamJump = 4096;

uint32_t UserSampleBytes(FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8: return 1;
    case FMOD_SOUND_FORMAT_PCM16: return 2;
    case FMOD_SOUND_FORMAT_PCM24: return 3;
    case FMOD_SOUND_FORMAT_PCM32:
    case FMOD_SOUND_FORMAT_PCMFLOAT: return 4;
    default: return 0;
    }
}

float UserSampleValue(const uint8_t* at, FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8: return static_cast<float>(static_cast<int8_t>(at[0])) / 128.0f;
    case FMOD_SOUND_FORMAT_PCM16: return static_cast<float>(static_cast<int16_t>(at[0] | (at[1] << 8))) / 32768.0f;
    case FMOD_SOUND_FORMAT_PCM24:
    {
        const auto raw = static_cast<int32_t>(static_cast<uint32_t>(at[0] << 8) | static_cast<uint32_t>(at[1] << 16) |
                                              static_cast<uint32_t>(at[2]) << 24);
        return static_cast<float>(raw >> 8) / 8388608.0f;
    }
    case FMOD_SOUND_FORMAT_PCM32:
    {
        int32_t raw = 0;
        std::memcpy(&raw, at, 4);
        return static_cast<float>(static_cast<double>(raw) / 2147483648.0);
    }
    default:
    {
        // NaNs and infinities would poison the mix: they are heard as silence.
        float value = 0.0f;
        std::memcpy(&value, at, 4);
        return std::isfinite(value) ? value : 0.0f;
    }
    }
}
} // namespace

namespace fmodstandin
{

FMOD_RESULT UserStreamReader::Create(const FMOD_CREATESOUNDEXINFO* info, std::unique_ptr<UserStreamReader>& out,
                                     SoundFormat& format)
{
    if (info == nullptr || info->pcmreadcallback == nullptr || info->numchannels <= 0 || info->numchannels > 32 ||
        info->defaultfrequency <= 0)
        return FMOD_ERR_INVALID_PARAM;
    const uint32_t sampleBytes = UserSampleBytes(info->format);
    const uint32_t frameBytes = sampleBytes * static_cast<uint32_t>(info->numchannels);
    if (sampleBytes == 0 || info->length < frameBytes)
        return FMOD_ERR_INVALID_PARAM;
    std::unique_ptr<UserStreamReader> reader(new UserStreamReader());
    reader->mRead = info->pcmreadcallback;
    reader->mSetPosition = info->pcmsetposcallback;
    reader->mSampleFormat = info->format;
    reader->mChannels = info->numchannels;
    reader->mSampleBytes = sampleBytes;
    reader->mFrames = info->length / frameBytes;
    reader->mPullFrames =
        info->decodebuffersize > 0 ? std::min(info->decodebuffersize, kUserStreamMaxPullFrames) : kUserStreamPullFrames;
    format = SoundFormat{};
    format.channels = info->numchannels;
    format.sampleRate = info->defaultfrequency;
    format.frames = reader->mFrames;
    format.loopStart = 0;
    format.loopEnd = reader->mFrames - 1;
    out = std::move(reader);
    return FMOD_OK;
}

int64_t UserStreamReader::Place(uint32_t frame) const
{
    if (mLast < 0)
        return frame;
    const int64_t length = mFrames;
    const int64_t pass = mLast / length;
    int64_t best = pass * length + frame;
    for (const int64_t candidate : {best - length, best + length})
        if (candidate >= 0 && std::llabs(candidate - mLast) < std::llabs(best - mLast))
            best = candidate;
    return best;
}

void UserStreamReader::PullUpTo(void* sound, int64_t upTo)
{
    const size_t channels = static_cast<size_t>(mChannels);
    int64_t end = mKeptStart + static_cast<int64_t>(mKept.size() / channels);
    while (end <= upTo)
    {
        // A callback never fills two passes, so that a new pass is told of before its frames.
        const auto inPass = static_cast<uint32_t>(end % mFrames);
        if (inPass == 0 && end > 0 && mSetPosition != nullptr)
            mSetPosition(static_cast<FMOD::Sound*>(sound), 0, 0, FMOD_TIMEUNIT_PCM);
        const auto frames = static_cast<uint32_t>(std::min<int64_t>(mPullFrames, mFrames - inPass));
        const size_t samples = static_cast<size_t>(frames) * channels;
        // A callback that writes nothing leaves silence.
        mBytes.assign(samples * mSampleBytes, 0);
        mRead(static_cast<FMOD::Sound*>(sound), mBytes.data(), static_cast<uint32_t>(mBytes.size()));
        const size_t at = mKept.size();
        mKept.resize(at + samples);
        for (size_t i = 0; i < samples; ++i)
            mKept[at + i] = UserSampleValue(mBytes.data() + i * mSampleBytes, mSampleFormat);
        end += frames;
    }
}

bool UserStreamReader::Frame(void* sound, uint32_t frame, float* out)
{
    if (frame >= mFrames)
        return false;
    const size_t channels = static_cast<size_t>(mChannels);
    const int64_t place = Place(frame);
    const int64_t keptEnd = mKeptStart + static_cast<int64_t>(mKept.size() / channels);
    if (place < mKeptStart || place >= keptEnd + kUserStreamJump)
    {
        // A seek: the stream's next frames start here.
        if (mSetPosition != nullptr)
            mSetPosition(static_cast<FMOD::Sound*>(sound), 0, frame, FMOD_TIMEUNIT_PCM);
        mKept.clear();
        mKeptStart = place;
    }
    else if (place - mKeptStart > 2 * kUserStreamHistory)
    {
        const int64_t drop = place - kUserStreamHistory - mKeptStart;
        mKept.erase(mKept.begin(), mKept.begin() + static_cast<std::ptrdiff_t>(drop * mChannels));
        mKeptStart += drop;
    }
    PullUpTo(sound, place);
    mLast = place;
    std::memcpy(out, mKept.data() + static_cast<size_t>(place - mKeptStart) * channels, channels * sizeof(float));
    return true;
}

} // namespace fmodstandin
