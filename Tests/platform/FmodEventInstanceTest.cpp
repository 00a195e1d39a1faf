// The FMOD stand-in's event instances, sample data, embedded waves, sounds in memory and user
// streams: what an instance of a version-2 event plays is heard in the rendered master mix.
#include "fmod/FmodBankManifest.h"
#include "fmod/FmodEventInstance.h"
#include "fmod/FmodMixer.h"
#include "fmod/FmodStudio.h"
#include "support/RenderedMixMeasures.h"
#include "support/ServedFmodFiles.h"
#include "support/WaveFileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int32_t kInstWaveRate = 44100;

FMOD_GUID InstGuid(uint32_t n)
{
    FMOD_GUID guid;
    guid.Data1 = 0x1E0000 + n;
    guid.Data4[7] = static_cast<uint8_t>(n);
    return guid;
}

enum InstEvent : uint32_t
{
    kInstLine = 1,          // one-shot, 1 s of 440 Hz, two parameters
    kInstLoop = 2,          // looping 0.25 s of 440 Hz, with a cue
    kInstDialog = 3,        // one-shot programmer sound
    kInstSilent = 4,        // plays nothing
    kInstBroken = 5,        // its wave is not an audio file
    kInstLine3D = 6,        // the line's wave, in 3D
    kInstLoopTriggered = 7, // the loop, ended by its stop trigger
    kInstMasterBus = 8,     // the master bus
};

fmodstandin::BankManifestEntry InstEventEntry(uint32_t n, const std::string& path, fmodstandin::BankEventPlays plays,
                                              const std::string& wave)
{
    fmodstandin::BankManifestEntry entry;
    entry.guid = InstGuid(n);
    entry.lengthMs = 1000;
    entry.path = path;
    entry.plays = plays;
    entry.waveKey = wave;
    return entry;
}

std::string InstBank()
{
    using fmodstandin::BankEventPlays;
    fmodstandin::BankManifest manifest;
    manifest.version = 2;
    fmodstandin::BankManifestEntry line = InstEventEntry(kInstLine, "event:/Line", BankEventPlays::Wave, "1234.wav");
    line.oneShot = true;
    line.parameters.push_back({"Stop Trigger", 0, 0.0f, 1.0f, 0.0f});
    line.parameters.push_back({"Mood", 0, -1.0f, 2.0f, 0.5f});
    manifest.entries.push_back(line);
    fmodstandin::BankManifestEntry loop = InstEventEntry(kInstLoop, "event:/Loop", BankEventPlays::Wave, "loop.wav");
    loop.hasCue = true;
    manifest.entries.push_back(loop);
    fmodstandin::BankManifestEntry dialog =
        InstEventEntry(kInstDialog, "event:/Dialog", BankEventPlays::Programmer, "");
    dialog.oneShot = true;
    manifest.entries.push_back(dialog);
    manifest.entries.push_back(InstEventEntry(kInstSilent, "event:/Silent", BankEventPlays::Nothing, ""));
    fmodstandin::BankManifestEntry broken =
        InstEventEntry(kInstBroken, "event:/Broken", BankEventPlays::Wave, "bad.wav");
    broken.oneShot = true;
    manifest.entries.push_back(broken);
    fmodstandin::BankManifestEntry line3D =
        InstEventEntry(kInstLine3D, "event:/Line3D", BankEventPlays::Wave, "1234.wav");
    line3D.oneShot = true;
    line3D.is3D = true;
    manifest.entries.push_back(line3D);
    fmodstandin::BankManifestEntry triggered =
        InstEventEntry(kInstLoopTriggered, "event:/LoopTriggered", BankEventPlays::Wave, "loop.wav");
    triggered.parameters.push_back({"Stop Trigger", 0, 0.0f, 1.0f, 0.0f});
    manifest.entries.push_back(triggered);
    fmodstandin::BankManifestEntry masterBus = InstEventEntry(kInstMasterBus, "bus:/", BankEventPlays::Nothing, "");
    masterBus.isBus = true;
    manifest.entries.push_back(masterBus);
    manifest.waves.push_back({"1234.wav", WaveSineBytes(440.0, kInstWaveRate, kInstWaveRate, 0.5)});
    manifest.waves.push_back({"loop.wav", WaveSineBytes(440.0, kInstWaveRate, kInstWaveRate / 4, 0.5)});
    manifest.waves.push_back({"bad.wav", "this is not an audio file at all"});
    return fmodstandin::WriteBankManifest(manifest);
}

// Waits (boundedly) for a condition another thread brings about.
template <class Condition>
bool InstEventually(Condition condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::yield();
    }
    return true;
}

