// The audio thread's low-level channels, driven as the main thread drives them: play messages,
// passes of the audio thread, parameter, pause, bus and stop messages, read back from the FMOD
// stand-in's channel and heard in its master mix; the life cycle's replies and fades.

#include "AudioThreadTestSupport.h"

#include "fmod/FmodChannel.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodMixer.h"
#include "sound/AudioChannel.h"
#include "sound/AudioChannelMap.h"
#include "sound/AudioLowLevelChannel.h"
#include "sound/AudioSnapshotMix.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace SoundSystemInternal::AudioThread;

namespace
{
constexpr int32_t kToneRate = 44100;

void TonePut16(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void TonePut32(std::string& out, uint32_t v)
{
    TonePut16(out, v & 0xFFFF);
    TonePut16(out, v >> 16);
}

// A mono 16-bit RIFF WAVE of `seconds` of a 440 Hz sine at amplitude 0.5; with `loopEnd` > 0 a
// "smpl" loop over [loopStart, loopEnd] (frames, inclusive) and a "cue " point at `cue`.
std::string ToneWave(double seconds, uint32_t loopStart = 0, uint32_t loopEnd = 0, uint32_t cue = 0)
{
    const auto frames = static_cast<uint32_t>(seconds * kToneRate);
    std::string data;
    for (uint32_t i = 0; i < frames; ++i)
        TonePut16(data, static_cast<uint16_t>(static_cast<int16_t>(
                            std::lround(0.5 * 32767.0 * std::sin(2.0 * M_PI * 440.0 * i / kToneRate)))));
    std::string body = "WAVEfmt ";
    TonePut32(body, 16);
    TonePut16(body, 1);
    TonePut16(body, 1);
    TonePut32(body, kToneRate);
    TonePut32(body, kToneRate * 2);
    TonePut16(body, 2);
    TonePut16(body, 16);
    body += "data";
    TonePut32(body, static_cast<uint32_t>(data.size()));
    body += data;
    if (loopEnd > 0)
    {
        body += "cue ";
        TonePut32(body, 28);
        for (uint32_t v : {1u, 1u, 0u})
            TonePut32(body, v);
        body += "data";
        for (uint32_t v : {0u, 0u, cue})
            TonePut32(body, v);
        body += "smpl";
        TonePut32(body, 60);
        for (uint32_t v :
             {0u, 0u, 1000000000u / kToneRate, 60u, 0u, 0u, 0u, 1u, 0u, 0u, 0u, loopStart, loopEnd, 0u, 0u})
            TonePut32(body, v);
    }
    std::string file = "RIFF";
    TonePut32(file, static_cast<uint32_t>(body.size()));
    return file + body;
}

std::vector<float> ToneSide(const std::vector<float>& stereo, int side, size_t count = SIZE_MAX)
{
    std::vector<float> out;
    for (size_t i = 0; i < stereo.size() / 2 && out.size() < count; ++i)
        out.push_back(stereo[i * 2 + static_cast<size_t>(side)]);
    return out;
}

double ToneRms(const std::vector<float>& mono)
{
    double sum = 0.0;
    for (float v : mono)
        sum += static_cast<double>(v) * v;
    return mono.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(mono.size()));
}

double ToneFrequency(const std::vector<float>& mono, int32_t rate)
{
    std::vector<double> crossings;
    for (size_t i = 1; i < mono.size(); ++i)
        if (mono[i - 1] < 0.0f && mono[i] >= 0.0f)
            crossings.push_back(static_cast<double>(i - 1) + mono[i - 1] / (mono[i - 1] - mono[i]));
    if (crossings.size() < 2)
        return 0.0;
    return static_cast<double>(crossings.size() - 1) * rate / (crossings.back() - crossings.front());
}

size_t ToneAudibleFrames(const std::vector<float>& stereo)
{
    size_t last = 0;
    for (size_t i = 0; i < stereo.size() / 2; ++i)
        if (stereo[i * 2] != 0.0f || stereo[i * 2 + 1] != 0.0f)
            last = i + 1;
    return last;
}

struct ChannelReply
{
    int32_t id;
    uint8_t flag;
    friend bool operator==(const ChannelReply&, const ChannelReply&) = default;
};

void PrintTo(const ChannelReply& reply, std::ostream* out)
{
    *out << "{" << reply.id << ", " << int(reply.flag) << "}";
}

struct ChannelReplies
{
    std::vector<ChannelReply> played;
    std::vector<ChannelReply> stopped;
};

ChannelReply ReadChannelReply(const uint8_t* payload)
{
    ChannelReply reply{};
    std::memcpy(&reply.id, payload, 4);
    reply.flag = payload[4];
    return reply;
}

void RecordChannelPlayed(void* owner, const uint8_t* payload)
{
    static_cast<ChannelReplies*>(owner)->played.push_back(ReadChannelReply(payload));
}

void RecordChannelStopped(void* owner, const uint8_t* payload)
{
    static_cast<ChannelReplies*>(owner)->stopped.push_back(ReadChannelReply(payload));
}

constexpr MessageHandlerRow kChannelReplyRows[] = {{"ChannelPlayed", &RecordChannelPlayed},
                                                   {"ChannelStopped", &RecordChannelStopped}};

struct ChannelParameterPayload
{
    int32_t id;
    int32_t parameter;
    float value;
};

class LowLevelChannels : public SteppedAudioThread
{
protected:
    void SetUp() override
    {
        SteppedAudioThread::SetUp();
        mFolder = std::make_unique<TempFolder>("low_level_channel_test");
        std::ofstream(mFolder->mPath / "tone.wav", std::ios::binary) << ToneWave(1.0);
        // Loops over 0.1 to 0.5 s, with a sync point at 0.3 s.
        std::ofstream(mFolder->mPath / "tail.wav", std::ios::binary)
            << ToneWave(1.0, kToneRate / 10, kToneRate / 2 - 1, kToneRate * 3 / 10);
        // Loops whole, with a sync point.
        std::ofstream(mFolder->mPath / "whole.wav", std::ios::binary)
            << ToneWave(1.0, 0, kToneRate - 1, kToneRate * 3 / 10);
        mLocation = std::make_unique<TestFolderLocation>(mFolder->mPath, "<LowLevelChannelTest>");
        mChannelReplyHandlers.Register(&mChannelReplies, kChannelReplyRows);
        ASSERT_TRUE(Begin());
        ASSERT_EQ(mState.mpLowLevel->getSoftwareFormat(&mRate, nullptr, nullptr), FMOD_OK);
    }
    void TearDown() override
    {
        SteppedAudioThread::TearDown();
        mLocation.reset();
    }

