// An ambience through both threads: a stored ambience resource played by the main thread's frames,
// whose play message hands the audio thread a counted copy of the definition; the audio thread's
// ambience channel rolls its events from the state's generator (seeded here) and plays them on
// event channels under no main-thread id, heard in the mix; stopping the ambience stops them.

#include "LowLevelChannelTestSupport.h"
#include "SoundChannelTestSupport.h"

#include "fmod/FmodBankManifest.h"
#include "sound/AudioAmbienceChannel.h"
#include "sound/AudioEventChannel.h"
#include "sound/SoundAmbience.h"
#include "sound/SoundChannelMessages.h"
#include "sound/SoundChannelStart.h"
#include "sound/SoundCommandPosting.h"
#include "sound/SoundEventData.h"
#include "sound/SoundSystemImplementation.h"
#include "support/MetaStreamTestSupport.h"

namespace
{

using SoundSystemInternal::MainThread::ChannelState;

constexpr const char* kAmbienceLocation = "<AmbienceEndToEnd>";
constexpr const char* kAmbienceName = "end_to_end_wind.ambience";
constexpr double kAmbienceRollScale = 1.0 / 4294967296.0;

FMOD_GUID AmbienceEventGuid(uint32_t n)
{
    FMOD_GUID guid;
    guid.Data1 = 0xA3B00000u + n;
    guid.Data4[7] = static_cast<uint8_t>(n);
    return guid;
}

Symbol AmbienceEventKey(uint32_t n)
{
    return Symbol(FormatGuidText(AmbienceEventGuid(n)));
}

SoundAmbience::EventContext AmbienceContext(uint32_t event, float chance, TRange<float> silent, TRange<float> play)
{
    SoundAmbience::EventContext context;
    context.mEventname.mEventGuid = AmbienceEventKey(event);
    context.mPlayChance = chance;
    context.mSilentTimeRange = silent;
    context.mPlayTimeRange = play;
    context.mVolumeRangedB = {-12.0f, 0.0f};
    context.mVolumeFadeTimeRange = {0.5f, 1.0f};
    return context;
}

// A value of a range drawn as the ambience channel draws it.
float AmbienceDraw(const TRange<float>& range, uint32_t u)
{
    return range.min + (range.max - range.min) * static_cast<float>(u * kAmbienceRollScale);
}

class AmbienceEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSerialisation();
        SetEngineClockSource(&AudioTestClock, 1000000);
        mFolder = std::make_unique<TempFolder>("sound_ambience_end_to_end");
        // Two looping events playing a 440 Hz tone: wind always plays, birds only on a roll of 0.
        fmodstandin::BankManifest manifest;
        manifest.version = 2;
        for (uint32_t event : {1u, 2u})
        {
            fmodstandin::BankManifestEntry entry{false, AmbienceEventGuid(event), 1000,
                                                 event == 1 ? "event:/Ambience/Wind" : "event:/Ambience/Birds"};
            entry.plays = fmodstandin::BankEventPlays::Wave;
            entry.waveKey = "tone.wav";
            manifest.entries.push_back(entry);
        }
        manifest.entries.push_back({true, AmbienceEventGuid(9), 0, "bus:/"});
        manifest.waves.push_back({"tone.wav", ToneWave(1.0)});
        std::ofstream(mFolder->mPath / "Master Bank.bank", std::ios::binary)
            << fmodstandin::WriteBankManifest(manifest);
        std::ofstream(mFolder->mPath / "Master Bank.strings.bank", std::ios::binary) << "strings";

        mWind = AmbienceContext(1, 100.0f, {5.0f, 6.0f}, {2.0f, 4.0f});
        mBirds = AmbienceContext(2, 0.0f, {1.0f, 3.0f}, {2.0f, 4.0f});
        SoundAmbience::AmbienceDefinition definition;
        definition.mEvents.Push(mWind);
        definition.mEvents.Push(mBirds);
        int32_t result = eMetaOp_Fail;
        const Bytes bytes = WriteObject(definition, &result);
        ASSERT_EQ(result, eMetaOp_Succeed);
        std::ofstream(mFolder->mPath / kAmbienceName, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        mLocation = Ptr<TestFolderLocation>(new TestFolderLocation(mFolder->mPath, kAmbienceLocation));

        ASSERT_TRUE(BeginAudioThread(mImpl.mAudioThread, Symbol(kAmbienceLocation), Symbol(kAmbienceLocation)));
        mbBegun = true;
        mImpl.DispatchReplies();
        ASSERT_TRUE(mImpl.mbInitComplete.load());
        ASSERT_EQ(mImpl.mAudioThread.mpLowLevel->getSoftwareFormat(&mRate, nullptr, nullptr), FMOD_OK);
    }
    void TearDown() override
    {
        mpController = nullptr;
        if (mbBegun)
            EndAudioThread(mImpl.mAudioThread);
        mLocation = nullptr;
        PlaybackController::FlushDeleted();
        SetEngineClockSource(nullptr, 0);
    }

