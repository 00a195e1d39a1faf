// The ambience and music interface modules and the sound frame's ambience and music passes: the
// requests the modules send, the module files, and, with the sound system running, the channels the
// passes start, pause, refresh, hand over and stop across scenes.

#include <cstring>
#include <string>

#include "SoundModulesTestSupport.h"
#include "properties/PropertyFileIO.h"
#include "scene/sound/SceneAmbienceMusic.h"
#include "scene/sound/SoundAmbienceInterface.h"
#include "scene/sound/SoundAmbienceMusicKeys.h"
#include "scene/sound/SoundModules.h"
#include "scene/sound/SoundMusicInterface.h"
#include "sound/SoundAmbience.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundFrameHooks.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
using soundmodulestest::SoundModulesTest;
using SoundSystemInternal::MainThread::ChannelState;

constexpr const char* kWind = "am_wind.ambience";
constexpr const char* kRain = "am_rain.ambience";

class SoundAmbienceMusicTest : public SoundModulesTest
{
protected:
    void SetUp() override
    {
        SoundModulesTest::SetUp();
        WriteSoundModuleKeyDefaults(*ModuleSet(ModuleId::SoundAmbienceInterface),
                                    SoundModuleKeys::kSoundAmbienceInterface);
        WriteSoundModuleKeyDefaults(*ModuleSet(ModuleId::SoundMusicInterface), SoundModuleKeys::kSoundMusicInterface);
        for (const char* name : {kWind, kRain})
        {
            SoundAmbience::AmbienceDefinition definition;
            definition.mEvents.Push(SoundAmbience::EventContext());
            int32_t result = eMetaOp_Fail;
            const Bytes bytes = WriteObject(definition, &result);
            ASSERT_EQ(result, eMetaOp_Succeed);
            std::ofstream(mFolder->mPath / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        mScene->InsertIntoOpenScenes();
    }
    void TearDown() override
    {
        for (const char* name : {kWind, kRain})
            if (HandleObjectInfo* record =
                    ObjCacheMgr::Get()->Find(ResourceAddress(Symbol(name))).GetHandleObjectInfo())
                record->Unload();
        SoundModulesTest::TearDown();
    }

    // A module agent in the scene given (AddModuleAgent's, for any scene).
    Agent* AddAgentTo(Scene* scene, const char* name, ModuleId module)
    {
        Scene* kept = mScene;
        mScene = scene;
        Agent* agent = AddModuleAgent(name, module);
        mScene = kept;
        return agent;
    }
    Scene* OpenScene(const char* name, int32_t order)
    {
        Scene* scene = mScenes.Make(name, 0, order);
        scene->InsertIntoOpenScenes();
        return scene;
    }

    static Handle<SoundAmbience::AmbienceDefinition> Ambience(const char* name)
    {
        return Handle<SoundAmbience::AmbienceDefinition>::HandleFromName(Symbol(name));
    }
    static SoundEventName<0> Event(const char* guid)
    {
        SoundEventName<0> event;
        event.mEventGuid = Symbol(guid);
        event.mEventDisplayName = Symbol((std::string("event:/") + guid).c_str());
        return event;
    }
    static const SoundScenePendingRequest* Pending(const std::vector<SoundScenePendingRequest>& pending,
                                                   const Scene* scene)
    {
        for (const SoundScenePendingRequest& request : pending)
            if (request.mSceneName == Symbol(scene->GetName()))
                return &request;
        return nullptr;
    }
    template <class Entry>
    static Entry* EntryOf(std::vector<Entry>& entries, const Scene* scene)
    {
        for (Entry& entry : entries)
            if (entry.mSceneName == Symbol(scene->GetName()))
                return &entry;
        return nullptr;
    }
    static ChannelState* Channel(SoundSystem::Implementation& impl, int32_t id)
    {
        const auto found = impl.mChannels.find(id);
        return found != impl.mChannels.end() ? &found->second : nullptr;
    }
    // Lets every controller run (fades in progress move on); a controller's first step only starts
    // it.
    static void RunControllers(float seconds)
    {
        PlaybackController::UpdateAll(seconds, seconds);
        PlaybackController::UpdateAll(seconds, seconds);
    }
    // A music agent of the scene playing the legacy file, with the fade time and drift option.
    Agent* MusicAgent(Scene* scene, const char* name, const char* file, float fadeTime, bool dontDrift)
    {
        Agent* agent = AddAgentTo(scene, name, ModuleId::SoundMusicInterface);
        if (agent == nullptr)
            return nullptr;
        SetKey(agent, "Sound Music - Wav Filename (Legacy)", Sound(file));
        SetKey(agent, "Sound Music - Fade Time", fadeTime);
        SetKey(agent, "Sound Music - Don't Drift Across Scene Loads", dontDrift);
        SetKey(agent, "Sound Music - Play", true);
        return agent;
    }
};

TEST_F(SoundAmbienceMusicTest, ModuleFilesHoldTheirKeysWithTypesAndDefaults)
{
    TempFolder temp("ambience_music_module_files");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<ambience music module files>/"));
    const Ptr<ResourceConcreteLocation> location(folder.Get());
    ASSERT_TRUE(SoundAmbienceInterface::CreateModuleProperties(location));
    ASSERT_TRUE(SoundMusicInterface::CreateModuleProperties(location));
    struct Expected
    {
        const char* key;
        const MetaClassDescription* type;
        float value; // floats; bools: non-zero is true
    };
    const Expected ambience[] = {
        {"Sound Ambience - Definition", GetMetaClassDescription<Handle<SoundAmbience::AmbienceDefinition>>(), 0},
        {"Sound Ambience - Wav Filename (Legacy)", GetMetaClassDescription<Handle<SoundData>>(), 0},
        {"Sound Ambience - Volume", GetMetaClassDescription<float>(), 1.0f},
        {"Sound Ambience - Play", GetMetaClassDescription<bool>(), 0},
    };
    const Expected music[] = {
        {"Sound Music - Event Name", GetMetaClassDescription<SoundEventName<0>>(), 0},
        {"Sound Music - Wav Filename (Legacy)", GetMetaClassDescription<Handle<SoundData>>(), 0},
        {"Sound Music - Volume", GetMetaClassDescription<float>(), 1.0f},
        {"Sound Music - Fade Time", GetMetaClassDescription<float>(), 0.0f},
        {"Sound Music - Play", GetMetaClassDescription<bool>(), 0},
        {"Sound Music - Event is Looping", GetMetaClassDescription<bool>(), 0},
        {"Sound Music - Don't Drift Across Scene Loads", GetMetaClassDescription<bool>(), 0},
    };
    const struct
    {
        const char* file;
        const Expected* keys;
        size_t count;
    } files[] = {
        {"module_sound_ambience_interface.prop", ambience, std::size(ambience)},
        {"module_sound_music_interface.prop", music, std::size(music)},
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.file);
        PropertySet read;
        ASSERT_TRUE(ReadPrefsFile(location, String(file.file), read));
        EXPECT_EQ(read.GetNumKeys(false), static_cast<int32_t>(file.count));
        for (size_t index = 0; index < file.count; ++index)
        {
            const Expected& expected = file.keys[index];
            SCOPED_TRACE(expected.key);
            PropertySet::KeyInfo* info = read.FindLocalKeyInfo(Symbol(expected.key));
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->mValue.GetType(), expected.type);
            if (expected.type == GetMetaClassDescription<float>())
            {
                EXPECT_EQ(*read.GetKeyValue<float>(Symbol(expected.key)), expected.value);
            }
            if (expected.type == GetMetaClassDescription<bool>())
            {
                EXPECT_EQ(*read.GetKeyValue<bool>(Symbol(expected.key)), expected.value != 0.0f);
            }
        }
    }
}