    // A pass of message handling and channel updates, without the Studio update whose headless
    // output would render by wall-clock time: here only the test's renders move positions.
    void Pass()
    {
        // Everything posted since the last pass goes in one buffer, as a frame's messages do.
        ASSERT_TRUE(mState.mCommandQueue.Flush());
        mState.mWakeEvent.Set();
        ProcessMessages(mState);
        mReplyQueue.Dispatch(mChannelReplyHandlers);
    }

    void Post(const char* message, const void* payload, uint64_t size)
    {
        ASSERT_TRUE(mState.mCommandQueue.GetWriteBuffer()->Post(Symbol(message), payload, size));
    }

    void Play(int32_t id, const char* sound, const ChannelParameters& parameters)
    {
        uint8_t payload[32 + kChannelParametersSize] = {};
        std::memcpy(payload, &id, 4);
        const uint64_t name = Symbol(sound).GetCRC();
        const uint64_t location = Symbol("<LowLevelChannelTest>").GetCRC();
        std::memcpy(payload + 8, &name, 8);
        std::memcpy(payload + 16, &location, 8);
        std::memcpy(payload + 32, &parameters, kChannelParametersSize);
        Post("PlaySoundData", payload, sizeof(payload));
    }

    void ChangeParameter(int32_t id, int32_t parameter, float value)
    {
        const ChannelParameterPayload payload{id, parameter, value};
        Post("ChangeChannelParameter", &payload, sizeof(payload));
    }

    void IdAndByte(const char* message, int32_t id, uint8_t value)
    {
        uint8_t payload[8] = {};
        std::memcpy(payload, &id, 4);
        payload[4] = value;
        Post(message, payload, sizeof(payload));
    }

    // "ChannelTimelinePosition" answered by one pass (without the Studio update, as Pass).
    float TimelinePosition(int32_t id)
    {
        float result = -1.0f;
        ReplySlot slot{&result};
        uint8_t payload[12] = {};
        const ReplySlot* address = &slot;
        std::memcpy(payload, &address, 8);
        std::memcpy(payload + 8, &id, 4);
        mState.mImmediateQueue.GetWriteBuffer()->Post(Symbol("ChannelTimelinePosition"), payload, sizeof(payload));
        EXPECT_TRUE(mState.mImmediateQueue.Flush());
        Pass();
        EXPECT_EQ(slot.load(), nullptr) << "the handler did not answer";
        return result;
    }

    LowLevelChannel* ChannelOf(int32_t id)
    {
        Channel* channel = FindChannel(mState, id);
        return channel != nullptr ? channel->AsLowLevel() : nullptr;
    }

