// The main thread's sound frame (SoundSystem's Update) over 256 playing low-level channels, each
// with five chore tracks (volume, voice volume, pan, pitch, low-pass) following one parent chore:
// - steady: no track moves, so the frame sends nothing but its Heartbeat; beside a hand loop that
//   evaluates the same tracks, compares the four values they make with last frame's and posts the
//   Heartbeat;
// - changing: every track moves every frame, so the frame sends three parameter messages per channel
//   (volume, pan, pitch: without a sound property naming a frequency the low-pass cutoff stays open
//   whatever its track says); beside a hand loop that evaluates the same tracks and encodes the
//   same messages.
// No audio thread runs: each frame's batch is taken off the queue unread, as a pass would take it.

#include "core/diag/EngineClock.h"
#include "core/object/Ptr.h"
#include "playback/PlaybackController.h"
#include "sound/MessageQueue.h"
#include "sound/SoundChannelMessages.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundData.h"
#include "sound/SoundStartUp.h"
#include "sound/SoundSystemImplementation.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kUpdateBenchChannels = 256;
constexpr int32_t kUpdateBenchWarmFrames = 3;
constexpr int32_t kUpdateBenchChangingMessages = 3;

// What the tracks sample: a value that moves with the phase the benchmark sets.
float gUpdateBenchPhase = 0.0f;

// The engine clock stands still while the frames run, so that no channel's predicted time drifts
// from its controller's (which the benchmark does not move) and asks for a resynchronisation.
uint64_t UpdateBenchClock()
{
    return 1000000;
}

class UpdateBenchValue final : public SoundTrackValue
{
public:
    UpdateBenchValue(float base, float slope) : mBase(base), mSlope(slope) {}
    bool IsEmpty() const override { return false; }
    int32_t GetKeyCount() const override { return 2; }
    SoundTrackSample Sample(float) const override
    {
        return SoundTrackSample{mBase + mSlope * gUpdateBenchPhase, 0.0f, 1.0f};
    }

private:
    float mBase;
    float mSlope;
};

// The five tracks of the benchmark, in the playback's track order.
constexpr std::array<ChannelPlayback::Track, 5> kUpdateBenchTracks = {
    ChannelPlayback::eTrack_Volume, ChannelPlayback::eTrack_LangResVolume, ChannelPlayback::eTrack_Pan,
    ChannelPlayback::eTrack_Pitch, ChannelPlayback::eTrack_LowPassCutoff};

// 256 playbacks of one sound, each with its own controller and the five tracks, under one parent.
struct UpdateBenchScene
{
    UpdateBenchScene()
    {
        StartUpToSound();
        SetEngineClockSource(&UpdateBenchClock, 1000000);
        mhSound = Handle<SoundData>::HandleFromName(Symbol("sound_update_bench.wav"));
        if (mhSound.GetHandleObjectInfo()->GetObject() == nullptr)
            mhSound.GetHandleObjectInfo()->SetObject(new SoundData);
        mpParent = PlaybackController::New();
        mpParent->mFlags.Set(PlaybackController::eController_Playing);
        for (int32_t i = 0; i < kUpdateBenchChannels; ++i)
        {
            Ptr<ChannelPlayback> playback(new ChannelPlayback);
            playback->mReference = SoundReference::FromHandle(mhSound);
            playback->mpController = PlaybackController::New();
            playback->mpController->mFlags.Set(PlaybackController::eController_Playing);
            playback->mpParentController = mpParent;
            const float spread = static_cast<float>(i) / kUpdateBenchChannels;
            for (ChannelPlayback::Track track : kUpdateBenchTracks)
                playback->mTracks[track].mpMainValue = std::make_shared<UpdateBenchValue>(0.5f + spread * 0.25f, 0.01f);
            mPlaybacks.push_back(playback);
        }
    }
    ~UpdateBenchScene()
    {
        mPlaybacks.clear();
        mpParent = nullptr;
        PlaybackController::FlushDeleted();
        SetEngineClockSource(nullptr, 0);
    }

    Handle<SoundData> mhSound;
    Ptr<PlaybackController> mpParent;
    std::vector<Ptr<ChannelPlayback>> mPlaybacks;
};

// The batch of a frame, taken as the audio thread would take it; answers its message count.
int32_t TakeUpdateBenchBatch(SoundSystem::Implementation& impl)
{
    const MessageBuffer* batch = impl.mAudioThread.mCommandQueue.TakePublished();
    int32_t messages = 0;
    Symbol id;
    const uint8_t* cursor = nullptr;
    while (batch != nullptr && batch->Next(id, cursor))
        ++messages;
    return messages;
}

// One engine frame, apart so that instruction counts (callgrind) can be read per frame.
[[gnu::noinline]] int32_t UpdateBenchEngineFrame(SoundSystem::Implementation& impl)
{
    impl.Update();
    return TakeUpdateBenchBatch(impl);
}

