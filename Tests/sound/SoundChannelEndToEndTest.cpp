// One channel through both threads: the main thread's record made for a SoundData, its frames
// (SoundSystem's Update), the audio thread's passes over the same queues playing it on a low-level
// channel, the mix of the FMOD stand-in hearing the tone, and the stop that ends with the record
// erased by "ChannelStopped".

#include "LowLevelChannelTestSupport.h"
#include "SoundChannelTestSupport.h"

#include "sound/SoundSystemImplementation.h"

namespace
{

using SoundSystemInternal::MainThread::ChannelState;

class SoundChannelEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = std::make_unique<TempFolder>("sound_channel_end_to_end");
        std::ofstream(mFolder->mPath / "end_to_end_tone.wav", std::ios::binary) << ToneWave(1.0);
        mLocation = std::make_unique<TestFolderLocation>(mFolder->mPath, "<SoundChannelEndToEnd>");
        // The audio thread's half runs stepped on this thread, over the system's own queues.
        ASSERT_TRUE(BeginAudioThread(mImpl.mAudioThread, Symbol(), Symbol()));
        mbBegun = true;
        mImpl.DispatchReplies();
        ASSERT_TRUE(mImpl.mbInitComplete.load());
        ASSERT_EQ(mImpl.mAudioThread.mpLowLevel->getSoftwareFormat(&mRate, nullptr, nullptr), FMOD_OK);
    }
    void TearDown() override
    {
        if (mbBegun)
            EndAudioThread(mImpl.mAudioThread);
        mLocation.reset();
    }

    // One engine frame, then one audio-thread pass over what it sent.
    void Frame()
    {
        mImpl.Update();
        ProcessMessages(mImpl.mAudioThread);
    }
    LowLevelChannel* AudioChannel(int32_t id)
    {
        Channel* channel = FindChannel(mImpl.mAudioThread, id);
        return channel != nullptr ? channel->AsLowLevel() : nullptr;
    }
    std::vector<float> Render(uint32_t frames)
    {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(fmodstandin::RenderMasterMix(mImpl.mAudioThread.mpLowLevel, out.data(), frames));
        return out;
    }

    std::unique_ptr<TempFolder> mFolder;
    std::unique_ptr<TestFolderLocation> mLocation;
    SoundSystem::Implementation mImpl;
    int32_t mRate = 0;
    bool mbBegun = false;
};

TEST_F(SoundChannelEndToEnd, AChannelMadeOnTheMainThreadIsHeardAndItsStopErasesIt)
{
    channeltest::PlayingSound sound("end_to_end_tone.wav");
    HandleObjectInfo* record = sound.mhSound.GetHandleObjectInfo();
    record->ResolveLocation();
    ASSERT_TRUE(sound.mhSound.GetLocation());

    const int32_t id = mImpl.CreateChannelForPlayback(sound.mpPlayback.Get())->mId;
    // Its sound opens on FMOD's loader thread: frames until it plays (bounded).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    LowLevelChannel* channel = nullptr;
    while (std::chrono::steady_clock::now() < deadline)
    {
        Frame();
        channel = AudioChannel(id);
        if (channel != nullptr && channel->GetState() == ChannelLifeState::Playing)
            break;
        std::this_thread::yield();
    }
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->GetState(), ChannelLifeState::Playing);

    const std::vector<float> heard = Render(static_cast<uint32_t>(mRate) / 4);
    const std::vector<float> left = StereoSide(heard, 0);
    EXPECT_NEAR(SignalFrequency(left, mRate), 440.0, 2.0);
    EXPECT_GT(SignalRms(left), 0.05);

    // The controller stops: the frame asks the audio thread to stop, whose reply erases the record.
    sound.mpController->mFlags.Clear(PlaybackController::eController_Playing);
    const auto stopDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mImpl.mChannels.count(id) != 0 && std::chrono::steady_clock::now() < stopDeadline)
    {
        Frame();
        std::this_thread::yield();
    }
    EXPECT_EQ(mImpl.mChannels.count(id), 0u);
    EXPECT_EQ(FindChannel(mImpl.mAudioThread, id), nullptr);
    EXPECT_EQ(AudibleFrames(Render(1024)), 0u);
}

} // namespace
