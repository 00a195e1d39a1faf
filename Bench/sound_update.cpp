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
// Floor (StateHandLoop, both cases): the hand loops above compare only the four values the tracks
// make; the frame also keeps the rest of a channel's state (the controller's sound volume and
// contribution, pause through the root controller, the sound's presence, the snapshot intensity,
// the time tolerance and time sync against the clock, the pitch track's blend, both filters'
// switches and cut-offs, the bus, looping, pausing). This loop keeps that same state by hand, inline
// and without the frame's bookkeeping, and sends the same messages.

#include "core/diag/EngineClock.h"
#include "core/object/Ptr.h"
#include "playback/PlaybackController.h"
#include "sound/MessageQueue.h"
#include "sound/SoundChannelMessages.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundChannelState.h"
#include "sound/SoundChannelUpdate.h"
#include "sound/SoundData.h"
#include "sound/SoundStartUp.h"
#include "sound/SoundSystemImplementation.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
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

// The state a channel keeps from frame to frame, as the floor loop keeps it.
struct UpdateBenchKept
{
    float volume = -1.0f;
    float snapshotIntensity = -1.0f;
    float tolerance = 0.0f;
    float pitchTrack = 1.0f;
    float pitch = -1.0f;
    float pan = -1.0f;
    float lowPass = -1.0f;
    float highPass = -1.0f;
    float time = 0.0f;
    float predicted = 0.0f;
    uint64_t lastSync = 0;
    bool paused = true;
    bool looped = true;
    bool lowPassOn = true;
    bool highPassOn = true;
    bool stop = false;
    Symbol bus;
};

// Keeps a float as the frame does: changed only beyond the epsilon; answers whether it changed.
inline bool UpdateBenchKeep(float& field, float value)
{
    if (field >= value - SoundSystemInternal::MainThread::ChannelState::kEpsilon &&
        field <= value + SoundSystemInternal::MainThread::ChannelState::kEpsilon)
        return false;
    field = value;
    return true;
}

