// The sound system's hot paths beside hand-written alternatives: the message transport (post,
// flush, dispatch) against appending the same bytes to a preallocated buffer and finding each
// handler in a std::map; an audio-thread pass over 32 low-level buses and 4 snapshots
// against a loop doing the same fades and mix, and against that loop with the clock read and the
// low-level volume call per fading bus that the pass cannot do without (its floor). The round trip
// to the audio thread is measured in sound_round_trip.cpp, on two processors.

#include "core/diag/EngineClock.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodStudio.h"
#include "sound/AudioBusSetUp.h"
#include "sound/AudioLowLevelBus.h"
#include "sound/AudioThreadState.h"
#include "sound/MessageQueue.h"
#include "sound/SoundBusDescription.h"
#include "sound/SoundStartUp.h"
#include "sound/SoundSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int64_t kSoundBenchMessages = 100000;
constexpr int64_t kSoundBenchFlushes = 10;
constexpr uint64_t kSoundBenchPayload = 8; // 16-byte header + 8 bytes: 24-byte messages

int64_t gSoundBenchHandled = 0;
void SoundBenchHandler(void*, const uint8_t* payload)
{
    gSoundBenchHandled += payload[0];
}

const char* const kSoundBenchNames[] = {"Heartbeat", "ChangeBusParameter", "UpdateListener", "ChangeReverb"};

void BM_SoundMessages_Engine(benchmark::State& state)
{
    MessageQueue queue(kSoundBenchMessages / kSoundBenchFlushes * 24 + 64, false);
    MessageHandlerTable table;
    const MessageHandlerRow rows[] = {{kSoundBenchNames[0], &SoundBenchHandler},
                                      {kSoundBenchNames[1], &SoundBenchHandler},
                                      {kSoundBenchNames[2], &SoundBenchHandler},
                                      {kSoundBenchNames[3], &SoundBenchHandler}};
    table.Register(nullptr, rows);
    const Symbol ids[] = {Symbol(kSoundBenchNames[0]), Symbol(kSoundBenchNames[1]), Symbol(kSoundBenchNames[2]),
                          Symbol(kSoundBenchNames[3])};
    const uint8_t payload[kSoundBenchPayload] = {1};
    for (auto _ : state)
    {
        for (int64_t flush = 0; flush < kSoundBenchFlushes; ++flush)
        {
            MessageBuffer* buffer = queue.GetWriteBuffer();
            for (int64_t i = 0; i < kSoundBenchMessages / kSoundBenchFlushes; ++i)
                buffer->Post(ids[i & 3], payload, sizeof(payload));
            queue.Flush();
            queue.Dispatch(table);
        }
        benchmark::DoNotOptimize(gSoundBenchHandled);
    }
    state.SetItemsProcessed(state.iterations() * kSoundBenchMessages);
}
BENCHMARK(BM_SoundMessages_Engine);

void BM_SoundMessages_MapLoop(benchmark::State& state)
{
    std::vector<uint8_t> buffer(static_cast<size_t>(kSoundBenchMessages / kSoundBenchFlushes * 24 + 64));
    std::map<uint64_t, void (*)(void*, const uint8_t*)> table;
    const uint64_t ids[] = {Symbol(kSoundBenchNames[0]).GetCRC(), Symbol(kSoundBenchNames[1]).GetCRC(),
                            Symbol(kSoundBenchNames[2]).GetCRC(), Symbol(kSoundBenchNames[3]).GetCRC()};
    for (uint64_t id : ids)
        table[id] = &SoundBenchHandler;
    const uint8_t payload[kSoundBenchPayload] = {1};
    for (auto _ : state)
    {
        for (int64_t flush = 0; flush < kSoundBenchFlushes; ++flush)
        {
            size_t size = 0;
            for (int64_t i = 0; i < kSoundBenchMessages / kSoundBenchFlushes; ++i)
            {
                const uint64_t header[2] = {ids[i & 3], kSoundBenchPayload};
                std::memcpy(buffer.data() + size, header, 16);
                std::memcpy(buffer.data() + size + 16, payload, kSoundBenchPayload);
                size += 24;
            }
            for (size_t at = 0; at + 16 <= size;)
            {
                uint64_t header[2];
                std::memcpy(header, buffer.data() + at, 16);
                table.find(header[0])->second(nullptr, buffer.data() + at + 16);
                at += 16 + header[1];
            }
        }
        benchmark::DoNotOptimize(gSoundBenchHandled);
    }
    state.SetItemsProcessed(state.iterations() * kSoundBenchMessages);
}
BENCHMARK(BM_SoundMessages_MapLoop);

