#include "SoundChannelTestSupport.h"

#include "sound/SoundFrameHooks.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"

#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

using SoundSystemInternal::MainThread::ChannelState;

void OnReplyChannelStopped(void* owner, const uint8_t* payload);
void OnReplyAsyncSoundDataLengthResult(void* owner, const uint8_t* payload);

namespace
{

using channeltest::Decode;
using channeltest::Names;

// The main-thread half alone, without its audio thread: the test takes the command batches.
class SoundFrame : public ::testing::Test
{
protected:
    std::vector<channeltest::DecodedMessage> TakeBatch()
    {
        MessageBuffer* batch = mImpl.mpCommandQueue->TakePublished();
        return batch != nullptr ? Decode(*batch) : std::vector<channeltest::DecodedMessage>();
    }

    SoundSystem::Implementation mImpl;
};

TEST_F(SoundFrame, ANewChannelStartsAtTheNextFrameAndThenSendsOnlyChanges)
{
    channeltest::PlayingSound sound;
    ChannelState* channel = mImpl.CreateChannelForPlayback(sound.mpPlayback.Get());
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->mId, 0);
    EXPECT_EQ(channel->mDirty & ChannelState::eDirty_New, ChannelState::eDirty_New);
    mImpl.Update();
    auto batch = TakeBatch();
    EXPECT_EQ(Names(batch), (std::vector<std::string>{"Heartbeat", "PlaySoundData"}));
    EXPECT_EQ(channel->mDirty, 0u);

    mImpl.Update(); // nothing changed
    EXPECT_EQ(Names(TakeBatch()), std::vector<std::string>{"Heartbeat"});

    sound.mpPlayback->mVolume = 0.5f;
    mImpl.Update();
    batch = TakeBatch();
    ASSERT_EQ(Names(batch), (std::vector<std::string>{"Heartbeat", "param 2"}));
    EXPECT_EQ(batch[1].At<float>(8), 0.5f);

    // The controller ends: one stop, then the record stays until the audio thread answers.
    sound.mpController->mFlags.Clear(PlaybackController::eController_Playing);
    mImpl.Update();
    EXPECT_EQ(Names(TakeBatch()), (std::vector<std::string>{"Heartbeat", "StopChannel"}));
    mImpl.Update();
    EXPECT_EQ(Names(TakeBatch()), std::vector<std::string>{"Heartbeat"});
    EXPECT_EQ(mImpl.mChannels.count(0), 1u);
    const uint8_t stopped[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    OnReplyChannelStopped(&mImpl, stopped);
    EXPECT_EQ(mImpl.mChannels.count(0), 0u);
}

TEST_F(SoundFrame, AChannelStoppedBeforeItsFirstFlushIsErasedWithoutAMessage)
{
    channeltest::PlayingSound sound;
    ChannelState* channel = mImpl.CreateChannelForPlayback(sound.mpPlayback.Get());
    channel->RequestStop();
    mImpl.Update();
    EXPECT_EQ(Names(TakeBatch()), std::vector<std::string>{"Heartbeat"});
    EXPECT_TRUE(mImpl.mChannels.empty());
}

TEST_F(SoundFrame, SkipsChannelWorkWhileThePreviousBatchIsNotTaken)
{
    channeltest::PlayingSound sound;
    mImpl.CreateChannelForPlayback(sound.mpPlayback.Get());
    mImpl.Update();
    // The audio thread has not taken that batch: the next frames only add their heartbeat.
    sound.mpPlayback->mVolume = 0.5f;
    mImpl.Update();
    mImpl.Update();
    EXPECT_EQ(mImpl.mChannels.at(0).mVolume, 1.0f); // not even recomputed
    EXPECT_EQ(Names(TakeBatch()), (std::vector<std::string>{"Heartbeat", "PlaySoundData"}));
    mImpl.Update();
    EXPECT_EQ(Names(TakeBatch()), (std::vector<std::string>{"Heartbeat", "Heartbeat", "Heartbeat", "param 2"}));
}

TEST_F(SoundFrame, ChangesThatDoNotFitWaitForTheNextFrameWithOneConsoleLine)
{
    channeltest::PlayingSound first;
    channeltest::PlayingSound second("channel_test_second.wav");
    mImpl.CreateChannelForPlayback(first.mpPlayback.Get());
    mImpl.CreateChannelForPlayback(second.mpPlayback.Get());
    mImpl.Update();
    TakeBatch();

    // Fill the write buffer so that the heartbeat and one change fit, not two.
    MessageBuffer& buffer = *mImpl.mpCommandQueue->GetWriteBuffer();
    const uint64_t room = 16 + (16 + 12) + 8;
    std::vector<uint8_t> filler(buffer.mCapacity - buffer.mSize - room - 16);
    ASSERT_TRUE(buffer.Post(Symbol("Filler"), filler.data(), filler.size()));
    first.mpPlayback->mVolume = 0.5f;
    second.mpPlayback->mVolume = 0.25f;
    ConsoleCapture console;
    mImpl.Update();
    auto batch = TakeBatch();
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_EQ(Names(batch)[2], "param 2");
    EXPECT_EQ(batch[2].At<int32_t>(0), 0);
    EXPECT_EQ(console.TextsOf("Sound").size(), 1u);
    EXPECT_EQ(mImpl.mChannels.at(0).mDirty, 0u);
    EXPECT_EQ(mImpl.mChannels.at(1).mDirty, ChannelState::eDirty_Volume | ChannelState::eDirty_SnapshotIntensity);

    mImpl.Update();
    batch = TakeBatch();
    ASSERT_EQ(Names(batch), (std::vector<std::string>{"Heartbeat", "param 2"}));
    EXPECT_EQ(batch[1].At<int32_t>(0), 1);
    EXPECT_EQ(batch[1].At<float>(8), 0.25f);
    EXPECT_EQ(console.TextsOf("Sound").size(), 1u);
}

TEST_F(SoundFrame, AnArrivedLengthCorrectsTheProvisionalLengthOfItsController)
{
    channeltest::PlayingSound sound;
    sound.mpPlayback->mbLengthPending = true;
    sound.mpController->SetLength(1000.0f);
    mImpl.CreateChannelForPlayback(sound.mpPlayback.Get());
    uint8_t reply[16] = {};
    const uint64_t name = Symbol("channel_test_tone.wav").GetCRC();
    const float length = 2.5f;
    std::memcpy(reply, &name, sizeof(name));
    std::memcpy(reply + 8, &length, sizeof(length));
    OnReplyAsyncSoundDataLengthResult(&mImpl, reply);
    EXPECT_EQ(sound.mSound.mLength, 2.5f);
    EXPECT_TRUE(mImpl.mbSoundLengthsArrived);
    mImpl.Update();
    EXPECT_EQ(sound.mpController->mLength, 2.5f);
    EXPECT_FALSE(sound.mpPlayback->mbLengthPending);
    EXPECT_FALSE(mImpl.mbSoundLengthsArrived);
}

TEST_F(SoundFrame, TheFacadeRunsTheFrameOnlyForAPositiveDelta)
{
    SoundSystem::Update(nullptr, 0.1f); // no system: nothing
    EXPECT_FALSE(SoundSystem::IsInitialized());
    mImpl.mbDisabled = true;
    mImpl.Update();
    EXPECT_EQ(mImpl.mpCommandQueue->TakePublished(), nullptr);
    EXPECT_TRUE(mImpl.mpCommandQueue->IsWriteBufferEmpty());
}

} // namespace