[[gnu::noinline]] int32_t UpdateBenchStateFrame(const UpdateBenchScene& scene, std::vector<UpdateBenchKept>& kept,
                                                MessageQueue& queue)
{
    static const Symbol kHeartbeat("Heartbeat");
    static const Symbol kParameter("ChangeChannelParameter");
    static const Symbol kSfx("sfx");
    constexpr float kEpsilon = SoundSystemInternal::MainThread::ChannelState::kEpsilon;
    MessageBuffer& buffer = *queue.GetWriteBuffer();
    buffer.PostEmpty(kHeartbeat);
    auto post = [&](int32_t id, int32_t parameter, float value) {
        uint8_t payload[12];
        std::memcpy(payload, &id, 4);
        std::memcpy(payload + 4, &parameter, 4);
        std::memcpy(payload + 8, &value, 4);
        buffer.Post(kParameter, payload, sizeof(payload));
    };
    const double secondsPerCycle = GetSecondsPerCycle();
    for (size_t i = 0; i < scene.mPlaybacks.size(); ++i)
    {
        ChannelPlayback& playback = *scene.mPlaybacks[i];
        UpdateBenchKept& last = kept[i];
        PlaybackController* controller = playback.mpController.Get();
        if (controller == nullptr || playback.mReference.mhSound.GetObject() == nullptr)
        {
            last.stop = true;
            continue;
        }
        const PlaybackController* parent = playback.mpParentController.Get();
        const bool paused = controller->GetRoot()->IsPaused();
        const float timeScale = controller->SceneFactor();
        const float unscaled = controller->mEffectiveSoundVolume * controller->mEffectiveContribution *
                               playback.mTracks[ChannelPlayback::eTrack_Volume].Evaluate(parent, 1.0f) *
                               playback.mTracks[ChannelPlayback::eTrack_LangResVolume].Evaluate(parent, 1.0f) *
                               playback.mVolume;
        const int32_t id = static_cast<int32_t>(i);
        if (UpdateBenchKeep(last.volume, unscaled >= kAudibleVolume ? unscaled : 0.0f))
            post(id, eChannelParameter_Volume, last.volume);
        UpdateBenchKeep(last.snapshotIntensity, unscaled);
        const float tolerance = timeScale >= 0.9f && timeScale < 1.0f ? 0.625f / timeScale : 0.5f;
        if (tolerance > last.tolerance && tolerance - last.tolerance > kEpsilon)
            last.tolerance = tolerance;

        const ParameterTrack& pitchTrack = playback.mTracks[ChannelPlayback::eTrack_Pitch];
        const SoundTrackSample sample = pitchTrack.mpMainValue->Sample(parent->mEffectiveTime);
        last.pitchTrack += (sample.mValue - last.pitchTrack) * sample.mContribution + sample.mAdditive;
        if (UpdateBenchKeep(last.pitch, playback.mPitchBase * last.pitchTrack * pitchTrack.Evaluate(nullptr, 1.0f)))
            post(id, eChannelParameter_Pitch, last.pitch);
        if (UpdateBenchKeep(last.pan, playback.mTracks[ChannelPlayback::eTrack_Pan].Evaluate(parent, 0.0f)))
            post(id, eChannelParameter_Pan, last.pan);
        last.lowPassOn = false;
        last.highPassOn = false;
        const float lowPassAmount = playback.mTracks[ChannelPlayback::eTrack_LowPassCutoff].Evaluate(parent, 1.0f);
        UpdateBenchKeep(last.lowPass, (1.0f - lowPassAmount) * (kUpdateBenchOpenLowPass - kUpdateBenchOpenLowPass) +
                                          kUpdateBenchOpenLowPass);
        UpdateBenchKeep(last.highPass,
                        playback.mTracks[ChannelPlayback::eTrack_HighPassCutoff].Evaluate(parent, 1.0f) * 0.0f);
        last.bus = kSfx;
        last.looped = controller->mFlags.Test(PlaybackController::eController_Looping);

        const uint64_t now = GetPerformanceCounter();
        if (now > last.lastSync)
            last.predicted += static_cast<float>(static_cast<double>(now - last.lastSync) * secondsPerCycle);
        const float time = controller->mEffectiveTime;
        if (std::fabs(last.predicted - time) < last.tolerance)
            last.time = time;
        last.predicted = time;
        last.lastSync = now;
        last.paused = paused || timeScale < 0.01f;
        last.stop = !controller->IsPlaying();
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

void RunUpdateBenchState(benchmark::State& state, bool changing)
{
    UpdateBenchScene scene;
    MessageQueue queue(SoundSystemInternal::AudioThread::kCommandQueueCapacity, true);
    std::vector<UpdateBenchKept> kept(scene.mPlaybacks.size());
    gUpdateBenchPhase = 0.0f;
    for (int32_t i = 0; i < kUpdateBenchWarmFrames; ++i)
        UpdateBenchStateFrame(scene, kept, queue);
    const int32_t expected = changing ? 1 + kUpdateBenchChangingMessages * kUpdateBenchChannels : 1;
    int64_t messages = 0;
    for (auto _ : state)
    {
        if (changing)
            gUpdateBenchPhase += 1.0f;
        const int32_t sent = UpdateBenchStateFrame(scene, kept, queue);
        messages += sent;
        if (sent != expected)
        {
            state.SkipWithError("the floor loop did not send the messages the benchmark expects");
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

void BM_SoundUpdateSteady_StateHandLoop(benchmark::State& state)
{
    RunUpdateBenchState(state, false);
}
BENCHMARK(BM_SoundUpdateSteady_StateHandLoop);

void BM_SoundUpdateChanging_StateHandLoop(benchmark::State& state)
{
    RunUpdateBenchState(state, true);
}
BENCHMARK(BM_SoundUpdateChanging_StateHandLoop);

} // namespace
