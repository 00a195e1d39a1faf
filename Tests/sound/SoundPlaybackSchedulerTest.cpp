// Playing prepared requests: the scheduler entry behind a channel id starts one channel for a single
// playback or one per range of the parent's time, the id rides on the controller and stops the sound
// with it, and the per-channel operations act on live entries only.

#include "AudioThreadTestSupport.h"
#include "SoundChannelTestSupport.h"

#include "playback/PlaybackController.h"
#include "sound/SoundChannelFlush.h"
#include "sound/SoundChannelHolder.h"
#include "sound/SoundCommandPosting.h"
#include "sound/SoundEventData.h"
#include "sound/SoundPlayParameters.h"
#include "sound/SoundPlaybackScheduler.h"
#include "sound/SoundSynchronize.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"

#include <chrono>
#include <thread>

namespace
{

class SoundPlaybackScheduling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SoundSystem::Initialize();
        mpSystem = SoundSystem::Get();
        ASSERT_NE(mpSystem, nullptr);
        mpParent = PlaybackController::New();
        mpParent->mFlags.Set(PlaybackController::eController_Playing);
    }
    void TearDown() override
    {
        SoundSystem::Shutdown();
        mpParent = nullptr;
        PlaybackController::FlushDeleted();
    }
    SoundSystem::Implementation& Impl() { return *mpSystem->GetImplementation(); }

    // A request for the sound on its own controller, following the parent's time through the ranges.
    SoundPlayRequest Request(std::initializer_list<SoundPlayRequest::Range> ranges = {})
    {
        SoundPlayRequest request;
        request.mhSound = mSound.mhSound;
        request.mpController = mSound.mpController.Get();
        request.mpParentController = ranges.size() != 0 ? mpParent.Get() : nullptr;
        for (const SoundPlayRequest::Range& range : ranges)
            request.mRanges.Push(range);
        return request;
    }
    // The channel recorded for the range, or null.
    SoundSystemInternal::MainThread::ChannelState* RangeChannel(int32_t entryId, int32_t range)
    {
        const auto& channels = Impl().mPlaybacks.at(entryId).mChannels;
        const auto found = channels.find(range);
        return found != channels.end() ? SoundSystem::FindChannelState(mpSystem, found->second) : nullptr;
    }

    SoundSystem* mpSystem = nullptr;
    channeltest::PlayingSound mSound{"scheduler_test_tone.wav"};
    Ptr<PlaybackController> mpParent;
};

TEST_F(SoundPlaybackScheduling, ARangeStartsOnceTheParentIsAMillisecondIntoItThreaded)
{
    struct Row
    {
        float time;
        bool stopAtRangeEnd;
        bool started;
    };
    const Row rows[] = {
        {1.0005f, false, false}, // not started
        {1.001f, false, true},   // started
        {2.5f, false, true},     // still playing past its end
        {2.5f, true, false},     // stopped at its end when asked to
    };
    for (const Row& row : rows)
    {
        SoundPlayRequest request = Request({{1.0f, 2.0f}, {3.0f, 4.0f}});
        request.mbStopAtRangeEnd = row.stopAtRangeEnd;
        mpParent->SetEffectiveTime(1.001f);
        const int32_t id = SoundSystem::PlayPrepared(mpSystem, request);
        ASSERT_GE(id, 0);
        SoundSystemInternal::MainThread::ChannelState* first = RangeChannel(id, 0);
        mpParent->SetEffectiveTime(row.time);
        UpdatePlaybackSchedulers(Impl());
        if (row.time < 1.001f)
        {
            // Made before the parent was in the range: nothing yet; it starts at 1.001.
            mpParent->SetEffectiveTime(0.5f);
            const int32_t late = SoundSystem::PlayPrepared(mpSystem, request);
            mpParent->SetEffectiveTime(row.time);
            UpdatePlaybackSchedulers(Impl());
            EXPECT_EQ(RangeChannel(late, 0), nullptr) << row.time;
            continue;
        }
        ASSERT_NE(first, nullptr) << row.time;
        EXPECT_EQ(RangeChannel(id, 1), nullptr);
        EXPECT_EQ(RangeChannel(id, 0) != nullptr, row.started) << row.time << " " << row.stopAtRangeEnd;
        EXPECT_EQ(first->mbStopRequested, !row.started) << row.time << " " << row.stopAtRangeEnd;
    }
}

