// The scene-level sound interface modules (listener, reverb, sound effects, event preload): the
// scene names their set-ups write and their destruction empties, their key copies (defaults, wrong
// types), the key predicates, the scene's listener, player origin and reverb snapshot choices that
// read them, the event-preload flag, and the module files with the common preload file.

#include <filesystem>
#include <string>
#include <vector>

#include "../camera/CameraTestSupport.h"
#include "SoundModulesTestSupport.h"
#include "meta/ContainerInstantiations.h"
#include "properties/PropertyFileIO.h"
#include "scene/sound/SoundEventPreloadInterface.h"
#include "scene/sound/SoundListenerInterface.h"
#include "scene/sound/SoundReverbInterface.h"
#include "scene/sound/SoundSfxInterface.h"
#include "sound/SoundEventName.h"
#include "sound/SoundSceneHooks.h"

namespace
{
using soundmodulestest::SoundModulesTest;

SoundEventName<1> InterfaceSnapshotName(const char* guid, const char* displayName = "")
{
    SoundEventName<1> name;
    name.mEventGuid = Symbol(guid);
    name.mEventDisplayName = Symbol(displayName);
    return name;
}

DCArray<String> PreloadFolders(std::initializer_list<const char*> names)
{
    DCArray<String> folders;
    for (const char* name : names)
        folders.Push(String(name));
    return folders;
}

std::vector<std::string> PreloadFolderTexts(const DCArray<String>& folders)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < folders.GetSize(); ++i)
        out.emplace_back(folders[i].c_str());
    return out;
}

class SoundInterfaceModulesTest : public SoundModulesTest
{
protected:
    void SetUp() override
    {
        SoundModulesTest::SetUp();
        WriteSoundModuleKeyDefaults(*ModuleSet(ModuleId::SoundReverbInterface), SoundModuleKeys::kSoundReverbInterface);
        WriteSoundModuleKeyDefaults(*ModuleSet(ModuleId::SoundListenerInterface),
                                    SoundModuleKeys::kSoundListenerInterface);
        WriteSoundModuleKeyDefaults(*ModuleSet(ModuleId::SoundEventPreloadInterface),
                                    SoundModuleKeys::kSoundEventPreloadInterface);
        ASSERT_NE(ModuleSet(ModuleId::SoundSfxInterface), nullptr);
    }

    // An active camera of the scene, whose keys the camera module binds.
    Camera* AddActiveCamera(const char* name)
    {
        mScene->FindOrCreateCameraLayer(mScene->GetName(), 0);
        Handle<PropertySet> module = scenetest::MakeClassSet("sound_interface_camera_module.prop");
        WriteCameraModuleDefaults(*module.GetObject());
        Camera* camera = scenetest::AddBoundCamera(mScene, name, module);
        if (camera != nullptr)
            mScene->ActivateCamera(camera);
        return camera;
    }
};

TEST_F(SoundInterfaceModulesTest, EachSetUpNamesItsAgentInTheSceneAndItsDestructionEmptiesTheName)
{
    struct Case
    {
        const char* agent;
        ModuleId module;
        Symbol Scene::*name;
    };
    const Case cases[] = {
        {"SiListener", ModuleId::SoundListenerInterface, &Scene::mListenerAgentName},
        {"SiReverb", ModuleId::SoundReverbInterface, &Scene::mReverbAgentName},
        {"SiSfx", ModuleId::SoundSfxInterface, &Scene::mSfxAgentName},
        {"SiPreload", ModuleId::SoundEventPreloadInterface, &Scene::mEventPreloadAgentName},
    };
    Agent* plain = scenetest::SceneHolder::AddAgent(mScene, "SiPlain");
    ASSERT_NE(plain, nullptr);
    SetupAllAgentModules(plain);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.agent);
        EXPECT_TRUE((mScene->*c.name).IsEmpty()); // a plain agent names nothing
        Agent* agent = AddModuleAgent(c.agent, c.module);
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(mScene->*c.name, Symbol(c.agent));
        // A second agent takes the name; the first one's going empties it all the same.
        const std::string laterName = std::string(c.agent) + "Later";
        Agent* later = AddModuleAgent(laterName.c_str(), c.module);
        ASSERT_NE(later, nullptr);
        EXPECT_EQ(mScene->*c.name, Symbol(laterName.c_str()));
        mScene->DestroyAgent(agent);
        mScene->ProcessPendingAgentDeletes();
        EXPECT_TRUE((mScene->*c.name).IsEmpty());
    }
    EXPECT_EQ(ModuleOf<SoundListenerInterface>(plain), nullptr);
    EXPECT_EQ(ModuleOf<SoundReverbInterface>(plain), nullptr);
    EXPECT_EQ(ModuleOf<SoundSfxInterface>(plain), nullptr);
    EXPECT_EQ(ModuleOf<SoundEventPreloadInterface>(plain), nullptr);
    EXPECT_NE(ModuleOf<SoundSfxInterface>(Agent::FindAgent(Symbol("SiSfxLater"))), nullptr);
}

