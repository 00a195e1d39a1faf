// A caller's PCM stream through both threads: PlayStream makes its entry, its paused channel and
// controller and announces the channel at once; the audio thread's stream channel reports the
// low-level kind, stays silent while paused, is heard once the controller plays (the frames the
// caller's fill function wrote), and calls the caller's release function once after the stop.

#include "LowLevelChannelTestSupport.h"
#include "SoundChannelTestSupport.h"

#include "sound/AudioAmbienceChannel.h"
#include "sound/AudioStreamChannel.h"
#include "sound/SoundChannelMessages.h"
#include "sound/SoundCommandPosting.h"
#include "sound/SoundPlayParameters.h"
#include "sound/SoundStreamDescription.h"
#include "sound/SoundSystemImplementation.h"

#include <atomic>

namespace
{

using SoundSystemInternal::MainThread::PlaybackScheduler;

// A 440 Hz sine at amplitude 0.5 in mono floats, continued from call to call (the mixer calls it);
// counts the releases.
struct EndToEndStreamTone
{
    int32_t rate = 0;
    std::atomic<uint64_t> frame{0};
    std::atomic<int32_t> releases{0};
};

void FillEndToEndStreamTone(void* context, void* buffer, uint32_t byteCount)
{
    auto* source = static_cast<EndToEndStreamTone*>(context);
    auto* out = static_cast<float*>(buffer);
    uint64_t frame = source->frame.load();
    for (uint32_t i = 0; i < byteCount / sizeof(float); ++i, ++frame)
        out[i] = static_cast<float>(
            0.5 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(frame) / static_cast<double>(source->rate)));
    source->frame.store(frame);
}

void ReleaseEndToEndStreamTone(void* context)
{
    ++static_cast<EndToEndStreamTone*>(context)->releases;
}

class StreamEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BeginAudioThread(mImpl.mAudioThread, Symbol(), Symbol()));
        mbBegun = true;
        mImpl.DispatchReplies();
        ASSERT_TRUE(mImpl.mbInitComplete.load());
        ASSERT_EQ(mImpl.mAudioThread.mpLowLevel->getSoftwareFormat(&mRate, nullptr, nullptr), FMOD_OK);
        mSource.rate = mRate;
    }
    void TearDown() override
    {
        if (mbBegun)
            EndAudioThread(mImpl.mAudioThread);
        PlaybackController::FlushDeleted();
    }

    SoundStreamDescription ToneStream()
    {
        SoundStreamDescription stream;
        stream.fill = &FillEndToEndStreamTone;
        stream.release = &ReleaseEndToEndStreamTone;
        stream.fillContext = &mSource;
        stream.releaseContext = &mSource;
        stream.channelCount = 1;
        stream.frequency = mRate;
        stream.format = FMOD_SOUND_FORMAT_PCMFLOAT;
        return stream;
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

    SoundSystem::Implementation mImpl;
    EndToEndStreamTone mSource;
    int32_t mRate = 0;
    bool mbBegun = false;
};

TEST_F(StreamEndToEnd, AStreamStartsPausedIsHeardWhenItsControllerPlaysAndIsReleasedOnceAfterItsStop)
{
    PlaybackScheduler* entry = mImpl.PlayStream(ToneStream());
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->mChannels.size(), 1u);
    const int32_t id = entry->mChannels.at(0);
    Ptr<PlaybackController> controller = entry->mpPlayback->mpController;
    ASSERT_TRUE(controller);
    EXPECT_FLOAT_EQ(controller->mLength, 1.23f);
    EXPECT_TRUE(controller->mFlags.Test(PlaybackController::eController_Looping));
    EXPECT_TRUE(controller->IsPlaying());
    EXPECT_TRUE(controller->IsPaused());
    const SoundSystemInternal::MainThread::ChannelState& record = mImpl.mChannels.at(id);
    EXPECT_TRUE(record.mbKeepAlive);
    EXPECT_TRUE(record.mbPaused);

    // The play message went at once; the frame does not start the channel a second time.
    Frame();
    Channel* channel = FindChannel(mImpl.mAudioThread, id);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetKind(), ChannelKind::LowLevel);
    EXPECT_EQ(channel->AsLowLevel(), nullptr);
    EXPECT_EQ(static_cast<StreamChannel*>(channel)->GetRequest().length, static_cast<uint32_t>(mRate) * 4u);
    Frame();
    EXPECT_EQ(channel->GetState(), ChannelLifeState::Playing);
    EXPECT_EQ(mImpl.mChannels.count(id), 1u) << "a stream is not stopped for lack of a sound";
    EXPECT_EQ(AudibleFrames(Render(1024)), 0u) << "paused";

    controller->Play();
    Frame();
    EXPECT_FALSE(channel->IsPaused());
    const std::vector<float> heard = StereoSide(Render(static_cast<uint32_t>(mRate) / 4), 0);
    EXPECT_GE(mSource.frame.load(), static_cast<uint64_t>(mRate) / 4);
    EXPECT_NEAR(SignalFrequency(heard, mRate), 440.0, 2.0);
    EXPECT_GT(SignalRms(heard), 0.1);
    EXPECT_EQ(mSource.releases.load(), 0);

    // The controller ends: the channel stops.
    controller->Complete();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mImpl.mChannels.count(id) != 0 && std::chrono::steady_clock::now() < deadline)
    {
        Frame();
        std::this_thread::yield();
    }
    EXPECT_EQ(mImpl.mChannels.count(id), 0u);
    EXPECT_EQ(FindChannel(mImpl.mAudioThread, id), nullptr);
    EXPECT_EQ(mSource.releases.load(), 1);
    EXPECT_EQ(AudibleFrames(Render(1024)), 0u);
}