TEST_F(SoundAmbienceMusicTest, TheStartUpRowInstallsTheModulesAndTheFramesStep)
{
    EXPECT_EQ(GetSoundFrameHooks().ambienceAndMusic, &UpdateSceneAmbienceAndMusic);
    Agent* ambience = AddModuleAgent("AmSetupAmbience", ModuleId::SoundAmbienceInterface);
    Agent* music = AddModuleAgent("AmSetupMusic", ModuleId::SoundMusicInterface);
    ASSERT_TRUE(ambience && music);
    ASSERT_NE(ModuleOf<SoundAmbienceInterface>(ambience), nullptr);
    ASSERT_NE(ModuleOf<SoundMusicInterface>(music), nullptr);
    EXPECT_EQ(ModuleOf<SoundMusicInterface>(ambience), nullptr);
    EXPECT_EQ(mScene->mAmbienceAgentName, Symbol("AmSetupAmbience"));
    EXPECT_EQ(mScene->mMusicAgentName, Symbol("AmSetupMusic"));
    // A later music agent takes the scene; the first one's going still empties the name.
    Agent* second = AddModuleAgent("AmSetupMusic2", ModuleId::SoundMusicInterface);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(mScene->mMusicAgentName, Symbol("AmSetupMusic2"));
    mScene->DeleteAgentInfo(mScene->FindAgentInfo(Symbol("AmSetupMusic")));
    EXPECT_EQ(mScene->mMusicAgentName, Symbol());
}

TEST_F(SoundAmbienceMusicTest, TheSoundFrameStartsTheScenesAmbienceAndMusicThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    Agent* agent = AddModuleAgent("AmFrameAmbience", ModuleId::SoundAmbienceInterface);
    ASSERT_NE(agent, nullptr);
    SetKey(agent, "Sound Ambience - Definition", Ambience(kWind));
    SetKey(agent, "Sound Ambience - Play", true);
    ASSERT_NE(MusicAgent(mScene, "AmFrameMusic", "sm_hum.wav", 0.0f, false), nullptr);
    SoundSystem::Update(SoundSystem::Get(), 1.0f / 30.0f);
    SoundAmbienceEntry* ambience = EntryOf(impl.mAmbience.mEntries, mScene);
    SoundMusicEntry* music = EntryOf(impl.mMusic.mEntries, mScene);
    ASSERT_TRUE(ambience && music);
    // Both channels went out with the frame's flush (their marks are cleared).
    ASSERT_NE(Channel(impl, ambience->mChannelId), nullptr);
    ASSERT_NE(Channel(impl, music->mChannelId), nullptr);
    EXPECT_EQ(Channel(impl, ambience->mChannelId)->mDirty, 0u);
    EXPECT_EQ(Channel(impl, music->mChannelId)->mDirty, 0u);
}