    // Passes until the channel plays (its sound opens on FMOD's loader thread; bounded).
    LowLevelChannel* PassUntilPlaying(int32_t id)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            Pass();
            LowLevelChannel* channel = ChannelOf(id);
            if (channel == nullptr || channel->GetState() == ChannelLifeState::Playing)
                return channel;
            std::this_thread::yield();
        }
        return nullptr;
    }

    // Passes until the channel is gone from the map (bounded).
    void PassUntilGone(int32_t id)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (FindChannel(mState, id) != nullptr && std::chrono::steady_clock::now() < deadline)
        {
            Pass();
            std::this_thread::yield();
        }
        EXPECT_EQ(FindChannel(mState, id), nullptr);
    }

    std::vector<float> Render(uint32_t frames)
    {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(fmodstandin::RenderMasterMix(mState.mpLowLevel, out.data(), frames));
        return out;
    }

    static ChannelParameters OneShot()
    {
        ChannelParameters parameters;
        parameters.volume = 1.0f;
        parameters.pitch = 1.0f;
        return parameters;
    }

    std::unique_ptr<TempFolder> mFolder;
    std::unique_ptr<TestFolderLocation> mLocation;
    MessageHandlerTable mChannelReplyHandlers;
    ChannelReplies mChannelReplies;
    int32_t mRate = 0;
};

TEST_F(LowLevelChannels, AStartSetsModeAndLoopCountBy3DAndLooping)
{
    struct Case
    {
        uint8_t positional;
        uint8_t looped;
        FMOD_MODE mode;
        int32_t loopCount;
    };
    const Case cases[] = {{1, 1, 0x400012, -1}, {0, 0, 0x9, 0}};
    int32_t id = 1;
    for (const Case& c : cases)
    {
        ChannelParameters parameters = OneShot();
        parameters.positional = c.positional;
        parameters.looped = c.looped;
        Play(id, "tone.wav", parameters);
        LowLevelChannel* channel = PassUntilPlaying(id);
        ASSERT_NE(channel, nullptr);
        FMOD_MODE mode = 0;
        int32_t loopCount = 7;
        ASSERT_EQ(channel->GetFmodChannel()->getMode(&mode), FMOD_OK);
        ASSERT_EQ(channel->GetFmodChannel()->getLoopCount(&loopCount), FMOD_OK);
        EXPECT_EQ(mode, c.mode) << "3D " << int(c.positional) << " looped " << int(c.looped);
        EXPECT_EQ(loopCount, c.loopCount);
        ++id;
    }
}

TEST_F(LowLevelChannels, LoopingOffKeepsA3DChannel3D)
{
    ChannelParameters parameters = OneShot();
    parameters.positional = 1;
    parameters.looped = 1;
    Play(3, "tone.wav", parameters);
    LowLevelChannel* channel = PassUntilPlaying(3);
    ASSERT_NE(channel, nullptr);
    IdAndByte("SetChannelLooped", 3, 0);
    Pass();
    FMOD_MODE mode = 0;
    int32_t loopCount = 7;
    channel->GetFmodChannel()->getMode(&mode);
    channel->GetFmodChannel()->getLoopCount(&loopCount);
    EXPECT_EQ(mode, 0x400011u);
    EXPECT_EQ(loopCount, 0);
    EXPECT_FALSE(channel->IsLooped());
}

TEST_F(LowLevelChannels, ParameterMessagesReachTheFmodChannelAndItsEffects)
{
    ChannelParameters parameters = OneShot();
    parameters.positional = 1;
    Play(4, "tone.wav", parameters);
    LowLevelChannel* channel = PassUntilPlaying(4);
    ASSERT_NE(channel, nullptr);
    FMOD::Channel* fmod = channel->GetFmodChannel();

    // The effects exist only while switched on; a cut-off given before comes with them.
    EXPECT_EQ(channel->GetEffect(ChannelEffect::LowPass), nullptr);
    ChangeParameter(4, 12, 800.0f);
    for (int32_t effect : {0, 1, 2})
    {
        uint8_t payload[12] = {};
        const int32_t id = 4;
        std::memcpy(payload, &id, 4);
        std::memcpy(payload + 4, &effect, 4);
        payload[8] = 1;
        Post("ChangeChannelEffectEnabled", payload, sizeof(payload));
    }
    ChangeParameter(4, 2, 0.25f);
    ChangeParameter(4, 3, 1.5f);
    ChangeParameter(4, 6, 90.0f);
    ChangeParameter(4, 9, 0.5f);
    ChangeParameter(4, 10, 3.0f);
    ChangeParameter(4, 11, 40.0f);
    ChangeParameter(4, 13, 120.0f);
    Pass();

    float volume = 0.0f;
    float pitch = 0.0f;
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    float wet = 0.0f;
    fmod->getVolume(&volume);
    fmod->getPitch(&pitch);
    fmod->get3DMinMaxDistance(&minDistance, &maxDistance);
    fmod->getReverbProperties(0, &wet);
    EXPECT_FLOAT_EQ(volume, 0.25f);
    EXPECT_FLOAT_EQ(pitch, 1.5f);
    EXPECT_FLOAT_EQ(minDistance, 3.0f);
    EXPECT_FLOAT_EQ(maxDistance, 40.0f);
    EXPECT_FLOAT_EQ(wet, 0.5f * BusNamed<Bus>("sfx").GetReverbLevel());

    struct EffectCase
    {
        ChannelEffect effect;
        int32_t type;
        int32_t parameter;
        float value;
    };
    const EffectCase effects[] = {{ChannelEffect::LowPass, 20, 0, 800.0f},
                                  {ChannelEffect::HighPass, 26, 0, 120.0f},
                                  {ChannelEffect::Pan, 27, 2, 90.0f}};
    for (const EffectCase& c : effects)
    {
        FMOD::DSP* dsp = channel->GetEffect(c.effect);
        ASSERT_NE(dsp, nullptr) << c.type;
        int32_t type = 0;
        float value = 0.0f;
        dsp->getType(&type);
        dsp->getParameterFloat(c.parameter, &value, nullptr, 0);
        EXPECT_EQ(type, c.type);
        EXPECT_FLOAT_EQ(value, c.value) << c.type;
    }
    // Switched off, an effect's DSP is released.
    FMOD::DSP* lowPass = channel->GetEffect(ChannelEffect::LowPass);
    uint8_t off[12] = {};
    const int32_t id = 4;
    std::memcpy(off, &id, 4);
    Post("ChangeChannelEffectEnabled", off, sizeof(off));
    Pass();
    int32_t type = 0;
    EXPECT_EQ(channel->GetEffect(ChannelEffect::Pan), nullptr);
    EXPECT_NE(channel->GetEffect(ChannelEffect::LowPass), nullptr);
    EXPECT_EQ(lowPass->getType(&type), FMOD_OK);
}