void RunUpdateBenchEngine(benchmark::State& state, bool changing)
{
    UpdateBenchScene scene;
    auto impl = std::make_unique<SoundSystem::Implementation>();
    for (const Ptr<ChannelPlayback>& playback : scene.mPlaybacks)
        impl->CreateChannelForPlayback(playback.Get());
    gUpdateBenchPhase = 0.0f;
    for (int32_t i = 0; i < kUpdateBenchWarmFrames; ++i)
        UpdateBenchEngineFrame(*impl);
    const int32_t expected = changing ? 1 + kUpdateBenchChangingMessages * kUpdateBenchChannels : 1;
    int64_t messages = 0;
    for (auto _ : state)
    {
        if (changing)
            gUpdateBenchPhase += 1.0f;
        const int32_t sent = UpdateBenchEngineFrame(*impl);
        messages += sent;
        if (sent != expected)
        {
            state.SkipWithError("the frame did not send the messages the benchmark expects");
            break;
        }
    }
    state.counters["messages"] = benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kAvgIterations);
    impl.reset();
}

// The hand loop's record of a channel: the four values it sends, as last sent.
struct UpdateBenchLast
{
    float volume = -1.0f;
    float pan = -1.0f;
    float pitch = -1.0f;
    float lowPass = -1.0f;
};

constexpr float kUpdateBenchOpenLowPass = 22000.0f;

// One hand-made frame: the same tracks evaluated into the same four values, compared with last
// frame's, each change encoded as the engine's parameter message, and the Heartbeat.
[[gnu::noinline]] int32_t UpdateBenchHandFrame(const UpdateBenchScene& scene, std::vector<UpdateBenchLast>& last,
                                               MessageQueue& queue)
{
    static const Symbol kHeartbeat("Heartbeat");
    static const Symbol kParameter("ChangeChannelParameter");
    MessageBuffer& buffer = *queue.GetWriteBuffer();
    buffer.PostEmpty(kHeartbeat);
    const PlaybackController* parent = scene.mpParent.Get();
    for (size_t i = 0; i < scene.mPlaybacks.size(); ++i)
    {
        const ChannelPlayback& playback = *scene.mPlaybacks[i];
        const float values[4] = {
            playback.mTracks[ChannelPlayback::eTrack_Volume].Evaluate(parent, 1.0f) *
                playback.mTracks[ChannelPlayback::eTrack_LangResVolume].Evaluate(parent, 1.0f),
            playback.mTracks[ChannelPlayback::eTrack_Pan].Evaluate(parent, 0.0f),
            playback.mTracks[ChannelPlayback::eTrack_Pitch].Evaluate(parent, 1.0f),
            (1.0f - playback.mTracks[ChannelPlayback::eTrack_LowPassCutoff].Evaluate(parent, 1.0f)) *
                    (kUpdateBenchOpenLowPass - kUpdateBenchOpenLowPass) +
                kUpdateBenchOpenLowPass};
        float* kept[4] = {&last[i].volume, &last[i].pan, &last[i].pitch, &last[i].lowPass};
        const int32_t parameters[4] = {eChannelParameter_Volume, eChannelParameter_Pan, eChannelParameter_Pitch,
                                       eChannelParameter_LowPassCutoff};
        for (int32_t p = 0; p < 4; ++p)
        {
            if (*kept[p] == values[p])
                continue;
            *kept[p] = values[p];
            uint8_t payload[12];
            const int32_t id = static_cast<int32_t>(i);
            std::memcpy(payload, &id, 4);
            std::memcpy(payload + 4, &parameters[p], 4);
            std::memcpy(payload + 8, &values[p], 4);
            buffer.Post(kParameter, payload, sizeof(payload));
        }
    }
    queue.Flush();
    const MessageBuffer* batch = queue.TakePublished();
    int32_t messages = 0;
    Symbol id;
    const uint8_t* cursor = nullptr;
    while (batch != nullptr && batch->Next(id, cursor))
        ++messages;
    return messages;
}

void RunUpdateBenchHand(benchmark::State& state, bool changing)
{
    UpdateBenchScene scene;
    MessageQueue queue(SoundSystemInternal::AudioThread::kCommandQueueCapacity, true);
    std::vector<UpdateBenchLast> last(scene.mPlaybacks.size());
    gUpdateBenchPhase = 0.0f;
    UpdateBenchHandFrame(scene, last, queue);
    const int32_t expected = changing ? 1 + kUpdateBenchChangingMessages * kUpdateBenchChannels : 1;
    int64_t messages = 0;
    for (auto _ : state)
    {
        if (changing)
            gUpdateBenchPhase += 1.0f;
        const int32_t sent = UpdateBenchHandFrame(scene, last, queue);
        messages += sent;
        if (sent != expected)
        {
            state.SkipWithError("the hand loop did not send the messages the benchmark expects");
            break;
        }
    }
    state.counters["messages"] = benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kAvgIterations);
}

void BM_SoundUpdateSteady_Engine(benchmark::State& state)
{
    RunUpdateBenchEngine(state, false);
}
BENCHMARK(BM_SoundUpdateSteady_Engine);

void BM_SoundUpdateSteady_HandLoop(benchmark::State& state)
{
    RunUpdateBenchHand(state, false);
}
BENCHMARK(BM_SoundUpdateSteady_HandLoop);

void BM_SoundUpdateChanging_Engine(benchmark::State& state)
{
    RunUpdateBenchEngine(state, true);
}
BENCHMARK(BM_SoundUpdateChanging_Engine);

void BM_SoundUpdateChanging_HandLoop(benchmark::State& state)
{
    RunUpdateBenchHand(state, true);
}
BENCHMARK(BM_SoundUpdateChanging_HandLoop);

} // namespace