TEST_F(StreamEndToEnd, AStreamThatDoesNotFitLeavesNothingAndWithoutASystemItIsReleasedAtOnce)
{
    // A batch with no room left for the play message.
    MessageBuffer* batch = mImpl.mpCommandQueue->GetWriteBuffer();
    const uint64_t room = batch->mCapacity - batch->mSize - MessageBuffer::kHeaderSize - kPlayStreamPayloadSize + 1;
    std::vector<uint8_t> filler(room);
    ASSERT_TRUE(batch->Post(Symbol("Filler"), filler.data(), filler.size()));
    const int32_t nextId = mImpl.mNextChannelId;
    EXPECT_EQ(mImpl.PlayStream(ToneStream()), nullptr);
    EXPECT_TRUE(mImpl.mChannels.empty());
    EXPECT_TRUE(mImpl.mPlaybacks.empty());
    EXPECT_EQ(mSource.releases.load(), 0) << "the caller is told through the system's answer";
    EXPECT_EQ(mImpl.mNextChannelId, nextId + 2);

    const SoundPlayResult none = SoundSystem::PlayStream(nullptr, ToneStream());
    EXPECT_EQ(none.mChannelId, -1);
    EXPECT_FALSE(none.mpController);
    EXPECT_EQ(mSource.releases.load(), 1);
}

// The system's own entry point, with the audio thread running: the id rides on the stream's
// controller, whose end lets the entry go; the caller's data is released once the audio thread ends.
TEST(SoundSystemStream, PlayStreamGivesTheControllerAndIdAndTheControllersEndStopsTheStreamThreaded)
{
    SoundSystem::Initialize();
    SoundSystem* system = SoundSystem::Get();
    ASSERT_NE(system, nullptr);
    EndToEndStreamTone source;
    source.rate = SoundSystem::GetOutputSampleRate();
    SoundStreamDescription stream;
    stream.fill = &FillEndToEndStreamTone;
    stream.release = &ReleaseEndToEndStreamTone;
    stream.fillContext = &source;
    stream.releaseContext = &source;
    stream.channelCount = 1;
    stream.frequency = source.rate;
    stream.format = FMOD_SOUND_FORMAT_PCMFLOAT;

    SoundPlayResult result = SoundSystem::PlayStream(system, stream);
    ASSERT_GE(result.mChannelId, 0);
    ASSERT_TRUE(result.mpController);
    EXPECT_EQ(SoundSystem::GetChannelID(result.mpController.Get()), result.mChannelId);
    SoundSystem::Implementation& impl = *system->GetImplementation();
    const PlaybackScheduler& entry = impl.mPlaybacks.at(result.mChannelId);
    ASSERT_EQ(entry.mChannels.size(), 1u);
    const int32_t channelId = entry.mChannels.at(0);
    // Played, the stream is pulled by the running mixer (bounded wait).
    result.mpController->Play();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (source.frame.load() == 0 && std::chrono::steady_clock::now() < deadline)
    {
        SoundSystem::Update(system, 1.0f / 30.0f);
        std::this_thread::yield();
    }
    EXPECT_GT(source.frame.load(), 0u);
    EXPECT_TRUE(SoundSystem::IsChannelAlive(system, channelId));

    result.mpController->Complete();
    EXPECT_FALSE(impl.mPlaybacks.at(result.mChannelId).mpPlayback);
    EXPECT_TRUE(impl.mChannels.at(channelId).mbStopRequested);
    EXPECT_EQ(source.releases.load(), 0);
    result.mpController = nullptr;
    SoundSystem::Shutdown();
    EXPECT_EQ(source.releases.load(), 1);
    PlaybackController::FlushDeleted();
}

// The system goes before its audio thread took a stream's or an ambience's play message (posted or
// handed over): the stream's data is released and the ambience's copy loses the message's count.
TEST(SoundUntakenPlayMessages, PlayMessagesTheAudioThreadNeverTookAreLetGoWithTheSystem)
{
    for (const bool handedOver : {false, true})
    {
        SCOPED_TRACE(handedOver);
        EndToEndStreamTone source;
        source.rate = 48000;
        Ptr<AmbienceDefinitionCopy> watched(new AmbienceDefinitionCopy);
        {
            SoundSystem::Implementation impl;
            SoundStreamDescription stream;
            stream.fill = &FillEndToEndStreamTone;
            stream.release = &ReleaseEndToEndStreamTone;
            stream.fillContext = &source;
            stream.releaseContext = &source;
            stream.channelCount = 1;
            stream.frequency = source.rate;
            ASSERT_NE(impl.PlayStream(stream), nullptr);
            SoundSystemInternal::MainThread::ChannelState channel;
            channel.mId = 99;
            SoundCommandPosting posting(impl.mpCommandQueue->GetWriteBuffer());
            PtrModifyRefCount(watched.Get(), 1);
            ASSERT_TRUE(PostPlayAmbience(posting, channel, watched.Get(), Symbol("untaken.ambience")));
            if (handedOver)
            {
                ASSERT_TRUE(impl.mpCommandQueue->Flush());
            }
            EXPECT_EQ(source.releases.load(), 0);
            EXPECT_EQ(watched->mRefCount.load(), 2);
        }
        EXPECT_EQ(source.releases.load(), 1);
        EXPECT_EQ(watched->mRefCount.load(), 1);
        PlaybackController::FlushDeleted();
    }
}

} // namespace