namespace
{

std::vector<std::string>* gFrameStepLog = nullptr;
template <const char* Name>
void LogFrameStep(SoundSystem::Implementation& system)
{
    gFrameStepLog->push_back(std::string(Name) + (system.mChangedChannels.empty() ? "" : "+"));
}
void LogReverbStep(SoundSystem::Implementation& system, SoundCommandPosting&)
{
    gFrameStepLog->push_back(std::string("reverb") + (system.mChangedChannels.empty() ? "" : "+"));
}
constexpr char kModules[] = "modules", kAmbience[] = "ambience", kScheduler[] = "scheduler";

TEST_F(SoundFrame, RunsTheOtherStepsInTheirOrderAroundTheChannelUpdate)
{
    std::vector<std::string> log;
    gFrameStepLog = &log;
    SoundFrameHooks& hooks = GetSoundFrameHooks();
    const SoundFrameHooks saved = hooks;
    hooks.playbackModules = &LogFrameStep<kModules>;
    hooks.ambienceAndMusic = &LogFrameStep<kAmbience>;
    hooks.playbackScheduler = &LogFrameStep<kScheduler>;
    hooks.reverb = &LogReverbStep;
    channeltest::PlayingSound sound;
    mImpl.CreateChannelForPlayback(sound.mpPlayback.Get());
    mImpl.Update();
    // The channel update has collected the new channel before the reverb.
    EXPECT_EQ(log, (std::vector<std::string>{"modules", "ambience", "scheduler", "reverb+"}));
    TakeBatch();
    log.clear();
    mImpl.mbEventMode = true;
    mImpl.Update();
    // (in event mode the channel takes its playback's bus: a change)
    EXPECT_EQ(log, (std::vector<std::string>{"modules", "ambience", "scheduler", "reverb+"}));
    // While the audio thread has not taken the batch, none of them runs.
    log.clear();
    mImpl.Update();
    EXPECT_TRUE(log.empty());
    hooks = saved;
    gFrameStepLog = nullptr;
}

} // namespace
