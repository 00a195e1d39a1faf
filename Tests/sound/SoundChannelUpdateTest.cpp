#include "SoundChannelTestSupport.h"

#include "sound/SoundChannelUpdate.h"
#include "sound/SoundEventData.h"

#include "properties/PropertySet.h"

#include <gtest/gtest.h>

using SoundSystemInternal::MainThread::ChannelState;

namespace
{

// A channel playing a sound, updated with a context the test sets.
class SoundChannelUpdate : public ::testing::Test
{
protected:
    void SetUp() override { mChannel.mpPlayback = mSound.mpPlayback; }
    void TearDown() override
    {
        if (mhProperties.GetHandleObjectInfo() != nullptr)
        {
            mSound.mpPlayback->mhProperties.Clear();
            HandleObjectInfo* record = mhProperties.GetHandleObjectInfo();
            record->AddFlags(HandleObjectInfo::eFlag_ClearedRun);
            record->SetObject(nullptr);
        }
    }
    void Update() { mChannel.UpdateFromPlayback(mContext, false); }
    // The sound's property set, loaded and given to the playback.
    PropertySet& Properties()
    {
        if (mhProperties.GetHandleObjectInfo() == nullptr)
        {
            mhProperties = Handle<PropertySet>::HandleFromName(Symbol("channel_update_sound.prop"));
            mhProperties.GetHandleObjectInfo()->SetObject(&mProperties);
            mSound.mpPlayback->mhProperties = mhProperties;
        }
        return mProperties;
    }