TEST_F(LowLevelChannels, TheMixHearsVolumePitchPauseAndPan)
{
    std::vector<double> rms;
    std::vector<double> hz;
    std::vector<size_t> audible;
    struct Case
    {
        float volume;
        float pitch;
    };
    int32_t id = 10;
    for (Case c : {Case{1.0f, 1.0f}, Case{0.5f, 1.0f}, Case{1.0f, 2.0f}})
    {
        Play(id, "tone.wav", OneShot());
        ASSERT_NE(PassUntilPlaying(id), nullptr);
        ChangeParameter(id, 2, c.volume);
        ChangeParameter(id, 3, c.pitch);
        Pass();
        const std::vector<float> capture = Render(static_cast<uint32_t>(mRate) + 4096);
        const std::vector<float> left = ToneSide(capture, 0, static_cast<size_t>(mRate) / 4);
        rms.push_back(ToneRms(left));
        hz.push_back(ToneFrequency(left, mRate));
        audible.push_back(ToneAudibleFrames(capture));
        PassUntilGone(id);
        ++id;
    }
    EXPECT_NEAR(rms[1] / rms[0], 0.5, 0.0025);
    EXPECT_NEAR(hz[0], 440.0, 2.0);
    EXPECT_NEAR(hz[1], 440.0, 2.0);
    EXPECT_NEAR(hz[2], 880.0, 4.0);
    EXPECT_NEAR(static_cast<double>(audible[0]), static_cast<double>(mRate), 4.0);
    EXPECT_NEAR(static_cast<double>(audible[2]), static_cast<double>(mRate) / 2.0, 4.0);

    // Paused, the channel is held silent; let go, it is heard again. Panned hard left, the right
    // side is silent.
    Play(20, "tone.wav", OneShot());
    ASSERT_NE(PassUntilPlaying(20), nullptr);
    IdAndByte("PauseChannel", 20, 1);
    Pass();
    bool paused = false;
    ChannelOf(20)->GetFmodChannel()->getPaused(&paused);
    EXPECT_TRUE(paused);
    EXPECT_TRUE(ChannelOf(20)->IsPaused());
    EXPECT_EQ(ToneAudibleFrames(Render(2048)), 0u);
    IdAndByte("PauseChannel", 20, 0);
    ChangeParameter(20, 5, -1.0f);
    Pass();
    const std::vector<float> capture = Render(4096);
    EXPECT_GT(ToneRms(ToneSide(capture, 0)), 0.1);
    EXPECT_LT(ToneRms(ToneSide(capture, 1)), 1e-4);
}