constexpr int kSoundBenchBuses = 32;
// The buses the snapshots name: the master's children (the master and the four user-control buses
// make up the other five, and no snapshot lowers them).
constexpr int kSoundBenchSnapshotBuses = kSoundBenchBuses - 5;
constexpr int kSoundBenchSnapshots = 4;
// The snapshots' fade time: longer than any repetition, so that every pass of every repetition,
// however long it runs, fades every snapshot bus (as the passes of a game do while a snapshot fades
// in), on the engine's side and the floor's alike. A fade of one second ended one second into a
// repetition, and a repetition's figure then hung on its length.
constexpr float kSoundBenchFadeSeconds = 3600.0f;

void BM_AudioBusPass_Engine(benchmark::State& state)
{
    StartUpToSound();
    FMOD::Studio::System* studio = nullptr;
    FMOD::Studio::System::create(&studio);
    SoundSystemInternal::AudioThread::State audio;
    studio->getLowLevelSystem(&audio.mpLowLevel);
    studio->initialize(32, 0, 0, nullptr);
    SoundBusSystem::BusHolder holder;
    for (int i = 0; i < kSoundBenchSnapshotBuses; ++i)
        holder.masterBus.children[String(("bus" + std::to_string(i)).c_str())];
    audio.mpBusHolder = &holder;
    SoundSystemInternal::AudioThread::CreateLowLevelBuses(audio);
    for (int s = 0; s < kSoundBenchSnapshots; ++s)
    {
        Ptr<SoundSystemInternal::AudioThread::SnapshotDefinition> definition(
            new SoundSystemInternal::AudioThread::SnapshotDefinition);
        for (int i = s; i < kSoundBenchSnapshotBuses; i += 2)
            definition->mLevels[Symbol(("bus" + std::to_string(i)).c_str())] = -3.0f * static_cast<float>(s + 1);
        definition->mFadeTime = kSoundBenchFadeSeconds;
        audio.mSnapshotMix.StartSnapshot(definition, 1.0f);
    }
    int64_t pass = 0;
    for (auto _ : state)
    {
        // Each pass changes one snapshot's intensity, so the mix runs every time.
        audio.mSnapshotMix.SetSnapshotIntensity(static_cast<int32_t>(pass % kSoundBenchSnapshots),
                                                0.5f + 0.5f * static_cast<float>(pass & 1));
        ++pass;
        audio.mWakeEvent.Set();
        SoundSystemInternal::AudioThread::ProcessMessages(audio);
    }
    SoundSystemInternal::AudioThread::DestroyBuses(audio);
    studio->release();
}
BENCHMARK(BM_AudioBusPass_Engine);

// The snapshot side of the hand-written passes: the same four snapshots over the buses, one
// intensity changed per pass, and per bus the lowest level (and the snapshot it comes from).
struct HandSnapshotMix
{
    float levels[kSoundBenchSnapshots][kSoundBenchBuses] = {};
    float intensity[kSoundBenchSnapshots] = {1.0f, 1.0f, 1.0f, 1.0f};
    int64_t pass = 0;

    HandSnapshotMix()
    {
        for (int s = 0; s < kSoundBenchSnapshots; ++s)
            for (int i = s; i < kSoundBenchSnapshotBuses; i += 2)
                levels[s][i] = -3.0f * static_cast<float>(s + 1);
    }
    // The snapshot whose level wins the bus (the earlier one on a tie), -1 when none names it.
    int Winner(int bus) const
    {
        int winner = -1;
        for (int s = 0; s < kSoundBenchSnapshots; ++s)
            if (levels[s][bus] != 0.0f &&
                (winner < 0 || levels[s][bus] * intensity[s] < levels[winner][bus] * intensity[winner]))
                winner = s;
        return winner;
    }
    void NextPass()
    {
        intensity[pass % kSoundBenchSnapshots] = 0.5f + 0.5f * static_cast<float>(pass & 1);
        ++pass;
    }
    float Lowest(int bus) const
    {
        float lowest = 0.0f;
        for (int s = 0; s < kSoundBenchSnapshots; ++s)
            lowest = std::min(lowest, levels[s][bus] * intensity[s]);
        return lowest;
    }
};