TEST_F(SoundPlaybackScheduling, ARangedChannelStopsWhenTheParentGoesBackOrPausesThreaded)
{
    for (const bool pause : {false, true})
    {
        mpParent->SetEffectiveTime(1.5f);
        const int32_t id = SoundSystem::PlayPrepared(mpSystem, Request({{1.0f, 2.0f}}));
        SoundSystemInternal::MainThread::ChannelState* channel = RangeChannel(id, 0);
        ASSERT_NE(channel, nullptr);
        if (pause)
        {
            mpParent->SetEffectiveTime(2.5f);
            mSound.mpController->mFlags.Set(PlaybackController::eController_Paused);
        }
        else
            mpParent->SetEffectiveTime(0.5f);
        UpdatePlaybackSchedulers(Impl());
        EXPECT_TRUE(channel->mbStopRequested) << pause;
        EXPECT_EQ(RangeChannel(id, 0), nullptr) << pause;
        mSound.mpController->mFlags.Clear(PlaybackController::eController_Paused);
    }
}

TEST_F(SoundPlaybackScheduling, ASinglePlaybackStartsOneChannelAtOnceAndTheIdRidesOnTheControllerThreaded)
{
    const int32_t id = SoundSystem::PlayPrepared(mpSystem, Request());
    ASSERT_GE(id, 0);
    SoundSystemInternal::MainThread::ChannelState* channel = RangeChannel(id, 0);
    ASSERT_NE(channel, nullptr);
    EXPECT_NE(channel->mId, id);
    EXPECT_TRUE(channel->mDirty & SoundSystemInternal::MainThread::ChannelState::eDirty_New);
    EXPECT_EQ(SoundSystem::GetChannelID(mSound.mpController.Get()), id);
    EXPECT_TRUE(SoundSystem::IsChannelAlive(mpSystem, id));
    EXPECT_TRUE(SoundSystem::IsChannelAlive(mpSystem, channel->mId));
    // Through the slot the chores and timed text play by.
    SoundPlayRequest request = Request();
    const int32_t second = SoundEventData::PlayPrepared(request);
    EXPECT_GT(second, id);
    EXPECT_EQ(SoundSystem::GetChannelID(mSound.mpController.Get()), second);
}

TEST_F(SoundPlaybackScheduling, TheLastIdAttachedToAControllerIsTheOneFound)
{
    Ptr<PlaybackController> controller(PlaybackController::New());
    EXPECT_EQ(SoundSystem::GetChannelID(controller.Get()), -1);
    EXPECT_EQ(SoundSystem::GetChannelID(nullptr), -1);
    SoundSystem::AttachChannelID(controller.Get(), 41);
    SoundSystem::AttachChannelID(controller.Get(), 42);
    EXPECT_EQ(SoundSystem::GetChannelID(controller.Get()), 42);
    controller = nullptr;
    PlaybackController::FlushDeleted();
}

TEST_F(SoundPlaybackScheduling, ADestroyedControllerStopsTheSoundItsIdNamesThreaded)
{
    const int32_t id = SoundSystem::PlayPrepared(mpSystem, Request());
    SoundSystemInternal::MainThread::ChannelState* channel = RangeChannel(id, 0);
    ASSERT_NE(channel, nullptr);
    Ptr<PlaybackController> holder(PlaybackController::New());
    SoundSystem::AttachChannelID(holder.Get(), id);
    holder = nullptr;
    PlaybackController::FlushDeleted();
    EXPECT_TRUE(channel->mbStopRequested);
    EXPECT_FALSE(Impl().mPlaybacks.at(id).mpPlayback);
    EXPECT_EQ(Impl().mPlaybacks.at(id).mpStopController.Get(), mSound.mpController.Get());
}

