// Playback records and the end of scheduler entries: a record plays as one channel with its voice
// line, volume and direct flag carried to the playback; the dialog wave and speaker of a voice line
// reach the play message; an entry ends when its controller completes, also in a system made on its
// own, and a controller that is only stopped keeps its entry (it may be played again).

#include "SoundChannelTestSupport.h"

#include "playback/PlaybackController.h"
#include "sound/DialogWaveMap.h"
#include "sound/SoundBankWaveMap.h"
#include "sound/SoundChannelFlush.h"
#include "sound/SoundChannelMessages.h"
#include "sound/SoundCommandPosting.h"
#include "sound/SoundEventData.h"
#include "sound/SoundEventResources.h"
#include "sound/SoundPlaybackScheduler.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using SoundSystemInternal::MainThread::ChannelState;
using SoundSystemInternal::MainThread::PlaybackScheduler;

class SoundPlaybackRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SoundSystem::Initialize();
        mpSystem = SoundSystem::Get();
        ASSERT_NE(mpSystem, nullptr);
    }
    void TearDown() override
    {
        SoundSystem::Shutdown();
        PlaybackController::FlushDeleted();
    }
    SoundSystem::Implementation& Impl() { return *mpSystem->GetImplementation(); }
    // The single channel of the entry the id names, or null.
    ChannelState* SingleChannel(int32_t id)
    {
        const auto entry = Impl().mPlaybacks.find(id);
        if (entry == Impl().mPlaybacks.end() || entry->second.mChannels.empty())
            return nullptr;
        return SoundSystem::FindChannelState(mpSystem, entry->second.mChannels.begin()->second);
    }

    SoundSystem* mpSystem = nullptr;
    channeltest::PlayingSound mSound{"playback_record_tone.wav"};
};

TEST_F(SoundPlaybackRecords, AVoiceLinesWaveAndSpeakerReachTheDialogPlayMessageThreaded)
{
    SoundBankWaveMap lines;
    lines.mWaveMap[Symbol("hello.wav")].fLengthSeconds = 1.25f;
    Impl().mDialogWaveMap.AddBank(Symbol("Alice"), Symbol("record_lines.bank"), lines);

    SoundPlayRequest request;
    request.mhSound = FindOrCreateSoundEventData(Symbol("{record-dialog-guid}"));
    request.mpController = mSound.mpController.Get();
    request.mbLanguage = true;
    request.mDialogWave = Symbol("hello.wav");
    request.mDialogSpeaker = Symbol("Alice");
    const int32_t id = SoundSystem::PlayPrepared(mpSystem, request);
    ChannelState* channel = SingleChannel(id);
    ASSERT_NE(channel, nullptr);

    channeltest::BufferStorage storage(4096);
    SoundCommandPosting posting(&storage.buffer);
    const ChannelFlushResult flushed = FlushChannels(posting, {channel}, &Impl().mDialogWaveMap);
    EXPECT_TRUE(flushed.mSetAside.empty());
    const auto messages = channeltest::Decode(storage.buffer);
    ASSERT_EQ(channeltest::Names(messages), std::vector<std::string>{"PlaySoundEventData"});
    const channeltest::DecodedMessage& play = messages[0];
    ASSERT_EQ(play.payload.size(), kPlaySoundEventDataPayloadSize);
    EXPECT_EQ(play.At<int32_t>(0), channel->mId);
    EXPECT_EQ(play.At<uint64_t>(8), Symbol("{record-dialog-guid}").GetCRC());
    EXPECT_EQ(play.At<int32_t>(136), eChannelEvent_Dialog);
    EXPECT_EQ(play.At<uint64_t>(160), Symbol("Alice").GetCRC());
    EXPECT_EQ(play.At<uint64_t>(168), Symbol("hello.wav").GetCRC());
    EXPECT_EQ(play.At<float>(176), 1.25f);
}

TEST_F(SoundPlaybackRecords, ARecordPlaysOnceAndItsIdRidesOnTheControllerUnlessDirectThreaded)
{
    struct Row
    {
        bool direct;
        float volume;
    };
    for (const Row row : {Row{false, 1.0f}, Row{true, 0.25f}})
    {
        SCOPED_TRACE(row.direct);
        Ptr<PlaybackController> controller(PlaybackController::New());
        controller->mFlags.Set(PlaybackController::eController_Playing);
        SoundPlaybackRecord record;
        record.mhSound = mSound.mhSound;
        record.mpController = controller.Get();
        record.mpParentController = controller.Get();
        record.mbDirect = row.direct;
        record.mVolume = row.volume;
        record.mLineId = 77;
        record.mDialogSpeaker = Symbol("Bob");
        const int32_t id = SoundSystem::PlayPreparedRecord(mpSystem, record);
        ASSERT_GE(id, 0);
        const PlaybackScheduler& entry = Impl().mPlaybacks.at(id);
        EXPECT_TRUE(entry.mbSinglePlayback);
        EXPECT_TRUE(entry.mRanges.empty());
        ASSERT_NE(SingleChannel(id), nullptr);
        ASSERT_TRUE(entry.mpPlayback);
        EXPECT_EQ(entry.mpPlayback->mbDirect, row.direct);
        EXPECT_EQ(entry.mpPlayback->mVolume, row.volume);
        EXPECT_EQ(entry.mpPlayback->mLineId, 77);
        EXPECT_EQ(entry.mpPlayback->mDialogSpeaker, Symbol("Bob"));
        EXPECT_EQ(SoundSystem::GetChannelID(controller.Get()), row.direct ? -1 : id);
        SoundSystem::StopWithCoda(mpSystem, id);
    }
    Impl().mbDisabled = true;
    EXPECT_EQ(SoundSystem::PlayPreparedRecord(mpSystem, SoundPlaybackRecord()), -1);
    Impl().mbDisabled = false;
    EXPECT_EQ(SoundSystem::PlayPreparedRecord(nullptr, SoundPlaybackRecord()), -1);
}

