// The audio thread's Studio channels against the FMOD stand-in: an event heard through the mixer,
// the ways an event ends when it is stopped, a snapshot's intensity and a missing event.

#include "LowLevelChannelTestSupport.h"

#include "fmod/FmodEventInstance.h"
#include "fmod/FmodStudio.h"
#include "sound/AudioDialogSoundPosition.h"
#include "sound/AudioEventChannel.h"
#include "sound/AudioEventDialogChannel.h"
#include "sound/DialogWaveMap.h"

namespace
{

FMOD_GUID EventTestGuid(uint32_t n)
{
    FMOD_GUID guid;
    guid.Data1 = 0xE7E00000u + n;
    guid.Data4[7] = static_cast<uint8_t>(n);
    return guid;
}

fmodstandin::BankManifestEntry EventTestEntry(uint32_t n, const char* path, bool oneShot)
{
    fmodstandin::BankManifestEntry entry{false, EventTestGuid(n), 1000, path};
    entry.oneShot = oneShot;
    entry.plays = fmodstandin::BankEventPlays::Wave;
    entry.waveKey = "tone.wav";
    return entry;
}

enum EventTestId : uint32_t
{
    eEventTest_OneShot = 1,
    eEventTest_Looping = 2,
    eEventTest_StopTrigger = 3,
    eEventTest_Snapshot = 4,
    eEventTest_Dialog = 5,
};

class EventChannels : public SteppedAudioThread
{
protected:
    void SetUp() override
    {
        SteppedAudioThread::SetUp();
        mFolder = std::make_unique<TempFolder>("event_channel_test");
        fmodstandin::BankManifest manifest;
        manifest.version = 2;
        manifest.entries.push_back(EventTestEntry(eEventTest_OneShot, "event:/Tone", true));
        manifest.entries.push_back(EventTestEntry(eEventTest_Looping, "event:/Loop", false));
        fmodstandin::BankManifestEntry trigger = EventTestEntry(eEventTest_StopTrigger, "event:/Triggered", false);
        trigger.parameters.push_back({"Stop Trigger", FMOD_STUDIO_PARAMETER_GAME_CONTROLLED, 0.0f, 1.0f, 0.0f});
        manifest.entries.push_back(trigger);
        fmodstandin::BankManifestEntry snapshot{false, EventTestGuid(eEventTest_Snapshot), 0, "snapshot:/Quiet"};
        snapshot.parameters.push_back({"Intensity", FMOD_STUDIO_PARAMETER_GAME_CONTROLLED, 20.0f, 100.0f, 100.0f});
        manifest.entries.push_back(snapshot);
        fmodstandin::BankManifestEntry dialog{false, EventTestGuid(eEventTest_Dialog), 0, "event:/Dialog"};
        dialog.oneShot = true;
        dialog.plays = fmodstandin::BankEventPlays::Programmer;
        manifest.entries.push_back(dialog);
        manifest.entries.push_back({true, EventTestGuid(9), 0, "bus:/"});
        manifest.waves.push_back({"tone.wav", ToneWave(1.0)});
        manifest.waves.push_back({"1234.wav", ToneWave(0.5)});
        std::ofstream(mFolder->mPath / "Master Bank.bank", std::ios::binary)
            << fmodstandin::WriteBankManifest(manifest);
        std::ofstream(mFolder->mPath / "Master Bank.strings.bank", std::ios::binary) << "strings";
        mLocation = std::make_unique<TestFolderLocation>(mFolder->mPath, "<EventChannelTest>");
        mChannelReplyHandlers.Register(&mChannelReplies, kChannelReplyRows);
        ASSERT_TRUE(Begin(Symbol("<EventChannelTest>"), Symbol("<EventChannelTest>")));
        ASSERT_EQ(mState.mpLowLevel->getSoftwareFormat(&mRate, nullptr, nullptr), FMOD_OK);
    }
    void TearDown() override
    {
        SteppedAudioThread::TearDown();
        mLocation.reset();
    }

    void Pass()
    {
        ASSERT_TRUE(mState.mCommandQueue.Flush());
        mState.mWakeEvent.Set();
        ProcessMessages(mState);
        mReplyQueue.Dispatch(mChannelReplyHandlers);
    }

    void Post(const char* message, const void* payload, uint64_t size)
    {
        ASSERT_TRUE(mState.mCommandQueue.GetWriteBuffer()->Post(Symbol(message), payload, size));
    }