TEST_F(LowLevelChannels, AStopNearTheEndOfAOneShotLetsItPlayOutOtherwiseItStopsAtOnce)
{
    struct Case
    {
        float tolerance;
        bool pauseFirst;
        bool playsOut;
    };
    // 0.2 s from the end: within a tolerance of 0.5 it plays out; within 0.1 it stops; paused it stops.
    const Case cases[] = {{0.5f, false, true}, {0.1f, false, false}, {0.5f, true, false}};
    int32_t id = 30;
    for (const Case& c : cases)
    {
        ChannelParameters parameters = OneShot();
        parameters.time = 0.8f;
        parameters.tolerance = c.tolerance;
        Play(id, "tone.wav", parameters);
        LowLevelChannel* channel = PassUntilPlaying(id);
        ASSERT_NE(channel, nullptr);
        EXPECT_NEAR(channel->GetPosition(), 0.8f, 0.002f);
        if (c.pauseFirst)
        {
            IdAndByte("PauseChannel", id, 1);
            Pass();
        }
        Post("StopChannel", &id, 4);
        Pass();
        const bool stillPlaying = channel->IsPlaying();
        EXPECT_EQ(stillPlaying, c.playsOut) << "tolerance " << c.tolerance << " paused " << c.pauseFirst;
        if (c.pauseFirst)
        {
            IdAndByte("PauseChannel", id, 0);
            Pass();
        }
        const size_t heard = ToneAudibleFrames(Render(static_cast<uint32_t>(mRate) / 2));
        if (c.playsOut)
            EXPECT_NEAR(static_cast<double>(heard), 0.2 * mRate, 0.002 * mRate);
        else
            EXPECT_EQ(heard, 0u);
        PassUntilGone(id);
        ++id;
    }
    EXPECT_EQ(mChannelReplies.stopped.size(), 3u);
}

TEST_F(LowLevelChannels, RepliesTellWhenAChannelStartedFailedAndStoppedOnce)
{
    ChannelParameters parameters = OneShot();
    parameters.reportPlayed = 1;
    parameters.looped = 1;
    // A first request finds the sound missing (at once or while it loads); the next one finds the
    // failure at its start.
    Play(42, "missing.wav", parameters);
    Pass();
    PassUntilGone(42);
    EXPECT_EQ(mChannelReplies.stopped, (std::vector<ChannelReply>{{42, 0}}));
    mChannelReplies = ChannelReplies();

    Play(40, "tone.wav", parameters);
    Play(41, "missing.wav", parameters);
    // An untracked channel's start is reported under its negative id; its stop is not.
    Play(-1, "tone.wav", parameters);
    Pass();
    PassUntilGone(41);
    ASSERT_NE(PassUntilPlaying(40), nullptr);
    std::sort(mChannelReplies.played.begin(), mChannelReplies.played.end(),
              [](const ChannelReply& a, const ChannelReply& b) { return a.id < b.id; });
    EXPECT_EQ(mChannelReplies.played, (std::vector<ChannelReply>{{-1, 1}, {40, 1}, {41, 0}}));
    EXPECT_EQ(mChannelReplies.stopped, (std::vector<ChannelReply>{{41, 0}}));
    const int32_t id = 40;
    Post("StopChannel", &id, 4);
    Post("StopChannel", &id, 4);
    PassUntilGone(40);
    for (int i = 0; i < 3; ++i)
        Pass();
    Post("StopChannel", &id, 4);
    Pass();
    EXPECT_EQ(mChannelReplies.stopped, (std::vector<ChannelReply>{{41, 0}, {40, 0}}));
    EXPECT_EQ(mState.mChannels.size(), 1u);
    EXPECT_EQ(mState.mChannelIds.size(), 0u);
}

