// The scene reverb: the frame's step in each of the three modes (the event-mode snapshot playback
// and its intensity, the mixer-mode definition sent once per handle, the preset definition sent when
// it changes), and the reverb send of sounds outside mixer mode.

#include <cstring>
#include <vector>

#include "../camera/CameraTestSupport.h"
#include "SoundModulesTestSupport.h"
#include "resources/HandleObjectInfoTable.h"
#include "scene/SceneInstData.h"
#include "scene/sound/SceneAudioReverb.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundCommandPosting.h"
#include "sound/SoundEventName.h"
#include "sound/SoundEventSnapshotData.h"
#include "sound/SoundFrameHooks.h"
#include "sound/SoundReverbDefinition.h"
#include "sound/SoundSceneAudioVolumes.h"

namespace
{
using soundmodulestest::SoundModulesTest;

SoundEventName<1> ReverbSnapshotName(const char* guid)
{
    SoundEventName<1> name;
    name.mEventGuid = Symbol(guid);
    return name;
}

// A reverb definition held in memory under the name, so that its handle loads.
Handle<SoundReverbDefinition> LoadedReverb(const char* name, float decayTime)
{
    auto* definition = new SoundReverbDefinition;
    definition->mfDecayTime = decayTime;
    Handle<SoundReverbDefinition> handle;
    handle.SetObject(
        HandleObjectInfoTable::Get()
            ->InsertObject(ResourceAddress(name), definition, GetMetaClassDescription<SoundReverbDefinition>())
            .GetHandleObjectInfo());
    return handle;
}

// The "ChangeReverb" payloads of a buffer, from a byte offset on.
std::vector<SoundReverbDefinition> ReverbChanges(const MessageBuffer& buffer, uint64_t from = 0)
{
    std::vector<SoundReverbDefinition> out;
    Symbol id;
    const uint8_t* cursor = nullptr;
    while (buffer.Next(id, cursor))
    {
        if (cursor - buffer.mpData < static_cast<ptrdiff_t>(from) || id != Symbol("ChangeReverb"))
            continue;
        SoundReverbDefinition definition;
        std::memcpy(static_cast<void*>(&definition), cursor, sizeof(definition));
        out.push_back(definition);
    }
    return out;
}

class SceneAudioReverbTest : public SoundModulesTest
{
protected:
    void SetUp() override
    {
        SoundModulesTest::SetUp();
        WriteSoundModuleKeyDefaults(*ModuleSet(ModuleId::SoundReverbInterface), SoundModuleKeys::kSoundReverbInterface);
        mSavedPreset = GetSceneReverbPreset();
        SetSceneReverbPreset(0);
    }
    void TearDown() override
    {
        SetSceneReverbPreset(mSavedPreset);
        SoundModulesTest::TearDown();
    }

    // The reverb messages one step of the reverb posts for the scene.
    std::vector<SoundReverbDefinition> Step(Scene* scene)
    {
        MessageBuffer& commands = *mImpl.mpCommandQueue->GetWriteBuffer();
        const uint64_t from = commands.mSize;
        SoundCommandPosting posting(&commands);
        UpdateReverb(mImpl, scene, posting);
        return ReverbChanges(commands, from);
    }

    // The scene's own agent, with the scene keys bound. The reverb keys are bound only when present,
    // so they are there first: no reverb definition and a preset of -1 (which changes nothing).
    Agent* AddSceneAgent(Scene* scene)
    {
        Agent* agent = scenetest::SceneHolder::AddAgent(scene, scene->GetName().c_str());
        if (agent == nullptr)
            return nullptr;
        SoundReverbPreset unchanged;
        unchanged.mPreset = -1;
        agent->GetAgentProps()->SetKeyValue(Symbol("Scene Audio Reverb"), unchanged);
        agent->GetAgentProps()->SetKeyValue(Symbol("Scene Audio: Reverb Definition"), Handle<SoundReverbDefinition>());
        SetupSceneModule(agent);
        return agent;
    }