    void PlayEvent(int32_t id, uint32_t event, int32_t kind, const ChannelParameters& parameters,
                   Symbol owner = Symbol(), Symbol wave = Symbol(), float length = 0.0f)
    {
        uint8_t payload[180] = {};
        const uint64_t ownerKey = owner.GetCRC();
        const uint64_t waveKey = wave.GetCRC();
        std::memcpy(payload + 160, &ownerKey, 8);
        std::memcpy(payload + 168, &waveKey, 8);
        std::memcpy(payload + 176, &length, 4);
        std::memcpy(payload, &id, 4);
        const uint64_t key = Symbol(FormatGuidText(EventTestGuid(event))).GetCRC();
        std::memcpy(payload + 8, &key, 8);
        std::memcpy(payload + 16, &parameters, kChannelParametersSize);
        std::memcpy(payload + 136, &kind, 4);
        Post("PlaySoundEventData", payload, sizeof(payload));
    }

    void IdAndByte(const char* message, int32_t id, uint8_t value)
    {
        uint8_t payload[8] = {};
        std::memcpy(payload, &id, 4);
        payload[4] = value;
        Post(message, payload, sizeof(payload));
    }

    // Passes until the channel plays (bounded: a wave decodes at the start).
    EventChannel* PassUntilPlaying(int32_t id)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            Pass();
            Channel* channel = FindChannel(mState, id);
            if (channel == nullptr)
                return nullptr;
            if (channel->GetState() == ChannelLifeState::Playing)
                return static_cast<EventChannel*>(channel);
            std::this_thread::yield();
        }
        return nullptr;
    }

    std::vector<float> Render(uint32_t frames)
    {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(fmodstandin::RenderMasterMix(mState.mpLowLevel, out.data(), frames));
        return out;
    }

    void ChangeVolume(int32_t id, float volume)
    {
        const ChannelParameterPayload payload{id, 2, volume};
        Post("ChangeChannelParameter", &payload, sizeof(payload));
    }

    int32_t PlaybackOf(EventChannel& channel)
    {
        int32_t playback = -1;
        EXPECT_EQ(channel.GetInstance()->getPlaybackState(&playback), FMOD_OK);
        return playback;
    }

    static ChannelParameters Plain()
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

TEST_F(EventChannels, AnEventIsHeardThroughTheMixerAtItsVolume)
{
    ChannelParameters parameters = Plain();
    PlayEvent(1, eEventTest_OneShot, 0, parameters);
    EventChannel* channel = PassUntilPlaying(1);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetKind(), ChannelKind::Event);
    EXPECT_FALSE(channel->IsLooped());
    EXPECT_FLOAT_EQ(channel->GetLength(), 1.0f);
    const std::vector<float> loud = ToneSide(Render(static_cast<uint32_t>(mRate / 4)), 0);
    EXPECT_NEAR(ToneFrequency(loud, mRate), 440.0, 2.0);
    ASSERT_GT(ToneRms(loud), 0.05);

    ChangeVolume(1, 0.5f);
    Pass();
    const std::vector<float> half = ToneSide(Render(static_cast<uint32_t>(mRate / 4)), 0);
    EXPECT_NEAR(ToneRms(half) / ToneRms(loud), 0.5, 0.0025);
    EXPECT_GT(channel->GetPosition(), 0.4f);
}

TEST_F(EventChannels, AStopEndsAnUnpausedEventItsOwnWayAndAPausedOneAtOnce)
{
    struct Case
    {
        uint32_t event;
        uint8_t paused;
        float stopTrigger;         // -1: the event has none
        int32_t playbackAfterStop; // -1: the channel ended at once
    };
    const Case cases[] = {
        {eEventTest_StopTrigger, 0, 1.0f, FMOD_STUDIO_PLAYBACK_PLAYING},
        {eEventTest_Looping, 0, -1.0f, FMOD_STUDIO_PLAYBACK_STOPPING},
        {eEventTest_StopTrigger, 1, -1.0f, -1},
        {eEventTest_Looping, 1, -1.0f, -1},
    };
    int32_t id = 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "event " << c.event << " paused " << int(c.paused));
        ChannelParameters parameters = Plain();
        parameters.paused = c.paused;
        PlayEvent(id, c.event, 0, parameters);
        EventChannel* channel = PassUntilPlaying(id);
        ASSERT_NE(channel, nullptr);
        FMOD::Studio::EventInstance* instance = channel->GetInstance();
        ASSERT_NE(instance, nullptr);
        Render(256);
        IdAndByte("StopChannel", id, 0);
        Pass();
        Pass();
        if (c.playbackAfterStop < 0)
        {
            EXPECT_EQ(FindChannel(mState, id), nullptr);
            EXPECT_FALSE(instance->isValid());
            ++id;
            continue;
        }
        ASSERT_EQ(FindChannel(mState, id), channel);
        EXPECT_EQ(PlaybackOf(*channel), c.playbackAfterStop);
        if (c.stopTrigger >= 0.0f)
        {
            FMOD::Studio::ParameterInstance* trigger = nullptr;
            ASSERT_EQ(instance->getParameter("Stop Trigger", &trigger), FMOD_OK);
            float value = -1.0f;
            trigger->getValue(&value);
            EXPECT_EQ(value, c.stopTrigger);
        }
        ++id;
    }
}