TEST_F(LowLevelChannels, ATimeBeyondTheSoundStopsWithoutStarting)
{
    ChannelParameters parameters = OneShot();
    parameters.reportPlayed = 1;
    parameters.time = 5.0f;
    Play(50, "tone.wav", parameters);
    Pass();
    ASSERT_NE(FindChannel(mState, 50), nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool started = false;
    while (FindChannel(mState, 50) != nullptr && std::chrono::steady_clock::now() < deadline)
    {
        Pass();
        if (LowLevelChannel* channel = ChannelOf(50))
            started = started || channel->GetFmodChannel() != nullptr;
    }
    EXPECT_FALSE(started);
    EXPECT_TRUE(mChannelReplies.played.empty());
    EXPECT_EQ(mChannelReplies.stopped, (std::vector<ChannelReply>{{50, 0}}));
}

TEST_F(LowLevelChannels, ABusChosenBeforeTheStartIsTheBusItPlaysOn)
{
    Play(60, "tone.wav", OneShot());
    uint8_t payload[16] = {};
    const int32_t id = 60;
    const uint64_t bus = Symbol("music").GetCRC();
    std::memcpy(payload, &id, 4);
    std::memcpy(payload + 8, &bus, 8);
    Post("ChangeChannelBus", payload, sizeof(payload));
    LowLevelChannel* channel = PassUntilPlaying(60);
    ASSERT_NE(channel, nullptr);
    FMOD::ChannelGroup* group = nullptr;
    channel->GetFmodChannel()->getChannelGroup(&group);
    EXPECT_EQ(group, BusNamed<Bus>("music").GetChannelGroup());
    EXPECT_EQ(channel->GetCurrentBus(), Symbol("music"));

    // An unknown bus plays on sfx.
    const uint64_t unknown = Symbol("nowhere").GetCRC();
    std::memcpy(payload + 8, &unknown, 8);
    Post("ChangeChannelBus", payload, sizeof(payload));
    Pass();
    channel->GetFmodChannel()->getChannelGroup(&group);
    EXPECT_EQ(group, BusNamed<Bus>("sfx").GetChannelGroup());
}

TEST_F(LowLevelChannels, FadesScaleTheVolumeInDecibelsAsTheyRun)
{
    ChannelParameters parameters = OneShot();
    parameters.volume = 0.8f;
    Play(70, "tone.wav", parameters);
    LowLevelChannel* channel = PassUntilPlaying(70);
    ASSERT_NE(channel, nullptr);
    const float halfDb = 20.0f * std::log10(0.5f);
    const int32_t fade = channel->SetFade(12345, halfDb, 1.0f);
    EXPECT_NE(fade, 12345);
    EXPECT_EQ(channel->SetFade(fade, halfDb, 1.0f), fade);
    float volume = 0.0f;
    const float expected[] = {0.8f * std::sqrt(0.5f), 0.4f, 0.4f};
    for (float want : expected)
    {
        AdvanceAudioTestClock(0.5);
        Pass();
        channel->GetFmodChannel()->getVolume(&volume);
        EXPECT_NEAR(volume, want, 1e-4f);
    }
    EXPECT_FLOAT_EQ(channel->GetParameters().volume, 0.8f);
    // A one-shot counts its time while it plays unpaused.
    EXPECT_NEAR(channel->GetParameters().time, 1.5f, 1e-3f);
}

TEST_F(LowLevelChannels, ATemporaryShutdownSuspendsAChannelAndTheRestartPlaysItFromItsTime)
{
    ChannelParameters parameters = OneShot();
    parameters.looped = 1;
    parameters.tolerance = 0.05f;
    Play(80, "tone.wav", parameters);
    LowLevelChannel* channel = PassUntilPlaying(80);
    ASSERT_NE(channel, nullptr);
    Render(static_cast<uint32_t>(mRate) / 2);
    EXPECT_TRUE(AskAndPass<bool>("ShutdownTemporarily", nullptr, 0, false));
    EXPECT_EQ(channel->GetState(), ChannelLifeState::Suspended);
    EXPECT_NEAR(channel->GetParameters().time, 0.5f, 0.002f);
    EXPECT_EQ(channel->GetFmodChannel(), nullptr);
    Pass();
    EXPECT_EQ(channel->GetState(), ChannelLifeState::Suspended);
    EXPECT_TRUE(AskAndPass<bool>("RestartFromTemporaryShutdown", nullptr, 0, false));
    ASSERT_EQ(PassUntilPlaying(80), channel);
    EXPECT_NEAR(channel->GetPosition(), 0.5f, 0.002f);
    EXPECT_TRUE(mChannelReplies.stopped.empty());
}

// A channel of another kind, playing until stopped, that records how it was stopped.
class RecordingChannel : public Channel
{
public:
    RecordingChannel(State& state, int32_t audioId, ChannelKind kind, const ChannelParameters& parameters)
        : Channel(state, audioId, kind, parameters, Symbol("recording"))
    {
    }
    float GetAudibility() override { return 1.0f; }
    Ptr<Channel> Recreate() override { return nullptr; }
    bool HasFailed() override { return false; }
    bool IsPlaying() override { return mbPlaying; }
    void Stop(bool immediate) override
    {
        mStops.push_back(immediate);
        mbPlaying = false;
    }
    bool mbPlaying = true;
    std::vector<bool> mStops;
};

TEST_F(LowLevelChannels, EventKindsStopWithTheirEndingUnlessPausedAndTakeNoLowLevelMessages)
{
    struct Case
    {
        ChannelKind kind;
        bool paused;
        bool immediate;
    };
    const Case cases[] = {{ChannelKind::Event, false, false},
                          {ChannelKind::Snapshot, false, false},
                          {ChannelKind::Dialog, false, false},
                          {ChannelKind::Event, true, true},
                          {ChannelKind::Ambience, false, true}};
    int32_t id = 90;
    for (const Case& c : cases)
    {
        ChannelParameters parameters = OneShot();
        parameters.id = id;
        parameters.paused = c.paused ? 1 : 0;
        parameters.looped = 1;
        Ptr<RecordingChannel> channel(new RecordingChannel(mState, NextChannelId(mState), c.kind, parameters));
        RegisterChannel(mState, Ptr<Channel>(channel.Get()));
        Pass();
        ASSERT_EQ(channel->GetState(), ChannelLifeState::Playing);
        ChangeParameter(id, 3, 2.0f);
        Post("StopChannel", &id, 4);
        Pass();
        EXPECT_EQ(channel->mStops, std::vector<bool>{c.immediate}) << static_cast<int>(c.kind);
        EXPECT_FLOAT_EQ(channel->GetParameters().pitch, 1.0f);
        PassUntilGone(id);
        ++id;
    }
}

TEST_F(LowLevelChannels, ASnapshotMessageTakesOverTheSendersReference)
{
    Play(100, "tone.wav", OneShot());
    ASSERT_NE(PassUntilPlaying(100), nullptr);
    Ptr<SnapshotDefinition> kept(new SnapshotDefinition);
    for (int32_t id : {100, 101})
    {
        Ptr<SnapshotDefinition> sent(kept);
        uint8_t payload[20] = {};
        SnapshotDefinition* reference = sent.Detach();
        const float intensity = 0.25f;
        std::memcpy(payload, &id, 4);
        std::memcpy(payload + 8, &reference, 8);
        std::memcpy(payload + 16, &intensity, 4);
        Post("ChangeChannelSnapshot", payload, sizeof(payload));
        Pass();
    }
    // Held by the test and by the snapshot the known channel started; the unknown channel's copy
    // of the reference was dropped.
    EXPECT_EQ(kept->mRefCount.load(), 2);
    LowLevelChannel* channel = ChannelOf(100);
    ASSERT_GE(channel->GetSnapshotId(), 0);
    EXPECT_FLOAT_EQ(mState.mSnapshotMix.GetEntries().at(channel->GetSnapshotId()).intensity, 0.25f);
    ChangeParameter(100, 14, 0.75f);
    Pass();
    EXPECT_FLOAT_EQ(mState.mSnapshotMix.GetEntries().at(channel->GetSnapshotId()).intensity, 0.75f);
}

TEST_F(LowLevelChannels, AStopWithALoopTailRunsToTheSyncPointAndPlaysTheRestOut)
{
    struct Case
    {
        const char* sound;
        bool hasTail;
        double heardSeconds;
    };
    // Stopped at 0.2 s into the loop: on to the sync point at 0.3 s, then from 0.5 s to the end.
    const Case cases[] = {{"tail.wav", true, 0.6}, {"whole.wav", false, 0.0}, {"tone.wav", false, 0.0}};
    int32_t id = 110;
    for (const Case& c : cases)
    {
        ChannelParameters parameters = OneShot();
        parameters.looped = 1;
        Play(id, c.sound, parameters);
        LowLevelChannel* channel = PassUntilPlaying(id);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->HasLoopTail(), c.hasTail) << c.sound;
        // Blocks as a device pulls them: the sync point is heard after the block that passes it.
        constexpr uint32_t kBlock = 64;
        auto renderSeconds = [&](double seconds) {
            std::vector<float> all;
            for (uint32_t done = 0; done < static_cast<uint32_t>(seconds * mRate); done += kBlock)
            {
                const std::vector<float> block = Render(kBlock);
                all.insert(all.end(), block.begin(), block.end());
            }
            return all;
        };
        if (c.hasTail)
        {
            renderSeconds(0.6);
            EXPECT_NEAR(channel->GetPosition(), 0.2f, 0.005f);
        }
        channel->Stop(false);
        const size_t heard = ToneAudibleFrames(renderSeconds(1.0));
        EXPECT_NEAR(static_cast<double>(heard), c.heardSeconds * mRate, 2.0 * kBlock) << c.sound;
        PassUntilGone(id);
        ++id;
    }
}