    // A scene key: the scene's record reads it when modified sets are processed.
    template <class T>
    static void SetSceneKey(Agent* sceneAgent, const char* key, const T& value)
    {
        sceneAgent->GetAgentProps()->SetKeyValue(Symbol(key), value);
        PropertySet::ProcessModifiedSets();
    }

    Camera* AddActiveCamera(Scene* scene, const char* name)
    {
        scene->FindOrCreateCameraLayer(scene->GetName(), 0);
        Handle<PropertySet> module = scenetest::MakeClassSet("scene_reverb_camera_module.prop");
        WriteCameraModuleDefaults(*module.GetObject());
        Camera* camera = scenetest::AddBoundCamera(scene, name, module);
        if (camera != nullptr)
            scene->ActivateCamera(camera);
        return camera;
    }

    ChannelPlayback* SnapshotPlayback()
    {
        const auto entry = mImpl.mPlaybacks.find(mImpl.mReverbSnapshotId);
        return entry != mImpl.mPlaybacks.end() ? entry->second.mpPlayback.Get() : nullptr;
    }
    static Symbol SnapshotOf(const ChannelPlayback* playback)
    {
        if (playback == nullptr || playback->mReference.mKind != SoundReference::eKind_EventSnapshotData)
            return Symbol();
        return static_cast<const SoundEventSnapshotData*>(playback->mReference.mhSound.GetObject())->mSnapshot;
    }

    SoundSystem::Implementation mImpl;
    int32_t mSavedPreset = 0;
};

TEST_F(SceneAudioReverbTest, TheStartUpRowInstallsTheFramesReverbStepWhichRunsAfterTheListener)
{
    EXPECT_EQ(GetSoundFrameHooks().reverb, &UpdateSceneReverb);
    // Neither mode: the first frame sends preset 0, which differs from the default definition.
    mImpl.Update();
    MessageBuffer* batch = mImpl.mpCommandQueue->TakePublished();
    ASSERT_NE(batch, nullptr);
    const std::vector<SoundReverbDefinition> sent = ReverbChanges(*batch);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0] == SoundReverbDefinition::FromPreset(0));
    mImpl.Update();
    batch = mImpl.mpCommandQueue->TakePublished();
    ASSERT_NE(batch, nullptr);
    EXPECT_TRUE(ReverbChanges(*batch).empty());
}

TEST_F(SceneAudioReverbTest, WithoutAModeThePresetsDefinitionGoesWhenItChangesAndANegativePresetKeepsIt)
{
    ASSERT_EQ(Step(nullptr).size(), 1u);
    EXPECT_TRUE(Step(nullptr).empty());
    Agent* sceneAgent = AddSceneAgent(mScene);
    ASSERT_NE(sceneAgent, nullptr);
    SoundReverbPreset cave;
    cave.mPreset = 9;
    SetSceneKey(sceneAgent, "Scene Audio Reverb", cave);
    std::vector<SoundReverbDefinition> sent = Step(mScene);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0] == SoundReverbDefinition::FromPreset(9));

    // The next scene's -1 leaves the preset as it was: nothing is sent.
    Scene* next = mScenes.Make("reverb_next.scene");
    Agent* nextAgent = AddSceneAgent(next);
    ASSERT_NE(nextAgent, nullptr);
    SoundReverbPreset none;
    none.mPreset = -1;
    SetSceneKey(nextAgent, "Scene Audio Reverb", none);
    EXPECT_EQ(GetSceneReverbPreset(), 9);
    EXPECT_TRUE(Step(next).empty());
}