TEST_F(SoundInterfaceModulesTest, TheModulesCopyTheirKeysAndAValueOfAnotherTypeReadsAsTheDefault)
{
    Agent* reverbAgent = AddModuleAgent("SiCopyReverb", ModuleId::SoundReverbInterface);
    Agent* listenerAgent = AddModuleAgent("SiCopyListener", ModuleId::SoundListenerInterface);
    ASSERT_TRUE(reverbAgent && listenerAgent);
    SoundReverbInterface* reverb = ModuleOf<SoundReverbInterface>(reverbAgent);
    SoundListenerInterface* listener = ModuleOf<SoundListenerInterface>(listenerAgent);
    ASSERT_TRUE(reverb && listener);
    EXPECT_EQ(reverb->mpAgent, reverbAgent);
    EXPECT_TRUE(reverb->mSnapshot.IsEmpty());
    EXPECT_EQ(reverb->mIntensity, 1.0f);
    EXPECT_TRUE(listener->mListenerAgentName.empty());
    EXPECT_TRUE(listener->mPlayerOriginName.empty());
    EXPECT_EQ(listener->mMaxMoveDistance, 0.0f);

    SetKey(reverbAgent, "Sound Reverb - Snapshot", InterfaceSnapshotName("{cave}", "snapshot:/Cave"));
    SetKey(reverbAgent, "Sound Reverb - Intensity", 0.5f);
    SetKey(listenerAgent, "Sound Listener - Listener Agent", String("Ears"));
    SetKey(listenerAgent, "Sound Listener - Player Origin", String("Hero"));
    SetKey(listenerAgent, "Sound Listener - Max Move Distance Before Lerp", 3.0f);
    EXPECT_EQ(reverb->mSnapshot.mEventGuid, Symbol("{cave}"));
    EXPECT_EQ(reverb->mSnapshot.mEventDisplayName, Symbol("snapshot:/Cave"));
    EXPECT_EQ(reverb->mIntensity, 0.5f);
    EXPECT_EQ(std::string(listener->mListenerAgentName.c_str()), "Ears");
    EXPECT_EQ(std::string(listener->mPlayerOriginName.c_str()), "Hero");
    EXPECT_EQ(listener->mMaxMoveDistance, 3.0f);

    // Wrong types: each key falls back to its default.
    SetKey(reverbAgent, "Sound Reverb - Snapshot", SoundEventName<0>());
    SetKey(reverbAgent, "Sound Reverb - Intensity", String("loud"));
    SetKey(listenerAgent, "Sound Listener - Listener Agent", Symbol("Ears"));
    SetKey(listenerAgent, "Sound Listener - Player Origin", 4.0f);
    SetKey(listenerAgent, "Sound Listener - Max Move Distance Before Lerp", true);
    EXPECT_TRUE(reverb->mSnapshot.IsEmpty());
    EXPECT_EQ(reverb->mIntensity, 1.0f);
    EXPECT_TRUE(listener->mListenerAgentName.empty());
    EXPECT_TRUE(listener->mPlayerOriginName.empty());
    EXPECT_EQ(listener->mMaxMoveDistance, 0.0f);
}