TEST_F(LowLevelChannels, PositionsFollowTheListenerAndTheTimelineIsAskedOfTheChannel)
{
    ChannelParameters parameters = OneShot();
    parameters.positional = 1;
    parameters.SetPosition(Vector3(0.0f, 0.0f, 10.0f));
    Play(120, "tone.wav", parameters);
    LowLevelChannel* channel = PassUntilPlaying(120);
    ASSERT_NE(channel, nullptr);
    Render(static_cast<uint32_t>(mRate) / 4);
    const int32_t ids[2] = {120, 121};
    EXPECT_NEAR(TimelinePosition(ids[0]), 0.25f, 0.002f);
    EXPECT_EQ(TimelinePosition(ids[1]), 0.0f);

    // A listener at the origin using a player origin 4 away from the sound: the sound keeps its
    // direction and takes its distance from the player.
    uint8_t listener[48] = {};
    const Quaternion identity;
    const Vector3 playerOrigin(0.0f, 0.0f, 6.0f);
    std::memcpy(listener + 16, &identity, sizeof(identity));
    listener[32] = 1;
    std::memcpy(listener + 36, &playerOrigin, sizeof(playerOrigin));
    Post("UpdateListener", listener, sizeof(listener));
    Pass();
    float hearing = 0.0f;
    auto renderedLevel = [&] { return ToneRms(ToneSide(Render(4096), 0)); };
    hearing = static_cast<float>(renderedLevel());
    uint8_t moved[16] = {};
    const Vector3 nearer(0.0f, 0.0f, 7.0f);
    std::memcpy(moved, &ids[0], 4);
    std::memcpy(moved + 4, &nearer, sizeof(nearer));
    Post("ChangeChannel3dPostion", moved, sizeof(moved));
    Pass();
    EXPECT_EQ(channel->GetParameters().GetPosition().z, 7.0f);
    // 4 from the player, then 1: full level inside the minimum distance.
    EXPECT_NEAR(hearing, 0.25 * 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(renderedLevel(), 0.5 / std::sqrt(2.0), 0.01);
}

TEST_F(LowLevelChannels, SilencingAOneShotAboutToEndIsLeftToItsEnd)
{
    ChannelParameters parameters = OneShot();
    parameters.time = 0.8f;
    parameters.tolerance = 0.5f;
    Play(130, "tone.wav", parameters);
    LowLevelChannel* channel = PassUntilPlaying(130);
    ASSERT_NE(channel, nullptr);
    ChangeParameter(130, 2, 0.0f);
    Pass();
    EXPECT_FLOAT_EQ(channel->GetParameters().volume, 1.0f);
    ChangeParameter(130, 4, 0.1f);
    ChangeParameter(130, 2, 0.0f);
    Pass();
    float volume = 1.0f;
    channel->GetFmodChannel()->getVolume(&volume);
    EXPECT_EQ(volume, 0.0f);

    // A time of 0.1 s or less starts from the beginning.
    parameters.time = 0.1f;
    parameters.tolerance = 0.0f;
    Play(131, "tone.wav", parameters);
    channel = PassUntilPlaying(131);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetPosition(), 0.0f);
    EXPECT_EQ(channel->GetParameters().time, 0.0f);
}