    // One engine frame, then one audio-thread pass over what it sent.
    void Frame()
    {
        mImpl.Update();
        ProcessMessages(mImpl.mAudioThread);
    }
    std::vector<float> Render(uint32_t frames)
    {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(fmodstandin::RenderMasterMix(mImpl.mAudioThread.mpLowLevel, out.data(), frames));
        return out;
    }
    // The ambience played as a prepared request on a playing controller of its own; its channel id.
    int32_t PlayAmbience()
    {
        mpController = PlaybackController::New();
        mpController->Play();
        SoundPlayRequest request;
        request.mhSound = Handle<SoundAmbience::AmbienceDefinition>::HandleFromName(Symbol(kAmbienceName));
        request.mpController = mpController.Get();
        SoundSystemInternal::MainThread::PlaybackScheduler& entry = mImpl.SchedulePlayback(request);
        return entry.mChannels.empty() ? -1 : entry.mChannels.begin()->second;
    }
    AmbienceChannel* AmbienceOf(int32_t id)
    {
        Channel* channel = FindChannel(mImpl.mAudioThread, id);
        return channel != nullptr && channel->GetKind() == ChannelKind::Ambience
                   ? static_cast<AmbienceChannel*>(channel)
                   : nullptr;
    }
    // A channel by its audio-thread id (what an ambience entry keeps).
    Channel* AudioChannelOf(int32_t audioId) { return mImpl.mAudioThread.mChannels.Find(audioId); }
    // The audio thread's event channels (the ambience's sub-channels: they have no main-thread id).
    std::vector<Channel*> EventChannels()
    {
        std::vector<Channel*> events;
        for (const auto& [audioId, channel] : mImpl.mAudioThread.mChannels)
            if (channel->GetKind() == ChannelKind::Event)
                events.push_back(channel.Get());
        return events;
    }

    std::unique_ptr<TempFolder> mFolder;
    Ptr<TestFolderLocation> mLocation; // counted: loaded resources keep their location
    SoundSystem::Implementation mImpl;
    Ptr<PlaybackController> mpController;
    SoundAmbience::EventContext mWind;
    SoundAmbience::EventContext mBirds;
    int32_t mRate = 0;
    bool mbBegun = false;
};

TEST_F(AmbienceEndToEnd, AStoredAmbiencePlaysItsEventsAtTheirChancesAndItsStopEndsThem)
{
    // The rolls the channel will draw, known from the seed: wind's roll, volume and play time, then
    // birds' roll and silent time (these events have no parameters to roll).
    mImpl.mAudioThread.mRandom.Seed(11, 22, 33, 44);
    RandomGenerator replica(11, 22, 33, 44);
    uint32_t u[5];
    for (uint32_t& value : u)
        value = replica.Next();
    ASSERT_NE(u[3], 0u) << "the seed must not give birds a roll of exactly 0";

    const int32_t id = PlayAmbience();
    ASSERT_GE(id, 0);
    Frame();
    AmbienceChannel* ambience = AmbienceOf(id);
    ASSERT_NE(ambience, nullptr) << "the frame's flush did not start the ambience";
    EXPECT_EQ(ambience->GetChannelId(), id);
    EXPECT_EQ(ambience->GetKey(), Symbol(kAmbienceName));
    // The rolls happen at the channel's first update.
    const auto rolled = [&] { return ambience->GetEntries().size() == 2 && ambience->GetEntries()[0].timer > 0.0f; };
    for (int32_t frame = 0; frame < 4 && !rolled(); ++frame)
        Frame();
    const std::vector<AmbienceChannel::Entry>& entries = ambience->GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    const AmbienceChannel::Entry& wind = entries[0];
    const AmbienceChannel::Entry& birds = entries[1];
    EXPECT_EQ(wind.context->eventKey, AmbienceEventKey(1));
    EXPECT_FLOAT_EQ(wind.volumeDb, AmbienceDraw(mWind.mVolumeRangedB, u[1]));
    EXPECT_FLOAT_EQ(wind.timer, AmbienceDraw(mWind.mPlayTimeRange, u[2]));
    ASSERT_GE(wind.channelId, 0);
    EXPECT_EQ(birds.channelId, -1);
    EXPECT_FLOAT_EQ(birds.timer, AmbienceDraw(mBirds.mSilentTimeRange, u[4]));

    // Wind's event plays under no main-thread id, at its rolled volume (bounded: its wave decodes).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Channel* event = nullptr;
    while (std::chrono::steady_clock::now() < deadline)
    {
        event = AudioChannelOf(wind.channelId);
        if (event == nullptr || event->GetState() == ChannelLifeState::Playing)
            break;
        Frame();
        std::this_thread::yield();
    }
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(event->GetState(), ChannelLifeState::Playing);
    EXPECT_EQ(event->GetKind(), ChannelKind::Event);
    EXPECT_EQ(event->GetChannelId(), -1);
    EXPECT_EQ(event->GetKey(), AmbienceEventKey(1));
    EXPECT_EQ(EventChannels().size(), 1u);
    const std::vector<float> heard = StereoSide(Render(static_cast<uint32_t>(mRate) / 4), 0);
    EXPECT_NEAR(SignalFrequency(heard, mRate), 440.0, 2.0);
    EXPECT_GT(SignalRms(heard), 0.01);

    // The rolls go on with time: half a second later neither timer ran out.
    AdvanceAudioTestClock(0.5);
    Frame();
    EXPECT_NEAR(wind.timer, AmbienceDraw(mWind.mPlayTimeRange, u[2]) - 0.5f, 1e-4f);
    EXPECT_NEAR(birds.timer, AmbienceDraw(mBirds.mSilentTimeRange, u[4]) - 0.5f, 1e-4f);

    // The controller stops: the ambience's record goes once the audio thread reported it stopped, and
    // its event went with it.
    mpController->Stop();
    const auto stopDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mImpl.mChannels.count(id) != 0 && std::chrono::steady_clock::now() < stopDeadline)
    {
        Frame();
        std::this_thread::yield();
    }
    EXPECT_EQ(mImpl.mChannels.count(id), 0u);
    EXPECT_EQ(FindChannel(mImpl.mAudioThread, id), nullptr);
    Frame();
    EXPECT_TRUE(EventChannels().empty());
    EXPECT_EQ(AudibleFrames(Render(1024)), 0u);
}

