// libFuzzer target of ambience definitions ("ambience"): the first byte sets the seconds of an audio
// pass (0 to 2.55), the rest is read as a stored definition. One that is refused leaves nothing; one
// that reads is copied for the audio thread as the main thread copies it, handed over in a
// "PlayAmbience" message and played 1,000 passes by an audio thread whose FMOD never started (its
// events find no Studio): every entry's timer and volume and every channel's fade gain and audibility
// stay finite, and the channels stop at the end. It must then write and read back equal. With
// AMBIENCE_READ_FUZZ_SEEDS=<folder> set, seeds written by the engine's writer go there.

#include "FuzzSupport.h"
#include "core/diag/EngineClock.h"
#include "sound/AudioAmbienceChannel.h"
#include "sound/AudioAmbienceDefinitionCopy.h"
#include "sound/AudioChannelMap.h"
#include "sound/AudioThreadState.h"
#include "sound/SoundAmbience.h"
#include "sound/SoundStartUp.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using namespace SoundSystemInternal::AudioThread;

constexpr int32_t kAmbienceFuzzPasses = 1000;
constexpr int32_t kAmbienceFuzzChannel = 1;
constexpr uint64_t kAmbienceFuzzTicksPerSecond = 1000000;

// The audio thread's clock: moved by the target only.
std::atomic<uint64_t> gAmbienceFuzzTicks{1};
uint64_t AmbienceFuzzClock()
{
    return gAmbienceFuzzTicks.load();
}

void RequireAmbienceFinite(float value)
{
    if (!std::isfinite(value))
        std::abort();
}

void CheckAmbienceChannels(State& state)
{
    for (const auto* channels : {&state.mChannels, &state.mChannelsAddedMeanwhile})
        for (const auto& [audioId, channel] : *channels)
        {
            RequireAmbienceFinite(channel->GetFadeGain());
            RequireAmbienceFinite(channel->GetAudibility());
            if (channel->GetKind() != ChannelKind::Ambience)
                continue;
            for (const AmbienceChannel::Entry& entry : static_cast<AmbienceChannel*>(channel.Get())->GetEntries())
            {
                RequireAmbienceFinite(entry.timer);
                RequireAmbienceFinite(entry.volumeDb);
            }
        }
}

void PlayFuzzAmbience(const SoundAmbience::AmbienceDefinition& definition, uint8_t passStep)
{
    State state;
    AmbienceDefinitionCopy* copy = MakeAmbienceDefinitionCopy(definition).Detach();
    if (copy == nullptr)
        return;
    uint8_t payload[144] = {};
    ChannelParameters parameters;
    parameters.id = kAmbienceFuzzChannel;
    parameters.volume = 1.0f;
    parameters.pitch = 1.0f;
    std::memcpy(payload, &parameters.id, sizeof(parameters.id));
    std::memcpy(payload + 8, &parameters, kChannelParametersSize);
    std::memcpy(payload + 128, &copy, sizeof(copy));
    const uint64_t key = Symbol("fuzz.ambience").GetCRC();
    std::memcpy(payload + 136, &key, sizeof(key));
    if (!state.mCommandQueue.GetWriteBuffer()->Post(Symbol("PlayAmbience"), payload, sizeof(payload)) ||
        !state.mCommandQueue.Flush())
        std::abort();

    const uint64_t step = static_cast<uint64_t>(passStep) * kAmbienceFuzzTicksPerSecond / 100;
    for (int32_t pass = 0; pass < kAmbienceFuzzPasses; ++pass)
    {
        state.mWakeEvent.Set();
        ProcessMessages(state);
        CheckAmbienceChannels(state);
        gAmbienceFuzzTicks.fetch_add(step);
    }
    if (FindChannel(state, kAmbienceFuzzChannel) == nullptr)
        std::abort();
    StopAllChannels(state);
    if (!state.mChannels.empty())
        std::abort();
}

SoundAmbience::EventContext AmbienceSeedContext(const char* guid, float chance, TRange<float> silent,
                                                TRange<float> play)
{
    SoundAmbience::EventContext context;
    context.mEventname.mEventGuid = Symbol(guid);
    context.mEventname.mEventDisplayName = Symbol("event:/seed");
    context.mPlayChance = chance;
    context.mSilentTimeRange = silent;
    context.mPlayTimeRange = play;
    context.mVolumeRangedB = {-12.0f, 0.0f};
    context.mVolumeFadeTimeRange = {0.5f, 2.0f};
    return context;
}

void WriteAmbienceSeed(const char* folder, int seed, uint8_t passStep, SoundAmbience::AmbienceDefinition& definition)
{
    std::vector<uint8_t> bytes = {passStep};
    const std::vector<uint8_t> body = StreamBytes(WriteFuzzObject(definition));
    bytes.insert(bytes.end(), body.begin(), body.end());
    WriteSeedBytes(folder, seed, ".bin", bytes);
}

void WriteAmbienceSeeds(const char* folder)
{
    SoundAmbience::AmbienceDefinition definition;
    WriteAmbienceSeed(folder, 0, 3, definition);
    definition.mEvents.Push(AmbienceSeedContext("{a3b00000-0000-0000-0000-000000000001}", 100.0f, {5, 6}, {2, 4}));
    definition.mEvents.Push(AmbienceSeedContext("{a3b00000-0000-0000-0000-000000000002}", 0.0f, {1, 3}, {2, 4}));
    WriteAmbienceSeed(folder, 1, 5, definition);
    const float huge = std::numeric_limits<float>::max();
    definition.mEvents.Push(
        AmbienceSeedContext("{a3b00000-0000-0000-0000-000000000003}", 50.0f, {-huge, huge}, {0.0f, 0.0f}));
    WriteAmbienceSeed(folder, 2, 0, definition);
    definition.mEvents.Push(SoundAmbience::EventContext());
    WriteAmbienceSeed(folder, 3, 255, definition);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToSound);
    SetEngineClockSource(&AmbienceFuzzClock, kAmbienceFuzzTicksPerSecond);
    if (const char* folder = std::getenv("AMBIENCE_READ_FUZZ_SEEDS"))
        WriteAmbienceSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t passStep = data[0];
    ReadWriteAndCompareFuzzObject<SoundAmbience::AmbienceDefinition>(
        data + 1, size - 1,
        [&](const SoundAmbience::AmbienceDefinition& definition) { PlayFuzzAmbience(definition, passStep); });
    return 0;
}
