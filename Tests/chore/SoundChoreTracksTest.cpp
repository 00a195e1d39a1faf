// The tracks of sounds that chores play: the chore resource's animation gives their main values and
// event parameters, and the property agent of every chore that plays them (directly or through
// nested chores) adds contributions under the names of voice lines or of other sounds; the channel
// update turns them into the channel's volume and event parameters frame by frame.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChorePlaybackSupport.h"
#include "chore/SoundChoreTrackValues.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundChannelState.h"
#include "sound/SoundChannelUpdate.h"
#include "sound/SoundData.h"
#include "sound/SoundEventData.h"
#include "sound/SoundSceneHooks.h"

using SoundSystemInternal::MainThread::ChannelState;

namespace
{
std::vector<Ptr<ChannelPlayback>> gChoreTrackPlaybacks;
constexpr int32_t kChoreTrackChannel = 31;

// The prepared player of these tests: the playback the sound system would schedule for the request.
int32_t MakePlaybackOfChoreSound(SoundPlayRequest& request)
{
    gChoreTrackPlaybacks.push_back(MakeChannelPlayback(request));
    return kChoreTrackChannel;
}

using choreplaytest::CurveKey;

class SoundChoreTracksTest : public choreplaytest::ChorePlaybackTest
{
protected:
    void SetUp() override
    {
        ChorePlaybackTest::SetUp();
        gChoreTrackPlaybacks.clear();
        SoundEventData::SetPreparedPlayer(&MakePlaybackOfChoreSound);
    }
    void TearDown() override
    {
        gChoreTrackPlaybacks.clear();
        SoundEventData::SetPreparedPlayer(nullptr);
        ChorePlaybackTest::TearDown();
    }

    // The resource of the chore's own property agent (made when missing).
    static ChoreResource* PropertyResource(Chore& chore)
    {
        ChoreAgent* agent = chore.GetAgent(chore.GetOrAddChoreAgent());
        if (agent == nullptr)
            return nullptr;
        if (ChoreResource* own = agent->GetAgentResource())
            return own;
        return chore.GetResource(
            chore.AddResource(Symbol(agent->GetAgentName()), nullptr, Chore::eAdd_AgentResource, HandleBase()));
    }

    // A sound resource of the type, played by Hero over the chore's whole length.
    static ChoreResource* AddSoundResource(Chore& chore, const char* name, MetaClassDescription* type)
    {
        const int32_t index = chore.AddResource(Symbol(name), type, 0, HandleBase());
        ChoreResource* resource = chore.GetResource(index);
        if (resource == nullptr)
            return nullptr;
        resource->mBlocks.Push({0.0f, chore.mLength});
        chore.GetAgent(chore.AddAgent(String("Hero")))->AddResource(index);
        return resource;
    }

    static void Constant(ChoreResource& resource, const char* name, float value)
    {
        KeyCurve(resource, name, {{0.0f, value}, {100.0f, value}});
    }

    // A request as a chore resource hands it, for the sound controller under the parent.
    static SoundPlayRequest RequestFor(ChoreResource& resource, PlaybackController* own, PlaybackController* parent,
                                       bool language)
    {
        SoundPlayRequest request;
        request.mhSound =
            HandleBase(static_cast<SoundEventData*>(resource.GetObjectHandle().GetObject())->mpHandleObjectInfo.Get());
        request.mpController = own;
        request.mpParentController = parent;
        request.mpChoreResource = &resource;
        request.mbLanguage = language;
        return request;
    }