TEST_F(SceneAudioReverbTest, InMixerModeADefinitionGoesOncePerHandleAndOneThatDoesNotLoadSendsPresetZero)
{
    mImpl.mbMixerMode = true;
    EXPECT_TRUE(Step(nullptr).empty()); // no scene: nothing
    const Handle<SoundReverbDefinition> hall = LoadedReverb("vhcache:scene_reverb_hall.reverb", 3.5f);
    const Handle<SoundReverbDefinition> cave = LoadedReverb("vhcache:scene_reverb_cave.reverb", 7.0f);
    Agent* sceneAgent = AddSceneAgent(mScene);
    ASSERT_NE(sceneAgent, nullptr);
    SetSceneKey(sceneAgent, "Scene Audio: Reverb Definition", hall);

    std::vector<SoundReverbDefinition> sent = Step(mScene);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mfDecayTime, 3.5f);
    EXPECT_TRUE(Step(mScene).empty()); // the same handle twice: one message
    // A changed resource under the same handle is not sent again.
    hall.GetObject()->mfDecayTime = 4.0f;
    EXPECT_TRUE(Step(mScene).empty());

    // A camera with its own definition sends it once; back to the scene's, that goes again.
    Camera* camera = AddActiveCamera(mScene, "ReverbMixerCamera");
    ASSERT_NE(camera, nullptr);
    SetKey(camera->GetAgent(), "Audio Reverb Override", cave);
    sent = Step(mScene);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mfDecayTime, 7.0f);
    EXPECT_TRUE(Step(mScene).empty());
    SetKey(camera->GetAgent(), "Audio Reverb Override", Handle<SoundReverbDefinition>());
    sent = Step(mScene);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mfDecayTime, 4.0f);

    const Handle<SoundReverbDefinition> missing(
        ResourceAddress(Symbol("scene_reverb_missing.reverb"), ResourceAddress::eScheme_Locator));
    SetSceneKey(sceneAgent, "Scene Audio: Reverb Definition", missing);
    sent = Step(mScene);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0] == SoundReverbDefinition::FromPreset(0));
    EXPECT_EQ(mImpl.mhReverbDefinition, missing);
}

TEST_F(SceneAudioReverbTest, AMessageThatDoesNotFitIsSentByALaterFrame)
{
    MessageBuffer& commands = *mImpl.mpCommandQueue->GetWriteBuffer();
    std::vector<uint8_t> filler(commands.mCapacity - commands.mSize - MessageBuffer::kHeaderSize - 16);
    ASSERT_TRUE(commands.Post(Symbol("Filler"), filler.data(), filler.size()));
    EXPECT_TRUE(Step(nullptr).empty());
    EXPECT_TRUE(mImpl.mReverbDefinition == SoundReverbDefinition());
    commands.mSize = 0;
    EXPECT_EQ(Step(nullptr).size(), 1u);
}