TEST_F(SoundPlaybackScheduling, CompletingTheSoundControllerStopsItsChannelsAndTheEntryGoesThreaded)
{
    const int32_t id = SoundSystem::PlayPrepared(mpSystem, Request());
    SoundSystemInternal::MainThread::ChannelState* channel = RangeChannel(id, 0);
    ASSERT_NE(channel, nullptr);
    const int32_t channelId = channel->mId;
    mSound.mpController->Complete();
    EXPECT_TRUE(channel->mbStopRequested);
    EXPECT_FALSE(channel->mpPlayback);
    EXPECT_FALSE(Impl().mPlaybacks.at(id).mpPlayback);
    // The entry goes once its channel has.
    Impl().mChannels.erase(channelId);
    UpdatePlaybackSchedulers(Impl());
    EXPECT_FALSE(SoundSystem::IsChannelAlive(mpSystem, id));
}

TEST_F(SoundPlaybackScheduling, ChannelOperationsSetTheEntrysPlaybackAndIgnoreOtherIdsThreaded)
{
    const int32_t id = SoundSystem::PlayPrepared(mpSystem, Request());
    const int32_t channelId = RangeChannel(id, 0)->mId;
    const int32_t stale = SoundSystem::PlayPrepared(mpSystem, Request());
    SoundSystem::StopWithCoda(mpSystem, stale);
    for (const int32_t other : {-1, -7, 999999, stale, channelId})
    {
        SoundSystem::SetPitch(mpSystem, other, 3.0f);
        SoundSystem::SetRawTime(mpSystem, other, 4.0f);
        SoundSystem::SetChannel3dDistances(mpSystem, other, 5.0f, 6.0f);
        SoundSystem::SetChannelEventParameter(mpSystem, other, Symbol("Intensity"), 7.0f);
        if (other != channelId)
        {
            SoundSystem::StopWithCoda(mpSystem, other);
            EXPECT_EQ(SoundSystem::FindChannelState(mpSystem, other), nullptr) << other;
        }
        EXPECT_EQ(SoundSystem::GetRawTime(mpSystem, other), 0.0f) << other;
    }
    for (const int32_t unknown : {-1, -7, 999999})
        EXPECT_FALSE(SoundSystem::IsChannelAlive(mpSystem, unknown)) << unknown;
    const ChannelPlayback& playback = *Impl().mPlaybacks.at(id).mpPlayback;
    EXPECT_EQ(playback.mPitchBase, 1.0f);
    EXPECT_EQ(playback.mStartOffset, -1.0f);
    EXPECT_TRUE(playback.mEventParameterValues.empty());
    EXPECT_FALSE(RangeChannel(id, 0)->mbStopRequested);

    SoundSystem::SetPitch(mpSystem, id, 1.5f);
    SoundSystem::SetRawTime(mpSystem, id, 2.25f);
    SoundSystem::SetChannel3dDistances(mpSystem, id, 3.0f, 30.0f);
    SoundSystem::SetChannelEventParameter(mpSystem, id, Symbol("Intensity"), 0.5f);
    SoundSystem::SetChannelEventParameter(mpSystem, id, Symbol("Intensity"), 0.75f);
    EXPECT_EQ(playback.mPitchBase, 1.5f);
    EXPECT_EQ(playback.mStartOffset, 2.25f);
    EXPECT_EQ(playback.mMinDistance, 3.0f);
    EXPECT_EQ(playback.mMaxDistance, 30.0f);
    ASSERT_EQ(playback.mEventParameterValues.size(), 1u);
    EXPECT_EQ(playback.mEventParameterValues.at(Symbol("Intensity")), 0.75f);

    // A channel id stops that channel alone.
    SoundSystem::StopWithCoda(mpSystem, channelId);
    EXPECT_TRUE(SoundSystem::FindChannelState(mpSystem, channelId)->mbStopRequested);
    EXPECT_TRUE(Impl().mPlaybacks.at(id).mpPlayback);
}