TEST_F(SoundAmbienceMusicTest, ModuleKeysTakeDefaultsAndOnlyChoicesOfWhatPlaysSendRequestsThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    Agent* agent = AddModuleAgent("AmKeysAmbience", ModuleId::SoundAmbienceInterface);
    Agent* tune = AddModuleAgent("AmKeysMusic", ModuleId::SoundMusicInterface);
    ASSERT_TRUE(agent && tune);
    SoundAmbienceInterface* ambience = ModuleOf<SoundAmbienceInterface>(agent);
    SoundMusicInterface* music = ModuleOf<SoundMusicInterface>(tune);
    ASSERT_TRUE(ambience && music);
    EXPECT_EQ(ambience->mVolume, 1.0f);
    EXPECT_FALSE(ambience->mbPlay);
    EXPECT_EQ(music->mVolume, 1.0f);
    EXPECT_EQ(music->mFadeTime, 0.0f);
    EXPECT_FALSE(music->mbLooping || music->mbDontDrift || music->mbPlay);
    // Firing the callbacks at construction sent "nothing" for each.
    ASSERT_NE(Pending(impl.mAmbience.mPending, mScene), nullptr);
    EXPECT_EQ(Pending(impl.mAmbience.mPending, mScene)->mReference.mKind, SoundReference::eKind_None);
    impl.mAmbience.mPending.clear();
    impl.mMusic.mPending.clear();

    // Volumes, fade time, looping and drift are stored and send nothing; another type reads as
    // the default.
    SetKey(agent, "Sound Ambience - Volume", 0.25f);
    SetKey(tune, "Sound Music - Volume", 0.5f);
    SetKey(tune, "Sound Music - Fade Time", 3.0f);
    SetKey(tune, "Sound Music - Event is Looping", true);
    EXPECT_EQ(ambience->mVolume, 0.25f);
    EXPECT_EQ(music->mVolume, 0.5f);
    EXPECT_EQ(music->mFadeTime, 3.0f);
    EXPECT_TRUE(music->mbLooping);
    EXPECT_TRUE(impl.mAmbience.mPending.empty());
    EXPECT_TRUE(impl.mMusic.mPending.empty());
    SetKey(tune, "Sound Music - Fade Time", String("slow"));
    SetKey(tune, "Sound Music - Event is Looping", 1.0f);
    SetKey(agent, "Sound Ambience - Volume", true);
    EXPECT_EQ(music->mFadeTime, 0.0f);
    EXPECT_FALSE(music->mbLooping);
    EXPECT_EQ(ambience->mVolume, 1.0f);

    // Ambience: a legacy file alone plays the file; a definition that loads takes over.
    SetKey(agent, "Sound Ambience - Wav Filename (Legacy)", Sound("sm_hum.wav"));
    EXPECT_TRUE(impl.mAmbience.mPending.empty());
    SetKey(agent, "Sound Ambience - Play", true);
    ASSERT_NE(Pending(impl.mAmbience.mPending, mScene), nullptr);
    EXPECT_EQ(Pending(impl.mAmbience.mPending, mScene)->mReference.mKind, SoundReference::eKind_SoundData);
    SetKey(agent, "Sound Ambience - Definition", Ambience(kWind));
    ASSERT_EQ(impl.mAmbience.mPending.size(), 1u);
    EXPECT_EQ(impl.mAmbience.mPending[0].mReference.mKind, SoundReference::eKind_Ambience);
    EXPECT_EQ(impl.mAmbience.mPending[0].mReference.mhSound.GetObjectName(), Symbol(kWind));
    EXPECT_EQ(ambience->GetAmbienceReference().mKind, SoundReference::eKind_Ambience);
    // A definition that does not load counts as absent.
    SetKey(agent, "Sound Ambience - Definition", Ambience("am_missing.ambience"));
    EXPECT_EQ(ambience->GetAmbienceReference().mKind, SoundReference::eKind_SoundData);

    // Music: an event name and a loadable file play the event; Play false sends "nothing".
    SetKey(tune, "Sound Music - Wav Filename (Legacy)", Sound("sm_drip.wav"));
    EXPECT_TRUE(impl.mMusic.mPending.empty());
    SetKey(tune, "Sound Music - Play", true);
    ASSERT_NE(Pending(impl.mMusic.mPending, mScene), nullptr);
    EXPECT_EQ(Pending(impl.mMusic.mPending, mScene)->mReference.mKind, SoundReference::eKind_SoundData);
    SetKey(tune, "Sound Music - Event Name", Event("{music-1}"));
    ASSERT_EQ(impl.mMusic.mPending.size(), 1u);
    EXPECT_EQ(impl.mMusic.mPending[0].mReference.mKind, SoundReference::eKind_EventByName);
    EXPECT_EQ(impl.mMusic.mPending[0].mReference.mEventName, Symbol("{music-1}"));
    EXPECT_EQ(music->mEvent.mEventDisplayName, Symbol("event:/{music-1}"));
    SetKey(tune, "Sound Music - Play", false);
    ASSERT_EQ(impl.mMusic.mPending.size(), 1u);
    EXPECT_EQ(impl.mMusic.mPending[0].mReference.mKind, SoundReference::eKind_None);

    // The key tests of the music parameters: the ambience's legacy file is not one of its keys.
    EXPECT_TRUE(SoundAmbienceInterface::IsInterfaceKey(Symbol("Sound Ambience - Volume")));
    EXPECT_FALSE(SoundAmbienceInterface::IsInterfaceKey(Symbol("Sound Ambience - Wav Filename (Legacy)")));
    for (const SoundModuleKeyRow& row : SoundModuleKeys::kSoundMusicInterface)
        EXPECT_TRUE(SoundMusicInterface::IsInterfaceKey(Symbol(row.mpKey))) << row.mpKey;
    EXPECT_FALSE(SoundMusicInterface::IsInterfaceKey(Symbol("Tension")));
}