TEST_F(SceneAudioReverbTest, InEventModeTheScenesSnapshotPlaysDirectWithTheReverbAgentsIntensity)
{
    mImpl.mbEventMode = true;
    Agent* reverb = AddModuleAgent("ReverbFirst", ModuleId::SoundReverbInterface);
    ASSERT_NE(reverb, nullptr);
    SetKey(reverb, "Sound Reverb - Snapshot", ReverbSnapshotName("{cave}"));
    SetKey(reverb, "Sound Reverb - Intensity", 0.4f);
    UpdateReverbSnapshot(mImpl, mScene);
    const int32_t first = mImpl.mReverbSnapshotId;
    ChannelPlayback* playback = SnapshotPlayback();
    ASSERT_NE(playback, nullptr);
    EXPECT_TRUE(playback->mbDirect);
    EXPECT_EQ(playback->mVolume, 0.4f);
    EXPECT_EQ(SnapshotOf(playback), Symbol("{cave}"));
    // Its channel, new for the next flush, takes the request's volume as it is.
    const auto& channels = mImpl.mPlaybacks.at(first).mChannels;
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(mImpl.mChannels.at(channels.begin()->second).mVolume, 0.4f);

    // The next scene names the same snapshot: it keeps playing, with the new scene's intensity.
    Scene* next = mScenes.Make("reverb_event_next.scene");
    Agent* nextReverb = AddModuleAgent("ReverbNext", ModuleId::SoundReverbInterface, next);
    ASSERT_NE(nextReverb, nullptr);
    SetKey(nextReverb, "Sound Reverb - Snapshot", ReverbSnapshotName("{cave}"));
    SetKey(nextReverb, "Sound Reverb - Intensity", 0.7f);
    UpdateReverbSnapshot(mImpl, next);
    EXPECT_EQ(mImpl.mReverbSnapshotId, first);
    EXPECT_EQ(playback->mVolume, 0.7f);

    // A new name stops the old snapshot and starts the new one.
    SetKey(nextReverb, "Sound Reverb - Snapshot", ReverbSnapshotName("{hall}"));
    UpdateReverbSnapshot(mImpl, next);
    EXPECT_NE(mImpl.mReverbSnapshotId, first);
    EXPECT_TRUE(mImpl.mPlaybacks.count(first) == 0 || !mImpl.mPlaybacks.at(first).mpPlayback);
    ASSERT_NE(SnapshotPlayback(), nullptr);
    EXPECT_EQ(SnapshotOf(SnapshotPlayback()), Symbol("{hall}"));
    EXPECT_EQ(SnapshotPlayback()->mVolume, 0.7f);

    // A scene with no reverb agent, whose camera names a snapshot: intensity 1.
    Scene* filmed = mScenes.Make("reverb_event_filmed.scene");
    Camera* camera = AddActiveCamera(filmed, "ReverbEventCamera");
    ASSERT_NE(camera, nullptr);
    SetKey(camera->GetAgent(), "Audio Reverb Event Snapshot Override", ReverbSnapshotName("{hall}"));
    UpdateReverbSnapshot(mImpl, filmed);
    ASSERT_NE(SnapshotPlayback(), nullptr);
    EXPECT_EQ(SnapshotPlayback()->mVolume, 1.0f);

    // No scene: the snapshot stops.
    const int32_t last = mImpl.mReverbSnapshotId;
    UpdateReverbSnapshot(mImpl, nullptr);
    EXPECT_EQ(mImpl.mReverbSnapshotId, -1);
    EXPECT_TRUE(mImpl.mPlaybacks.count(last) == 0 || !mImpl.mPlaybacks.at(last).mpPlayback);
}

TEST_F(SceneAudioReverbTest, TheReverbSendFollowsTheControllersKindAndItsScenesKeys)
{
    Scene* bare = mScenes.Make("reverb_send_bare.scene");
    Agent* sceneAgent = AddSceneAgent(mScene);
    ASSERT_NE(sceneAgent, nullptr);
    SetSceneKey(sceneAgent, "Scene Audio Reverb Scale", 0.5f);
    struct Case
    {
        const char* what;
        uint32_t flags;
        Scene* scene;
        int32_t preset; // of mScene's agent
        float send;
    };
    const Case cases[] = {
        {"music", PlaybackController::eController_Music, mScene, 3, 0.0f},
        {"ambience", PlaybackController::eController_Ambient, mScene, 3, 0.0f},
        {"scene sound", 0, mScene, 3, 0.5f},
        {"scene sound, no reverb", 0, mScene, -1, 0.0f},
        {"scene voice, no reverb", PlaybackController::eController_Voice, mScene, -1, 0.0f},
        {"scene without agent", 0, bare, 3, 1.0f},
        {"voice without scene", PlaybackController::eController_Voice, nullptr, 3, 1.0f},
        {"sound without scene", 0, nullptr, 3, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SoundReverbPreset preset;
        preset.mPreset = c.preset;
        SetSceneKey(sceneAgent, "Scene Audio Reverb", preset);
        Ptr<PlaybackController> controller(PlaybackController::New());
        ASSERT_TRUE(controller);
        controller->mFlags.Set(c.flags);
        if (c.scene != nullptr)
            controller->SetScene(c.scene);
        ChannelPlayback playback;
        playback.mpController = controller;
        EXPECT_EQ(GetSceneReverbScale(playback), c.send);
        playback.mpController = nullptr;
    }
    PlaybackController::FlushDeleted();
}
} // namespace
