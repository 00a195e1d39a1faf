// Ogg Vorbis decoding: a 2-second stereo file at 48 kHz opened whole through the FMOD stand-in (its
// bytes served by file hooks from memory, decoded into float frames at the open), beside libsndfile's
// own sf_open_virtual and sf_readf_float over the same bytes in memory, which the stand-in uses.
//
// Both sides end each decode holding frames of their own, as a sound owns its frames: the stand-in
// allocates a sound's storage at the open and frees it at the release, so libsndfile's side reads
// each decode into fresh storage too, sized by the length the file announces and left unset until
// the decode writes it (as the stand-in's is), and frees it when the decode is done with. Reading
// every decode into one buffer kept across decodes would leave out the allocation and the first
// touch of its pages, which no sound can skip.

#include "fmod/FmodLowLevel.h"
#include "fmod/FmodSound.h"
#include "fmod/FmodStudio.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int32_t kDecodeBenchRate = 48000;
constexpr int32_t kDecodeBenchChannels = 2;
constexpr int32_t kDecodeBenchFrames = 2 * kDecodeBenchRate;

struct DecodeBenchMemory
{
    std::string bytes;
    sf_count_t position = 0;
};

sf_count_t DecodeBenchLength(void* user)
{
    return static_cast<sf_count_t>(static_cast<DecodeBenchMemory*>(user)->bytes.size());
}

sf_count_t DecodeBenchSeek(sf_count_t offset, int whence, void* user)
{
    auto* file = static_cast<DecodeBenchMemory*>(user);
    const sf_count_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? file->position
                                                 : static_cast<sf_count_t>(file->bytes.size());
    file->position = base + offset;
    return file->position;
}

sf_count_t DecodeBenchRead(void* buffer, sf_count_t count, void* user)
{
    auto* file = static_cast<DecodeBenchMemory*>(user);
    const sf_count_t size = static_cast<sf_count_t>(file->bytes.size());
    const sf_count_t n = file->position >= size ? 0 : std::min(count, size - file->position);
    std::memcpy(buffer, file->bytes.data() + file->position, static_cast<size_t>(n));
    file->position += n;
    return n;
}

sf_count_t DecodeBenchWrite(const void* buffer, sf_count_t count, void* user)
{
    auto* file = static_cast<DecodeBenchMemory*>(user);
    const auto at = static_cast<size_t>(file->position);
    if (file->bytes.size() < at + static_cast<size_t>(count))
        file->bytes.resize(at + static_cast<size_t>(count));
    std::memcpy(file->bytes.data() + at, buffer, static_cast<size_t>(count));
    file->position += count;
    return count;
}

sf_count_t DecodeBenchTell(void* user)
{
    return static_cast<DecodeBenchMemory*>(user)->position;
}

SF_VIRTUAL_IO gDecodeBenchIo = {&DecodeBenchLength, &DecodeBenchSeek, &DecodeBenchRead, &DecodeBenchWrite,
                                &DecodeBenchTell};

// A chord on both sides, different on each, encoded once.
const std::string& DecodeBenchVorbis()
{
    static const std::string file = [] {
        std::vector<float> frames(static_cast<size_t>(kDecodeBenchFrames) * kDecodeBenchChannels);
        for (int32_t i = 0; i < kDecodeBenchFrames; ++i)
        {
            const double t = static_cast<double>(i) / kDecodeBenchRate;
            frames[static_cast<size_t>(i) * 2] =
                static_cast<float>(0.3 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * 660 * t));
            frames[static_cast<size_t>(i) * 2 + 1] =
                static_cast<float>(0.3 * std::sin(2 * M_PI * 550 * t) + 0.2 * std::sin(2 * M_PI * 880 * t));
        }
        DecodeBenchMemory memory;
        SF_INFO info = {};
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        info.channels = kDecodeBenchChannels;
        info.samplerate = kDecodeBenchRate;
        SNDFILE* out = sf_open_virtual(&gDecodeBenchIo, SFM_WRITE, &info, &memory);
        if (out == nullptr)
            return std::string();
        sf_writef_float(out, frames.data(), kDecodeBenchFrames);
        sf_close(out);
        return memory.bytes;
    }();
    return file;
}