TEST_F(SoundInterfaceModulesTest, TheKeyPredicatesAnswerForTheirOwnKeysOnly)
{
    struct Case
    {
        const char* key;
        bool reverb;
        bool listener;
        bool preload;
    };
    const Case cases[] = {
        {"Sound Reverb - Snapshot", true, false, false},
        {"Sound Reverb - Intensity", true, false, false},
        {"Sound Listener - Listener Agent", false, true, false},
        {"Sound Listener - Player Origin", false, true, false},
        {"Sound Listener - Max Move Distance Before Lerp", false, true, false},
        {"Sound Event Preload - Common Folders", false, false, true},
        {"Sound Event Preload - Scene Folders", false, false, true},
        {"Sound Music - Volume", false, false, false},
        {"", false, false, false},
    };
    // The music system's parameter filter takes the tests as plain functions of a key.
    bool (*const reverbTest)(Symbol) = &SoundReverbInterface::IsInterfaceKey;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(reverbTest(Symbol(c.key)), c.reverb);
        EXPECT_EQ(SoundListenerInterface::IsInterfaceKey(Symbol(c.key)), c.listener);
        EXPECT_EQ(SoundEventPreloadInterface::IsInterfaceKey(Symbol(c.key)), c.preload);
    }
}

TEST_F(SoundInterfaceModulesTest, TheSceneListensFromTheNamedAgentUnlessTheCameraOrTheSceneKeySaysOtherwise)
{
    Camera* camera = AddActiveCamera("SiCamera");
    ASSERT_NE(camera, nullptr);
    Agent* ears = scenetest::SceneHolder::AddAgent(mScene, "SiEars");
    Agent* sceneEars = scenetest::SceneHolder::AddAgent(mScene, "SiSceneEars");
    Agent* cameraEars = scenetest::SceneHolder::AddAgent(mScene, "SiCameraEars");
    Agent* interface = AddModuleAgent("SiListenerInterface", ModuleId::SoundListenerInterface);
    ASSERT_TRUE(ears && sceneEars && cameraEars && interface);

    // Nothing named: the camera's agent.
    EXPECT_EQ(mScene->GetAudioListenerAgent(), camera->GetAgent());
    // A name of no agent is skipped.
    SetKey(interface, "Sound Listener - Listener Agent", String("SiNobody"));
    EXPECT_EQ(mScene->GetAudioListenerAgent(), camera->GetAgent());
    SetKey(interface, "Sound Listener - Listener Agent", String("SiEars"));
    EXPECT_EQ(mScene->GetAudioListenerAgent(), ears);
    // The scene's key, then the camera's override, come first.
    mScene->mpAudioListenerAgent = sceneEars;
    EXPECT_EQ(mScene->GetAudioListenerAgent(), sceneEars);
    SetKey(camera->GetAgent(), "Audio Listener Override", String("SiCameraEars"));
    EXPECT_EQ(mScene->GetAudioListenerAgent(), cameraEars);
    SetKey(camera->GetAgent(), "Audio Listener Override", String());
    mScene->mpAudioListenerAgent = nullptr;
    EXPECT_EQ(mScene->GetAudioListenerAgent(), ears);
    // The interface agent gone: the camera's agent again.
    mScene->DestroyAgent(interface);
    mScene->ProcessPendingAgentDeletes();
    EXPECT_EQ(mScene->GetAudioListenerAgent(), camera->GetAgent());
}