TEST_F(SoundAmbienceMusicTest, AmbienceChannelsStartReplacePauseFollowTheVolumeAndStopThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    Agent* agent = AddModuleAgent("AmAmbience", ModuleId::SoundAmbienceInterface);
    ASSERT_NE(agent, nullptr);
    SetKey(agent, "Sound Ambience - Definition", Ambience(kWind));
    SetKey(agent, "Sound Ambience - Play", true);
    UpdateAmbience(impl);
    ASSERT_TRUE(impl.mAmbience.mPending.empty());
    SoundAmbienceEntry* entry = EntryOf(impl.mAmbience.mEntries, mScene);
    ASSERT_NE(entry, nullptr);
    const int32_t first = entry->mChannelId;
    ChannelState* channel = Channel(impl, first);
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->mDirty & ChannelState::eDirty_New);
    EXPECT_TRUE(channel->mbLooped);
    EXPECT_TRUE(channel->mpPlayback->mbDirect);
    EXPECT_EQ(channel->mpPlayback->mBus, Symbol("/Ambience"));
    EXPECT_FALSE(channel->mbPaused);

    // The same definition again keeps the channel.
    SetKey(agent, "Sound Ambience - Play", false);
    SetKey(agent, "Sound Ambience - Play", true);
    UpdateAmbience(impl);
    EXPECT_EQ(EntryOf(impl.mAmbience.mEntries, mScene)->mChannelId, first);
    EXPECT_FALSE(Channel(impl, first)->mbStopRequested);

    // Another one stops the old channel and starts a new one in the same frame.
    SetKey(agent, "Sound Ambience - Definition", Ambience(kRain));
    UpdateAmbience(impl);
    const int32_t second = EntryOf(impl.mAmbience.mEntries, mScene)->mChannelId;
    EXPECT_NE(second, first);
    EXPECT_TRUE(Channel(impl, first)->mbStopRequested);
    ASSERT_NE(Channel(impl, second), nullptr);

    // The volume follows the module in the next frame; a still scene pauses the channel.
    SetKey(agent, "Sound Ambience - Volume", 0.5f);
    EXPECT_EQ(Channel(impl, second)->mVolume, 1.0f);
    UpdateAmbience(impl);
    EXPECT_EQ(Channel(impl, second)->mVolume, 0.5f);
    EXPECT_EQ(Channel(impl, second)->mpPlayback->mVolume, 0.5f);
    mScene->mTimeScale = 0.0f;
    UpdateAmbience(impl);
    EXPECT_TRUE(Channel(impl, second)->mbPaused);
    mScene->mTimeScale = 1.0f;
    UpdateAmbience(impl);
    EXPECT_FALSE(Channel(impl, second)->mbPaused);

    // Play false stops it; the entry stays with nothing until the channel and the scene are gone.
    SetKey(agent, "Sound Ambience - Play", false);
    UpdateAmbience(impl);
    EXPECT_TRUE(Channel(impl, second)->mbStopRequested);
    ASSERT_NE(EntryOf(impl.mAmbience.mEntries, mScene), nullptr);
    EXPECT_EQ(EntryOf(impl.mAmbience.mEntries, mScene)->mSound.mKind, SoundReference::eKind_None);
    impl.mChannels.clear();
    UpdateAmbience(impl);
    EXPECT_NE(EntryOf(impl.mAmbience.mEntries, mScene), nullptr);
    mScene->RemoveFromOpenScenes();
    UpdateAmbience(impl);
    EXPECT_TRUE(impl.mAmbience.mEntries.empty());
}

