// The audio thread's Studio channels against the FMOD stand-in: an event heard through the mixer,
// the ways an event ends when it is stopped, a snapshot's intensity, a dialog line and a missing
// event.

#include "EventChannelTestSupport.h"

namespace
{

TEST_F(EventChannels, AnEventIsHeardThroughTheMixerAtItsVolume)
{
    ChannelParameters parameters = Plain();
    PlayEvent(1, eEventTest_OneShot, 0, parameters);
    EventChannel* channel = PassUntilPlaying(1);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetKind(), ChannelKind::Event);
    EXPECT_FALSE(channel->IsLooped());
    EXPECT_FLOAT_EQ(channel->GetLength(), 1.0f);
    const std::vector<float> loud = StereoSide(Render(static_cast<uint32_t>(mRate / 4)), 0);
    EXPECT_NEAR(SignalFrequency(loud, mRate), 440.0, 2.0);
    ASSERT_GT(SignalRms(loud), 0.05);

    ChangeVolume(1, 0.5f);
    Pass();
    const std::vector<float> half = StereoSide(Render(static_cast<uint32_t>(mRate / 4)), 0);
    EXPECT_NEAR(SignalRms(half) / SignalRms(loud), 0.5, 0.0025);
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
    const std::vector<float> heard = StereoSide(Render(static_cast<uint32_t>(mRate / 5)), 0);
    EXPECT_NEAR(SignalFrequency(heard, mRate), 440.0, 2.0);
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

TEST_F(EventChannels, ALoopingEventAndADialogLinePlayAgainAfterATemporaryShutdown)
{
    SoundBankWaveMap waveMap;
    waveMap.mWaveMap[Symbol("1234.wav")] = SoundBankWaveMapEntry{0.5f, String("1234.wav")};
    DialogWaveMap dialogWaves;
    dialogWaves.AddBank(Symbol("Speaker"), Symbol("voice.bank"), waveMap);
    mState.mpDialogWaveMap = &dialogWaves;
    ChannelParameters looped = Plain();
    looped.looped = 1;
    PlayEvent(50, eEventTest_Looping, 0, looped);
    PlayEvent(51, eEventTest_Dialog, 2, looped, Symbol("Speaker"), Symbol("1234.wav"), 0.5f);
    ASSERT_NE(PassUntilPlaying(50), nullptr);
    ASSERT_NE(PassUntilPlaying(51), nullptr);

    EXPECT_TRUE(AskAndPass<bool>("ShutdownTemporarily", nullptr, 0, false));
    for (int32_t id : {50, 51})
    {
        Channel* channel = FindChannel(mState, id);
        ASSERT_NE(channel, nullptr) << id;
        EXPECT_EQ(channel->GetState(), ChannelLifeState::Suspended) << id;
        EXPECT_EQ(static_cast<EventChannel*>(channel)->GetInstance(), nullptr) << id;
    }
    EXPECT_TRUE(AskAndPass<bool>("RestartFromTemporaryShutdown", nullptr, 0, false));
    for (int32_t id : {50, 51})
    {
        EventChannel* channel = PassUntilPlaying(id);
        ASSERT_NE(channel, nullptr) << id;
        ASSERT_NE(channel->GetInstance(), nullptr) << id;
        EXPECT_TRUE(channel->GetInstance()->isValid()) << id;
        EXPECT_TRUE(channel->IsPlaying()) << id;
    }
    mState.mpDialogWaveMap = nullptr;
}

TEST_F(EventChannels, AnEventParameterSetBeforeTheStartIsGivenToTheInstanceAndLaterOnesAtOnce)
{
    ChannelParameters parameters = Plain();
    parameters.looped = 1;
    PlayEvent(60, eEventTest_Wind, 0, parameters);
    const auto setStrength = [this](float value) {
        uint8_t payload[20] = {};
        const int32_t id = 60;
        const uint64_t name = Symbol("Strength").GetCRC();
        std::memcpy(payload, &id, 4);
        std::memcpy(payload + 8, &name, 8);
        std::memcpy(payload + 16, &value, 4);
        Post("ChangeChannelEventParameter", payload, sizeof(payload));
    };
    // Handled in the pass that created the channel, before its start.
    setStrength(3.0f);
    EventChannel* channel = PassUntilPlaying(60);
    ASSERT_NE(channel, nullptr);
    FMOD::Studio::ParameterInstance* strength = nullptr;
    ASSERT_EQ(channel->GetInstance()->getParameter("Strength", &strength), FMOD_OK);
    float value = -1.0f;
    strength->getValue(&value);
    EXPECT_FLOAT_EQ(value, 3.0f);
    setStrength(8.0f);
    Pass();
    strength->getValue(&value);
    EXPECT_FLOAT_EQ(value, 8.0f);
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
