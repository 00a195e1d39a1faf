// The audio thread's low-level channels against the FMOD stand-in: start modes, parameter and
// effect messages read back from the stand-in's channel, the mix that hears them, buses, loop
// tails, listener placement, the timeline position, snapshots and a recreated request.

#include "LowLevelChannelTestSupport.h"

namespace
{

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
        const std::vector<float> left = StereoSide(capture, 0, 0, static_cast<size_t>(mRate) / 4);
        rms.push_back(SignalRms(left));
        hz.push_back(SignalFrequency(left, mRate));
        audible.push_back(AudibleFrames(capture));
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
    EXPECT_EQ(AudibleFrames(Render(2048)), 0u);
    IdAndByte("PauseChannel", 20, 0);
    ChangeParameter(20, 5, -1.0f);
    Pass();
    const std::vector<float> capture = Render(4096);
    EXPECT_GT(SignalRms(StereoSide(capture, 0)), 0.1);
    EXPECT_LT(SignalRms(StereoSide(capture, 1)), 1e-4);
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
        const size_t heard = AudibleFrames(renderSeconds(1.0));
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
    auto renderedLevel = [&] { return SignalRms(StereoSide(Render(4096), 0)); };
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

} // namespace