// A controller that is only stopped may be played again, so its entry stays; completing it (as
// letting a script's looping controller go does) ends the entry once its channel has gone.
TEST_F(SoundPlaybackRecords, AStoppedControllerKeepsItsEntryUntilItCompletesThreaded)
{
    for (const bool scriptRelease : {false, true})
    {
        SCOPED_TRACE(scriptRelease);
        Ptr<PlaybackController> controller(PlaybackController::New());
        controller->mFlags.Set(PlaybackController::eController_Looping);
        controller->Play();
        SoundPlaybackRecord record;
        record.mhSound = mSound.mhSound;
        record.mpController = controller.Get();
        const int32_t id = SoundSystem::PlayPreparedRecord(mpSystem, record);
        ChannelState* channel = SingleChannel(id);
        ASSERT_NE(channel, nullptr);
        const int32_t channelId = channel->mId;

        controller->Stop();
        UpdatePlaybackSchedulers(Impl());
        EXPECT_TRUE(Impl().mPlaybacks.at(id).mpPlayback);
        if (scriptRelease)
        {
            controller->Play();
            controller->mFlags.Set(PlaybackController::eController_ScriptLocked);
            controller->ScriptUnlock();
        }
        else
            controller->Complete();
        EXPECT_FALSE(Impl().mPlaybacks.at(id).mpPlayback);
        EXPECT_TRUE(channel->mbStopRequested);
        // The audio thread's "ChannelStopped" erases the channel; the entry goes with it.
        Impl().mChannels.erase(channelId);
        UpdatePlaybackSchedulers(Impl());
        EXPECT_FALSE(SoundSystem::IsChannelAlive(mpSystem, id));
    }
}

// A system made on its own (no global one) still ends its own entries: a thousand sounds played and
// completed leave no entry behind once their channels are gone.
TEST(SoundPlaybackEntriesOfAnOwnSystem, CompletedControllersEndTheirEntries)
{
    ASSERT_EQ(SoundSystem::Get(), nullptr);
    channeltest::PlayingSound sound("own_system_tone.wav");
    SoundSystem::Implementation impl;
    for (int32_t play = 0; play < 1000; ++play)
    {
        Ptr<PlaybackController> controller(PlaybackController::New());
        controller->mFlags.Set(PlaybackController::eController_Playing);
        SoundPlaybackRecord record;
        record.mhSound = sound.mhSound;
        record.mpController = controller.Get();
        PlaybackScheduler& entry = impl.PlayRecord(record);
        ASSERT_FALSE(entry.mChannels.empty());
        const int32_t channelId = entry.mChannels.begin()->second;
        controller->Complete();
        ASSERT_FALSE(entry.mpPlayback);
        ASSERT_TRUE(impl.mChannels.at(channelId).mbStopRequested);
    }
    EXPECT_EQ(impl.mPlaybacks.size(), 1000u);
    impl.mChannels.clear();
    UpdatePlaybackSchedulers(impl);
    EXPECT_TRUE(impl.mPlaybacks.empty());
    PlaybackController::FlushDeleted();
}

// A sound whose controller was stopped and let go without completing: nobody can play it again and
// the system's own references keep the controller (and the id it carries) alive, so the frame stops
// its entry; a thousand such sounds leave nothing once their channels are gone.
TEST(SoundPlaybackEntriesOfAnOwnSystem, StoppedControllersNobodyHoldsEndTheirEntries)
{
    channeltest::PlayingSound sound("abandoned_tone.wav");
    SoundSystem::Implementation impl;
    std::vector<int32_t> channelIds;
    for (int32_t play = 0; play < 1000; ++play)
    {
        Ptr<PlaybackController> controller(PlaybackController::New());
        controller->Play();
        SoundPlaybackRecord record;
        record.mhSound = sound.mhSound;
        record.mpController = controller.Get();
        PlaybackScheduler& entry = impl.PlayRecord(record);
        ASSERT_FALSE(entry.mChannels.empty());
        channelIds.push_back(entry.mChannels.begin()->second);
        controller->Stop();
        controller = nullptr;
        UpdatePlaybackSchedulers(impl);
        PlaybackController::UpdateAll(0.1f, 0.1f);
        PlaybackController::FlushDeleted();
    }
    for (const int32_t channelId : channelIds)
        EXPECT_TRUE(impl.mChannels.at(channelId).mbStopRequested);
    impl.mChannels.clear();
    UpdatePlaybackSchedulers(impl);
    EXPECT_TRUE(impl.mPlaybacks.empty());
    PlaybackController::UpdateAll(0.1f, 0.1f);
    PlaybackController::FlushDeleted();
}

} // namespace