TEST_F(EventChannels, ASnapshotsVolumeIsItsIntensityBetweenMinimumAndMaximum)
{
    ChannelParameters parameters = Plain();
    parameters.volume = 0.5f;
    PlayEvent(20, eEventTest_Snapshot, 1, parameters);
    EventChannel* channel = PassUntilPlaying(20);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetKind(), ChannelKind::Snapshot);
    EXPECT_TRUE(channel->IsLooped());
    FMOD::Studio::ParameterInstance* intensity = nullptr;
    ASSERT_EQ(channel->GetInstance()->getParameter("Intensity", &intensity), FMOD_OK);
    float value = 0.0f;
    intensity->getValue(&value);
    EXPECT_FLOAT_EQ(value, 60.0f);
    ChangeVolume(20, 0.25f);
    Pass();
    intensity->getValue(&value);
    EXPECT_FLOAT_EQ(value, 40.0f);
}

TEST_F(EventChannels, ADialogLinePlaysTheBanksEmbeddedWaveAsTheEventsProgrammerSound)
{
    SoundBankWaveMap waveMap;
    waveMap.mWaveMap[Symbol("1234.wav")] = SoundBankWaveMapEntry{0.5f, String("1234.wav")};
    DialogWaveMap dialogWaves;
    dialogWaves.AddBank(Symbol("Speaker"), Symbol("voice.bank"), waveMap);
    mState.mpDialogWaveMap = &dialogWaves;

    PlayEvent(40, eEventTest_Dialog, 2, Plain(), Symbol("Speaker"), Symbol("1234.wav"), 0.5f);
    EventChannel* channel = PassUntilPlaying(40);
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->GetKind(), ChannelKind::Dialog);
    auto* dialog = static_cast<EventDialogChannel*>(channel);
    EXPECT_STREQ(dialog->GetSoundTableKey().c_str(), "1234.wav");
    EXPECT_FLOAT_EQ(dialog->GetLength(), 0.5f);

    // The programmer sound comes on the loader thread: the instance starts once it has it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (PlaybackOf(*channel) == FMOD_STUDIO_PLAYBACK_STARTING && std::chrono::steady_clock::now() < deadline)
    {
        mState.mpStudio->update();
        std::this_thread::yield();
    }
    const std::vector<float> heard = ToneSide(Render(static_cast<uint32_t>(mRate / 5)), 0);
    EXPECT_NEAR(ToneFrequency(heard, mRate), 440.0, 2.0);
    // The line's own position, found by its tag inside the event.
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(channel->GetInstance()->getChannelGroup(&group), FMOD_OK);
    float tagged = -1.0f;
    ASSERT_TRUE(GetDialogSoundPosition(group, tagged));
    EXPECT_NEAR(tagged, 0.2f, 0.002f);
    EXPECT_NEAR(channel->GetPosition(), 0.2f, 0.002f);
    channel->Seek(0.1f);
    EXPECT_NEAR(channel->GetPosition(), 0.1f, 0.002f);
    mState.mpDialogWaveMap = nullptr;
}

TEST_F(EventChannels, ADialogLineWithoutAWaveNorASoundKeyFails)
{
    ChannelParameters parameters = Plain();
    parameters.reportPlayed = 1;
    PlayEvent(41, eEventTest_Dialog, 2, parameters, Symbol("Speaker"), Symbol("9999.wav"), 0.5f);
    Pass();
    Pass();
    EXPECT_EQ(FindChannel(mState, 41), nullptr);
    EXPECT_EQ(mChannelReplies.played, (std::vector<ChannelReply>{{41, 0}}));
}

TEST_F(EventChannels, AMissingEventReportsItFailedAndStopsAsMissing)
{
    ChannelParameters parameters = Plain();
    parameters.reportPlayed = 1;
    PlayEvent(30, 77, 0, parameters);
    PlayEvent(31, eEventTest_OneShot, 3, parameters);
    Pass();
    Pass();
    EXPECT_EQ(FindChannel(mState, 30), nullptr);
    EXPECT_EQ(FindChannel(mState, 31), nullptr);
    EXPECT_EQ(mChannelReplies.played, (std::vector<ChannelReply>{{30, 0}}));
    EXPECT_EQ(mChannelReplies.stopped, (std::vector<ChannelReply>{{30, 1}}));
}

} // namespace