class FmodEventInstances : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gServedFmodFiles.Reset();
        gServedFmodFiles.Serve("voice.bank", InstBank());
        ASSERT_EQ(FMOD::Studio::System::create(&mStudio), FMOD_OK);
        ASSERT_EQ(mStudio->getLowLevelSystem(&mSystem), FMOD_OK);
        ASSERT_EQ(mSystem->setFileSystem(&ServedFmodFileOpen, &ServedFmodFileClose, &ServedFmodFileRead,
                                         &ServedFmodFileSeek, nullptr, nullptr, -1),
                  FMOD_OK);
        ASSERT_EQ(mStudio->initialize(64, 0, 0, nullptr), FMOD_OK);
        ASSERT_EQ(mSystem->getSoftwareFormat(&mRate, nullptr, nullptr), FMOD_OK);
        ASSERT_EQ(mStudio->loadBankFile("voice.bank", 0, &mBank), FMOD_OK);
    }

    void TearDown() override
    {
        if (mStudio != nullptr)
        {
            EXPECT_EQ(mStudio->release(), FMOD_OK);
        }
    }

    FMOD::Studio::EventDescription* Event(uint32_t n)
    {
        const FMOD_GUID guid = InstGuid(n);
        FMOD::Studio::EventDescription* event = nullptr;
        EXPECT_EQ(mStudio->getEventByID(&guid, &event), FMOD_OK);
        return event;
    }

    FMOD::Studio::EventInstance* Instance(uint32_t n)
    {
        FMOD::Studio::EventInstance* instance = nullptr;
        EXPECT_EQ(Event(n)->createInstance(&instance), FMOD_OK);
        return instance;
    }

    static int32_t State(FMOD::Studio::EventInstance* instance)
    {
        int32_t state = -1;
        EXPECT_EQ(instance->getPlaybackState(&state), FMOD_OK);
        return state;
    }

    static int32_t SampleState(FMOD::Studio::EventDescription* event)
    {
        int32_t state = -1;
        EXPECT_EQ(event->getSampleLoadingState(&state), FMOD_OK);
        return state;
    }

    std::vector<float> Render(double seconds)
    {
        const auto frames = static_cast<uint32_t>(seconds * mRate);
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(fmodstandin::RenderMasterMix(mSystem, out.data(), frames));
        return out;
    }

    FMOD::Studio::System* mStudio = nullptr;
    FMOD::System* mSystem = nullptr;
    FMOD::Studio::Bank* mBank = nullptr;
    int32_t mRate = 0;
};

TEST_F(FmodEventInstances, AWaveEventPlaysItsWaveInItsGroupWithVolumePauseAndTimeline)
{
    FMOD::Studio::EventInstance* instance = Instance(kInstLine);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(State(instance), FMOD_STUDIO_PLAYBACK_STOPPED);
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(instance->getChannelGroup(&group), FMOD_OK);
    ASSERT_NE(group, nullptr);
    int32_t channels = -1;
    ASSERT_EQ(group->getNumChannels(&channels), FMOD_OK);
    EXPECT_EQ(channels, 0);

    ASSERT_EQ(instance->start(), FMOD_OK);
    EXPECT_EQ(State(instance), FMOD_STUDIO_PLAYBACK_PLAYING);
    ASSERT_EQ(group->getNumChannels(&channels), FMOD_OK);
    EXPECT_EQ(channels, 1);
    const std::vector<float> loud = StereoSide(Render(0.25), 0);
    EXPECT_NEAR(SignalFrequency(loud, mRate), 440.0, 2.0);
    EXPECT_NEAR(SignalRms(loud), 0.5 / std::sqrt(2.0), 0.01);

    ASSERT_EQ(instance->setVolume(0.5f), FMOD_OK);
    const std::vector<float> half = StereoSide(Render(0.25), 0);
    EXPECT_NEAR(SignalRms(half) / SignalRms(loud), 0.5, 0.0025);

    // Paused, nothing is heard and the timeline holds.
    int32_t before = -1;
    ASSERT_EQ(instance->getTimelinePosition(&before), FMOD_OK);
    EXPECT_NEAR(before, 500, 2);
    ASSERT_EQ(instance->setPaused(true), FMOD_OK);
    EXPECT_EQ(AudibleFrames(Render(0.1)), 0u);
    int32_t after = -1;
    ASSERT_EQ(instance->getTimelinePosition(&after), FMOD_OK);
    EXPECT_EQ(after, before);
    ASSERT_EQ(instance->setPaused(false), FMOD_OK);

    // From 900 ms on, 100 ms are left; then the one-shot stops and leaves its group.
    ASSERT_EQ(instance->setTimelinePosition(900), FMOD_OK);
    const std::vector<float> tail = Render(0.2);
    EXPECT_NEAR(static_cast<double>(AudibleFrames(tail)), 0.1 * mRate, 0.002 * mRate);
    EXPECT_EQ(State(instance), FMOD_STUDIO_PLAYBACK_STOPPED);
    ASSERT_EQ(group->getNumChannels(&channels), FMOD_OK);
    EXPECT_EQ(channels, 0);
}

TEST_F(FmodEventInstances, ATimelinePositionSetBeforeTheStartIsWhereTheWaveStartsAndAStartBeginsAnew)
{
    FMOD::Studio::EventInstance* instance = Instance(kInstLine);
    ASSERT_EQ(instance->setTimelinePosition(750), FMOD_OK);
    ASSERT_EQ(instance->start(), FMOD_OK);
    EXPECT_NEAR(static_cast<double>(AudibleFrames(Render(0.5))), 0.25 * mRate, 0.002 * mRate);
    EXPECT_EQ(State(instance), FMOD_STUDIO_PLAYBACK_STOPPED);
    int32_t position = -1;
    ASSERT_EQ(instance->getTimelinePosition(&position), FMOD_OK);
    EXPECT_EQ(position, 0);
    // Started again, it plays from the start; started while it plays, it starts over.
    ASSERT_EQ(instance->start(), FMOD_OK);
    Render(0.5);
    ASSERT_EQ(instance->start(), FMOD_OK);
    EXPECT_NEAR(static_cast<double>(AudibleFrames(Render(1.5))), 1.0 * mRate, 0.002 * mRate);
}