    channeltest::PlayingSound mSound;
    ChannelState mChannel;
    ChannelUpdateContext mContext;
    PropertySet mProperties;
    Handle<PropertySet> mhProperties;
};

TEST_F(SoundChannelUpdate, InaudibleVolumeIsSentAsSilenceWithItsIntensityKept)
{
    const struct
    {
        float requestVolume;
        float volume;
    } cases[] = {{0.0099f, 0.0f}, {0.01f, 0.01f}, {0.5f, 0.5f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requestVolume);
        mSound.mpPlayback->mVolume = c.requestVolume;
        Update();
        EXPECT_EQ(mChannel.mVolume, c.volume);
        EXPECT_EQ(mChannel.mSnapshotIntensity, c.requestVolume);
    }
}

TEST_F(SoundChannelUpdate, SoundPropertiesGiveVolumeDecibelsAndPitchCents)
{
    const struct
    {
        float decibels;
        int32_t cents;
        float volume;
        double pitch;
    } cases[] = {{-6.0f, 100, 0.501187f, 1.059463}, {0.0f, 1200, 1.0f, 2.0000001}, {0.0f, 0, 1.0f, 1.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cents);
        Properties().SetKeyValue(Symbol("Sound Data: Volume dB"), c.decibels);
        Properties().SetKeyValue(Symbol("Sound Data: Pitch Cents"), c.cents);
        Update();
        EXPECT_NEAR(mChannel.mVolume, c.volume, 1e-6f);
        EXPECT_EQ(mChannel.mSnapshotIntensity, 1.0f);
        // Single-precision constants: within one float step of the exact figure.
        EXPECT_NEAR(mChannel.mPitch, c.pitch, 1.5e-7);
    }
}

TEST_F(SoundChannelUpdate, ToleranceFollowsTheTimeScaleAndNeverDecreases)
{
    mContext.mEngineTimeScale = 0.95f;
    Update();
    EXPECT_NEAR(mChannel.mTolerance, 0.657895f, 1e-6f);
    EXPECT_TRUE(mChannel.mDirty & ChannelState::eDirty_Tolerance);
    mChannel.mDirty = 0;
    mContext.mEngineTimeScale = 1.0f;
    Update();
    EXPECT_NEAR(mChannel.mTolerance, 0.657895f, 1e-6f);
    EXPECT_FALSE(mChannel.mDirty & ChannelState::eDirty_Tolerance);
}

TEST_F(SoundChannelUpdate, ATimeScaleBelowOneHundredthPausesAndSeeks)
{
    mSound.mpController->mEffectiveTime = 2.0f;
    mContext.mEngineTimeScale = 0.005f;
    Update();
    EXPECT_TRUE(mChannel.mbPaused);
    EXPECT_EQ(mChannel.mTime, 2.0f);
    EXPECT_TRUE(mChannel.mDirty & ChannelState::eDirty_Time); // forced while paused
    mContext.mEngineTimeScale = 1.0f;
    Update();
    EXPECT_FALSE(mChannel.mbPaused);
}

TEST_F(SoundChannelUpdate, StopsWithoutPlaybackControllerPlayableSoundOrPlay)
{
    const struct
    {
        const char* name;
        void (*breakIt)(channeltest::PlayingSound&, ChannelState&);
    } cases[] = {
        {"no playback", [](channeltest::PlayingSound&, ChannelState& c) { c.mpPlayback = nullptr; }},
        {"no controller", [](channeltest::PlayingSound& s, ChannelState&) { s.mpPlayback->mpController = nullptr; }},
        {"no sound", [](channeltest::PlayingSound& s, ChannelState&) { s.mpPlayback->mReference = SoundReference(); }},
        {"not playing", [](channeltest::PlayingSound& s,
                           ChannelState&) { s.mpController->mFlags.Clear(PlaybackController::eController_Playing); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        channeltest::PlayingSound sound;
        ChannelState channel;
        channel.mpPlayback = sound.mpPlayback;
        c.breakIt(sound, channel);
        channel.UpdateFromPlayback(mContext, false);
        EXPECT_TRUE(channel.mbStopRequested);
    }
    // A stream is kept alive without a sound.
    mChannel.mbKeepAlive = true;
    mSound.mpPlayback->mReference = SoundReference();
    Update();
    EXPECT_FALSE(mChannel.mbStopRequested);
}

TEST_F(SoundChannelUpdate, BusFollowsControllerFlagsOrThePlaybackInDirectAndEventModes)
{
    const struct
    {
        uint32_t flag;
        const char* bus;
    } cases[] = {{PlaybackController::eController_Voice, "voice"},
                 {PlaybackController::eController_Music, "music"},
                 {PlaybackController::eController_Ambient, "ambient"},
                 {0, "sfx"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bus);
        mSound.mpController->mFlags.Clear(PlaybackController::eController_Voice |
                                          PlaybackController::eController_Music |
                                          PlaybackController::eController_Ambient);
        mSound.mpController->mFlags.Set(c.flag);
        Update();
        EXPECT_EQ(mChannel.mBus, Symbol(c.bus));
    }
    mSound.mpPlayback->mBus = Symbol("cutscene");
    mContext.mbEventMode = true;
    Update();
    EXPECT_EQ(mChannel.mBus, Symbol("cutscene"));

    // Direct: the request's volume and bus, whatever the controller says.
    mSound.mpPlayback->mbDirect = true;
    mSound.mpPlayback->mVolume = 0.25f;
    mSound.mpPlayback->mBus = Symbol("ambient");
    mSound.mpPlayback->mpController = nullptr;
    Update();
    EXPECT_EQ(mChannel.mVolume, 0.25f);
    EXPECT_EQ(mChannel.mBus, Symbol("ambient"));
    EXPECT_FALSE(mChannel.mbStopRequested);
}

// A constant animated value with a given number of keys.
class ConstantTrackValue : public SoundTrackValue
{
public:
    explicit ConstantTrackValue(float value) : mValue(value) {}
    bool IsEmpty() const override { return false; }
    int32_t GetKeyCount() const override { return 1; }
    SoundTrackSample Sample(float) const override { return {mValue, 0.0f, 1.0f}; }

private:
    float mValue;
};

TEST_F(SoundChannelUpdate, TracksScaleVolumeAndDriveFiltersAndPanning)
{
    ChannelPlayback& playback = *mSound.mpPlayback;
    Ptr<PlaybackController> chore = PlaybackController::New();
    playback.mpParentController = chore;
    playback.mTracks[ChannelPlayback::eTrack_Volume].AddContribution(std::make_shared<ConstantTrackValue>(0.5f),
                                                                     chore.Get());
    playback.mTracks[ChannelPlayback::eTrack_Pan].mpMainValue = std::make_shared<ConstantTrackValue>(-0.5f);
    playback.mTracks[ChannelPlayback::eTrack_LowPassCutoff].mpMainValue = std::make_shared<ConstantTrackValue>(0.0f);
    Properties().SetKeyValue(Symbol("Sound Data: Enable Low Pass Filter"), true);
    Properties().SetKeyValue(Symbol("Sound Data: Low Pass Filter Cutoff Frequence"), 1000.0f);
    Update();
    EXPECT_EQ(mChannel.mVolume, 0.5f);
    EXPECT_EQ(mChannel.mPan, -0.5f);
    EXPECT_TRUE(mChannel.mbLowPassEnabled);
    EXPECT_EQ(mChannel.mLowPassCutoff, 22000.0f); // amount 0 opens the filter
    playback.mTracks[ChannelPlayback::eTrack_LowPassCutoff].mpMainValue = std::make_shared<ConstantTrackValue>(1.0f);
    Update();
    EXPECT_EQ(mChannel.mLowPassCutoff, 1000.0f);

    // Direction and extent with keys: surround panning.
    playback.mTracks[ChannelPlayback::eTrack_SurroundDirection].mpMainValue =
        std::make_shared<ConstantTrackValue>(90.0f);
    playback.mTracks[ChannelPlayback::eTrack_SurroundExtent].mpMainValue = std::make_shared<ConstantTrackValue>(30.0f);
    Update();
    EXPECT_TRUE(mChannel.mbSurroundPanning);
    EXPECT_EQ(mChannel.mSurroundDirection, 90.0f);
    EXPECT_EQ(mChannel.mSurroundExtent, 30.0f);
    EXPECT_EQ(mChannel.mLfeSend, 1.0f);
    playback.mpParentController = nullptr;
    playback.mTracks[ChannelPlayback::eTrack_Volume].Clear();
}

TEST_F(SoundChannelUpdate, StartOffsetSeeksOnceAndRealTimeControllersAreNotSynced)
{
    mSound.mpPlayback->mStartOffset = 3.0f;
    mSound.mpController->mEffectiveTime = 1.0f;
    Update();
    EXPECT_EQ(mChannel.mTime, 3.0f);
    EXPECT_EQ(mSound.mpPlayback->mStartOffset, -1.0f);

    mSound.mpController->mFlags.Set(PlaybackController::eController_TimeSyncDisabled);
    mSound.mpController->mEffectiveTime = 7.0f;
    Update();
    EXPECT_EQ(mChannel.mTime, 3.0f);
}

} // namespace

namespace
{

TEST_F(SoundChannelUpdate, AControllerWithoutItsContributionYetTakesTheChoreCurve)
{
    ChannelPlayback& playback = *mSound.mpPlayback;
    Ptr<PlaybackController> chore = PlaybackController::New();
    playback.mpParentController = chore;
    mSound.mpController->mEffectiveContribution = 0.0f;
    mSound.mpController->mEffectiveTime = 0.05f;
    Update();
    EXPECT_EQ(mChannel.mVolume, 1.0f); // no curve: full contribution
    playback.mpContributionCurve = std::make_shared<ConstantTrackValue>(0.7f);
    Update();
    EXPECT_EQ(mChannel.mVolume, 0.7f);
    mSound.mpController->mEffectiveTime = 0.07f; // past its first 1/15 s: its own contribution
    Update();
    EXPECT_EQ(mChannel.mVolume, 0.0f);
    playback.mpParentController = nullptr;
}

TEST_F(SoundChannelUpdate, EventSoundsSetTheirTrackedAndGivenEventParameters)
{
    ChannelPlayback& playback = *mSound.mpPlayback;
    playback.mReference = SoundReference::FromEventName(Symbol("{event-guid}"));
    Ptr<PlaybackController> chore = PlaybackController::New();
    playback.mpParentController = chore;
    ParameterTrack intensity(Symbol("Intensity"));
    intensity.mpMainValue = std::make_shared<ConstantTrackValue>(0.5f);
    intensity.AddContribution(std::make_shared<ConstantTrackValue>(0.5f), chore.Get());
    playback.mEventParameterTracks.push_back(intensity);
    playback.mEventParameterValues[Symbol("Speed")] = 3.0f;
    playback.mbPositionGiven = true;
    playback.mPosition = Vector3(0.0f, 0.0f, 5.0f);
    Update();
    EXPECT_EQ(mChannel.mEventParameters[Symbol("Intensity")], 0.25f);
    EXPECT_EQ(mChannel.mEventParameters[Symbol("Speed")], 3.0f);
    EXPECT_EQ(mChannel.mChangedEventParameters, (std::vector<Symbol>{Symbol("Intensity"), Symbol("Speed")}));
    EXPECT_EQ(mChannel.mPosition.z, 5.0f);

    // Detached: the playback lets go of its controllers and tracks, the channel stops.
    mChannel.DetachPlayback();
    EXPECT_TRUE(mChannel.mbStopRequested);
    EXPECT_EQ(mChannel.mpPlayback.Get(), nullptr);
    EXPECT_EQ(playback.mpController.Get(), nullptr);
    EXPECT_EQ(playback.mpParentController.Get(), nullptr);
    EXPECT_TRUE(playback.mEventParameterTracks.empty());
}

TEST(SoundReferenceKind, FollowsTheHandlesType)
{
    channeltest::PlayingSound sound;
    const SoundReference data = SoundReference::FromHandle(sound.mhSound);
    EXPECT_EQ(data.mKind, SoundReference::eKind_SoundData);
    EXPECT_TRUE(data.IsPlayable());
    const SoundReference other =
        SoundReference::FromHandle(Handle<PropertySet>::HandleFromName(Symbol("channel_reference_other.prop")));
    EXPECT_EQ(other.mKind, SoundReference::eKind_None);
    EXPECT_TRUE(other.mhSound.IsNull());
    EXPECT_FALSE(other.IsPlayable());
    EXPECT_EQ(SoundReference::FromHandle(HandleBase()).mKind, SoundReference::eKind_None);
    EXPECT_EQ(
        SoundReference::FromHandle(Handle<SoundEventData>::HandleFromName(Symbol("channel_reference.event"))).mKind,
        SoundReference::eKind_EventData);

    const SoundReference named = SoundReference::FromEventName(Symbol("{guid}"));
    EXPECT_EQ(named.mKind, SoundReference::eKind_EventByName);
    EXPECT_TRUE(named.IsPlayable());
    EXPECT_TRUE(named == SoundReference::FromEventName(Symbol("{guid}")));
    EXPECT_FALSE(named == SoundReference::FromEventName(Symbol("{other}")));
    EXPECT_FALSE(named == data);
    EXPECT_TRUE(data == SoundReference::FromHandle(sound.mhSound));
}

} // namespace
