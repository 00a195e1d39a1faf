// Ogg Vorbis decoding: a 2-second stereo file at 48 kHz opened whole through the FMOD stand-in (its
// bytes served by file hooks from memory, decoded into float frames at the open), beside libsndfile's
// own sf_open_virtual and sf_readf_float over the same bytes in memory, which the stand-in uses.
//
// Both sides end each decode holding frames of their own, as a sound owns its frames: the stand-in
// allocates a sound's storage at the open and frees it at the release, so libsndfile's side reads
// each decode into fresh storage too, sized by the length the file announces and left unset until
// the decode writes it (as the stand-in's is), and frees it when the decode is done with. Reading
// every decode into one buffer kept across decodes would leave out the allocation, which no sound
// can skip.
//
// Both sides allocate alike: one block of the announced length (the stand-in's one frame longer, so
// that the read finding the end needs no larger block) through operator new and malloc. The block
// is above glibc's default mmap threshold, but this program fixes the C library's thresholds for
// all its benchmarks (Bench/dcarray.cpp), so the block comes from the heap and every decode of
// either side reuses the same heap pages: no mapping, no page fault, whichever side runs first.
// Each side decodes once before its timing, so that the stand-in's loading of libsndfile and the
// heap's first growth are timed by neither.
//
// The sides run the same instructions, yet their wall times move with the machine's load: on a
// shared machine other processes may take turns on the benchmark's processor, making a decode's
// wall time two to four times as long for seconds, and even its processor time can grow by more
// than half while the machine is busy. Each decode is therefore timed by the processor time the
// whole process spends on it (CLOCK_PROCESS_CPUTIME_ID): every thread's work and the kernel's on
// its behalf (page faults, mappings) count, the turns of other processes do not. And each side is
// timed in many short rounds of a fixed number of decodes, beside the other side's in the same
// process (scripts/bench.sh compares the two run by run), so that a busy phase falls on both alike
// rather than on most of one side's few long rounds.

#include "fmod/FmodLowLevel.h"
#include "fmod/FmodSound.h"
#include "fmod/FmodStudio.h"

#include "BenchScale.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int32_t kDecodeBenchRate = 48000;
constexpr int32_t kDecodeBenchChannels = 2;
constexpr int32_t kDecodeBenchFrames = 2 * kDecodeBenchRate;

// Rounds of each side and decodes a round (some 25 ms of decoding): rounds this short alternate
// often enough that both sides sample the same phases of a busy machine, and 150 of them keep each
// side's median off the edge between a quiet phase's times and a busy one's. These override the
// command line's repetitions and minimum time; a smoke run does one round of one decode.
void DecodeBenchRounds(benchmark::internal::Benchmark* bench)
{
    bench->Repetitions(static_cast<int>(BenchSize(150)))
        ->Iterations(static_cast<benchmark::IterationCount>(BenchSize(8)))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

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

// The processor time every thread of the process has used, in seconds.
double DecodeBenchProcessSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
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
        const double start = DecodeBenchProcessSeconds();
        const uint32_t frames = DecodeBenchThroughStandIn(system);
        state.SetIterationTime(DecodeBenchProcessSeconds() - start);
        if (frames != static_cast<uint32_t>(kDecodeBenchFrames))
        {
            state.SkipWithError("the stand-in did not decode the file whole");
            break;
        }
        benchmark::DoNotOptimize(frames);
    }
    studio->release();
}
BENCHMARK(BM_DecodeVorbis_Engine)->Apply(&DecodeBenchRounds);

void BM_DecodeVorbis_SfReadfFloat(benchmark::State& state)
{
    // The file is encoded once, outside the timing.
    if (DecodeBenchVorbis().empty())
    {
        state.SkipWithError("libsndfile could not encode Vorbis");
        return;
    }
    // Untimed, as the stand-in's first decode is.
    DecodeBenchWithLibsndfile();
    for (auto _ : state)
    {
        const double start = DecodeBenchProcessSeconds();
        const sf_count_t frames = DecodeBenchWithLibsndfile();
        state.SetIterationTime(DecodeBenchProcessSeconds() - start);
        if (frames != kDecodeBenchFrames)
        {
            state.SkipWithError("libsndfile did not read the file whole");
            break;
        }
        benchmark::DoNotOptimize(frames);
    }
}
BENCHMARK(BM_DecodeVorbis_SfReadfFloat)->Apply(&DecodeBenchRounds);

} // namespace