TEST_F(FmodEventInstances, StopsFadingOutPlayOutThePassImmediateStopsAtOnceAndACueOrStopTriggerEndsTheLoop)
{
    const double pass = 0.25;
    FMOD::Studio::EventInstance* instance = Instance(kInstLoop);
    ASSERT_EQ(instance->start(), FMOD_OK);
    // A looping event plays on past its wave's length.
    EXPECT_EQ(AudibleFrames(Render(pass * 2.5)), static_cast<size_t>(pass * 2.5 * mRate));
    EXPECT_EQ(State(instance), FMOD_STUDIO_PLAYBACK_PLAYING);

    // Stopped with fade-out it plays to the end of its pass (half a pass left), then it is stopped.
    ASSERT_EQ(instance->stop(FMOD_STUDIO_STOP_ALLOWFADEOUT), FMOD_OK);
    EXPECT_EQ(State(instance), FMOD_STUDIO_PLAYBACK_STOPPING);
    EXPECT_NEAR(static_cast<double>(AudibleFrames(Render(pass * 2))), pass * 0.5 * mRate, 0.002 * mRate);
    EXPECT_EQ(State(instance), FMOD_STUDIO_PLAYBACK_STOPPED);

    // Stopped at once, nothing more is heard.
    ASSERT_EQ(instance->start(), FMOD_OK);
    Render(0.1);
    ASSERT_EQ(instance->stop(FMOD_STUDIO_STOP_IMMEDIATE), FMOD_OK);
    EXPECT_EQ(State(instance), FMOD_STUDIO_PLAYBACK_STOPPED);
    EXPECT_EQ(AudibleFrames(Render(0.1)), 0u);

    // The cue releases the loop: the pass plays out and the event stops by itself.
    ASSERT_EQ(instance->start(), FMOD_OK);
    Render(pass * 1.5);
    ASSERT_EQ(instance->triggerCue(), FMOD_OK);
    EXPECT_EQ(State(instance), FMOD_STUDIO_PLAYBACK_PLAYING);
    EXPECT_NEAR(static_cast<double>(AudibleFrames(Render(pass * 2))), pass * 0.5 * mRate, 0.002 * mRate);
    EXPECT_EQ(State(instance), FMOD_STUDIO_PLAYBACK_STOPPED);

    // So does a stop trigger set to its top; set lower it changes nothing heard.
    FMOD::Studio::EventInstance* triggered = Instance(kInstLoopTriggered);
    ASSERT_EQ(triggered->start(), FMOD_OK);
    Render(pass * 1.5);
    FMOD::Studio::ParameterInstance* trigger = nullptr;
    ASSERT_EQ(triggered->getParameter("Stop Trigger", &trigger), FMOD_OK);
    ASSERT_EQ(trigger->setValue(0.5f), FMOD_OK);
    EXPECT_EQ(AudibleFrames(Render(pass * 2)), static_cast<size_t>(pass * 2 * mRate));
    ASSERT_EQ(trigger->setValue(1.0f), FMOD_OK);
    EXPECT_NEAR(static_cast<double>(AudibleFrames(Render(pass * 2))), pass * 0.5 * mRate, 0.002 * mRate);
    EXPECT_EQ(State(triggered), FMOD_STUDIO_PLAYBACK_STOPPED);

    FMOD::Studio::EventInstance* line = Instance(kInstLine);
    EXPECT_EQ(line->triggerCue(), FMOD_ERR_EVENT_NOTFOUND);
    EXPECT_EQ(line->stop(7), FMOD_ERR_INVALID_PARAM);
}