    static float EventParameter(const ChannelState& channel, const char* name)
    {
        const auto found = channel.mEventParameters.find(Symbol(name));
        return found != channel.mEventParameters.end() ? found->second : -100.0f;
    }
};

// A chore animating "Chore Volume" and "Intensity - Chore Sfx" on its property agent drives the
// volume and the event parameter of the sound event it plays, frame by frame; the language name is
// left alone for a sound that is no voice line.
TEST_F(SoundChoreTracksTest, AChoresPropertyAgentDrivesItsSoundsVolumeAndEventParameterOverFrames)
{
    AddAgent("Hero");
    Chore* chore = AddChore("tracks_frames.chore", 4.0f);
    ChoreResource* sound = AddSoundResource(*chore, "tracks_frames_event", GetMetaClassDescription<SoundEventData>());
    ASSERT_NE(sound, nullptr);
    Constant(*sound, "Intensity", 0.5f);
    ChoreResource* own = PropertyResource(*chore);
    ASSERT_NE(own, nullptr);
    KeyCurve(*own, "Chore Volume", {{0.0f, 1.0f}, {4.0f, 0.0f}});
    Constant(*own, "Intensity - Chore Sfx", 2.0f);
    Constant(*own, "Intensity - Chore Language", 10.0f);

    Ptr<PlaybackController> controller = Play(*chore);
    ASSERT_EQ(gChoreTrackPlaybacks.size(), 1u);
    ChannelState channel;
    channel.mpPlayback = gChoreTrackPlaybacks[0];
    const ChannelUpdateContext context;
    for (const float time : {1.0f, 2.0f, 3.0f})
    {
        SCOPED_TRACE(time);
        controller->SetTime(time);
        PlaybackController::UpdateAll(0.0f, 0.0f);
        channel.mDirty = 0;
        channel.UpdateFromPlayback(context, false);
        EXPECT_NEAR(channel.mVolume, 1.0f - time / 4.0f, 1e-5f);
        EXPECT_TRUE((channel.mDirty & 0x8) != 0) << "the changed volume is sent";
        EXPECT_NEAR(EventParameter(channel, "Intensity"), 1.0f, 1e-5f);
    }
}

// A voice line takes the Language names and ignores the Sfx ones, another sound the reverse; the
// names every sound takes apply to both.
TEST_F(SoundChoreTracksTest, LanguageSoundsTakeTheLanguageNamesAndOtherSoundsTheSfxNames)
{
    Chore* chore = AddChore("tracks_language.chore", 4.0f);
    ChoreResource* sound = AddSoundResource(*chore, "tracks_language_event", GetMetaClassDescription<SoundEventData>());
    ASSERT_NE(sound, nullptr);
    Constant(*sound, "Intensity", 1.0f);
    ChoreResource* own = PropertyResource(*chore);
    ASSERT_NE(own, nullptr);
    Constant(*own, "Chore Volume", 0.5f);
    Constant(*own, "Chore Language Volume", 0.4f);
    Constant(*own, "Chore Sfx Volume", 0.3f);
    Constant(*own, "Intensity - Chore", 2.0f);
    Constant(*own, "Intensity - Chore Language", 3.0f);
    Constant(*own, "Intensity - Chore Sfx", 5.0f);
    Ptr<PlaybackController> choreController = Play(*chore);
    gChoreTrackPlaybacks.clear();

    const struct
    {
        bool language;
        float volume;
        float intensity;
    } cases[] = {{true, 0.2f, 6.0f}, {false, 0.15f, 10.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.language);
        Ptr<PlaybackController> own(PlaybackController::New());
        own->SetParent(choreController);
        Ptr<ChannelPlayback> playback = MakeChannelPlayback(RequestFor(*sound, own.Get(), nullptr, c.language));
        EXPECT_NEAR(playback->mTracks[ChannelPlayback::eTrack_Volume].Evaluate(choreController.Get(), 1.0f), c.volume,
                    1e-6f);
        ASSERT_EQ(playback->mEventParameterTracks.size(), 1u);
        EXPECT_EQ(playback->mEventParameterTracks[0].mName, Symbol("Intensity"));
        EXPECT_NEAR(playback->mEventParameterTracks[0].Evaluate(choreController.Get(), 1.0f), c.intensity, 1e-5f);
    }
}

// A sound in a chore inside another chore multiplies the contributions of both, the inner chore's
// first; a parameter animated by the sound's own resource is multiplied by the outer chore's
// "<name> - Chore".
TEST_F(SoundChoreTracksTest, NestedChoresMultiplyTheirContributionsInnerFirst)
{
    Chore* outer = AddChore("tracks_outer.chore", 4.0f);
    Chore* inner = AddChore("tracks_inner.chore", 4.0f);
    ChoreResource* sound = AddSoundResource(*inner, "tracks_nested_event", GetMetaClassDescription<SoundEventData>());
    ASSERT_NE(sound, nullptr);
    Constant(*sound, "Intensity", 0.5f);
    Constant(*PropertyResource(*inner), "Chore Volume", 0.5f);
    Constant(*PropertyResource(*outer), "Chore Volume", 0.8f);
    Constant(*PropertyResource(*outer), "Intensity - Chore", 3.0f);
    Ptr<PlaybackController> outerController = Play(*outer);
    Ptr<PlaybackController> innerController = Play(*inner);
    innerController->SetParent(outerController);
    gChoreTrackPlaybacks.clear();

    Ptr<PlaybackController> own(PlaybackController::New());
    own->SetParent(innerController);
    Ptr<ChannelPlayback> playback = MakeChannelPlayback(RequestFor(*sound, own.Get(), innerController.Get(), false));
    const ParameterTrack& volume = playback->mTracks[ChannelPlayback::eTrack_Volume];
    ASSERT_EQ(volume.mContributions.size(), 2u);
    EXPECT_EQ(volume.mContributions[0].mpController.Get(), innerController.Get());
    EXPECT_EQ(volume.mContributions[1].mpController.Get(), outerController.Get());
    EXPECT_NEAR(volume.Evaluate(innerController.Get(), 1.0f), 0.4f, 1e-6f);
    ASSERT_EQ(playback->mEventParameterTracks.size(), 1u);
    EXPECT_NEAR(playback->mEventParameterTracks[0].Evaluate(innerController.Get(), 1.0f), 1.5f, 1e-6f);
}

// A chore without those animations leaves the defaults: no contribution, the volume track 1; the
// chore's own control keys ("time", "contribution") are no event parameters, and "contribution"
// is the contribution curve when there is no "voice contribution".
TEST_F(SoundChoreTracksTest, AChoreWithoutPropertyAnimationsLeavesTheDefaults)
{
    AddAgent("Hero");
    Chore* chore = AddChore("tracks_plain.chore", 2.0f);
    ChoreResource* sound = AddSoundResource(*chore, "tracks_plain_event", GetMetaClassDescription<SoundEventData>());
    ASSERT_NE(sound, nullptr);
    Constant(*sound, "time", 0.25f);
    Constant(*sound, "contribution", 0.75f);
    Ptr<PlaybackController> controller = Play(*chore);
    ASSERT_EQ(gChoreTrackPlaybacks.size(), 1u);
    const ChannelPlayback& playback = *gChoreTrackPlaybacks[0];
    for (const ParameterTrack& track : playback.mTracks)
    {
        SCOPED_TRACE(track.mName.GetCRC());
        EXPECT_TRUE(track.mContributions.empty());
    }
    EXPECT_EQ(playback.mTracks[ChannelPlayback::eTrack_Volume].Evaluate(controller.Get(), 1.0f), 1.0f);
    EXPECT_TRUE(playback.mEventParameterTracks.empty());
    ASSERT_NE(playback.mpContributionCurve, nullptr);
    EXPECT_NEAR(ComputeSampleValue(playback.mpContributionCurve->Sample(1.0f)), 0.75f, 1e-6f);

    Constant(*sound, "voice contribution", 0.25f);
    Ptr<PlaybackController> voiced(PlaybackController::New());
    voiced->SetParent(controller);
    Ptr<ChannelPlayback> again = MakeChannelPlayback(RequestFor(*sound, voiced.Get(), nullptr, false));
    ASSERT_NE(again->mpContributionCurve, nullptr);
    EXPECT_NEAR(ComputeSampleValue(again->mpContributionCurve->Sample(1.0f)), 0.25f, 1e-6f);
}

// A sound file's tracks take their main values from the resource's values of the same names (never
// the volume track) and the pitch, reverb and filter contributions of the chores; the resource's
// audio properties are the sound's property set.
TEST_F(SoundChoreTracksTest, ASoundFilesTracksTakeTheResourcesValuesAndTheChoresPitchAndFilters)
{
    AddAgent("Hero");
    auto* file = Cache("tracks_file.wav", new SoundData());
    file->mName = Symbol("tracks_file.wav");
    Chore* chore = AddChore("tracks_file.chore", 2.0f);
    ChoreResource* sound = AddSoundResource(*chore, "tracks_file.wav", GetMetaClassDescription<SoundData>());
    ASSERT_NE(sound, nullptr);
    Constant(*sound, "volume", 0.1f);
    Constant(*sound, "pitch", 1.5f);
    Constant(*sound, "pan", -0.25f);
    ChoreResource* own = PropertyResource(*chore);
    const struct
    {
        const char* name;
        ChannelPlayback::Track track;
        float value;
    } contributions[] = {
        {"Chore Sfx Pitch", ChannelPlayback::eTrack_Pitch, 0.5f},
        {"Chore Reverb Wet Level", ChannelPlayback::eTrack_ReverbWetLevel, 0.25f},
        {"Chore Sfx Low Pass Filter Cutoff Frequency", ChannelPlayback::eTrack_LowPassCutoff, 0.125f},
        {"Chore High Pass Filter Cutoff Frequency", ChannelPlayback::eTrack_HighPassCutoff, 2.0f},
    };
    for (const auto& c : contributions)
        Constant(*own, c.name, c.value);
    sound->GetResourceProperties().SetKeyValue(Symbol("Sound Data: Volume dB"), -6.0f);
    Ptr<PlaybackController> controller = Play(*chore);
    ASSERT_EQ(gChoreTrackPlaybacks.size(), 1u);
    const ChannelPlayback& playback = *gChoreTrackPlaybacks[0];
    EXPECT_EQ(playback.mReference.mKind, SoundReference::eKind_SoundData);
    // The chore resource's audio properties are the sound's property set.
    EXPECT_EQ(playback.mhProperties.GetObject(), &sound->GetResourceProperties());
    controller->SetTime(1.0f);
    PlaybackController::UpdateAll(0.0f, 0.0f);
    // The file has no measured length here: its controller is held at full contribution.
    gChoreTrackPlaybacks[0]->mpController->mEffectiveContribution = 1.0f;
    ChannelState channel;
    channel.mpPlayback = gChoreTrackPlaybacks[0];
    channel.UpdateFromPlayback(ChannelUpdateContext(), false);
    EXPECT_GT(channel.mSnapshotIntensity, 0.0f);
    EXPECT_NEAR(channel.mSnapshotIntensity / channel.mVolume, 1.0f / 0.501187f, 1e-4f);
    EXPECT_EQ(playback.mTracks[ChannelPlayback::eTrack_Volume].mpMainValue, nullptr);
    EXPECT_EQ(playback.mTracks[ChannelPlayback::eTrack_Volume].Evaluate(controller.Get(), 1.0f), 1.0f);
    EXPECT_NEAR(playback.mTracks[ChannelPlayback::eTrack_Pan].Evaluate(controller.Get(), 0.0f), -0.25f, 1e-6f);
    for (const auto& c : contributions)
    {
        SCOPED_TRACE(c.name);
        const float main = c.track == ChannelPlayback::eTrack_Pitch ? 1.5f : 1.0f;
        EXPECT_NEAR(playback.mTracks[c.track].Evaluate(controller.Get(), 1.0f), main * c.value, 1e-6f);
    }
}

// The chores fill the sound system's slots for the tracks at start-up; only float values count.
TEST(ChoreSoundTrackSlots, TheChoresAnswerTheSoundSystemsTrackQuestions)
{
    const SoundChoreHooks& hooks = GetSoundSceneHooks().chores;
    EXPECT_EQ(hooks.resourceValue, &FindChoreResourceTrackValue);
    EXPECT_EQ(hooks.resourceValues, &ListChoreResourceTrackValues);
    EXPECT_EQ(hooks.choreAgentValue, &FindChoreAgentTrackValue);

    ChoreResource resource;
    KeyframedValue<float>* value = resource.AddControlValue(Symbol("Intensity"), 0);
    ASSERT_NE(value, nullptr);
    resource.AddControlValue(Symbol("Empty"), 0);
    value->AddSample(0.0f, 1.0f, eTangentKnot);
    value->AddSample(2.0f, 3.0f, eTangentKnot);
    std::shared_ptr<const SoundTrackValue> found = FindChoreResourceTrackValue(&resource, Symbol("Intensity"));
    ASSERT_NE(found, nullptr);
    EXPECT_FALSE(found->IsEmpty());
    EXPECT_EQ(found->GetKeyCount(), 2);
    EXPECT_NEAR(ComputeSampleValue(found->Sample(1.0f)), 2.0f, 1e-6f);
    EXPECT_TRUE(FindChoreResourceTrackValue(&resource, Symbol("Empty"))->IsEmpty());
    EXPECT_EQ(FindChoreResourceTrackValue(&resource, Symbol("Missing")), nullptr);
    EXPECT_EQ(FindChoreResourceTrackValue(nullptr, Symbol("Intensity")), nullptr);

    auto* text = new KeyframedValue<String>();
    text->mName = Symbol("Caption");
    resource.GetControlAnimation().mValues.Push(Ptr<AnimationValueInterfaceBase>(text));
    EXPECT_EQ(FindChoreResourceTrackValue(&resource, Symbol("Caption")), nullptr) << "not a float";
    std::vector<std::pair<Symbol, std::shared_ptr<const SoundTrackValue>>> values;
    ListChoreResourceTrackValues(&resource, values);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].first, Symbol("Intensity"));
    EXPECT_EQ(values[1].first, Symbol("Empty"));

    Ptr<PlaybackController> bare(PlaybackController::New());
    EXPECT_EQ(FindChoreAgentTrackValue(*bare, Symbol("Chore Volume")), nullptr) << "no chore";
}
} // namespace