TEST_F(SoundPlaybackScheduling, ADisabledSystemPlaysNothingThreaded)
{
    Impl().mbDisabled = true;
    SoundPlayRequest request = Request();
    EXPECT_EQ(SoundSystem::PlayPrepared(mpSystem, request), -1);
    EXPECT_EQ(SoundSystem::PlayPrepared(nullptr, request), -1);
    EXPECT_TRUE(Impl().mPlaybacks.empty());
    EXPECT_EQ(SoundSystem::GetChannelID(mSound.mpController.Get()), -1);
    Impl().mbDisabled = false;
}

TEST_F(SoundPlaybackScheduling, RawTimeIsZeroForRangesAndGivesUpOnASilentAudioThreadThreaded)
{
    mpParent->SetEffectiveTime(1.5f);
    const int32_t ranged = SoundSystem::PlayPrepared(mpSystem, Request({{1.0f, 2.0f}}));
    ASSERT_NE(RangeChannel(ranged, 0), nullptr);
    EXPECT_EQ(SoundSystem::GetRawTime(mpSystem, ranged), 0.0f);

    const int32_t single = SoundSystem::PlayPrepared(mpSystem, Request());
    ASSERT_NE(RangeChannel(single, 0), nullptr);
    // Not yet announced to the audio thread: it answers 0.
    EXPECT_EQ(SoundSystem::GetRawTime(mpSystem, single), 0.0f);

    CriticalSection* lock = RequestSynchronize(*Impl().mpImmediateQueue, Impl().mpWakeEvent);
    ASSERT_NE(lock, nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SoundSystem::GetRawTime(mpSystem, single), 0.0f);
    const auto waited = std::chrono::steady_clock::now() - start;
    ReleaseSynchronize(lock);
    EXPECT_GE(waited, std::chrono::milliseconds(100));
    EXPECT_LT(waited, std::chrono::seconds(2));
}

