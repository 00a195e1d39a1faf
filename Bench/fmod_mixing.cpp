// The FMOD stand-in's mixer: 64 looping channels (a 44.1 kHz mono sound resampled to the output's
// 48 kHz, each at its own volume and pan, in a group under the master) rendered in blocks of 1024
// frames, beside a hand loop making the same linear interpolation and gains over the same frames.
// "realtime" is how many seconds of sound one second of mixing renders.

#include "fmod/FmodChannel.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodMixer.h"
#include "fmod/FmodStudio.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr int32_t kMixBenchVoices = 64;
constexpr int32_t kMixBenchSourceRate = 44100;
constexpr uint32_t kMixBenchBlock = 1024;

std::vector<float> MixBenchSine()
{
    std::vector<float> out(kMixBenchSourceRate);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / kMixBenchSourceRate));
    return out;
}

// A mono float RIFF WAVE of the samples.
std::string MixBenchWave(const std::vector<float>& samples)
{
    auto put = [](std::string& s, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::string fmt;
    put(fmt, 3, 2); // IEEE float
    put(fmt, 1, 2);
    put(fmt, kMixBenchSourceRate, 4);
    put(fmt, kMixBenchSourceRate * 4, 4);
    put(fmt, 4, 2);
    put(fmt, 32, 2);
    std::string data(samples.size() * 4, '\0');
    std::memcpy(data.data(), samples.data(), data.size());
    std::string body = "WAVEfmt ";
    put(body, static_cast<uint32_t>(fmt.size()), 4);
    body += fmt + "data";
    put(body, static_cast<uint32_t>(data.size()), 4);
    body += data;
    std::string file = "RIFF";
    put(file, static_cast<uint32_t>(body.size()), 4);
    return file + body;
}

const std::string& MixBenchFile()
{
    static const std::string file = MixBenchWave(MixBenchSine());
    return file;
}

struct MixBenchHandle
{
    uint32_t position = 0;
};

FMOD_RESULT MixBenchOpen(const char*, uint32_t* size, void** handle, void*)
{
    *size = static_cast<uint32_t>(MixBenchFile().size());
    *handle = new MixBenchHandle;
    return FMOD_OK;
}

FMOD_RESULT MixBenchClose(void* handle, void*)
{
    delete static_cast<MixBenchHandle*>(handle);
    return FMOD_OK;
}

FMOD_RESULT MixBenchRead(void* handle, void* buffer, uint32_t size, uint32_t* got, void*)
{
    auto* file = static_cast<MixBenchHandle*>(handle);
    const uint32_t left = static_cast<uint32_t>(MixBenchFile().size()) - file->position;
    const uint32_t n = size < left ? size : left;
    std::memcpy(buffer, MixBenchFile().data() + file->position, n);
    file->position += n;
    *got = n;
    return n < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT MixBenchSeek(void* handle, uint32_t position, void*)
{
    static_cast<MixBenchHandle*>(handle)->position = position;
    return FMOD_OK;
}

float MixBenchVolume(int32_t voice)
{
    return 0.2f + 0.01f * static_cast<float>(voice);
}

float MixBenchPan(int32_t voice)
{
    return -1.0f + 2.0f * static_cast<float>(voice) / kMixBenchVoices;
}

void SetRealtimeCounter(benchmark::State& state, int32_t outputRate)
{
    const double seconds = static_cast<double>(state.iterations()) * kMixBenchBlock / outputRate;
    state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

void BM_Mix64Channels_Engine(benchmark::State& state)
{
    FMOD::Studio::System* studio = nullptr;
    FMOD::System* system = nullptr;
    FMOD::Studio::System::create(&studio);
    studio->getLowLevelSystem(&system);
    system->setFileSystem(&MixBenchOpen, &MixBenchClose, &MixBenchRead, &MixBenchSeek, nullptr, nullptr, -1);
    studio->initialize(kMixBenchVoices, 0, 0, nullptr);
    int32_t outputRate = 0;
    system->getSoftwareFormat(&outputRate, nullptr, nullptr);
    FMOD::Sound* sound = nullptr;
    if (system->createSound("sine.wav", FMOD_LOOP_NORMAL, nullptr, &sound) != FMOD_OK)
    {
        state.SkipWithError("the sound did not open");
        studio->release();
        return;
    }
    FMOD::ChannelGroup* group = nullptr;
    system->createChannelGroup("voices", &group);
    group->setVolume(0.5f);
    for (int32_t voice = 0; voice < kMixBenchVoices; ++voice)
    {
        FMOD::Channel* channel = nullptr;
        system->playSound(sound, group, true, &channel);
        channel->setVolume(MixBenchVolume(voice));
        channel->setPan(MixBenchPan(voice));
        channel->setPosition(static_cast<uint32_t>(voice * 100), FMOD_TIMEUNIT_PCM);
        channel->setPaused(false);
    }
    std::vector<float> out(kMixBenchBlock * 2);
    for (auto _ : state)
    {
        fmodstandin::RenderMasterMix(system, out.data(), kMixBenchBlock);
        benchmark::DoNotOptimize(out.data());
    }
    SetRealtimeCounter(state, outputRate);
    studio->release();
}
BENCHMARK(BM_Mix64Channels_Engine);

// One block of the hand mix, apart so that instruction counts (callgrind) can be read per block.
[[gnu::noinline]] void MixBenchHandBlock(const std::vector<float>& samples, std::vector<double>& positions,
                                         const std::vector<float>& left, const std::vector<float>& right, double step,
                                         std::vector<float>& out)
{
    const auto frames = static_cast<uint32_t>(samples.size());
    std::fill(out.begin(), out.end(), 0.0f);
    for (size_t voice = 0; voice < positions.size(); ++voice)
    {
        double position = positions[voice];
        for (uint32_t i = 0; i < kMixBenchBlock; ++i)
        {
            const auto whole = static_cast<uint32_t>(position);
            const float fraction = static_cast<float>(position - whole);
            const uint32_t next = whole + 1 < frames ? whole + 1 : 0;
            const float value = samples[whole] + (samples[next] - samples[whole]) * fraction;
            out[i * 2] += value * left[voice];
            out[i * 2 + 1] += value * right[voice];
            position += step;
            if (position >= frames)
                position -= frames;
        }
        positions[voice] = position;
    }
}

// The same mix by hand: linear interpolation over the looping frames, per-voice gains, summed into
// the block.
void BM_Mix64Channels_HandLoop(benchmark::State& state)
{
    constexpr int32_t kOutputRate = 48000;
    const std::vector<float> samples = MixBenchSine();
    std::vector<double> positions(kMixBenchVoices);
    std::vector<float> left(kMixBenchVoices);
    std::vector<float> right(kMixBenchVoices);
    for (int32_t voice = 0; voice < kMixBenchVoices; ++voice)
    {
        positions[static_cast<size_t>(voice)] = voice * 100.0;
        const float gain = 0.5f * MixBenchVolume(voice);
        const float pan = MixBenchPan(voice);
        left[static_cast<size_t>(voice)] = gain * std::min(1.0f, 1.0f - pan);
        right[static_cast<size_t>(voice)] = gain * std::min(1.0f, 1.0f + pan);
    }
    const double step = static_cast<double>(kMixBenchSourceRate) / kOutputRate;
    std::vector<float> out(kMixBenchBlock * 2);
    for (auto _ : state)
    {
        MixBenchHandBlock(samples, positions, left, right, step, out);
        benchmark::DoNotOptimize(out.data());
    }
    SetRealtimeCounter(state, kOutputRate);
}
BENCHMARK(BM_Mix64Channels_HandLoop);

} // namespace