TEST_F(SoundAmbienceMusicTest, TwoScenesAmbiencesPlayOnlyWhereTheBottomSceneShowsThemThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    Scene* upper = OpenScene("am_upper.scene", 5);
    Agent* lower = AddModuleAgent("AmLowerAmbience", ModuleId::SoundAmbienceInterface);
    Agent* top = AddAgentTo(upper, "AmUpperAmbience", ModuleId::SoundAmbienceInterface);
    ASSERT_TRUE(lower && top);
    SetKey(lower, "Sound Ambience - Definition", Ambience(kWind));
    SetKey(top, "Sound Ambience - Definition", Ambience(kRain));
    SetKey(lower, "Sound Ambience - Play", true);
    SetKey(top, "Sound Ambience - Play", true);
    UpdateAmbience(impl);
    ASSERT_EQ(impl.mAmbience.mEntries.size(), 2u);
    // Sorted by render order.
    EXPECT_EQ(impl.mAmbience.mEntries[0].mSceneName, Symbol(mScene->GetName()));
    EXPECT_EQ(impl.mAmbience.mEntries[1].mSceneName, Symbol("am_upper.scene"));
    struct Case
    {
        int32_t upperOrder;
        bool lowerPaused;
        bool upperPaused;
    };
    // The bottom scene is the first open scene; the other plays when the bottom's order is at
    // least its own.
    const Case cases[] = {{5, false, true}, {0, false, false}, {-1, true, false}, {5, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.upperOrder);
        upper->SetRenderOrder(c.upperOrder);
        UpdateAmbience(impl);
        EXPECT_EQ(Channel(impl, EntryOf(impl.mAmbience.mEntries, mScene)->mChannelId)->mbPaused, c.lowerPaused);
        EXPECT_EQ(Channel(impl, EntryOf(impl.mAmbience.mEntries, upper)->mChannelId)->mbPaused, c.upperPaused);
    }
    // Deleting an ambience agent empties the scene's name and leaves the ambience playing.
    const int32_t upperChannel = EntryOf(impl.mAmbience.mEntries, upper)->mChannelId;
    upper->DeleteAgentInfo(upper->FindAgentInfo(Symbol("AmUpperAmbience")));
    EXPECT_EQ(upper->mAmbienceAgentName, Symbol());
    UpdateAmbience(impl);
    EXPECT_FALSE(Channel(impl, upperChannel)->mbStopRequested);
    EXPECT_EQ(EntryOf(impl.mAmbience.mEntries, upper)->mChannelId, upperChannel);
}

TEST_F(SoundAmbienceMusicTest, MusicGetsAControllerOfItsSceneAndForwardsOtherFloatKeysThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    Agent* tune = MusicAgent(mScene, "AmMusic", "sm_hum.wav", 0.0f, false);
    ASSERT_NE(tune, nullptr);
    SetKey(tune, "Tension", 0.75f);
    SetKey(tune, "Mood", String("dark"));
    // Float keys of the other interface modules an agent may also carry are module keys too.
    SetKey(tune, "Sound Reverb - Intensity", 0.25f);
    SetKey(tune, "Sound Listener - Max Move Distance Before Lerp", 2.0f);
    UpdateMusic(impl);
    SoundMusicEntry* entry = EntryOf(impl.mMusic.mEntries, mScene);
    ASSERT_NE(entry, nullptr);
    ChannelState* channel = Channel(impl, entry->mChannelId);
    ASSERT_NE(channel, nullptr);
    PlaybackController* controller = entry->mpController.Get();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(channel->mpPlayback->mpController.Get(), controller);
    EXPECT_EQ(controller->mName, Symbol((std::string(mScene->GetName().c_str()) + " - Music").c_str()));
    EXPECT_TRUE(controller->mFlags.Test(0x40000));
    EXPECT_TRUE(controller->IsPlaying());
    EXPECT_EQ(SoundSystem::GetChannelID(controller), entry->mChannelId);
    EXPECT_TRUE(channel->mbMusic);
    EXPECT_TRUE(channel->mDirty & ChannelState::eDirty_New);
    EXPECT_EQ(channel->mpPlayback->mBus, Symbol("/Music"));
    // A legacy music file always streams.
    EXPECT_TRUE(Sound("sm_hum.wav").GetObject()->GetPlaybackFlag());
    // Only the float keys that are no module key become event parameters.
    ASSERT_EQ(channel->mEventParameters.count(Symbol("Tension")), 1u);
    EXPECT_EQ(channel->mEventParameters[Symbol("Tension")], 0.75f);
    EXPECT_EQ(channel->mEventParameters.count(Symbol("Mood")), 0u);
    EXPECT_EQ(channel->mEventParameters.count(Symbol("Sound Music - Volume")), 0u);
    EXPECT_EQ(channel->mEventParameters.count(Symbol("Sound Music - Fade Time")), 0u);
    EXPECT_EQ(channel->mEventParameters.count(Symbol("Sound Reverb - Intensity")), 0u);
    EXPECT_EQ(channel->mEventParameters.count(Symbol("Sound Listener - Max Move Distance Before Lerp")), 0u);
    channel->mChangedEventParameters.clear();
    UpdateMusic(impl);
    EXPECT_TRUE(channel->mChangedEventParameters.empty());
    SetKey(tune, "Tension", 0.5f);
    UpdateMusic(impl);
    ASSERT_EQ(channel->mChangedEventParameters.size(), 1u);
    EXPECT_EQ(channel->mEventParameters[Symbol("Tension")], 0.5f);

    // Looping makes the controller looping and real-time; without, both go again.
    SetKey(tune, "Sound Music - Event is Looping", true);
    UpdateMusic(impl);
    EXPECT_TRUE(controller->mFlags.Test(PlaybackController::eController_Looping));
    EXPECT_TRUE(controller->mFlags.Test(PlaybackController::eController_TimeSyncDisabled));
    EXPECT_TRUE(channel->mbLooped);
    SetKey(tune, "Sound Music - Event is Looping", false);
    UpdateMusic(impl);
    EXPECT_FALSE(controller->mFlags.Test(PlaybackController::eController_Looping));
    EXPECT_FALSE(controller->mFlags.Test(PlaybackController::eController_TimeSyncDisabled));

    // A still scene pauses the controller; it plays again when the scene moves.
    mScene->mTimeScale = 0.0f;
    UpdateMusic(impl);
    EXPECT_TRUE(controller->IsPaused());
    mScene->mTimeScale = 1.0f;
    UpdateMusic(impl);
    EXPECT_FALSE(controller->IsPaused());

    // Deleting the music agent empties the scene's name and stops nothing.
    mScene->DeleteAgentInfo(mScene->FindAgentInfo(Symbol("AmMusic")));
    EXPECT_EQ(mScene->mMusicAgentName, Symbol());
    UpdateMusic(impl);
    EXPECT_FALSE(channel->mbStopRequested);
    EXPECT_TRUE(controller->IsPlaying());
}