TEST_F(SoundInterfaceModulesTest, ThePlayerOriginIsTheNamedAgentAfterTheCameraAndTheSceneKey)
{
    Camera* camera = AddActiveCamera("SiOriginCamera");
    ASSERT_NE(camera, nullptr);
    Agent* hero = scenetest::SceneHolder::AddAgentAt(mScene, "SiHero", Vector3(1.0f, 2.0f, 3.0f));
    Agent* sceneHero = scenetest::SceneHolder::AddAgent(mScene, "SiSceneHero");
    Agent* interface = AddModuleAgent("SiOriginInterface", ModuleId::SoundListenerInterface);
    ASSERT_TRUE(hero && sceneHero && interface);
    const auto origin = GetSoundSceneHooks().scene.getPlayerOrigin;
    ASSERT_NE(origin, nullptr);
    Vector3 position;

    // No player origin anywhere: the listener step is told there is none.
    EXPECT_EQ(mScene->GetAudioPlayerOriginAgent(), nullptr);
    EXPECT_EQ(origin(mScene, position), nullptr);
    SetKey(interface, "Sound Listener - Player Origin", String("SiNobody"));
    EXPECT_EQ(mScene->GetAudioPlayerOriginAgent(), nullptr);
    SetKey(interface, "Sound Listener - Player Origin", String("SiHero"));
    EXPECT_EQ(mScene->GetAudioPlayerOriginAgent(), hero);
    EXPECT_EQ(origin(mScene, position), hero);
    EXPECT_EQ(position.y, 2.0f);
    mScene->mpAudioPlayerOriginAgent = sceneHero;
    EXPECT_EQ(mScene->GetAudioPlayerOriginAgent(), sceneHero);
    SetKey(camera->GetAgent(), "Audio Player Origin Override", String("SiHero"));
    mScene->mpAudioPlayerOriginAgent = nullptr;
    SetKey(interface, "Sound Listener - Player Origin", String());
    EXPECT_EQ(mScene->GetAudioPlayerOriginAgent(), hero);
}

TEST_F(SoundInterfaceModulesTest, TheGlideDistanceIsTheListenerInterfaceAgentsKey)
{
    const auto glide = GetSoundSceneHooks().scene.getListenerGlideDistance;
    ASSERT_NE(glide, nullptr);
    EXPECT_EQ(glide(mScene), 0.0f); // no interface agent
    EXPECT_EQ(glide(nullptr), 0.0f);
    Agent* interface = AddModuleAgent("SiGlide", ModuleId::SoundListenerInterface);
    ASSERT_NE(interface, nullptr);
    EXPECT_EQ(glide(mScene), 0.0f); // the module's default
    SetKey(interface, "Sound Listener - Max Move Distance Before Lerp", 2.5f);
    EXPECT_EQ(glide(mScene), 2.5f);
    SetKey(interface, "Sound Listener - Max Move Distance Before Lerp", String("far"));
    EXPECT_EQ(glide(mScene), 0.0f);
}