TEST_F(AmbienceEndToEnd, ThePlayMessageCarriesTheValuesACountedCopyAndTheResourceName)
{
    const Handle<SoundAmbience::AmbienceDefinition> handle =
        Handle<SoundAmbience::AmbienceDefinition>::HandleFromName(Symbol(kAmbienceName));
    Ptr<ChannelPlayback> playback(new ChannelPlayback);
    playback->mReference = SoundReference::FromHandle(handle);
    ASSERT_EQ(playback->mReference.mKind, SoundReference::eKind_Ambience);
    ChannelState channel;
    channel.mId = 42;
    channel.mVolume = 0.25f;
    channel.mpPlayback = playback;

    channeltest::BufferStorage storage(1024);
    SoundCommandPosting posting(&storage.buffer);
    ASSERT_EQ(StartChannel(posting, channel, nullptr), ChannelStart::eStarted);
    const std::vector<channeltest::DecodedMessage> messages = channeltest::Decode(storage.buffer);
    ASSERT_EQ(messages.size(), 1u);
    const channeltest::DecodedMessage& message = messages[0];
    EXPECT_EQ(message.id, Symbol("PlayAmbience"));
    ASSERT_EQ(message.payload.size(), kPlayAmbiencePayloadSize);
    EXPECT_EQ(message.At<int32_t>(0), 42);
    uint8_t record[ChannelState::kParameterRecordSize];
    channel.EncodeParameters(record);
    EXPECT_EQ(std::memcmp(message.payload.data() + 8, record, sizeof(record)), 0);
    EXPECT_EQ(message.At<uint64_t>(136), Symbol(kAmbienceName).GetCRC());

    // The message holds the copy's one count; the handler takes it over.
    Ptr<AmbienceDefinitionCopy> copy(message.At<AmbienceDefinitionCopy*>(128));
    ASSERT_NE(copy.Get(), nullptr);
    PtrModifyRefCount(copy.Get(), -1);
    EXPECT_EQ(copy->mRefCount.load(), 1);
    ASSERT_EQ(copy->events.size(), 2u);
    EXPECT_EQ(copy->events[0].eventKey, AmbienceEventKey(1));
    EXPECT_EQ(copy->events[1].eventKey, AmbienceEventKey(2));
    EXPECT_FLOAT_EQ(copy->events[1].playChance, 0.0f);
    EXPECT_FLOAT_EQ(copy->events[1].silentTime.max, 3.0f);
}

TEST_F(AmbienceEndToEnd, AnAmbienceThatDoesNotLoadFailsAndOneThatDoesNotFitWaitsForALaterFrame)
{
    struct Case
    {
        const char* name;
        uint64_t capacity;
        ChannelStart expected;
    };
    const Case cases[] = {
        {"end_to_end_missing.ambience", 1024, ChannelStart::eFailed},
        {kAmbienceName, 64, ChannelStart::eRefused},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ptr<ChannelPlayback> playback(new ChannelPlayback);
        playback->mReference =
            SoundReference::FromHandle(Handle<SoundAmbience::AmbienceDefinition>::HandleFromName(Symbol(c.name)));
        ChannelState channel;
        channel.mId = 7;
        channel.mpPlayback = playback;
        channeltest::BufferStorage storage(c.capacity);
        SoundCommandPosting posting(&storage.buffer);
        EXPECT_EQ(StartChannel(posting, channel, nullptr), c.expected);
        EXPECT_TRUE(channeltest::Decode(storage.buffer).empty());
    }
}

} // namespace
