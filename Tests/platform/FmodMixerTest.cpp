// The FMOD stand-in's channels and mixer: sounds played through channels and channel groups and
// rendered from the master group (resampling, volumes, pan, 3D rolloff, loops, filters, callbacks).
#include "fmod/FmodCapture.h"
#include "fmod/FmodChannel.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodMixer.h"
#include "fmod/FmodOutput.h"
#include "fmod/FmodStudio.h"
#include "support/RenderedMixMeasures.h"
#include "support/ServedFmodFiles.h"
#include "support/WaveFileBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

struct MixHeardCallback
{
    FMOD::Channel* channel = nullptr;
    FMOD_CHANNELCONTROL_CALLBACK_TYPE type = -1;
    intptr_t data = 0;
    void* userData = nullptr;
};
std::mutex gMixHeardLock;
std::vector<MixHeardCallback> gMixHeard;

FMOD_RESULT MixChannelCallback(FMOD::Channel* channel, int32_t, FMOD_CHANNELCONTROL_CALLBACK_TYPE type, void* data,
                               void*)
{
    MixHeardCallback heard{channel, type, reinterpret_cast<intptr_t>(data), nullptr};
    channel->getUserData(&heard.userData);
    std::lock_guard<std::mutex> lock(gMixHeardLock);
    gMixHeard.push_back(heard);
    return FMOD_OK;
}

class FmodMixer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gServedFmodFiles.Reset();
        {
            std::lock_guard<std::mutex> lock(gMixHeardLock);
            gMixHeard.clear();
        }
        ASSERT_EQ(FMOD::Studio::System::create(&mStudio), FMOD_OK);
        ASSERT_EQ(mStudio->getLowLevelSystem(&mSystem), FMOD_OK);
        ASSERT_EQ(mSystem->setFileSystem(&ServedFmodFileOpen, &ServedFmodFileClose, &ServedFmodFileRead,
                                         &ServedFmodFileSeek, nullptr, nullptr, -1),
                  FMOD_OK);
        ASSERT_EQ(mStudio->initialize(64, 0, 0, nullptr), FMOD_OK);
        ASSERT_EQ(mSystem->getSoftwareFormat(&mRate, nullptr, nullptr), FMOD_OK);
    }

    void TearDown() override
    {
        if (mStudio != nullptr)
        {
            EXPECT_EQ(mStudio->release(), FMOD_OK);
        }
    }

    FMOD::Sound* Load(const std::string& name, int32_t rate, const std::vector<float>& samples, FMOD_MODE mode,
                      const std::vector<uint32_t>& cues = {})
    {
        WaveFileSpec wave;
        wave.rate = rate;
        wave.pcm16 = WaveFloatsToPcm16(samples);
        wave.cues = cues;
        gServedFmodFiles.Serve(name, WaveFileBytes(wave));
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(mSystem->createSound(name.c_str(), mode, nullptr, &sound), FMOD_OK);
        return sound;
    }

    FMOD::Channel* Play(FMOD::Sound* sound, FMOD::ChannelGroup* group = nullptr)
    {
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(mSystem->playSound(sound, group, true, &channel), FMOD_OK);
        return channel;
    }

    std::vector<float> Render(uint32_t frames)
    {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(fmodstandin::RenderMasterMix(mSystem, out.data(), frames));
        return out;
    }

    FMOD::Studio::System* mStudio = nullptr;
    FMOD::System* mSystem = nullptr;
    int32_t mRate = 0;
};