void BM_AudioBusPass_HandLoop(benchmark::State& state)
{
    struct HandBus
    {
        float level = 0.0f;
        float target = 0.0f;
        float rate = 0.0f;
        float volume = 1.0f;
    };
    std::vector<HandBus> buses(kSoundBenchBuses);
    HandSnapshotMix mix;
    for (auto _ : state)
    {
        mix.NextPass();
        for (int i = 0; i < kSoundBenchBuses; ++i)
        {
            HandBus& bus = buses[static_cast<size_t>(i)];
            bus.target = mix.Lowest(i);
            bus.rate = std::fabs(bus.target - bus.level);
            bus.level += (bus.target - bus.level) * 0.01f;
            bus.volume = std::pow(10.0f, bus.level / 20.0f);
        }
        benchmark::DoNotOptimize(buses.data());
    }
}
BENCHMARK(BM_AudioBusPass_HandLoop);

// The floor of the pass: the snapshot mix of the hand loop, one clock read, and per fading bus the
// engine's fade (the level moved at its rate over the time since the last pass, toward the level of
// the snapshot that won the bus, set again only when another snapshot wins it) with the one
// low-level volume call that the pass must make, on channel groups of the FMOD stand-in (which locks
// and looks the group up per call, as the vendor library does behind its handles). It leaves out
// the pass's messages, channels, reverb ramp and the bus map.
void BM_AudioBusPass_FmodFloor(benchmark::State& state)
{
    FMOD::Studio::System* studio = nullptr;
    FMOD::Studio::System::create(&studio);
    FMOD::System* lowLevel = nullptr;
    studio->getLowLevelSystem(&lowLevel);
    studio->initialize(32, 0, 0, nullptr);
    std::vector<FMOD::ChannelGroup*> groups(kSoundBenchBuses, nullptr);
    for (int i = 0; i < kSoundBenchBuses; ++i)
        lowLevel->createChannelGroup(("bus" + std::to_string(i)).c_str(), &groups[static_cast<size_t>(i)]);
    HandSnapshotMix mix;
    float level[kSoundBenchBuses] = {};
    float target[kSoundBenchBuses] = {};
    float rate[kSoundBenchBuses] = {};
    int applied[kSoundBenchBuses];
    std::fill(applied, applied + kSoundBenchBuses, -1);
    const double secondsPerCycle = GetSecondsPerCycle();
    uint64_t last = GetPerformanceCounter();
    for (auto _ : state)
    {
        mix.NextPass();
        const uint64_t now = GetPerformanceCounter();
        const float elapsed = static_cast<float>(static_cast<double>(now - last) * secondsPerCycle);
        last = now;
        for (int i = 0; i < kSoundBenchBuses; ++i)
        {
            const int winner = mix.Winner(i);
            if (winner != applied[i])
            {
                applied[i] = winner;
                target[i] = mix.Lowest(i);
                rate[i] = std::fabs(target[i] - level[i]) / kSoundBenchFadeSeconds;
            }
            if (rate[i] == 0.0f)
                continue;
            const float step = elapsed * rate[i];
            if (std::fabs(target[i] - level[i]) <= step)
            {
                level[i] = target[i];
                rate[i] = 0.0f;
            }
            else
                level[i] += target[i] > level[i] ? step : -step;
            groups[static_cast<size_t>(i)]->setVolume(std::pow(10.0f, level[i] / 20.0f));
        }
        benchmark::DoNotOptimize(level);
    }
    for (FMOD::ChannelGroup* group : groups)
        group->release();
    studio->release();
}
BENCHMARK(BM_AudioBusPass_FmodFloor);
// bench goal: AudioBusPass FmodFloor <= 1.5 (floor)

} // namespace