TEST_F(LowLevelChannels, ARecreatedChannelIsTheSameRequestUnderANewAudioThreadId)
{
    ChannelParameters parameters = OneShot();
    parameters.volume = 0.3f;
    parameters.looped = 1;
    Play(140, "tone.wav", parameters);
    LowLevelChannel* channel = PassUntilPlaying(140);
    ASSERT_NE(channel, nullptr);
    Ptr<Channel> copy = channel->Recreate();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->GetAudioId(), channel->GetAudioId());
    EXPECT_EQ(copy->GetKind(), ChannelKind::LowLevel);
    EXPECT_EQ(copy->GetChannelId(), 140);
    EXPECT_EQ(copy->GetKey(), Symbol("tone.wav"));
    EXPECT_EQ(copy->GetState(), ChannelLifeState::Created);
    RegisterChannel(mState, copy);
    ASSERT_EQ(PassUntilPlaying(140), copy.Get());
    float volume = 0.0f;
    copy->AsLowLevel()->GetFmodChannel()->getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.3f);
}

TEST_F(LowLevelChannels, ADistanceChangedBeforeTheStartIsTheOneTheStartUses)
{
    ChannelParameters parameters = OneShot();
    parameters.positional = 1;
    Play(150, "tone.wav", parameters);
    ChangeParameter(150, 10, 2.5f);
    ChangeParameter(150, 11, 25.0f);
    LowLevelChannel* channel = PassUntilPlaying(150);
    ASSERT_NE(channel, nullptr);
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    channel->GetFmodChannel()->get3DMinMaxDistance(&minDistance, &maxDistance);
    EXPECT_FLOAT_EQ(minDistance, 2.5f);
    EXPECT_FLOAT_EQ(maxDistance, 25.0f);
}

TEST_F(LowLevelChannels, DuringATemporaryShutdownANewOneShotStopsAndANewLoopWaitsForTheRestart)
{
    EXPECT_TRUE(AskAndPass<bool>("ShutdownTemporarily", nullptr, 0, false));
    ChannelParameters parameters = OneShot();
    Play(160, "tone.wav", parameters);
    parameters.looped = 1;
    Play(161, "tone.wav", parameters);
    Pass();
    PassUntilGone(160);
    EXPECT_EQ(mChannelReplies.stopped, (std::vector<ChannelReply>{{160, 0}}));
    ASSERT_NE(ChannelOf(161), nullptr);
    EXPECT_EQ(ChannelOf(161)->GetState(), ChannelLifeState::Suspended);
    EXPECT_TRUE(AskAndPass<bool>("RestartFromTemporaryShutdown", nullptr, 0, false));
    LowLevelChannel* channel = PassUntilPlaying(161);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetState(), ChannelLifeState::Playing);
}

} // namespace