// The stand-in's file hooks over the encoded bytes.
FMOD_RESULT DecodeBenchOpen(const char*, uint32_t* size, void** handle, void*)
{
    auto* file = new DecodeBenchMemory{DecodeBenchVorbis(), 0};
    *size = static_cast<uint32_t>(file->bytes.size());
    *handle = file;
    return FMOD_OK;
}

FMOD_RESULT DecodeBenchClose(void* handle, void*)
{
    delete static_cast<DecodeBenchMemory*>(handle);
    return FMOD_OK;
}

FMOD_RESULT DecodeBenchHookRead(void* handle, void* buffer, uint32_t size, uint32_t* got, void*)
{
    const sf_count_t n = DecodeBenchRead(buffer, size, handle);
    *got = static_cast<uint32_t>(n);
    return n < static_cast<sf_count_t>(size) ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT DecodeBenchHookSeek(void* handle, uint32_t position, void*)
{
    DecodeBenchSeek(position, SEEK_SET, handle);
    return FMOD_OK;
}

// One decode each way, apart so that instruction counts (callgrind) can be read per decode.
[[gnu::noinline]] uint32_t DecodeBenchThroughStandIn(FMOD::System* system)
{
    FMOD::Sound* sound = nullptr;
    if (system->createSound("chord.ogg", FMOD_CREATESAMPLE, nullptr, &sound) != FMOD_OK)
        return 0;
    uint32_t frames = 0;
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    sound->release();
    return frames;
}

[[gnu::noinline]] sf_count_t DecodeBenchWithLibsndfile()
{
    DecodeBenchMemory memory{DecodeBenchVorbis(), 0};
    SF_INFO info = {};
    SNDFILE* in = sf_open_virtual(&gDecodeBenchIo, SFM_READ, &info, &memory);
    if (in == nullptr)
        return 0;
    const auto frames =
        std::make_unique_for_overwrite<float[]>(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t read = sf_readf_float(in, frames.get(), info.frames);
    sf_close(in);
    benchmark::DoNotOptimize(frames.get());
    return read;
}

void BM_DecodeVorbis_Engine(benchmark::State& state)
{
    if (DecodeBenchVorbis().empty())
    {
        state.SkipWithError("libsndfile could not encode Vorbis");
        return;
    }
    FMOD::Studio::System* studio = nullptr;
    FMOD::System* system = nullptr;
    FMOD::Studio::System::create(&studio);
    studio->getLowLevelSystem(&system);
    system->setFileSystem(&DecodeBenchOpen, &DecodeBenchClose, &DecodeBenchHookRead, &DecodeBenchHookSeek, nullptr,
                          nullptr, -1);
    studio->initialize(8, 0, 0, nullptr);
    // The first sound opened loads libsndfile: that happens once a run, not once a decode.
    DecodeBenchThroughStandIn(system);
    for (auto _ : state)
    {
        const uint32_t frames = DecodeBenchThroughStandIn(system);
        if (frames != static_cast<uint32_t>(kDecodeBenchFrames))
        {
            state.SkipWithError("the stand-in did not decode the file whole");
            break;
        }
        benchmark::DoNotOptimize(frames);
    }
    studio->release();
}
BENCHMARK(BM_DecodeVorbis_Engine)->Unit(benchmark::kMillisecond);

void BM_DecodeVorbis_SfReadfFloat(benchmark::State& state)
{
    // The file is encoded once, outside the timing.
    if (DecodeBenchVorbis().empty())
    {
        state.SkipWithError("libsndfile could not encode Vorbis");
        return;
    }
    for (auto _ : state)
    {
        const sf_count_t frames = DecodeBenchWithLibsndfile();
        if (frames != kDecodeBenchFrames)
        {
            state.SkipWithError("libsndfile did not read the file whole");
            break;
        }
        benchmark::DoNotOptimize(frames);
    }
}
BENCHMARK(BM_DecodeVorbis_SfReadfFloat)->Unit(benchmark::kMillisecond);

} // namespace