TEST_F(FmodMixer, AWaveAtHalfVolumeHasHalfTheRmsAndAtPitchTwoAnOctaveUpInHalfTheFrames)
{
    constexpr int32_t kRate = 44100;
    FMOD::Sound* sound = Load("sine.wav", kRate, WaveSineFloats(440.0, kRate, kRate), FMOD_LOOP_OFF);
    ASSERT_NE(sound, nullptr);
    const auto second = static_cast<uint32_t>(mRate);
    struct Case
    {
        float volume;
        float pitch;
    };
    std::vector<double> rms;
    std::vector<double> hz;
    std::vector<size_t> audible;
    for (Case c : {Case{1.0f, 1.0f}, Case{0.5f, 1.0f}, Case{1.0f, 2.0f}})
    {
        FMOD::Channel* channel = Play(sound);
        ASSERT_EQ(channel->setVolume(c.volume), FMOD_OK);
        ASSERT_EQ(channel->setPitch(c.pitch), FMOD_OK);
        // Paused from the start: nothing is heard until it is let go.
        EXPECT_EQ(AudibleFrames(Render(256)), 0u);
        ASSERT_EQ(channel->setPaused(false), FMOD_OK);
        const std::vector<float> capture = Render(second + 4096);
        const std::vector<float> left = StereoSide(capture, 0, 0, second / 4);
        rms.push_back(SignalRms(left));
        hz.push_back(SignalFrequency(left, mRate));
        audible.push_back(AudibleFrames(capture));
        bool playing = true;
        EXPECT_EQ(channel->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
        EXPECT_FALSE(playing);
    }
    EXPECT_NEAR(rms[1] / rms[0], 0.5, 0.0025);
    EXPECT_NEAR(rms[0], 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(hz[0], 440.0, 2.0);
    EXPECT_NEAR(hz[1], 440.0, 2.0);
    EXPECT_NEAR(hz[2], 880.0, 4.0);
    EXPECT_NEAR(static_cast<double>(audible[0]), static_cast<double>(second), 4.0);
    EXPECT_NEAR(static_cast<double>(audible[2]), static_cast<double>(second) / 2.0, 4.0);
}

TEST_F(FmodMixer, AStreamPlaysAsItsSampleDoesAcrossItsDecodingWindowAndLoop)
{
    constexpr int32_t kRate = 44100;
    gServedFmodFiles.Serve("stream.wav",
                           WavePcm16Bytes(kRate, WaveFloatsToPcm16(WaveSineFloats(440.0, kRate, kRate / 4))));
    FMOD::Sound* sample = nullptr;
    FMOD::Sound* stream = nullptr;
    ASSERT_EQ(mSystem->createSound("stream.wav", FMOD_LOOP_NORMAL, nullptr, &sample), FMOD_OK);
    ASSERT_EQ(mSystem->createStream("stream.wav", FMOD_LOOP_NORMAL, nullptr, &stream), FMOD_OK);
    std::vector<std::vector<float>> captures;
    for (FMOD::Sound* sound : {sample, stream})
    {
        FMOD::Channel* channel = Play(sound);
        ASSERT_EQ(channel->setLoopCount(1), FMOD_OK);
        ASSERT_EQ(channel->setPaused(false), FMOD_OK);
        captures.push_back(Render(static_cast<uint32_t>(mRate)));
    }
    ASSERT_EQ(captures[0].size(), captures[1].size());
    for (size_t i = 0; i < captures[0].size(); ++i)
        ASSERT_FLOAT_EQ(captures[0][i], captures[1][i]) << "sample " << i;
    EXPECT_NEAR(SignalFrequency(StereoSide(captures[1], 0, 0, static_cast<size_t>(mRate) / 2), mRate), 440.0, 2.0);
    EXPECT_NEAR(static_cast<double>(AudibleFrames(captures[1])), mRate / 2.0, 4.0);
}

TEST_F(FmodMixer, FrequencySetsThePlaybackRateAndPositionsAdvanceOnlyByRendering)
{
    FMOD::Sound* sound = Load("rate.wav", 22050, WaveSineFloats(441.0, 22050, 22050), FMOD_LOOP_OFF);
    FMOD::Channel* channel = Play(sound);
    float frequency = 0.0f;
    ASSERT_EQ(channel->getFrequency(&frequency), FMOD_OK);
    EXPECT_EQ(frequency, 22050.0f);
    ASSERT_EQ(channel->setPaused(false), FMOD_OK);
    uint32_t position = 1;
    ASSERT_EQ(channel->getPosition(&position, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(position, 0u);
    ASSERT_EQ(channel->setFrequency(44100.0f), FMOD_OK);
    const std::vector<float> capture = Render(static_cast<uint32_t>(mRate) / 10);
    EXPECT_NEAR(SignalFrequency(StereoSide(capture, 0), mRate), 882.0, 4.0);
    ASSERT_EQ(channel->getPosition(&position, FMOD_TIMEUNIT_MS), FMOD_OK);
    EXPECT_NEAR(position, 200.0, 1.0);
    ASSERT_EQ(channel->setPosition(500, FMOD_TIMEUNIT_MS), FMOD_OK);
    ASSERT_EQ(channel->getPosition(&position, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(position, 11025u);
    EXPECT_EQ(channel->setPosition(22050, FMOD_TIMEUNIT_PCM), FMOD_ERR_INVALID_PARAM);
}

// Every output frame of a resampled sound is the linear interpolation between the two source frames
// around its position, the position moving by rate / output rate per frame, across blocks of odd
// lengths (so that runs end on every frame parity) and for mono and stereo sounds alike.
TEST_F(FmodMixer, ResampledFramesAreTheLinearInterpolationOfTheirTwoSourceFrames)
{
    struct Case
    {
        int32_t channels;
        int32_t rate;
    };
    constexpr int32_t kFrames = 6000;
    for (Case c : {Case{1, 44100}, Case{1, 30011}, Case{2, 44100}, Case{2, 22050}})
    {
        // Irregular values (no slope the interpolation could hide a wrong frame behind).
        WaveFileSpec wave;
        wave.channels = c.channels;
        wave.rate = c.rate;
        wave.floatSamples = true;
        for (int32_t i = 0; i < kFrames * c.channels; ++i)
            wave.float32.push_back(static_cast<float>((i * 37) % 101 - 50) / 128.0f);
        const std::string name = "interpolated" + std::to_string(c.channels) + "_" + std::to_string(c.rate) + ".wav";
        gServedFmodFiles.Serve(name, WaveFileBytes(wave));
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(mSystem->createSound(name.c_str(), FMOD_LOOP_OFF, nullptr, &sound), FMOD_OK);
        FMOD::Channel* channel = Play(sound);
        ASSERT_EQ(channel->setPaused(false), FMOD_OK);
        const double step = static_cast<double>(c.rate) / mRate;
        double position = 0.0;
        for (uint32_t block : {1001u, 1u, 998u, 1537u})
        {
            const std::vector<float> capture = Render(block);
            for (uint32_t frame = 0; frame < block; ++frame, position += step)
            {
                const auto whole = static_cast<size_t>(position);
                const auto fraction = static_cast<float>(position - static_cast<double>(whole));
                for (int32_t side = 0; side < 2; ++side)
                {
                    const size_t channelOf = c.channels == 2 ? static_cast<size_t>(side) : 0;
                    const float a = wave.float32[whole * static_cast<size_t>(c.channels) + channelOf];
                    const float b = wave.float32[(whole + 1) * static_cast<size_t>(c.channels) + channelOf];
                    ASSERT_NEAR(capture[frame * 2 + static_cast<size_t>(side)], a + (b - a) * fraction, 1e-6)
                        << name << " output frame at source position " << position << " side " << side;
                }
            }
        }
        ASSERT_EQ(channel->stop(), FMOD_OK);
    }
}

TEST_F(FmodMixer, PanPutsAMonoSoundOnOneSide)
{
    FMOD::Sound* sound = Load("pan.wav", 48000, WaveSineFloats(300.0, 48000, 48000), FMOD_LOOP_OFF);
    struct Case
    {
        float pan;
        double left;
        double right;
    };
    const double full = 0.5 / std::sqrt(2.0);
    for (Case c : {Case{-1.0f, full, 0.0}, Case{1.0f, 0.0, full}, Case{0.0f, full, full}, Case{0.5f, full / 2, full}})
    {
        FMOD::Channel* channel = Play(sound);
        ASSERT_EQ(channel->setPan(c.pan), FMOD_OK);
        ASSERT_EQ(channel->setPaused(false), FMOD_OK);
        const std::vector<float> capture = Render(9600);
        EXPECT_NEAR(SignalRms(StereoSide(capture, 0)), c.left, 0.01) << "pan " << c.pan;
        EXPECT_NEAR(SignalRms(StereoSide(capture, 1)), c.right, 0.01) << "pan " << c.pan;
        ASSERT_EQ(channel->stop(), FMOD_OK);
    }
}

TEST_F(FmodMixer, A3DChannelRollsOffByInverseDistanceFromTheListener)
{
    FMOD::Sound* sound = Load("far.wav", 48000, WaveSineFloats(300.0, 48000, 48000), FMOD_3D | FMOD_LOOP_OFF);
    const FMOD_VECTOR listener{10.0f, 0.0f, 0.0f};
    ASSERT_EQ(mSystem->set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr), FMOD_OK);
    struct Case
    {
        float distance;
        double gain;
    };
    const double full = 0.5 / std::sqrt(2.0);
    for (Case c : {Case{0.5f, 1.0}, Case{2.0f, 1.0}, Case{4.0f, 0.5}, Case{8.0f, 0.25}, Case{100.0f, 0.2}})
    {
        FMOD::Channel* channel = Play(sound);
        ASSERT_EQ(channel->set3DMinMaxDistance(2.0f, 10.0f), FMOD_OK);
        const FMOD_VECTOR at{10.0f, 0.0f, c.distance};
        ASSERT_EQ(channel->set3DAttributes(&at, nullptr), FMOD_OK);
        ASSERT_EQ(channel->setPaused(false), FMOD_OK);
        const std::vector<float> capture = Render(9600);
        EXPECT_NEAR(SignalRms(StereoSide(capture, 0)) / full, c.gain, 0.01) << "distance " << c.distance;
        EXPECT_NEAR(SignalRms(StereoSide(capture, 1)) / full, c.gain, 0.01) << "distance " << c.distance;
        ASSERT_EQ(channel->stop(), FMOD_OK);
    }
    EXPECT_EQ(mSystem->set3DListenerAttributes(1, &listener, nullptr, nullptr, nullptr), FMOD_ERR_INVALID_PARAM);
}

// A ramp whose frame i holds (i + 1) / 4096, so the capture shows which frame played when.
std::vector<float> MixRamp(int32_t frames)
{
    std::vector<float> out(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        out[static_cast<size_t>(i)] = static_cast<float>(i + 1) / 4096.0f;
    return out;
}

int32_t MixFrameHeard(float value)
{
    return static_cast<int32_t>(std::lround(value * 4096.0f)) - 1;
}

TEST_F(FmodMixer, LoopCountsAndLoopPointsRepeatTheLoopAndThenPlayOut)
{
    // At the output's rate a frame plays as one output frame.
    FMOD::Sound* sound = Load("ramp.wav", mRate, MixRamp(1000), FMOD_LOOP_NORMAL);
    struct Case
    {
        int32_t loopCount;
        uint32_t loopStart;
        uint32_t loopEnd;
        size_t audible;
        std::vector<std::pair<size_t, int32_t>> heard; // output frame, source frame
    };
    const std::vector<Case> cases = {
        {0, 0, 999, 1000, {{0, 0}, {999, 999}}},
        {2, 0, 999, 3000, {{1000, 0}, {2999, 999}}},
        {1, 200, 399, 1200, {{399, 399}, {400, 200}, {599, 399}, {600, 400}, {1199, 999}}},
    };
    for (const Case& c : cases)
    {
        FMOD::Channel* channel = Play(sound);
        ASSERT_EQ(channel->setLoopCount(c.loopCount), FMOD_OK);
        ASSERT_EQ(channel->setLoopPoints(c.loopStart, FMOD_TIMEUNIT_PCM, c.loopEnd, FMOD_TIMEUNIT_PCM), FMOD_OK);
        ASSERT_EQ(channel->setPaused(false), FMOD_OK);
        const std::vector<float> capture = Render(4000);
        EXPECT_EQ(AudibleFrames(capture), c.audible) << "loop count " << c.loopCount;
        for (auto [frame, source] : c.heard)
            EXPECT_EQ(MixFrameHeard(capture[frame * 2]), source) << "output frame " << frame;
    }
    // For ever: still playing after many passes.
    FMOD::Channel* endless = Play(sound);
    ASSERT_EQ(endless->setLoopCount(-1), FMOD_OK);
    ASSERT_EQ(endless->setPaused(false), FMOD_OK);
    Render(10500);
    bool playing = false;
    ASSERT_EQ(endless->isPlaying(&playing), FMOD_OK);
    EXPECT_TRUE(playing);
    uint32_t position = 0;
    ASSERT_EQ(endless->getPosition(&position, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(position, 500u);
    EXPECT_EQ(endless->setLoopPoints(10, FMOD_TIMEUNIT_PCM, 1000, FMOD_TIMEUNIT_PCM), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(endless->setLoopCount(-2), FMOD_ERR_INVALID_PARAM);
}

TEST_F(FmodMixer, GroupVolumesMultiplyAndAMutedOrPausedGroupSilencesItsChannels)
{
    FMOD::Sound* sound = Load("group.wav", mRate, WaveSineFloats(300.0, mRate, mRate * 2), FMOD_LOOP_OFF);
    FMOD::ChannelGroup* outer = nullptr;
    FMOD::ChannelGroup* inner = nullptr;
    ASSERT_EQ(mSystem->createChannelGroup("outer", &outer), FMOD_OK);
    ASSERT_EQ(mSystem->createChannelGroup("inner", &inner), FMOD_OK);
    ASSERT_EQ(outer->addGroup(inner, true), FMOD_OK);
    FMOD::Channel* channel = Play(sound, inner);
    ASSERT_EQ(channel->setPaused(false), FMOD_OK);
    ASSERT_EQ(outer->setVolume(0.5f), FMOD_OK);
    ASSERT_EQ(inner->setVolume(0.5f), FMOD_OK);
    const double full = 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(SignalRms(StereoSide(Render(4800), 0)) / full, 0.25, 0.005);

    uint32_t before = 0;
    uint32_t after = 0;
    ASSERT_EQ(outer->setPaused(true), FMOD_OK);
    ASSERT_EQ(channel->getPosition(&before, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(AudibleFrames(Render(4800)), 0u);
    ASSERT_EQ(channel->getPosition(&after, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(after, before) << "a paused group holds its channels";
    ASSERT_EQ(outer->setPaused(false), FMOD_OK);

    ASSERT_EQ(outer->setMute(true), FMOD_OK);
    EXPECT_EQ(AudibleFrames(Render(4800)), 0u);
    ASSERT_EQ(channel->getPosition(&after, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(after, before + 4800) << "a muted group's channels play on unheard";
    ASSERT_EQ(outer->setMute(false), FMOD_OK);

    ASSERT_EQ(channel->setMute(true), FMOD_OK);
    EXPECT_EQ(AudibleFrames(Render(480)), 0u);
    ASSERT_EQ(channel->setMute(false), FMOD_OK);

    // Moved to the master group, only its own volume counts; a released group's channels go there.
    ASSERT_EQ(channel->setChannelGroup(nullptr), FMOD_OK);
    EXPECT_NEAR(SignalRms(StereoSide(Render(4800), 0)) / full, 1.0, 0.005);
    ASSERT_EQ(channel->setChannelGroup(inner), FMOD_OK);
    ASSERT_EQ(inner->release(), FMOD_OK);
    EXPECT_NEAR(SignalRms(StereoSide(Render(4800), 0)) / full, 1.0, 0.005);
    FMOD::ChannelGroup* group = nullptr;
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(channel->getChannelGroup(&group), FMOD_OK);
    ASSERT_EQ(mSystem->getMasterChannelGroup(&master), FMOD_OK);
    EXPECT_EQ(group, master);
}

TEST_F(FmodMixer, TheEndCallbackIsHeardOnceWhenAChannelPlaysOutOrIsStopped)
{
    FMOD::Sound* sound = Load("short.wav", mRate, MixRamp(100), FMOD_LOOP_OFF);
    int32_t tags[2] = {1, 2};
    FMOD::Channel* playsOut = Play(sound);
    FMOD::Channel* stopped = Play(sound);
    for (int i = 0; i < 2; ++i)
    {
        FMOD::Channel* channel = i == 0 ? playsOut : stopped;
        ASSERT_EQ(channel->setUserData(&tags[i]), FMOD_OK);
        ASSERT_EQ(channel->setCallback(&MixChannelCallback), FMOD_OK);
    }
    ASSERT_EQ(playsOut->setPaused(false), FMOD_OK);
    ASSERT_EQ(stopped->stop(), FMOD_OK);
    Render(50);
    {
        std::lock_guard<std::mutex> lock(gMixHeardLock);
        ASSERT_EQ(gMixHeard.size(), 1u);
        EXPECT_EQ(gMixHeard[0].channel, stopped);
        EXPECT_EQ(gMixHeard[0].type, FMOD_CHANNELCONTROL_CALLBACK_END);
        EXPECT_EQ(gMixHeard[0].userData, &tags[1]);
    }
    Render(100);
    Render(100);
    std::lock_guard<std::mutex> lock(gMixHeardLock);
    ASSERT_EQ(gMixHeard.size(), 2u);
    EXPECT_EQ(gMixHeard[1].channel, playsOut);
    EXPECT_EQ(gMixHeard[1].type, FMOD_CHANNELCONTROL_CALLBACK_END);
    EXPECT_EQ(gMixHeard[1].userData, &tags[0]);
    EXPECT_EQ(stopped->stop(), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(playsOut->setVolume(1.0f), FMOD_ERR_INVALID_HANDLE);
}

// A pitch or frequency so large that one step leaves the sound, or infinite, or an infinite pitch at
// frequency 0 (a step that is not a number): the position names no frame, and the channel ends as
// playing out does, looping or not: its end callback is heard once, its handle goes stale, and what
// was mixed is finite. A NaN pitch is refused and leaves the channel playing at its own pitch.
TEST_F(FmodMixer, APositionPastTheEndOrNotANumberEndsTheChannelAsPlayingOutDoes)
{
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        float pitch;
        float frequency; // 0: the sound's own
        FMOD_MODE loop;
    };
    const Case cases[] = {
        {1e30f, 0.0f, FMOD_LOOP_OFF},       {infinity, 0.0f, FMOD_LOOP_OFF}, {1e30f, 0.0f, FMOD_LOOP_NORMAL},
        {infinity, 0.0f, FMOD_LOOP_NORMAL}, {1.0f, 1e30f, FMOD_LOOP_OFF},    {1.0f, infinity, FMOD_LOOP_NORMAL},
    };
    FMOD::Sound* once = Load("once.wav", mRate, MixRamp(1000), FMOD_LOOP_OFF);
    FMOD::Sound* looped = Load("looped.wav", mRate, MixRamp(1000), FMOD_LOOP_NORMAL);
    int32_t tag = 0;
    for (const Case& c : cases)
    {
        {
            std::lock_guard<std::mutex> lock(gMixHeardLock);
            gMixHeard.clear();
        }
        FMOD::Channel* channel = Play(c.loop == FMOD_LOOP_OFF ? once : looped);
        ASSERT_EQ(channel->setUserData(&tag), FMOD_OK);
        ASSERT_EQ(channel->setCallback(&MixChannelCallback), FMOD_OK);
        ASSERT_EQ(channel->setLoopCount(c.loop == FMOD_LOOP_OFF ? 0 : -1), FMOD_OK);
        ASSERT_EQ(channel->setPitch(c.pitch), FMOD_OK);
        if (c.frequency > 0.0f)
        {
            ASSERT_EQ(channel->setFrequency(c.frequency), FMOD_OK);
        }
        ASSERT_EQ(channel->setPaused(false), FMOD_OK);
        const std::vector<float> capture = Render(256);
        for (const float sample : capture)
            ASSERT_TRUE(std::isfinite(sample)) << "pitch " << c.pitch << " frequency " << c.frequency;
        Render(256);
        bool playing = true;
        EXPECT_EQ(channel->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE)
            << "pitch " << c.pitch << " frequency " << c.frequency << " loop " << c.loop;
        std::lock_guard<std::mutex> lock(gMixHeardLock);
        ASSERT_EQ(gMixHeard.size(), 1u) << "pitch " << c.pitch << " frequency " << c.frequency;
        EXPECT_EQ(gMixHeard[0].type, FMOD_CHANNELCONTROL_CALLBACK_END);
        EXPECT_EQ(gMixHeard[0].userData, &tag);
    }
    // An infinite pitch at frequency 0: every step is not a number.
    FMOD::Channel* frozen = Play(looped);
    ASSERT_EQ(frozen->setLoopCount(-1), FMOD_OK);
    ASSERT_EQ(frozen->setFrequency(0.0f), FMOD_OK);
    ASSERT_EQ(frozen->setPitch(infinity), FMOD_OK);
    ASSERT_EQ(frozen->setPaused(false), FMOD_OK);
    Render(64);
    bool playing = true;
    EXPECT_EQ(frozen->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
    // A NaN pitch is refused: the channel plays on, frame after frame.
    FMOD::Channel* steady = Play(looped);
    ASSERT_EQ(steady->setLoopCount(-1), FMOD_OK);
    EXPECT_EQ(steady->setPitch(std::numeric_limits<float>::quiet_NaN()), FMOD_ERR_INVALID_PARAM);
    ASSERT_EQ(steady->setPaused(false), FMOD_OK);
    const std::vector<float> capture = Render(100);
    for (size_t frame : {size_t{0}, size_t{99}})
        EXPECT_EQ(MixFrameHeard(capture[frame * 2]), static_cast<int32_t>(frame));
    ASSERT_EQ(steady->isPlaying(&playing), FMOD_OK);
    EXPECT_TRUE(playing);
}

// A channel's volume, its group's or its 3D place that is not a number (or an infinite volume)
// silences that channel alone: the mix holds exactly what the other channel plays, and the silent
// channel plays on.
TEST_F(FmodMixer, AGainThatIsNotANumberSilencesItsChannelAndNotTheMix)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    FMOD::Sound* ramp = Load("ramp.wav", mRate, MixRamp(1000), FMOD_LOOP_OFF);
    FMOD::Sound* far = Load("far.wav", mRate, MixRamp(1000), FMOD_3D | FMOD_LOOP_OFF);
    FMOD::Channel* alone = Play(ramp);
    ASSERT_EQ(alone->setPaused(false), FMOD_OK);
    const std::vector<float> expected = Render(100);
    ASSERT_EQ(alone->stop(), FMOD_OK);
    enum class Spoilt
    {
        Volume,
        InfiniteVolume,
        GroupVolume,
        Place
    };
    for (Spoilt spoilt : {Spoilt::Volume, Spoilt::InfiniteVolume, Spoilt::GroupVolume, Spoilt::Place})
    {
        SCOPED_TRACE(static_cast<int>(spoilt));
        FMOD::ChannelGroup* group = nullptr;
        ASSERT_EQ(mSystem->createChannelGroup("spoilt", &group), FMOD_OK);
        FMOD::Channel* bad = Play(spoilt == Spoilt::Place ? far : ramp, group);
        FMOD::Channel* good = Play(ramp);
        switch (spoilt)
        {
        case Spoilt::Volume: ASSERT_EQ(bad->setVolume(nan), FMOD_OK); break;
        case Spoilt::InfiniteVolume: ASSERT_EQ(bad->setVolume(infinity), FMOD_OK); break;
        case Spoilt::GroupVolume: ASSERT_EQ(group->setVolume(nan), FMOD_OK); break;
        case Spoilt::Place:
        {
            const FMOD_VECTOR place{nan, 0.0f, 0.0f};
            ASSERT_EQ(bad->set3DAttributes(&place, nullptr), FMOD_OK);
            ASSERT_EQ(bad->set3DMinMaxDistance(1.0f, 100.0f), FMOD_OK);
            break;
        }
        }
        ASSERT_EQ(bad->setPaused(false), FMOD_OK);
        ASSERT_EQ(good->setPaused(false), FMOD_OK);
        EXPECT_EQ(Render(100), expected);
        bool playing = false;
        ASSERT_EQ(bad->isPlaying(&playing), FMOD_OK);
        EXPECT_TRUE(playing);
        ASSERT_EQ(bad->stop(), FMOD_OK);
        ASSERT_EQ(good->stop(), FMOD_OK);
        ASSERT_EQ(group->release(), FMOD_OK);
    }
}

TEST_F(FmodMixer, SyncPointsAreHeardAsThePositionPassesThemOnEachLoop)
{
    FMOD::Sound* sound = Load("cued.wav", mRate, MixRamp(1000), FMOD_LOOP_NORMAL, {100, 700});
    FMOD::Channel* channel = Play(sound);
    ASSERT_EQ(channel->setLoopCount(1), FMOD_OK);
    ASSERT_EQ(channel->setCallback(&MixChannelCallback), FMOD_OK);
    ASSERT_EQ(channel->setPaused(false), FMOD_OK);
    Render(500);
    {
        std::lock_guard<std::mutex> lock(gMixHeardLock);
        ASSERT_EQ(gMixHeard.size(), 1u);
        EXPECT_EQ(gMixHeard[0].type, FMOD_CHANNELCONTROL_CALLBACK_SYNCPOINT);
        EXPECT_EQ(gMixHeard[0].data, 0);
    }
    Render(3000);
    std::lock_guard<std::mutex> lock(gMixHeardLock);
    std::vector<std::pair<FMOD_CHANNELCONTROL_CALLBACK_TYPE, intptr_t>> heard;
    for (const MixHeardCallback& call : gMixHeard)
        heard.emplace_back(call.type, call.data);
    const std::vector<std::pair<FMOD_CHANNELCONTROL_CALLBACK_TYPE, intptr_t>> expected = {
        {FMOD_CHANNELCONTROL_CALLBACK_SYNCPOINT, 0},
        {FMOD_CHANNELCONTROL_CALLBACK_SYNCPOINT, 1},
        {FMOD_CHANNELCONTROL_CALLBACK_SYNCPOINT, 0},
        {FMOD_CHANNELCONTROL_CALLBACK_SYNCPOINT, 1},
        {FMOD_CHANNELCONTROL_CALLBACK_END, 0}};
    EXPECT_EQ(heard, expected);
}

TEST_F(FmodMixer, LowAndHighPassFiltersAttenuateBeyondTheirCutOff)
{
    const double full = 0.5 / std::sqrt(2.0);
    struct Case
    {
        int32_t type;
        float cutoff;
        double hz;
        bool passes;
    };
    const std::vector<Case> cases = {
        {FMOD_DSP_TYPE_LOWPASS_SIMPLE, 500.0f, 100.0, true},
        {FMOD_DSP_TYPE_LOWPASS_SIMPLE, 500.0f, 5000.0, false},
        {FMOD_DSP_TYPE_HIGHPASS_SIMPLE, 2000.0f, 100.0, false},
        {FMOD_DSP_TYPE_HIGHPASS_SIMPLE, 2000.0f, 10000.0, true},
    };
    for (const Case& c : cases)
    {
        FMOD::Sound* sound = Load("tone.wav", mRate, WaveSineFloats(c.hz, mRate, mRate), FMOD_LOOP_OFF);
        FMOD::DSP* dsp = nullptr;
        ASSERT_EQ(mSystem->createDSPByType(c.type, &dsp), FMOD_OK);
        ASSERT_EQ(dsp->setParameterFloat(0, c.cutoff), FMOD_OK);
        FMOD::Channel* channel = Play(sound);
        ASSERT_EQ(channel->addDSP(0, dsp), FMOD_OK);
        ASSERT_EQ(channel->setPaused(false), FMOD_OK);
        const std::vector<float> capture = Render(static_cast<uint32_t>(mRate) / 5);
        // Past the filter's settling.
        const double gain = SignalRms(StereoSide(capture, 0, 2400)) / full;
        if (c.passes)
            EXPECT_GT(gain, 0.9) << c.type << " at " << c.hz << " Hz";
        else
            EXPECT_LT(gain, 0.1) << c.type << " at " << c.hz << " Hz";
        // Taken off, the channel is heard whole again.
        ASSERT_EQ(channel->removeDSP(dsp), FMOD_OK);
        EXPECT_NEAR(SignalRms(StereoSide(Render(4800), 0)) / full, 1.0, 0.01);
        EXPECT_EQ(channel->removeDSP(dsp), FMOD_ERR_INVALID_PARAM);
        ASSERT_EQ(channel->stop(), FMOD_OK);
        ASSERT_EQ(dsp->release(), FMOD_OK);
        ASSERT_EQ(sound->release(), FMOD_OK);
    }
    // On a group, the filter works on the channels below it.
    FMOD::Sound* high = Load("high.wav", mRate, WaveSineFloats(8000.0, mRate, mRate), FMOD_LOOP_OFF);
    FMOD::ChannelGroup* group = nullptr;
    FMOD::DSP* lowPass = nullptr;
    ASSERT_EQ(mSystem->createChannelGroup("muffled", &group), FMOD_OK);
    ASSERT_EQ(mSystem->createDSPByType(FMOD_DSP_TYPE_LOWPASS_SIMPLE, &lowPass), FMOD_OK);
    ASSERT_EQ(lowPass->setParameterFloat(0, 400.0f), FMOD_OK);
    ASSERT_EQ(group->addDSP(0, lowPass), FMOD_OK);
    FMOD::Channel* channel = Play(high, group);
    ASSERT_EQ(channel->setPaused(false), FMOD_OK);
    EXPECT_LT(SignalRms(StereoSide(Render(9600), 0, 2400)) / full, 0.05);
}

// A caller that keeps its block says whether it holds only zeros: such a block is left as it is
// while the mix stays silent, any other is cleared, and one a channel was mixed into is not told
// silent, so that the next silent mix clears it.
TEST_F(FmodMixer, ABlockToldSilentIsOnlyLeftUnclearedWhileNothingIsMixedIntoIt)
{
    constexpr uint32_t kFrames = 256;
    std::vector<float> block(kFrames * 2, 0.25f);
    bool silent = false;
    ASSERT_TRUE(fmodstandin::RenderMasterMix(mSystem, block.data(), kFrames, nullptr, &silent));
    EXPECT_TRUE(silent);
    EXPECT_EQ(AudibleFrames(block), 0u);
    ASSERT_TRUE(fmodstandin::RenderMasterMix(mSystem, block.data(), kFrames, nullptr, &silent));
    EXPECT_TRUE(silent);
    EXPECT_EQ(AudibleFrames(block), 0u);

    FMOD::Sound* sound = Load("short.wav", mRate, WaveSineFloats(500.0, mRate, kFrames / 2), FMOD_LOOP_OFF);
    ASSERT_NE(sound, nullptr);
    FMOD::Channel* channel = Play(sound);
    ASSERT_EQ(channel->setPaused(false), FMOD_OK);
    ASSERT_TRUE(fmodstandin::RenderMasterMix(mSystem, block.data(), kFrames, nullptr, &silent));
    EXPECT_FALSE(silent);
    EXPECT_GT(AudibleFrames(block), 0u);
    // The channel played out: the mix is silent again and the block cleared of it.
    ASSERT_TRUE(fmodstandin::RenderMasterMix(mSystem, block.data(), kFrames, nullptr, &silent));
    EXPECT_TRUE(silent);
    EXPECT_EQ(AudibleFrames(block), 0u);
}

TEST_F(FmodMixer, PlayingRefusesWhatIsNotAPlayableSound)
{
    FMOD::Channel* channel = nullptr;
    EXPECT_EQ(mSystem->playSound(nullptr, nullptr, false, &channel), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(channel, nullptr);
    FMOD::Sound* sound = Load("ok.wav", mRate, MixRamp(10), FMOD_LOOP_OFF);
    EXPECT_EQ(mSystem->playSound(sound, nullptr, false, nullptr), FMOD_ERR_INVALID_PARAM);
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(mSystem->createChannelGroup("gone", &group), FMOD_OK);
    ASSERT_EQ(group->release(), FMOD_OK);
    EXPECT_EQ(mSystem->playSound(sound, group, false, &channel), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(channel, nullptr);
    float volume = 0.0f;
    auto* stale = reinterpret_cast<FMOD::Channel*>(sound);
    EXPECT_EQ(stale->getVolume(&volume), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(fmodstandin::RenderMasterMix(reinterpret_cast<FMOD::System*>(sound), &volume, 0), false);
}

TEST_F(FmodMixer, ThreadedChannelsStoppedWhileTheMixRendersEndOnce)
{
    FMOD::Sound* sound = Load("busy.wav", mRate, WaveSineFloats(300.0, mRate, mRate), FMOD_LOOP_NORMAL);
    std::vector<FMOD::Channel*> channels;
    for (int i = 0; i < 32; ++i)
    {
        FMOD::Channel* channel = Play(sound);
        ASSERT_EQ(channel->setCallback(&MixChannelCallback), FMOD_OK);
        ASSERT_EQ(channel->setPaused(false), FMOD_OK);
        channels.push_back(channel);
    }
    std::atomic<bool> done{false};
    std::atomic<int32_t> blocks{0};
    std::thread mixer([&] {
        std::vector<float> block(512 * 2);
        while (!done.load())
        {
            fmodstandin::RenderMasterMix(mSystem, block.data(), 512);
            blocks.fetch_add(1);
        }
    });
    for (FMOD::Channel* channel : channels)
    {
        EXPECT_EQ(channel->stop(), FMOD_OK);
        EXPECT_EQ(channel->stop(), FMOD_ERR_INVALID_HANDLE);
    }
    while (blocks.load() < 4)
        std::this_thread::yield();
    done.store(true);
    mixer.join();
    std::lock_guard<std::mutex> lock(gMixHeardLock);
    EXPECT_EQ(gMixHeard.size(), channels.size());
}

// ---- The headless output on an installed clock, and the capture of what it mixes.

std::atomic<double> gCaptureClockSeconds{0.0};

double CaptureTestClock()
{
    return gCaptureClockSeconds.load();
}

uint32_t CaptureLittle(const std::string& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// The output clock is installed before the system opens its output: the output's time starts there.
class FmodCaptureMixer : public FmodMixer
{
protected:
    void SetUp() override
    {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        mbHadDriver = driver != nullptr;
        mDriver = driver != nullptr ? driver : "";
        unsetenv("SDL_AUDIODRIVER");
        gCaptureClockSeconds.store(100.0);
        fmodstandin::SetOutputClock(&CaptureTestClock);
        mPath = ::testing::TempDir() + "fmod_capture_" + std::to_string(getpid()) + ".wav";
        FmodMixer::SetUp();
    }
    void TearDown() override
    {
        FmodMixer::TearDown();
        fmodstandin::FinishOutputCapture();
        fmodstandin::SetOutputClock(nullptr);
        std::remove(mPath.c_str());
        if (mbHadDriver)
            setenv("SDL_AUDIODRIVER", mDriver.c_str(), 1);
    }
    uint64_t FramesMixed()
    {
        fmodstandin::LowLevelObservation seen;
        EXPECT_TRUE(fmodstandin::ObserveLowLevelSystem(mSystem, seen));
        return seen.framesMixed;
    }

    std::string mPath;
    bool mbHadDriver = false;
    std::string mDriver;
};

TEST_F(FmodCaptureMixer, UpdatesMixTheOutputClocksTimeIntoTheCapture)
{
    std::string error;
    ASSERT_TRUE(fmodstandin::StartOutputCapture(mPath, error)) << error;
    EXPECT_FALSE(fmodstandin::StartOutputCapture(mPath, error));
    EXPECT_FALSE(error.empty());
    FMOD::Sound* sound = Load("capture.wav", 48000, WaveSineFloats(440.0, 48000, 48000), FMOD_LOOP_OFF);
    ASSERT_NE(sound, nullptr);
    FMOD::Channel* channel = Play(sound);
    ASSERT_EQ(channel->setVolume(0.5f), FMOD_OK);
    ASSERT_EQ(channel->setPaused(false), FMOD_OK);

    constexpr uint64_t kPeriod = fmodstandin::OutputDevice::kPeriodFrames;
    ASSERT_EQ(mStudio->update(), FMOD_OK);
    EXPECT_EQ(FramesMixed(), 0u);
    // Half a second of the clock: its whole periods, and the channel moved by exactly those.
    gCaptureClockSeconds.store(100.5);
    ASSERT_EQ(mStudio->update(), FMOD_OK);
    ASSERT_EQ(mStudio->update(), FMOD_OK);
    EXPECT_EQ(FramesMixed(), 23u * kPeriod);
    uint32_t position = 0;
    ASSERT_EQ(channel->getPosition(&position, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(position, 23u * kPeriod);
    // A clock that jumps far is followed from where it landed, after at most the longest advance.
    gCaptureClockSeconds.store(1000.0);
    ASSERT_EQ(mStudio->update(), FMOD_OK);
    const auto longest = static_cast<uint64_t>(fmodstandin::OutputDevice::kLongestAdvanceSeconds * 48000);
    const uint64_t total = (23u * kPeriod + longest) / kPeriod * kPeriod;
    EXPECT_EQ(FramesMixed(), total);
    gCaptureClockSeconds.store(1000.0 + 2048.0 / 48000.0);
    ASSERT_EQ(mStudio->update(), FMOD_OK);
    EXPECT_EQ(FramesMixed(), total + 2 * kPeriod);
    // A block of another format is left out.
    const float mono[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    fmodstandin::CaptureOutputBlock(mono, 4, 1, 48000);
    EXPECT_TRUE(fmodstandin::FinishOutputCapture());
    EXPECT_FALSE(fmodstandin::FinishOutputCapture());
    EXPECT_FALSE(fmodstandin::IsOutputCaptureOpen());

    std::ifstream in(mPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint64_t frames = total + 2 * kPeriod;
    ASSERT_EQ(bytes.size(), 44 + frames * 8);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(CaptureLittle(bytes, 4, 4), 36 + frames * 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(CaptureLittle(bytes, 20, 2), 3u);     // 32-bit float
    EXPECT_EQ(CaptureLittle(bytes, 22, 2), 2u);     // stereo
    EXPECT_EQ(CaptureLittle(bytes, 24, 4), 48000u); // the output's rate
    EXPECT_EQ(CaptureLittle(bytes, 34, 2), 32u);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(CaptureLittle(bytes, 40, 4), frames * 8);
    std::vector<float> stereo(frames * 2);
    std::memcpy(stereo.data(), bytes.data() + 44, frames * 8);
    // The wave at half volume for its second, then silence.
    const std::vector<float> left = StereoSide(stereo, 0, 0, 24000);
    EXPECT_NEAR(SignalRms(left), 0.25 / std::sqrt(2.0), 0.005);
    EXPECT_NEAR(SignalFrequency(left, 48000), 440.0, 2.0);
    EXPECT_EQ(AudibleFrames(stereo), 48000u);
}

std::atomic<double> gSecondClockSeconds{0.0};

double SecondCaptureTestClock()
{
    return gSecondClockSeconds.load();
}

// Clocks swapped under a running mix, ahead of and behind the first one: each new clock is
// followed from what was mixed, neither catching up the gap between the two nor waiting it out.
TEST_F(FmodCaptureMixer, AClockSwappedUnderTheMixIsFollowedFromWhatWasMixed)
{
    constexpr uint64_t kPeriod = fmodstandin::OutputDevice::kPeriodFrames;
    ASSERT_EQ(mStudio->update(), FMOD_OK);
    gCaptureClockSeconds.store(100.5);
    ASSERT_EQ(mStudio->update(), FMOD_OK);
    uint64_t mixed = FramesMixed();
    ASSERT_EQ(mixed, 23u * kPeriod);
    const double swappedTo[] = {7.0, 2000.0};
    for (const double start : swappedTo)
    {
        SCOPED_TRACE(start);
        gSecondClockSeconds.store(start);
        fmodstandin::SetOutputClock(&SecondCaptureTestClock);
        ASSERT_EQ(mStudio->update(), FMOD_OK);
        EXPECT_EQ(FramesMixed(), mixed);
        // The part period left over before the swap is still due: 23 periods were 0.49067 s.
        gSecondClockSeconds.store(start + 0.25);
        ASSERT_EQ(mStudio->update(), FMOD_OK);
        mixed = (mixed + 12000) / kPeriod * kPeriod;
        EXPECT_EQ(FramesMixed(), mixed);
        // Back on the first clock, which stood still meanwhile.
        fmodstandin::SetOutputClock(&CaptureTestClock);
        ASSERT_EQ(mStudio->update(), FMOD_OK);
        EXPECT_EQ(FramesMixed(), mixed);
    }
}

// The engine installs its clock after the output opened on the steady one: the mix keeps to the
// installed clock's time from the first update that reads it, wherever its readings lie.
class FmodCaptureMixerOpenedOnSteadyClock : public FmodCaptureMixer
{
protected:
    void SetUp() override
    {
        FmodCaptureMixer::SetUp();
        fmodstandin::SetOutputClock(nullptr);
        ASSERT_EQ(mStudio->release(), FMOD_OK);
        mStudio = nullptr;
        FmodMixer::SetUp();
        fmodstandin::SetOutputClock(&CaptureTestClock);
    }
};

TEST_F(FmodCaptureMixerOpenedOnSteadyClock, TheInstalledClocksTimeIsMixedIntoTheCapture)
{
    std::string error;
    ASSERT_TRUE(fmodstandin::StartOutputCapture(mPath, error)) << error;
    FMOD::Sound* sound = Load("late.wav", 48000, WaveSineFloats(440.0, 48000, 48000), FMOD_LOOP_OFF);
    ASSERT_NE(sound, nullptr);
    FMOD::Channel* channel = Play(sound);
    ASSERT_EQ(channel->setPaused(false), FMOD_OK);

    constexpr uint64_t kPeriod = fmodstandin::OutputDevice::kPeriodFrames;
    const double readings[] = {100.0, 100.5, 101.25};
    const uint64_t expected[] = {0, 23 * kPeriod, 58 * kPeriod};
    for (size_t step = 0; step < std::size(readings); ++step)
    {
        gCaptureClockSeconds.store(readings[step]);
        ASSERT_EQ(mStudio->update(), FMOD_OK);
        EXPECT_EQ(FramesMixed(), expected[step]) << readings[step];
    }
    EXPECT_TRUE(fmodstandin::FinishOutputCapture());
    // The capture holds what was mixed: the whole second of the sound, then silence.
    std::ifstream in(mPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint64_t frames = 58 * kPeriod;
    ASSERT_EQ(bytes.size(), 44 + frames * 8);
    std::vector<float> stereo(frames * 2);
    std::memcpy(stereo.data(), bytes.data() + 44, frames * 8);
    EXPECT_EQ(AudibleFrames(stereo), 48000u);
}

// The output keeps its block between periods and a silent mix does not clear it again: what is
// played must still be exact zeros after a loud period and after silent ones, and a sound that
// starts after silence must still be heard whole.
TEST_F(FmodCaptureMixer, SilentPeriodsAfterLoudOrSilentOnesAreExactZeros)
{
    std::string error;
    ASSERT_TRUE(fmodstandin::StartOutputCapture(mPath, error)) << error;
    constexpr uint32_t kPeriod = fmodstandin::OutputDevice::kPeriodFrames;
    constexpr uint32_t kSoundFrames = kPeriod + kPeriod / 2;
    FMOD::Sound* sound = Load("blip.wav", 48000, WaveSineFloats(750.0, 48000, kSoundFrames), FMOD_LOOP_OFF);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(mStudio->update(), FMOD_OK);
    // Period by period: the sound starts at periods 0 and 5 and plays a period and a half each time.
    constexpr uint32_t kPeriods = 9;
    for (uint32_t period = 0; period < kPeriods; ++period)
    {
        if (period == 0 || period == 5)
            ASSERT_EQ(Play(sound)->setPaused(false), FMOD_OK);
        gCaptureClockSeconds.store(100.0 + (period + 1) * static_cast<double>(kPeriod) / 48000.0 + 1e-9);
        ASSERT_EQ(mStudio->update(), FMOD_OK);
        ASSERT_EQ(FramesMixed(), static_cast<uint64_t>(period + 1) * kPeriod);
    }
    ASSERT_TRUE(fmodstandin::FinishOutputCapture());
    std::ifstream in(mPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44u + kPeriods * kPeriod * 8u);
    std::vector<float> stereo(static_cast<size_t>(kPeriods) * kPeriod * 2);
    std::memcpy(stereo.data(), bytes.data() + 44, stereo.size() * sizeof(float));
    const std::vector<float> zeros(static_cast<size_t>(kPeriod) * 2, 0.0f);
    const auto loud = [&](uint32_t from, uint32_t count) {
        return SignalRms(StereoSide(stereo, 0, from, count)) > 0.1;
    };
    const auto exactZeros = [&](uint32_t from, uint32_t count) {
        return std::memcmp(stereo.data() + static_cast<size_t>(from) * 2, zeros.data(), count * 2 * sizeof(float)) == 0;
    };
    for (const uint32_t start : {0u, 5u * kPeriod})
    {
        SCOPED_TRACE(start);
        EXPECT_TRUE(loud(start, kPeriod));
        EXPECT_TRUE(loud(start + kPeriod, kPeriod / 2 - 1));
        EXPECT_TRUE(exactZeros(start + kSoundFrames, kPeriod / 2)); // the rest of a loud period
    }
    // Silent after a loud period, after a silent one, and after the second sound's end.
    for (const uint32_t period : {2u, 3u, 4u, 7u, 8u})
        EXPECT_TRUE(exactZeros(period * kPeriod, kPeriod)) << "period " << period;
}

TEST(FmodCapture, AFileThatCannotBeWrittenIsRefusedWithItsName)
{
    std::string error;
    EXPECT_FALSE(fmodstandin::StartOutputCapture("/nonexistent-folder/capture.wav", error));
    EXPECT_NE(error.find("/nonexistent-folder/capture.wav"), std::string::npos) << error;
    EXPECT_FALSE(fmodstandin::IsOutputCaptureOpen());
    // Nothing open: blocks go nowhere and there is nothing to finish.
    const float block[2] = {0.5f, 0.5f};
    fmodstandin::CaptureOutputBlock(block, 1, 2, 48000);
    EXPECT_FALSE(fmodstandin::FinishOutputCapture());
}

} // namespace