TEST_F(FmodEventInstances, AReleasedInstancePlaysOnUntilItStopsAndThenItsHandleIsStale)
{
    FMOD::Studio::EventInstance* stopped = Instance(kInstLine);
    ASSERT_EQ(stopped->release(), FMOD_OK);
    EXPECT_FALSE(stopped->isValid());

    FMOD::Studio::EventInstance* playing = Instance(kInstLoop);
    FMOD::Studio::ParameterInstance* parameter = nullptr;
    ASSERT_EQ(playing->start(), FMOD_OK);
    ASSERT_EQ(playing->release(), FMOD_OK);
    EXPECT_TRUE(playing->isValid());
    EXPECT_EQ(AudibleFrames(Render(0.1)), static_cast<size_t>(0.1 * mRate));
    EXPECT_EQ(mStudio->update(), FMOD_OK);
    EXPECT_TRUE(playing->isValid());
    ASSERT_EQ(playing->stop(FMOD_STUDIO_STOP_IMMEDIATE), FMOD_OK);
    EXPECT_FALSE(playing->isValid());

    int32_t state = -1;
    bool paused = false;
    void* userData = nullptr;
    EXPECT_EQ(playing->getPlaybackState(&state), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(playing->start(), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(playing->stop(FMOD_STUDIO_STOP_IMMEDIATE), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(playing->setPaused(true), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(playing->getPaused(&paused), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(playing->getUserData(&userData), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(playing->getParameter("Mood", &parameter), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(playing->release(), FMOD_ERR_INVALID_HANDLE);
}

TEST_F(FmodEventInstances, ParametersAreFoundByNameClampedToTheirRangeAndGoWithTheirInstance)
{
    FMOD::Studio::EventInstance* instance = Instance(kInstLine);
    int32_t count = 0;
    ASSERT_EQ(instance->getParameterCount(&count), FMOD_OK);
    EXPECT_EQ(count, 2);
    FMOD::Studio::ParameterInstance* mood = nullptr;
    ASSERT_EQ(instance->getParameter("Mood", &mood), FMOD_OK);
    FMOD_STUDIO_PARAMETER_DESCRIPTION description;
    ASSERT_EQ(mood->getDescription(&description), FMOD_OK);
    EXPECT_STREQ(description.name, "Mood");
    EXPECT_EQ(description.index, 1);
    float value = 0.0f;
    ASSERT_EQ(mood->getValue(&value), FMOD_OK);
    EXPECT_EQ(value, 0.5f);
    struct Case
    {
        float set;
        float read;
    };
    for (Case c : {Case{1.25f, 1.25f}, Case{5.0f, 2.0f}, Case{-3.0f, -1.0f}})
    {
        ASSERT_EQ(mood->setValue(c.set), FMOD_OK);
        ASSERT_EQ(mood->getValue(&value), FMOD_OK);
        EXPECT_EQ(value, c.read) << c.set;
    }
    EXPECT_EQ(mood->setValue(std::nanf("")), FMOD_ERR_INVALID_PARAM);

    FMOD::Studio::ParameterInstance* byIndex = nullptr;
    ASSERT_EQ(instance->getParameterByIndex(0, &byIndex), FMOD_OK);
    ASSERT_EQ(byIndex->getDescription(&description), FMOD_OK);
    EXPECT_STREQ(description.name, "Stop Trigger");
    FMOD::Studio::ParameterInstance* missing = nullptr;
    EXPECT_EQ(instance->getParameterByIndex(2, &missing), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(instance->getParameter("No Such Parameter", &missing), FMOD_ERR_EVENT_NOTFOUND);
    EXPECT_EQ(missing, nullptr);

    // Each instance has its own values.
    FMOD::Studio::EventInstance* other = Instance(kInstLine);
    FMOD::Studio::ParameterInstance* otherMood = nullptr;
    ASSERT_EQ(other->getParameter("Mood", &otherMood), FMOD_OK);
    ASSERT_EQ(otherMood->getValue(&value), FMOD_OK);
    EXPECT_EQ(value, 0.5f);

    ASSERT_EQ(instance->release(), FMOD_OK);
    EXPECT_FALSE(mood->isValid());
    EXPECT_EQ(mood->getValue(&value), FMOD_ERR_INVALID_HANDLE);
    EXPECT_TRUE(otherMood->isValid());
}

TEST_F(FmodEventInstances, EventsPlayIntoTheMasterBusWhileItIsLocked)
{
    const FMOD_GUID guid = InstGuid(kInstMasterBus);
    FMOD::Studio::Bus* bus = nullptr;
    ASSERT_EQ(mStudio->getBusByID(&guid, &bus), FMOD_OK);
    ASSERT_EQ(bus->setFaderLevel(0.5f), FMOD_OK);
    struct Case
    {
        bool locked;
        double ratio;
    };
    std::vector<double> rms;
    for (Case c : {Case{false, 1.0}, Case{true, 0.5}, Case{false, 1.0}})
    {
        if (c.locked)
        {
            ASSERT_EQ(bus->lockChannelGroup(), FMOD_OK);
        }
        FMOD::Studio::EventInstance* instance = Instance(kInstLine);
        ASSERT_EQ(instance->start(), FMOD_OK);
        rms.push_back(SignalRms(StereoSide(Render(0.2), 0)));
        EXPECT_NEAR(rms.back() / rms.front(), c.ratio, 0.0025) << c.locked;
        // Unlocked while it plays, the bus lets its events go on in the master group.
        if (c.locked)
        {
            ASSERT_EQ(bus->unlockChannelGroup(), FMOD_OK);
            EXPECT_NEAR(SignalRms(StereoSide(Render(0.2), 0)) / rms.front(), 1.0, 0.0025);
        }
        ASSERT_EQ(instance->release(), FMOD_OK);
        ASSERT_EQ(instance->stop(FMOD_STUDIO_STOP_IMMEDIATE), FMOD_OK);
    }
}

TEST_F(FmodEventInstances, A3DEventIsHeardFromTheStudioListenerByInverseDistance)
{
    FMOD::Studio::EventInstance* flat = Instance(kInstLine);
    ASSERT_EQ(flat->start(), FMOD_OK);
    const double near = SignalRms(StereoSide(Render(0.2), 0));
    ASSERT_EQ(flat->stop(FMOD_STUDIO_STOP_IMMEDIATE), FMOD_OK);

    FMOD_3D_ATTRIBUTES listener;
    listener.position = {10.0f, 0.0f, 0.0f};
    ASSERT_EQ(mStudio->setListenerAttributes(0, &listener), FMOD_OK);
    FMOD::Studio::EventInstance* placed = Instance(kInstLine3D);
    FMOD_3D_ATTRIBUTES at;
    at.position = {14.0f, 0.0f, 0.0f};
    ASSERT_EQ(placed->set3DAttributes(&at), FMOD_OK);
    ASSERT_EQ(placed->start(), FMOD_OK);
    EXPECT_NEAR(SignalRms(StereoSide(Render(0.2), 0)) / near, 0.25, 0.002);
    at.position = {10.0f, 0.5f, 0.0f};
    ASSERT_EQ(placed->set3DAttributes(&at), FMOD_OK);
    EXPECT_NEAR(SignalRms(StereoSide(Render(0.2), 0)) / near, 1.0, 0.005);
}

TEST_F(FmodEventInstances, AnEventWhoseWaveIsNoAudioFileFailsToStartAndAnEventOfNothingPlaysUntilStopped)
{
    FMOD::Studio::EventInstance* broken = Instance(kInstBroken);
    EXPECT_EQ(broken->start(), FMOD_ERR_FORMAT);
    EXPECT_EQ(State(broken), FMOD_STUDIO_PLAYBACK_STOPPED);

    FMOD::Studio::EventInstance* silent = Instance(kInstSilent);
    ASSERT_EQ(silent->start(), FMOD_OK);
    EXPECT_EQ(AudibleFrames(Render(0.1)), 0u);
    EXPECT_EQ(State(silent), FMOD_STUDIO_PLAYBACK_PLAYING);
    ASSERT_EQ(silent->stop(FMOD_STUDIO_STOP_ALLOWFADEOUT), FMOD_OK);
    EXPECT_EQ(State(silent), FMOD_STUDIO_PLAYBACK_STOPPED);
}

TEST_F(FmodEventInstances, UnloadingTheBankDestroysItsInstances)
{
    FMOD::Studio::EventInstance* instance = Instance(kInstLoop);
    ASSERT_EQ(instance->start(), FMOD_OK);
    ASSERT_EQ(mBank->unload(), FMOD_OK);
    EXPECT_FALSE(instance->isValid());
    EXPECT_EQ(AudibleFrames(Render(0.1)), 0u);
}

TEST_F(FmodEventInstances, SoundInfoNamesAnEmbeddedWaveAsASoundInMemory)
{
    FMOD_STUDIO_SOUND_INFO info;
    EXPECT_EQ(mStudio->getSoundInfo("nothing.wav", &info), FMOD_ERR_EVENT_NOTFOUND);
    EXPECT_EQ(mStudio->getSoundInfo(nullptr, &info), FMOD_ERR_INVALID_PARAM);
    ASSERT_EQ(mStudio->getSoundInfo("1234.wav", &info), FMOD_OK);
    const std::string expected = WaveSineBytes(440.0, kInstWaveRate, kInstWaveRate, 0.5);
    ASSERT_EQ(info.exinfo.length, expected.size());
    EXPECT_EQ(std::string(info.name_or_data, info.exinfo.length), expected);
    EXPECT_EQ(info.mode & FMOD_OPENMEMORY, FMOD_OPENMEMORY);
    EXPECT_EQ(info.subsoundindex, -1);

    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(mSystem->createSound(info.name_or_data, info.mode, &info.exinfo, &sound), FMOD_OK);
    uint32_t frames = 0;
    ASSERT_EQ(sound->getLength(&frames, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(frames, static_cast<uint32_t>(kInstWaveRate));

    ASSERT_EQ(mBank->unload(), FMOD_OK);
    EXPECT_EQ(mStudio->getSoundInfo("1234.wav", &info), FMOD_ERR_EVENT_NOTFOUND);
}

TEST_F(FmodEventInstances, ASoundInMemoryIsCopiedAtTheCallAndDecodesLikeItsFile)
{
    const std::string wave = WaveSineBytes(440.0, kInstWaveRate, kInstWaveRate / 2, 0.5);
    gServedFmodFiles.Serve("half.wav", wave);
    FMOD::Sound* fromFile = nullptr;
    ASSERT_EQ(mSystem->createSound("half.wav", FMOD_DEFAULT, nullptr, &fromFile), FMOD_OK);
    FMOD_CREATESOUNDEXINFO info;
    info.cbsize = 232;
    info.length = static_cast<uint32_t>(wave.size());
    struct Case
    {
        FMOD_MODE mode;
    };
    for (Case c : {Case{FMOD_OPENMEMORY}, Case{FMOD_OPENMEMORY | FMOD_CREATESTREAM}})
    {
        auto copy = std::make_unique<std::string>(wave);
        FMOD::Sound* fromMemory = nullptr;
        ASSERT_EQ(mSystem->createSound(copy->data(), c.mode, &info, &fromMemory), FMOD_OK);
        copy.reset(); // the caller's bytes may go once the call returns
        std::vector<std::vector<float>> captures;
        for (FMOD::Sound* sound : {fromFile, fromMemory})
        {
            FMOD::Channel* channel = nullptr;
            ASSERT_EQ(mSystem->playSound(sound, nullptr, false, &channel), FMOD_OK);
            captures.push_back(Render(0.6));
        }
        EXPECT_EQ(captures[0], captures[1]) << c.mode;
    }
    const std::string garbage = "no audio file here";
    info.length = static_cast<uint32_t>(garbage.size());
    FMOD::Sound* bad = nullptr;
    EXPECT_EQ(mSystem->createSound(garbage.data(), FMOD_OPENMEMORY, &info, &bad), FMOD_ERR_FORMAT);
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(mSystem->createSound(garbage.data(), FMOD_OPENMEMORY, nullptr, &bad), FMOD_ERR_INVALID_PARAM);
}

TEST_F(FmodEventInstances, ThreadedSampleDataLoadsOnTheLoaderThreadAndIsCounted)
{
    FMOD::Studio::EventDescription* line = Event(kInstLine);
    EXPECT_EQ(SampleState(line), FMOD_STUDIO_LOADING_STATE_UNLOADED);
    EXPECT_EQ(line->unloadSampleData(), FMOD_ERR_STUDIO_NOT_LOADED);
    ASSERT_EQ(line->loadSampleData(), FMOD_OK);
    const int32_t first = SampleState(line);
    EXPECT_TRUE(first == FMOD_STUDIO_LOADING_STATE_LOADING || first == FMOD_STUDIO_LOADING_STATE_LOADED) << first;
    ASSERT_TRUE(InstEventually([&] { return SampleState(line) == FMOD_STUDIO_LOADING_STATE_LOADED; }));
    ASSERT_EQ(line->loadSampleData(), FMOD_OK);

    // An instance started now plays the loaded data and holds it while it plays.
    FMOD::Studio::EventInstance* instance = Instance(kInstLine);
    ASSERT_EQ(instance->start(), FMOD_OK);
    ASSERT_EQ(line->unloadSampleData(), FMOD_OK);
    ASSERT_EQ(line->unloadSampleData(), FMOD_OK);
    EXPECT_EQ(SampleState(line), FMOD_STUDIO_LOADING_STATE_LOADED);
    EXPECT_NEAR(SignalFrequency(StereoSide(Render(0.25), 0), mRate), 440.0, 2.0);
    ASSERT_EQ(instance->stop(FMOD_STUDIO_STOP_IMMEDIATE), FMOD_OK);
    EXPECT_EQ(SampleState(line), FMOD_STUDIO_LOADING_STATE_UNLOADED);
    EXPECT_EQ(line->unloadSampleData(), FMOD_ERR_STUDIO_NOT_LOADED);

    FMOD::Studio::EventDescription* broken = Event(kInstBroken);
    ASSERT_EQ(broken->loadSampleData(), FMOD_OK);
    ASSERT_TRUE(InstEventually([&] { return SampleState(broken) == FMOD_STUDIO_LOADING_STATE_ERROR; }));
    ASSERT_EQ(broken->unloadSampleData(), FMOD_OK);
    EXPECT_EQ(SampleState(broken), FMOD_STUDIO_LOADING_STATE_UNLOADED);

    FMOD::Studio::EventDescription* silent = Event(kInstSilent);
    ASSERT_EQ(silent->loadSampleData(), FMOD_OK);
    EXPECT_EQ(SampleState(silent), FMOD_STUDIO_LOADING_STATE_LOADED);
}

// ---- Programmer sounds: the callback opens the embedded wave that getSoundInfo names.

struct InstProgrammerLog
{
    std::mutex lock;
    std::condition_variable changed;
    FMOD::Studio::System* studio = nullptr;
    bool supplySound = true;
    std::vector<uint32_t> types;
    std::vector<std::thread::id> threads;
    std::vector<FMOD::Sound*> sounds;
    std::vector<void*> userData;
};
InstProgrammerLog gInstProgrammer;

FMOD_RESULT InstProgrammerCallback(uint32_t type, FMOD::Studio::EventInstance* event, void* parameters)
{
    auto* properties = static_cast<FMOD_STUDIO_PROGRAMMER_SOUND_PROPERTIES*>(parameters);
    void* userData = nullptr;
    event->getUserData(&userData);
    if (type == FMOD_STUDIO_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND && gInstProgrammer.supplySound)
    {
        FMOD_STUDIO_SOUND_INFO info;
        FMOD::System* lowLevel = nullptr;
        FMOD::Sound* sound = nullptr;
        if (gInstProgrammer.studio->getSoundInfo("1234.wav", &info) == FMOD_OK &&
            gInstProgrammer.studio->getLowLevelSystem(&lowLevel) == FMOD_OK &&
            lowLevel->createSound(info.name_or_data, info.mode | FMOD_NONBLOCKING | FMOD_CREATECOMPRESSEDSAMPLE,
                                  &info.exinfo, &sound) == FMOD_OK)
            properties->sound = sound;
    }
    if (type == FMOD_STUDIO_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND && properties->sound != nullptr)
        properties->sound->release();
    std::lock_guard<std::mutex> lock(gInstProgrammer.lock);
    gInstProgrammer.types.push_back(type);
    gInstProgrammer.threads.push_back(std::this_thread::get_id());
    gInstProgrammer.sounds.push_back(properties->sound);
    gInstProgrammer.userData.push_back(userData);
    gInstProgrammer.changed.notify_all();
    return FMOD_OK;
}

bool InstWaitForCallbacks(size_t count)
{
    std::unique_lock<std::mutex> lock(gInstProgrammer.lock);
    return gInstProgrammer.changed.wait_for(lock, std::chrono::seconds(10),
                                            [&] { return gInstProgrammer.types.size() >= count; });
}

class FmodProgrammerSounds : public FmodEventInstances
{
protected:
    void SetUp() override
    {
        FmodEventInstances::SetUp();
        std::lock_guard<std::mutex> lock(gInstProgrammer.lock);
        gInstProgrammer.studio = mStudio;
        gInstProgrammer.supplySound = true;
        gInstProgrammer.types.clear();
        gInstProgrammer.threads.clear();
        gInstProgrammer.sounds.clear();
        gInstProgrammer.userData.clear();
    }
};

TEST_F(FmodProgrammerSounds, ThreadedTheLoaderThreadAsksForTheSoundWhichPlaysAndIsHandedBackAfterTheStop)
{
    FMOD::Studio::EventInstance* instance = Instance(kInstDialog);
    int tag = 0;
    ASSERT_EQ(instance->setUserData(&tag), FMOD_OK);
    ASSERT_EQ(instance->setCallback(&InstProgrammerCallback, FMOD_STUDIO_EVENT_CALLBACK_ALL), FMOD_OK);
    ASSERT_EQ(instance->start(), FMOD_OK);
    const int32_t starting = State(instance);
    EXPECT_TRUE(starting == FMOD_STUDIO_PLAYBACK_STARTING || starting == FMOD_STUDIO_PLAYBACK_PLAYING) << starting;
    ASSERT_TRUE(InstEventually([&] { return State(instance) == FMOD_STUDIO_PLAYBACK_PLAYING; }));
    EXPECT_NEAR(SignalFrequency(StereoSide(Render(0.25), 0), mRate), 440.0, 2.0);

    ASSERT_EQ(instance->stop(FMOD_STUDIO_STOP_IMMEDIATE), FMOD_OK);
    ASSERT_TRUE(InstWaitForCallbacks(2));
    std::lock_guard<std::mutex> lock(gInstProgrammer.lock);
    ASSERT_EQ(gInstProgrammer.types.size(), 2u);
    EXPECT_EQ(gInstProgrammer.types[0], FMOD_STUDIO_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND);
    EXPECT_EQ(gInstProgrammer.types[1], FMOD_STUDIO_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND);
    EXPECT_NE(gInstProgrammer.threads[0], std::this_thread::get_id());
    EXPECT_EQ(gInstProgrammer.threads[1], gInstProgrammer.threads[0]);
    ASSERT_NE(gInstProgrammer.sounds[0], nullptr);
    EXPECT_EQ(gInstProgrammer.sounds[1], gInstProgrammer.sounds[0]);
    EXPECT_EQ(gInstProgrammer.userData[0], &tag);
}

TEST_F(FmodProgrammerSounds, ThreadedWithoutASoundFromTheCallbackTheEventStopsAndAReleasedOneGoesAfterTheHandBack)
{
    gInstProgrammer.supplySound = false;
    FMOD::Studio::EventInstance* silent = Instance(kInstDialog);
    ASSERT_EQ(silent->setCallback(&InstProgrammerCallback, FMOD_STUDIO_EVENT_CALLBACK_ALL), FMOD_OK);
    ASSERT_EQ(silent->start(), FMOD_OK);
    ASSERT_TRUE(InstWaitForCallbacks(1));
    ASSERT_TRUE(InstEventually([&] { return State(silent) == FMOD_STUDIO_PLAYBACK_STOPPED; }));

    // A released instance whose sound ends by itself is destroyed once the sound was handed back.
    gInstProgrammer.supplySound = true;
    FMOD::Studio::EventInstance* line = Instance(kInstDialog);
    ASSERT_EQ(line->setCallback(&InstProgrammerCallback, FMOD_STUDIO_EVENT_CALLBACK_ALL), FMOD_OK);
    ASSERT_EQ(line->start(), FMOD_OK);
    ASSERT_TRUE(InstEventually([&] { return State(line) == FMOD_STUDIO_PLAYBACK_PLAYING; }));
    ASSERT_EQ(line->release(), FMOD_OK);
    Render(1.1);
    ASSERT_EQ(mStudio->update(), FMOD_OK);
    ASSERT_TRUE(InstWaitForCallbacks(3));
    ASSERT_TRUE(InstEventually([&] { return !line->isValid(); }));
    std::lock_guard<std::mutex> lock(gInstProgrammer.lock);
    EXPECT_EQ(gInstProgrammer.types.back(), FMOD_STUDIO_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND);
}

// ---- User streams: the mixer pulls the callback's frames as it renders them.

struct InstStreamLog
{
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_PCMFLOAT;
    uint32_t next = 0;
    uint32_t reads = 0;
    uint32_t largestRead = 0;
    std::vector<uint32_t> positions;
};
InstStreamLog gInstStream;

// The n-th frame the stream produces, in -0.5..0.5 and exact in every format.
float InstStreamValue(uint32_t n)
{
    return static_cast<float>(static_cast<int32_t>(n % 256) - 128) / 256.0f;
}

FMOD_RESULT InstStreamRead(FMOD::Sound* sound, void* data, uint32_t length)
{
    void* userData = nullptr;
    sound->getUserData(&userData);
    auto* log = static_cast<InstStreamLog*>(userData);
    ++log->reads;
    log->largestRead = std::max(log->largestRead, length);
    auto* bytes = static_cast<uint8_t*>(data);
    const uint32_t size = log->format == FMOD_SOUND_FORMAT_PCM16 ? 2 : 4;
    for (uint32_t at = 0; at + size <= length; at += size)
    {
        const float v = InstStreamValue(log->next++);
        if (log->format == FMOD_SOUND_FORMAT_PCM16)
        {
            const auto s = static_cast<int16_t>(std::lround(v * 32768.0f));
            std::memcpy(bytes + at, &s, 2);
        }
        else if (log->format == FMOD_SOUND_FORMAT_PCM32)
        {
            const auto s = static_cast<int32_t>(std::lround(static_cast<double>(v) * 2147483648.0));
            std::memcpy(bytes + at, &s, 4);
        }
        else
            std::memcpy(bytes + at, &v, 4);
    }
    return FMOD_OK;
}

FMOD_RESULT InstStreamSetPosition(FMOD::Sound* sound, int32_t, uint32_t position, FMOD_TIMEUNIT)
{
    void* userData = nullptr;
    sound->getUserData(&userData);
    static_cast<InstStreamLog*>(userData)->positions.push_back(position);
    return FMOD_OK;
}

TEST_F(FmodEventInstances, AUserStreamIsFilledByItsReadCallbackAsTheMixerRendersIt)
{
    constexpr uint32_t kStreamFrames = 1000;
    for (FMOD_SOUND_FORMAT format : {FMOD_SOUND_FORMAT_PCMFLOAT, FMOD_SOUND_FORMAT_PCM16, FMOD_SOUND_FORMAT_PCM32})
    {
        gInstStream = InstStreamLog{};
        gInstStream.format = format;
        FMOD_CREATESOUNDEXINFO info;
        info.cbsize = 232;
        info.numchannels = 1;
        info.defaultfrequency = mRate;
        info.format = format;
        info.length = kStreamFrames * (format == FMOD_SOUND_FORMAT_PCM16 ? 2u : 4u);
        info.pcmreadcallback = &InstStreamRead;
        info.pcmsetposcallback = &InstStreamSetPosition;
        info.userdata = &gInstStream;
        FMOD::Sound* stream = nullptr;
        ASSERT_EQ(mSystem->createStream(nullptr, FMOD_OPENUSER, &info, &stream), FMOD_OK);
        uint32_t length = 0;
        ASSERT_EQ(stream->getLength(&length, FMOD_TIMEUNIT_PCM), FMOD_OK);
        EXPECT_EQ(length, kStreamFrames);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(mSystem->playSound(stream, nullptr, true, &channel), FMOD_OK);
        ASSERT_EQ(channel->setMode(FMOD_LOOP_NORMAL), FMOD_OK);
        ASSERT_EQ(channel->setLoopCount(100), FMOD_OK);
        // Nothing is pulled before the channel is rendered.
        Render(0.01);
        EXPECT_EQ(gInstStream.reads, 0u);
        ASSERT_EQ(channel->setPaused(false), FMOD_OK);

        const std::vector<float> left = StereoSide(Render(2500.0 / mRate + 1e-9), 0);
        ASSERT_EQ(left.size(), 2500u);
        // Each pass over the stream's buffer continues the callback's frames where they were.
        for (uint32_t i = 0; i < left.size(); ++i)
            ASSERT_EQ(left[i], InstStreamValue(i)) << "frame " << i << " format " << format;
        int32_t loops = 0;
        ASSERT_EQ(channel->getLoopCount(&loops), FMOD_OK);
        EXPECT_EQ(loops, 98);
        uint32_t position = 0;
        ASSERT_EQ(channel->getPosition(&position, FMOD_TIMEUNIT_PCM), FMOD_OK);
        EXPECT_EQ(position, 500u);
        EXPECT_EQ(gInstStream.positions, (std::vector<uint32_t>{0, 0}));
        // What the stream channel reports as its audibility: its volume and its group chain's.
        FMOD::ChannelGroup* master = nullptr;
        ASSERT_EQ(mSystem->getMasterChannelGroup(&master), FMOD_OK);
        ASSERT_EQ(master->setVolume(0.5f), FMOD_OK);
        ASSERT_EQ(channel->setVolume(0.5f), FMOD_OK);
        float audibility = 0.0f;
        ASSERT_EQ(channel->getAudibility(&audibility), FMOD_OK);
        EXPECT_FLOAT_EQ(audibility, 0.25f);
        ASSERT_EQ(channel->setPaused(true), FMOD_OK);
        ASSERT_EQ(channel->getAudibility(&audibility), FMOD_OK);
        EXPECT_EQ(audibility, 0.0f);
        ASSERT_EQ(master->setVolume(1.0f), FMOD_OK);
        ASSERT_EQ(channel->stop(), FMOD_OK);
        ASSERT_EQ(stream->release(), FMOD_OK);
    }
}

TEST_F(FmodEventInstances, AUserStreamsCallbackFillsItsDecodeBufferButNoMoreThanAFewSecondsAtOnce)
{
    struct Case
    {
        uint32_t decodeBuffer;
        uint32_t largestFrames;
    };
    for (Case c : {Case{0, 1024}, Case{4800, 4800}, Case{1u << 20, 1u << 18}})
    {
        gInstStream = InstStreamLog{};
        FMOD_CREATESOUNDEXINFO info;
        info.cbsize = 232;
        info.numchannels = 1;
        info.defaultfrequency = mRate;
        info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
        info.length = 4u << 22;
        info.decodebuffersize = c.decodeBuffer;
        info.pcmreadcallback = &InstStreamRead;
        info.userdata = &gInstStream;
        FMOD::Sound* stream = nullptr;
        ASSERT_EQ(mSystem->createStream(nullptr, FMOD_OPENUSER, &info, &stream), FMOD_OK);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(mSystem->playSound(stream, nullptr, false, &channel), FMOD_OK);
        Render(0.05);
        EXPECT_EQ(gInstStream.largestRead, c.largestFrames * 4) << c.decodeBuffer;
        ASSERT_EQ(stream->release(), FMOD_OK);
    }
}

TEST_F(FmodEventInstances, AUserStreamWithoutItsCallbackOrFormatIsRefused)
{
    FMOD_CREATESOUNDEXINFO good;
    good.cbsize = 232;
    good.numchannels = 2;
    good.defaultfrequency = 48000;
    good.format = FMOD_SOUND_FORMAT_PCM16;
    good.length = 48000 * 2 * 2;
    good.pcmreadcallback = &InstStreamRead;
    struct Case
    {
        const char* what;
        void (*spoil)(FMOD_CREATESOUNDEXINFO&);
    };
    const Case cases[] = {
        {"no read callback", [](FMOD_CREATESOUNDEXINFO& i) { i.pcmreadcallback = nullptr; }},
        {"no channels", [](FMOD_CREATESOUNDEXINFO& i) { i.numchannels = 0; }},
        {"no rate", [](FMOD_CREATESOUNDEXINFO& i) { i.defaultfrequency = 0; }},
        {"unknown format", [](FMOD_CREATESOUNDEXINFO& i) { i.format = 42; }},
        {"shorter than a frame", [](FMOD_CREATESOUNDEXINFO& i) { i.length = 3; }},
    };
    for (const Case& c : cases)
    {
        FMOD_CREATESOUNDEXINFO info = good;
        c.spoil(info);
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(mSystem->createStream(nullptr, FMOD_OPENUSER, &info, &sound), FMOD_ERR_INVALID_PARAM) << c.what;
        EXPECT_EQ(sound, nullptr) << c.what;
    }
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(mSystem->createStream(nullptr, FMOD_OPENUSER, nullptr, &sound), FMOD_ERR_INVALID_PARAM);
    ASSERT_EQ(mSystem->createStream(nullptr, FMOD_OPENUSER, &good, &sound), FMOD_OK);
    uint32_t ms = 0;
    ASSERT_EQ(sound->getLength(&ms, FMOD_TIMEUNIT_MS), FMOD_OK);
    EXPECT_EQ(ms, 1000u);
}

} // namespace