TEST_F(SoundAmbienceMusicTest, MusicForwardsItsClassSetsFloatKeysFrameAfterFrameThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    Agent* tune = MusicAgent(mScene, "AmParents", "sm_hum.wav", 0.0f, false);
    ASSERT_NE(tune, nullptr);
    PropertySet* classSet = scenetest::MakeClassSet("sound_modules_AmParents.prop").GetObject();
    ASSERT_NE(classSet, nullptr);
    classSet->SetKeyValue(Symbol("Calm"), 0.25f);
    SetKey(tune, "Tension", 0.75f);
    UpdateMusic(impl);
    SoundMusicEntry* entry = EntryOf(impl.mMusic.mEntries, mScene);
    ASSERT_NE(entry, nullptr);
    ChannelState* channel = Channel(impl, entry->mChannelId);
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->mEventParameters.size(), 2u);
    EXPECT_EQ(channel->mEventParameters[Symbol("Calm")], 0.25f);
    EXPECT_EQ(channel->mEventParameters[Symbol("Tension")], 0.75f);

    // Frames without changes send nothing, however often the key list is reused.
    channel->mChangedEventParameters.clear();
    for (int frame = 0; frame < 3; ++frame)
        UpdateMusic(impl);
    EXPECT_TRUE(channel->mChangedEventParameters.empty());
    EXPECT_EQ(channel->mEventParameters.size(), 2u);

    // A change in the class set is forwarded; the agent's own value of the same key wins.
    classSet->SetKeyValue(Symbol("Calm"), 0.5f);
    UpdateMusic(impl);
    ASSERT_EQ(channel->mChangedEventParameters.size(), 1u);
    EXPECT_EQ(channel->mEventParameters[Symbol("Calm")], 0.5f);
    SetKey(tune, "Calm", 0.9f);
    UpdateMusic(impl);
    EXPECT_EQ(channel->mEventParameters[Symbol("Calm")], 0.9f);
    EXPECT_EQ(channel->mEventParameters[Symbol("Tension")], 0.75f);
    EXPECT_EQ(channel->mEventParameters.size(), 2u);
}

TEST_F(SoundAmbienceMusicTest, TheNextSceneAdoptsTheSameMusicAndADifferentOneFadesTheOldThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    ASSERT_NE(MusicAgent(mScene, "AmFirstMusic", "sm_hum.wav", 2.0f, false), nullptr);
    UpdateMusic(impl);
    SoundMusicEntry* first = EntryOf(impl.mMusic.mEntries, mScene);
    ASSERT_NE(first, nullptr);
    const int32_t channelId = first->mChannelId;
    Ptr<PlaybackController> controller = first->mpController;
    ASSERT_TRUE(controller);
    // A fade time fades the music in.
    EXPECT_TRUE(controller->mFlags.Test(PlaybackController::eController_FadingIn));
    RunControllers(0.5f);

    // The scene closes: the music detaches and plays on in real time.
    mScene->RemoveFromOpenScenes();
    UpdateMusic(impl);
    ASSERT_EQ(impl.mMusic.mEntries.size(), 1u);
    EXPECT_TRUE(impl.mMusic.mEntries[0].mbDetached);
    EXPECT_EQ(impl.mMusic.mEntries[0].mSceneName, Symbol());
    EXPECT_FALSE(Channel(impl, channelId)->mbStopRequested);

    // The next scene asks for the same music: it takes the channel over, nothing restarts.
    Scene* next = OpenScene("am_next.scene", 0);
    ASSERT_NE(MusicAgent(next, "AmNextMusic", "sm_hum.wav", 1.0f, false), nullptr);
    const int32_t channelsBefore = impl.mNextChannelId;
    UpdateMusic(impl);
    ASSERT_EQ(impl.mMusic.mEntries.size(), 1u);
    SoundMusicEntry* adopted = EntryOf(impl.mMusic.mEntries, next);
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(adopted->mChannelId, channelId);
    EXPECT_EQ(adopted->mpController.Get(), controller.Get());
    EXPECT_EQ(impl.mNextChannelId, channelsBefore);
    EXPECT_FALSE(Channel(impl, channelId)->mbStopRequested);
    EXPECT_FALSE(controller->mFlags.Test(PlaybackController::eController_FadingOut));
    // The adopted entry keeps its detached flag.
    EXPECT_TRUE(adopted->mbDetached);
    EXPECT_EQ(adopted->mFadeTime, 1.0f);

    // So the next music channel of any scene fades it out, over its own fade time.
    Scene* other = OpenScene("am_other.scene", 0);
    ASSERT_NE(MusicAgent(other, "AmOtherMusic", "sm_drip.wav", 0.5f, false), nullptr);
    UpdateMusic(impl);
    SoundMusicEntry* started = EntryOf(impl.mMusic.mEntries, other);
    ASSERT_NE(started, nullptr);
    EXPECT_NE(started->mChannelId, channelId);
    EXPECT_FALSE(started->mbDetached);
    EXPECT_TRUE(controller->mFlags.Test(PlaybackController::eController_FadingOut));
    EXPECT_EQ(controller->mFadeDuration, 1.0f);
    EXPECT_FALSE(Channel(impl, channelId)->mbStopRequested);
}

