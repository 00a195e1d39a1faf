// The audio thread's channel life cycle: stop requests (near the end, paused, with an ending),
// the ChannelPlayed and ChannelStopped replies, a start beyond the sound, fades, the near-end
// volume rule and the temporary shutdown.

#include "LowLevelChannelTestSupport.h"

namespace
{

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
        const size_t heard = AudibleFrames(Render(static_cast<uint32_t>(mRate) / 2));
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

TEST_F(LowLevelChannels, AnIdPlayedAgainWhileItsChannelStopsNamesTheNewChannelAfterTheOldOneGoes)
{
    const int32_t id = 50;
    Play(id, "tone.wav", OneShot());
    Channel* first = PassUntilPlaying(id);
    ASSERT_NE(first, nullptr);
    Post("StopChannel", &id, 4);
    Play(id, "tone.wav", OneShot());
    Pass();
    Channel* second = FindChannel(mState, id);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    for (int i = 0; i < 3; ++i)
        Pass();
    EXPECT_EQ(mChannelReplies.stopped, (std::vector<ChannelReply>{{id, 0}}));
    EXPECT_EQ(FindChannel(mState, id), second);
    EXPECT_EQ(PassUntilPlaying(id), second);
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

TEST_F(LowLevelChannels, AFadeSetAfterTheLastOneEndedMovesTheVolumeAgain)
{
    Play(72, "tone.wav", OneShot());
    LowLevelChannel* channel = PassUntilPlaying(72);
    ASSERT_NE(channel, nullptr);
    const float halfDb = 20.0f * std::log10(0.5f);
    const int32_t fade = channel->SetFade(-1, halfDb, 0.1f);
    float volume = 0.0f;
    // The fade ends in the first pass; the passes after it leave the volume where it ended.
    for (int pass = 0; pass < 3; ++pass)
    {
        AdvanceAudioTestClock(0.05);
        Pass();
        channel->GetFmodChannel()->getVolume(&volume);
        EXPECT_NEAR(volume, pass == 0 ? std::sqrt(0.5f) : 0.5f, 1e-4f) << "pass " << pass;
    }
    // The same fade moved back to 0 dB over 0.1 s: halfway after 0.05 s.
    EXPECT_EQ(channel->SetFade(fade, 0.0f, 0.1f), fade);
    AdvanceAudioTestClock(0.05);
    Pass();
    channel->GetFmodChannel()->getVolume(&volume);
    EXPECT_NEAR(volume, std::pow(10.0f, 0.05f * halfDb / 2.0f), 1e-4f);
}

TEST_F(LowLevelChannels, ChannelsThatStopLeaveTheOthersPlayingAndFoundByTheirIds)
{
    ChannelParameters parameters = OneShot();
    parameters.looped = 1;
    const int32_t ids[] = {140, 141, 142, 143, 144};
    for (int32_t id : ids)
        Play(id, "tone.wav", parameters);
    for (int32_t id : ids)
        ASSERT_NE(PassUntilPlaying(id), nullptr) << id;
    // The first, a middle one and the last stop in the same pass.
    for (int32_t id : {140, 142, 144})
        Post("StopChannel", &id, 4);
    PassUntilGone(142);
    EXPECT_EQ(FindChannel(mState, 140), nullptr);
    EXPECT_EQ(FindChannel(mState, 144), nullptr);
    std::vector<int32_t> audioIds;
    for (const auto& [audioId, channel] : mState.mChannels)
        audioIds.push_back(audioId);
    ASSERT_EQ(audioIds.size(), 2u);
    EXPECT_LT(audioIds[0], audioIds[1]);
    for (int32_t id : {141, 143})
    {
        LowLevelChannel* channel = ChannelOf(id);
        ASSERT_NE(channel, nullptr) << id;
        EXPECT_EQ(channel->GetState(), ChannelLifeState::Playing);
        EXPECT_TRUE(channel->IsPlaying());
    }
    std::vector<ChannelReply> stopped = mChannelReplies.stopped;
    std::sort(stopped.begin(), stopped.end(), [](const ChannelReply& a, const ChannelReply& b) { return a.id < b.id; });
    EXPECT_EQ(stopped, (std::vector<ChannelReply>{{140, 0}, {142, 0}, {144, 0}}));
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

TEST_F(LowLevelChannels, ATimeChangeIsKeptButNeverSeeksAPlayingChannel)
{
    Play(170, "tone.wav", OneShot());
    LowLevelChannel* channel = PassUntilPlaying(170);
    ASSERT_NE(channel, nullptr);
    Render(static_cast<uint32_t>(mRate) / 10);
    ChangeParameter(170, 1, 0.7f);
    Pass();
    EXPECT_NEAR(channel->GetPosition(), 0.1f, 0.002f);
    EXPECT_FLOAT_EQ(channel->GetParameters().time, 0.7f);
}

} // namespace