TEST_F(SoundInterfaceModulesTest, TheReverbSnapshotFollowsTheModuleUnlessTheCameraNamesOne)
{
    EXPECT_TRUE(mScene->GetReverbSnapshot().IsEmpty());
    Agent* reverb = AddModuleAgent("SiSnapshotReverb", ModuleId::SoundReverbInterface);
    ASSERT_NE(reverb, nullptr);
    EXPECT_TRUE(mScene->GetReverbSnapshot().IsEmpty());
    // A change shows at the next question, with no message from the module.
    SetKey(reverb, "Sound Reverb - Snapshot", InterfaceSnapshotName("{hall}", "snapshot:/Hall"));
    EXPECT_EQ(mScene->GetReverbSnapshot().mEventGuid, Symbol("{hall}"));
    EXPECT_EQ(mScene->GetReverbSnapshot().mEventDisplayName, Symbol("snapshot:/Hall"));

    Camera* camera = AddActiveCamera("SiSnapshotCamera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(mScene->GetReverbSnapshot().mEventGuid, Symbol("{hall}")); // the camera names none
    SetKey(camera->GetAgent(), "Audio Reverb Event Snapshot Override", InterfaceSnapshotName("{cave}"));
    EXPECT_EQ(mScene->GetReverbSnapshot().mEventGuid, Symbol("{cave}"));
    SetKey(camera->GetAgent(), "Audio Reverb Event Snapshot Override", InterfaceSnapshotName("", "snapshot:/NoId"));
    EXPECT_EQ(mScene->GetReverbSnapshot().mEventGuid, Symbol("{hall}"));

    // The reverb agent deleted: no snapshot unless the camera names one.
    mScene->DestroyAgent(reverb);
    mScene->ProcessPendingAgentDeletes();
    EXPECT_TRUE(mScene->GetReverbSnapshot().IsEmpty());
    SetKey(camera->GetAgent(), "Audio Reverb Event Snapshot Override", InterfaceSnapshotName("{cave}"));
    EXPECT_EQ(mScene->GetReverbSnapshot().mEventGuid, Symbol("{cave}"));
}

TEST_F(SoundInterfaceModulesTest, EitherFolderListAndTheModulesGoingRaiseTheEventPreloadFlagThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    Agent* agent = AddModuleAgent("SiPreloadFolders", ModuleId::SoundEventPreloadInterface);
    ASSERT_NE(agent, nullptr);
    SoundEventPreloadInterface* preload = ModuleOf<SoundEventPreloadInterface>(agent);
    ASSERT_NE(preload, nullptr);
    EXPECT_TRUE(preload->mCommonFolders.GetSize() == 0 && preload->mSceneFolders.GetSize() == 0);

    for (const char* key : {"Sound Event Preload - Common Folders", "Sound Event Preload - Scene Folders"})
    {
        SCOPED_TRACE(key);
        impl.mbEventPreloadFoldersChanged = false;
        SetKey(agent, key, PreloadFolders({"event:/Music", "event:/Rain"}));
        EXPECT_TRUE(impl.mbEventPreloadFoldersChanged);
    }
    EXPECT_EQ(PreloadFolderTexts(preload->mCommonFolders), (std::vector<std::string>{"event:/Music", "event:/Rain"}));
    EXPECT_EQ(PreloadFolderTexts(preload->mSceneFolders), (std::vector<std::string>{"event:/Music", "event:/Rain"}));
    // A value of another type reads as an empty list.
    SetKey(agent, "Sound Event Preload - Scene Folders", String("event:/Music"));
    EXPECT_TRUE(preload->mSceneFolders.GetSize() == 0);

    // The flag has no reader: a frame leaves it raised.
    impl.mbEventPreloadFoldersChanged = true;
    SoundSystem::Update(SoundSystem::Get(), 1.0f / 30.0f);
    EXPECT_TRUE(impl.mbEventPreloadFoldersChanged);

    impl.mbEventPreloadFoldersChanged = false;
    mScene->DestroyAgent(agent);
    mScene->ProcessPendingAgentDeletes();
    EXPECT_TRUE(impl.mbEventPreloadFoldersChanged);
    EXPECT_TRUE(mScene->mEventPreloadAgentName.IsEmpty());
}

TEST_F(SoundInterfaceModulesTest, TheCommonPreloadFileIsCreatedOnceWithTheModuleSetAsItsParent)
{
    TempFolder temp("sound_interface_files");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<sound interface files test>/"));
    const Ptr<ResourceConcreteLocation> location(folder.Get());
    const auto common = temp.mPath / "common_sound_event_preload.prop";
    ASSERT_TRUE(SoundEventPreloadInterface::CreateModuleProperties(location));
    ASSERT_TRUE(std::filesystem::exists(common));
    PropertySet read;
    ASSERT_TRUE(ReadPrefsFile(location, String("common_sound_event_preload.prop"), read));
    EXPECT_EQ(read.GetNumKeys(false), 0);
    ASSERT_EQ(read.GetParentList().size(), 1u);
    EXPECT_EQ(read.GetParentList().begin()->mhParent.GetObjectName(),
              Symbol("module_sound_event_preload_interface.prop"));

    // The second start leaves it alone, whatever it holds now.
    PropertySet edited;
    edited.SetKeyValue(Symbol("Sound Event Preload - Common Folders"), PreloadFolders({"event:/Ui"}));
    ASSERT_TRUE(WritePrefsFile(location, String("common_sound_event_preload.prop"), edited));
    const int creates = folder->mCreates;
    const auto written = std::filesystem::last_write_time(common);
    ASSERT_TRUE(SoundEventPreloadInterface::CreateModuleProperties(location));
    EXPECT_EQ(folder->mCreates, creates);
    EXPECT_EQ(std::filesystem::last_write_time(common), written);
    PropertySet kept;
    ASSERT_TRUE(ReadPrefsFile(location, String("common_sound_event_preload.prop"), kept));
    ASSERT_NE(kept.GetKeyValue<DCArray<String>>(Symbol("Sound Event Preload - Common Folders")), nullptr);

    // One that does not load is the project's to mend: it is not replaced either.
    std::filesystem::resize_file(common, 3);
    ASSERT_TRUE(SoundEventPreloadInterface::CreateModuleProperties(location));
    EXPECT_EQ(std::filesystem::file_size(common), 3u);
}
} // namespace