TEST_F(SoundPlaybackScheduling, PlayGivesAnUnmeasuredSoundAProvisionalLengthUntilTheAnswerThreaded)
{
    SoundPlayParameters parameters;
    const SoundPlayResult played = SoundSystem::Play(mpSystem, mSound.mhSound, parameters);
    ASSERT_TRUE(played.mpController);
    ASSERT_GE(played.mChannelId, 0);
    EXPECT_NE(played.mpController.Get(), mSound.mpController.Get());
    EXPECT_EQ(played.mpController->mLength, 1000.0f);
    EXPECT_EQ(played.mpController->mName, Symbol("scheduler_test_tone.wav"));
    EXPECT_TRUE(played.mpController->IsPlaying());
    EXPECT_EQ(SoundSystem::GetChannelID(played.mpController.Get()), played.mChannelId);
    // Scheduled before its controller played: the channel starts with the next scheduler step.
    EXPECT_EQ(RangeChannel(played.mChannelId, 0), nullptr);
    UpdatePlaybackSchedulers(Impl());
    ASSERT_NE(RangeChannel(played.mChannelId, 0), nullptr);
    EXPECT_TRUE(Impl().mPlaybacks.at(played.mChannelId).mpPlayback->mbLengthPending);

    // The audio thread's answer (stood in for here) corrects the length with a later frame.
    mSound.mSound.SetCachedLength(2.5f);
    Impl().mbSoundLengthsArrived = true;
    const auto start = std::chrono::steady_clock::now();
    while (played.mpController->mLength != 2.5f && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    {
        Impl().Update();
        std::this_thread::yield();
    }
    EXPECT_EQ(played.mpController->mLength, 2.5f);
    EXPECT_FALSE(Impl().mPlaybacks.at(played.mChannelId).mpPlayback->mbLengthPending);
    mSound.mSound.SetCachedLength(-1.0f);
}

TEST_F(SoundPlaybackScheduling, PlaySetsAContributionOnlyBelowOneAndStartsAsAskedThreaded)
{
    struct Row
    {
        float contribution;
        float fadeIn;
        bool start;
        float expectedContribution;
        bool playing;
        bool fading;
    };
    const Row rows[] = {
        {1.0f, 0.0f, true, 0.5f, true, false},     // 1.0: not set
        {0.999f, 0.0f, true, 0.999f, true, false}, // set
        {1.0f, 0.5f, true, 0.0f, true, true},      // fades in from 0
        {1.0f, 0.5f, false, 0.5f, false, false},   // not started, whatever the fade-in
    };
    for (const Row& row : rows)
    {
        Ptr<PlaybackController> target(PlaybackController::New());
        target->SetContribution(0.5f);
        SoundPlayParameters parameters;
        parameters.mTarget.mpController = target;
        parameters.mContribution = row.contribution;
        parameters.mFadeInTime = row.fadeIn;
        parameters.mbStart = row.start;
        parameters.mbLoop = true;
        parameters.mControllerFlags = PlaybackController::eController_Voice;
        const SoundPlayResult played = SoundSystem::Play(mpSystem, mSound.mhSound, parameters);
        EXPECT_EQ(played.mpController.Get(), target.Get());
        EXPECT_EQ(target->mContribution, row.expectedContribution) << row.contribution;
        EXPECT_EQ(target->IsPlaying(), row.playing) << row.start;
        EXPECT_EQ(target->mFlags.Test(PlaybackController::eController_FadingIn), row.fading) << row.fadeIn;
        EXPECT_TRUE(
            target->mFlags.Test(PlaybackController::eController_Looping | PlaybackController::eController_Voice));
        SoundSystem::StopWithCoda(mpSystem, played.mChannelId);
    }
}

TEST_F(SoundPlaybackScheduling, PlayRefusesWhatIsNoSoundResourceThreaded)
{
    SoundPlayParameters parameters;
    const SoundPlayResult none = SoundSystem::Play(mpSystem, HandleBase(), parameters);
    EXPECT_FALSE(none.mpController);
    EXPECT_EQ(none.mChannelId, -1);
    Impl().mbDisabled = true;
    const SoundPlayResult disabled = SoundSystem::Play(mpSystem, mSound.mhSound, parameters);
    Impl().mbDisabled = false;
    EXPECT_FALSE(disabled.mpController);
    EXPECT_EQ(disabled.mChannelId, -1);
    EXPECT_TRUE(Impl().mPlaybacks.empty());
}

TEST_F(SoundPlaybackScheduling, StopWithCodaOfAnAnnouncedChannelSendsItsStopNotAnErasureThreaded)
{
    const int32_t id = SoundSystem::PlayPrepared(mpSystem, Request());
    SoundSystemInternal::MainThread::ChannelState* channel = RangeChannel(id, 0);
    ASSERT_NE(channel, nullptr);
    const int32_t channelId = channel->mId;
    channeltest::BufferStorage storage(4096);
    SoundCommandPosting startPosting(&storage.buffer);
    ChannelFlushResult started = FlushChannels(startPosting, {channel}, nullptr);
    ASSERT_EQ(started.mFlushed, 1u);
    ASSERT_TRUE(started.mSetAside.empty());
    channel->mDirty = 0;

    // The audio thread lets the sound play its ending (a looping event's "Stop Trigger", a
    // low-level sound near its end): the main thread only asks for the stop.
    SoundSystem::StopWithCoda(mpSystem, id);
    storage.buffer.mSize = 0;
    SoundCommandPosting stopPosting(&storage.buffer);
    const ChannelFlushResult stopped = FlushChannels(stopPosting, {channel}, nullptr);
    EXPECT_EQ(stopped.mFlushed, 1u);
    EXPECT_TRUE(stopped.mSetAside.empty());
    const std::vector<channeltest::DecodedMessage> messages = channeltest::Decode(storage.buffer);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, Symbol("StopChannel"));
    EXPECT_EQ(messages[0].At<int32_t>(0), channelId);
}

} // namespace