TEST_F(SoundAmbienceMusicTest, ASceneOpenedInPlaceOfAnotherInOneFrameAdoptsTheSameMusicThreaded)
{
    // The old scene closes and the new one asks for the same music before the next pass: the one
    // channel goes on, none starts beside it.
    SoundSystem::Implementation& impl = StartSound();
    ASSERT_NE(MusicAgent(mScene, "AmPlaceMusic", "sm_hum.wav", 0.0f, false), nullptr);
    UpdateMusic(impl);
    SoundMusicEntry* first = EntryOf(impl.mMusic.mEntries, mScene);
    ASSERT_NE(first, nullptr);
    const int32_t channelId = first->mChannelId;
    const Ptr<PlaybackController> controller = first->mpController;
    mScene->RemoveFromOpenScenes();
    Scene* next = OpenScene("am_place.scene", 0);
    ASSERT_NE(MusicAgent(next, "AmPlaceNextMusic", "sm_hum.wav", 0.0f, false), nullptr);
    const int32_t channelsBefore = impl.mNextChannelId;
    UpdateMusic(impl);
    ASSERT_EQ(impl.mMusic.mEntries.size(), 1u);
    SoundMusicEntry* adopted = EntryOf(impl.mMusic.mEntries, next);
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(adopted->mChannelId, channelId);
    EXPECT_EQ(adopted->mpController.Get(), controller.Get());
    EXPECT_EQ(impl.mNextChannelId, channelsBefore);
    EXPECT_FALSE(Channel(impl, channelId)->mbStopRequested);
}

TEST_F(SoundAmbienceMusicTest, ADifferentMusicInTheNextSceneStartsAndTheDetachedOneFadesThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    ASSERT_NE(MusicAgent(mScene, "AmOldMusic", "sm_hum.wav", 2.0f, false), nullptr);
    UpdateMusic(impl);
    const int32_t oldChannel = EntryOf(impl.mMusic.mEntries, mScene)->mChannelId;
    Ptr<PlaybackController> oldController = EntryOf(impl.mMusic.mEntries, mScene)->mpController;
    RunControllers(0.5f);
    mScene->RemoveFromOpenScenes();
    UpdateMusic(impl);
    Scene* next = OpenScene("am_next_different.scene", 0);
    ASSERT_NE(MusicAgent(next, "AmNewMusic", "sm_drip.wav", 0.5f, false), nullptr);
    UpdateMusic(impl);
    SoundMusicEntry* entry = EntryOf(impl.mMusic.mEntries, next);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->mChannelId, oldChannel);
    EXPECT_TRUE(entry->mpController->mFlags.Test(PlaybackController::eController_FadingIn));
    EXPECT_EQ(entry->mpController->mFadeDuration, 0.5f);
    EXPECT_TRUE(oldController->mFlags.Test(PlaybackController::eController_FadingOut));
    EXPECT_EQ(oldController->mFadeDuration, 2.0f);
}

TEST_F(SoundAmbienceMusicTest, MusicThatMayNotDriftStopsWithItsSceneThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    struct Case
    {
        float fadeTime;
        bool fades;
    };
    for (const Case& c : {Case{1.5f, true}, Case{0.0f, false}})
    {
        SCOPED_TRACE(c.fadeTime);
        Scene* scene = OpenScene(c.fades ? "am_fading.scene" : "am_cut.scene", 0);
        ASSERT_NE(MusicAgent(scene, c.fades ? "AmFading" : "AmCut", "sm_hum.wav", c.fadeTime, true), nullptr);
        UpdateMusic(impl);
        SoundMusicEntry* entry = EntryOf(impl.mMusic.mEntries, scene);
        ASSERT_NE(entry, nullptr);
        const int32_t channelId = entry->mChannelId;
        Ptr<PlaybackController> controller = entry->mpController;
        RunControllers(0.5f);
        scene->RemoveFromOpenScenes();
        UpdateMusic(impl);
        EXPECT_EQ(EntryOf(impl.mMusic.mEntries, scene), nullptr);
        EXPECT_EQ(controller->mFlags.Test(PlaybackController::eController_FadingOut), c.fades);
        EXPECT_EQ(Channel(impl, channelId)->mbStopRequested, !c.fades);
    }
}

