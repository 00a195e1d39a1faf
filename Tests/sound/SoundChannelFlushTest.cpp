#include "SoundChannelTestSupport.h"

#include "sound/DialogWaveMap.h"
#include "sound/SoundChannelFlush.h"
#include "sound/SoundChannelMessages.h"
#include "sound/SoundCommandPosting.h"

#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using SoundSystemInternal::MainThread::ChannelState;

namespace
{

using channeltest::BufferStorage;
using channeltest::Decode;
using channeltest::Names;

// The flush through a frame's posting of its own over the buffer.
ChannelFlushResult FlushChannelsInto(MessageBuffer& buffer, const std::vector<ChannelState*>& channels,
                                     const DialogWaveMap* waves)
{
    SoundCommandPosting posting(&buffer);
    return FlushChannels(posting, channels, waves);
}

// A channel already started, with every change bit but start and stop set.
ChannelState EveryChangeChannel(bool surround)
{
    ChannelState channel;
    channel.mId = 3;
    channel.mbSurroundPanning = surround;
    channel.mSnapshot = Symbol("channel_flush_missing.bussnapshot");
    channel.mTime = 1.0f;
    channel.mVolume = 0.5f;
    channel.mPitch = 1.5f;
    channel.mPan = -1.0f;
    channel.mPosition = Vector3(1.0f, 2.0f, 3.0f);
    channel.mBus = Symbol("music");
    channel.mDirty = 0xFFFFFC;
    channel.SetEventParameter(Symbol("Intensity"), 0.75f);
    return channel;
}

TEST(SoundChannelFlush, SendsAChannelsChangesInTheirFixedOrder)
{
    const struct
    {
        bool surround;
        std::vector<std::string> panning;
    } cases[] = {{false, {"param 5"}}, {true, {"param 6", "param 7", "param 8"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.surround);
        BufferStorage storage(4096);
        ChannelState channel = EveryChangeChannel(c.surround);
        const ChannelFlushResult result = FlushChannelsInto(storage.buffer, {&channel}, nullptr);
        EXPECT_EQ(result.mFlushed, 1u);
        EXPECT_TRUE(result.mSetAside.empty());
        std::vector<std::string> expected = {"PauseChannel", "SetChannelLooped", "param 1", "param 2",
                                             "param 4",      "param 3",          "param 9", "param 10",
                                             "param 11",     "param 12",         "param 13"};
        expected.insert(expected.end(), c.panning.begin(), c.panning.end());
        for (const char* name : {"ChangeChannelBus", "ChangeChannelSnapshot", "param 14", "ChangeChannelEffectEnabled",
                                 "ChangeChannelEffectEnabled", "ChangeChannelEffectEnabled", "ChangeChannel3dPostion",
                                 "ChangeChannelEventParameter"})
            expected.push_back(name);
        const std::vector<channeltest::DecodedMessage> messages = Decode(storage.buffer);
        EXPECT_EQ(Names(messages), expected);
        for (const auto& message : messages)
            EXPECT_EQ(message.At<int32_t>(0), 3);
        // A few payloads whole.
        EXPECT_EQ(messages[3].payload.size(), 12u);
        EXPECT_EQ(messages[3].At<float>(8), 0.5f); // volume
        const auto& bus = messages[expected.size() - 8];
        EXPECT_EQ(bus.At<uint64_t>(8), Symbol("music").GetCRC());
        const auto& snapshot = messages[expected.size() - 7];
        EXPECT_EQ(snapshot.payload.size(), 24u);
        EXPECT_EQ(snapshot.At<uint64_t>(8), 0u); // the snapshot does not load: no copy
        const auto& effect = messages[expected.size() - 5];
        EXPECT_EQ(effect.At<int32_t>(4), 0);
        EXPECT_EQ(effect.payload[8], c.surround ? 1 : 0);
        const auto& position = messages[expected.size() - 2];
        EXPECT_EQ(position.At<float>(4), 1.0f);
        EXPECT_EQ(position.At<float>(12), 3.0f);
        const auto& parameter = messages.back();
        EXPECT_EQ(parameter.At<uint64_t>(8), Symbol("Intensity").GetCRC());
        EXPECT_EQ(parameter.At<float>(16), 0.75f);
    }
}

TEST(SoundChannelFlush, AStopGoesAloneAndANewChannelStartsWithItsPlayMessage)
{
    channeltest::PlayingSound sound;
    ChannelState stopping = EveryChangeChannel(false);
    stopping.mDirty |= ChannelState::eDirty_Stop;
    ChannelState starting;
    starting.mId = 4;
    starting.mpPlayback = sound.mpPlayback;
    starting.mVolume = 0.25f;
    starting.mDirty = ChannelState::eDirty_New | ChannelState::eDirty_Volume;
    BufferStorage storage(4096);
    const ChannelFlushResult result = FlushChannelsInto(storage.buffer, {&stopping, &starting}, nullptr);
    EXPECT_EQ(result.mFlushed, 2u);
    const auto messages = Decode(storage.buffer);
    ASSERT_EQ(Names(messages), (std::vector<std::string>{"StopChannel", "PlaySoundData"}));
    EXPECT_EQ(messages[0].payload.size(), 4u);
    const auto& play = messages[1];
    ASSERT_EQ(play.payload.size(), kPlaySoundDataPayloadSize);
    EXPECT_EQ(play.At<int32_t>(0), 4);
    EXPECT_EQ(play.At<uint64_t>(8), Symbol("channel_test_tone.wav").GetCRC());
    EXPECT_EQ(play.payload[24], 0); // not a voice
    EXPECT_EQ(play.payload[25], 0); // not a stream
    uint8_t record[ChannelState::kParameterRecordSize];
    starting.EncodeParameters(record);
    EXPECT_EQ(std::memcmp(play.payload.data() + 32, record, sizeof(record)), 0);
    EXPECT_EQ(play.At<float>(32 + 24), 0.25f);
}

TEST(SoundChannelFlush, AStartThatCannotHappenIsSetAsideWithoutAMessage)
{
    channeltest::PlayingSound sound;
    ChannelState stopped;
    stopped.mId = 5;
    stopped.mpPlayback = sound.mpPlayback;
    stopped.RequestStop();
    stopped.mDirty |= ChannelState::eDirty_New;
    ChannelState nothing;
    nothing.mId = 6;
    nothing.mDirty = ChannelState::eDirty_New;
    BufferStorage storage(4096);
    const ChannelFlushResult result = FlushChannelsInto(storage.buffer, {&stopped, &nothing}, nullptr);
    EXPECT_EQ(result.mFlushed, 2u);
    EXPECT_EQ(result.mSetAside, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(storage.buffer.mSize, 0u);
}

TEST(SoundChannelFlush, AMessageThatDoesNotFitStopsTheFlushAndKeepsWhatWasNotSent)
{
    // Room for the pause and the time, not for the volume.
    ChannelState first;
    first.mId = 1;
    first.mDirty = ChannelState::eDirty_Paused | ChannelState::eDirty_Time | ChannelState::eDirty_Volume;
    first.SetEventParameter(Symbol("Intensity"), 1.0f);
    ChannelState second;
    second.mId = 2;
    second.mDirty = ChannelState::eDirty_Pitch;
    BufferStorage storage((16 + 8) + (16 + 12) + 8);
    const ChannelFlushResult result = FlushChannelsInto(storage.buffer, {&first, &second}, nullptr);
    EXPECT_EQ(result.mFlushed, 0u);
    EXPECT_EQ(Names(Decode(storage.buffer)), (std::vector<std::string>{"PauseChannel", "param 1"}));
    EXPECT_EQ(first.mDirty, ChannelState::eDirty_Volume);
    EXPECT_EQ(first.mChangedEventParameters, std::vector<Symbol>{Symbol("Intensity")});
    EXPECT_EQ(second.mDirty, ChannelState::eDirty_Pitch);

    // A start that does not fit is taken back whole.
    channeltest::PlayingSound sound;
    ChannelState starting;
    starting.mId = 4;
    starting.mpPlayback = sound.mpPlayback;
    starting.mDirty = ChannelState::eDirty_New;
    BufferStorage small(100);
    const ChannelFlushResult start = FlushChannelsInto(small.buffer, {&starting}, nullptr);
    EXPECT_EQ(start.mFlushed, 0u);
    EXPECT_TRUE(start.mSetAside.empty());
    EXPECT_EQ(small.buffer.mSize, 0u);
}

TEST(SoundChannelFlush, ChannelsChangingOnlyParametersSendThemInOrderAsFarAsTheyFit)
{
    // Volume, pitch and pan (surround off, so the surround bits stay unsent), and an event
    // parameter after them.
    const auto changing = [](int32_t id) {
        ChannelState channel;
        channel.mId = id;
        channel.mVolume = 0.5f;
        channel.mPitch = 2.0f;
        channel.mPan = -0.25f;
        channel.mDirty = ChannelState::eDirty_Pan | ChannelState::eDirty_Pitch | ChannelState::eDirty_Volume |
                         ChannelState::eDirty_SurroundDirection;
        channel.SetEventParameter(Symbol("Intensity"), 0.5f);
        return channel;
    };
    constexpr uint64_t kParameter = 16 + 12;
    constexpr uint64_t kEventParameter = 16 + 24;
    const struct
    {
        uint64_t room;
        size_t flushed;
        std::vector<std::string> sent;
        uint32_t firstKept;
        size_t firstNamesKept;
    } cases[] = {
        // Both channels whole.
        {2 * (3 * kParameter + kEventParameter),
         2,
         {"param 2", "param 3", "param 5", "ChangeChannelEventParameter", "param 2", "param 3", "param 5",
          "ChangeChannelEventParameter"},
         0,
         0},
        // The three parameters fit, the event parameter does not.
        {3 * kParameter, 0, {"param 2", "param 3", "param 5"}, ChannelState::eDirty_SurroundDirection, 1},
        // Not all three together: one by one, as far as they fit.
        {2 * kParameter + 8,
         0,
         {"param 2", "param 3"},
         ChannelState::eDirty_Pan | ChannelState::eDirty_SurroundDirection,
         1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.room);
        ChannelState first = changing(1);
        ChannelState second = changing(2);
        BufferStorage storage(c.room);
        const ChannelFlushResult result = FlushChannelsInto(storage.buffer, {&first, &second}, nullptr);
        EXPECT_EQ(result.mFlushed, c.flushed);
        const auto messages = Decode(storage.buffer);
        EXPECT_EQ(Names(messages), c.sent);
        EXPECT_EQ(messages[0].At<int32_t>(0), 1);
        EXPECT_EQ(messages[0].At<float>(8), 0.5f);
        EXPECT_EQ(messages[1].At<float>(8), 2.0f);
        if (c.flushed == 0)
        {
            EXPECT_EQ(first.mDirty, c.firstKept);
            EXPECT_EQ(first.mChangedEventParameters.size(), c.firstNamesKept);
        }
    }
}

} // namespace

namespace
{

TEST(SoundChannelFlush, AnEventStartsWithItsEventAndThenItsGivenParameters)
{
    channeltest::PlayingSound sound;
    sound.mpPlayback->mReference = SoundReference::FromEventName(Symbol("{event-guid}"));
    sound.mpPlayback->mEventParameterValues[Symbol("Speed")] = 3.0f;
    ChannelState channel;
    channel.mId = 9;
    channel.mpPlayback = sound.mpPlayback;
    channel.mDirty = ChannelState::eDirty_New;
    BufferStorage storage(4096);
    EXPECT_EQ(FlushChannelsInto(storage.buffer, {&channel}, nullptr).mFlushed, 1u);
    const auto messages = Decode(storage.buffer);
    ASSERT_EQ(Names(messages), (std::vector<std::string>{"PlaySoundEventData", "ChangeChannelEventParameter"}));
    const auto& play = messages[0];
    ASSERT_EQ(play.payload.size(), kPlaySoundEventDataPayloadSize);
    EXPECT_EQ(play.At<int32_t>(0), 9);
    EXPECT_EQ(play.At<uint64_t>(8), Symbol("{event-guid}").GetCRC());
    EXPECT_EQ(play.At<int32_t>(16), 9); // the record's id
    EXPECT_EQ(play.At<int32_t>(136), eChannelEvent_Event);
    EXPECT_EQ(messages[1].At<uint64_t>(8), Symbol("Speed").GetCRC());
    EXPECT_EQ(messages[1].At<float>(16), 3.0f);
}

} // namespace

namespace
{

// A dialog event carrying a voice line, started against a wave map and a folder of loose waves.
class DialogChannelStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = std::make_unique<TempFolder>("dialog_channel_start");
        mLocation = new TestFolderLocation(mFolder->mPath, "<DialogStart>");
        mSound.mpPlayback->mReference = SoundReference::FromEventName(Symbol("{dialog-guid}"), eChannelEvent_Dialog);
        mSound.mpPlayback->mDialogSpeaker = Symbol("Alice");
        mChannel.mId = 11;
        mChannel.mpPlayback = mSound.mpPlayback;
        mChannel.mDirty = ChannelState::eDirty_New;
    }
    void TearDown() override
    {
        delete mLocation;
        mFolder.reset();
    }
    ChannelFlushResult Start() { return FlushChannelsInto(mStorage.buffer, {&mChannel}, &mWaves); }

    std::unique_ptr<TempFolder> mFolder;
    TestFolderLocation* mLocation = nullptr;
    channeltest::PlayingSound mSound;
    ChannelState mChannel;
    DialogWaveMap mWaves;
    BufferStorage mStorage{4096};
};

TEST_F(DialogChannelStart, AWaveInTheSpeakersWaveMapGoesWithItsLength)
{
    SoundBankWaveMap bank;
    bank.mWaveMap[Symbol("hello.wav")].fLengthSeconds = 1.75f;
    mWaves.AddBank(Symbol("Alice"), Symbol("lines.bank"), bank);
    mSound.mpPlayback->mDialogWave = Symbol("hello.wav");
    EXPECT_TRUE(Start().mSetAside.empty());
    const auto messages = Decode(mStorage.buffer);
    ASSERT_EQ(Names(messages), std::vector<std::string>{"PlaySoundEventData"});
    const auto& play = messages[0];
    EXPECT_EQ(play.At<int32_t>(136), eChannelEvent_Dialog);
    EXPECT_EQ(play.At<uint64_t>(144), 0u);
    EXPECT_EQ(play.At<uint64_t>(160), Symbol("Alice").GetCRC());
    EXPECT_EQ(play.At<uint64_t>(168), Symbol("hello.wav").GetCRC());
    EXPECT_EQ(play.At<float>(176), 1.75f);
}

TEST_F(DialogChannelStart, ALineMissingFromTheWaveMapPlaysItsLooseWaveOrDoesNotStart)
{
    mSound.mpPlayback->mLineId = 1234;
    EXPECT_EQ(Start().mSetAside, std::vector<int32_t>{11});
    EXPECT_EQ(mStorage.buffer.mSize, 0u);

    std::ofstream(mFolder->mPath / "1234.wav", std::ios::binary) << "RIFF";
    EXPECT_TRUE(Start().mSetAside.empty());
    const auto messages = Decode(mStorage.buffer);
    ASSERT_EQ(messages.size(), 1u);
    const auto& play = messages[0];
    EXPECT_EQ(play.At<int32_t>(136), eChannelEvent_Dialog);
    EXPECT_EQ(play.At<uint64_t>(144), Symbol("1234.wav").GetCRC());
    EXPECT_EQ(play.At<uint64_t>(152), Symbol("<DialogStart>").GetCRC());
    EXPECT_EQ(play.At<uint64_t>(160), 0u);
    EXPECT_EQ(play.At<uint64_t>(168), 0u);
    EXPECT_EQ(play.At<float>(176), 0.0f);
}

TEST_F(DialogChannelStart, ADialogNameWithoutAVoiceLineDoesNotStartButAnEventDoes)
{
    EXPECT_EQ(Start().mSetAside, std::vector<int32_t>{11});
    mSound.mpPlayback->mReference = SoundReference::FromEventName(Symbol("{event-guid}"), eChannelEvent_Event);
    EXPECT_TRUE(Start().mSetAside.empty());
    const auto messages = Decode(mStorage.buffer);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].At<int32_t>(136), eChannelEvent_Event);
}

} // namespace