// A paused controller's fade never runs out: the music of a still or covered scene that may not
// drift stops at once when its scene closes, fade time or not.
TEST_F(SoundAmbienceMusicTest, PausedMusicThatMayNotDriftStopsAtOnceWithItsSceneThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    // The test's own scene (render order 0) is the bottom one: a scene above it is covered.
    struct Case
    {
        const char* scene;
        const char* agent;
        int32_t order;
        float timeScale;
    };
    for (const Case& c : {Case{"am_still.scene", "AmStill", 0, 0.0f}, Case{"am_covered.scene", "AmCovered", 1, 1.0f}})
    {
        SCOPED_TRACE(c.scene);
        Scene* scene = OpenScene(c.scene, c.order);
        ASSERT_NE(MusicAgent(scene, c.agent, "sm_hum.wav", 1.5f, true), nullptr);
        scene->mTimeScale = c.timeScale;
        UpdateMusic(impl);
        UpdateMusic(impl);
        SoundMusicEntry* entry = EntryOf(impl.mMusic.mEntries, scene);
        ASSERT_NE(entry, nullptr);
        const int32_t channelId = entry->mChannelId;
        Ptr<PlaybackController> controller = entry->mpController;
        ASSERT_TRUE(controller);
        ASSERT_TRUE(controller->IsPaused());
        scene->RemoveFromOpenScenes();
        UpdateMusic(impl);
        EXPECT_EQ(EntryOf(impl.mMusic.mEntries, scene), nullptr);
        EXPECT_FALSE(controller->mFlags.Test(PlaybackController::eController_FadingOut));
        ASSERT_NE(Channel(impl, channelId), nullptr);
        EXPECT_TRUE(Channel(impl, channelId)->mbStopRequested);
    }
}

TEST_F(SoundAmbienceMusicTest, ACoveredSceneDetachesItsMusicWhenDriftIsAskedForThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    Scene* cover = OpenScene("am_cover.scene", -1);
    cover->SetHidden(true);
    ASSERT_NE(MusicAgent(mScene, "AmCoveredMusic", "sm_hum.wav", 0.0f, true), nullptr);
    UpdateMusic(impl);
    SoundMusicEntry* entry = EntryOf(impl.mMusic.mEntries, mScene);
    ASSERT_NE(entry, nullptr);
    Ptr<PlaybackController> controller = entry->mpController;
    // Covered with don't drift: paused, still the scene's.
    cover->SetHidden(false);
    UpdateMusic(impl);
    ASSERT_NE(EntryOf(impl.mMusic.mEntries, mScene), nullptr);
    EXPECT_TRUE(controller->IsPaused());
    // Drift asked for: it detaches and runs in real time.
    SoundSystem::StartMusicDriftForSceneChange(SoundSystem::Get(), Symbol(mScene->GetName()));
    UpdateMusic(impl);
    EXPECT_EQ(EntryOf(impl.mMusic.mEntries, mScene), nullptr);
    ASSERT_EQ(impl.mMusic.mEntries.size(), 1u);
    EXPECT_TRUE(impl.mMusic.mEntries[0].mbDetached);
    EXPECT_TRUE(controller->mFlags.Test(PlaybackController::eController_TimeSyncDisabled));
}

TEST_F(SoundAmbienceMusicTest, AMusicChannelThatDidNotStartLetsGoOfItsEntryThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    ASSERT_NE(MusicAgent(mScene, "AmFailedMusic", "sm_hum.wav", 0.0f, false), nullptr);
    UpdateMusic(impl);
    SoundMusicEntry* entry = EntryOf(impl.mMusic.mEntries, mScene);
    ASSERT_NE(entry, nullptr);
    const int32_t channelId = entry->mChannelId;
    const MessageHandler played = impl.mReplyHandlers.Find(Symbol("ChannelPlayed"));
    ASSERT_NE(played, nullptr);
    uint8_t payload[8] = {};
    std::memcpy(payload, &channelId, sizeof(channelId));
    played(&impl, payload);
    ASSERT_EQ(impl.mMusic.mEntries.size(), 1u);
    EXPECT_FALSE(impl.mMusic.mEntries[0].mpController);
    EXPECT_EQ(impl.mMusic.mEntries[0].mSceneName, Symbol());
    EXPECT_EQ(impl.mMusic.mEntries[0].mChannelId, -1);
    EXPECT_TRUE(Channel(impl, channelId)->mbStopRequested);
    // The entry goes; the scene, whose module still asks for the music, gets a new one.
    impl.mChannels.erase(channelId);
    UpdateMusic(impl);
    ASSERT_EQ(impl.mMusic.mEntries.size(), 1u);
    EXPECT_EQ(impl.mMusic.mEntries[0].mSceneName, Symbol(mScene->GetName()));
    EXPECT_NE(impl.mMusic.mEntries[0].mChannelId, channelId);
    EXPECT_TRUE(impl.mMusic.mEntries[0].mpController);

    // A stopped event channel whose event was missing takes its music entry with it; other stops
    // leave the entry to the pass.
    const MessageHandler stopped = impl.mReplyHandlers.Find(Symbol("ChannelStopped"));
    ASSERT_NE(stopped, nullptr);
    const int32_t restarted = impl.mMusic.mEntries[0].mChannelId;
    std::memcpy(payload, &restarted, sizeof(restarted));
    stopped(&impl, payload);
    EXPECT_EQ(Channel(impl, restarted), nullptr);
    EXPECT_EQ(impl.mMusic.mEntries.size(), 1u);
    payload[4] = 1;
    stopped(&impl, payload);
    EXPECT_TRUE(impl.mMusic.mEntries.empty());
}
} // namespace
