#pragma once

// Shared by the sound module tests: agents of a scene whose class sets inherit the sound modules'
// sets (held in memory, filled from the module key rows), a folder location with a silent sound
// file, and the sound system running when a test asks for it.

#include <filesystem>
#include <fstream>
#include <memory>

#include "../SceneTestSupport.h"
#include "playback/PlaybackController.h"
#include "properties/ModulePropertyFiles.h"
#include "resources/Handle.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "scene/agent/AgentModules.h"
#include "scene/sound/SoundModuleKeyValues.h"
#include "sound/SoundData.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"
#include "support/ModulePropertySetsSupport.h"
#include "support/TestFolderLocation.h"
#include "support/WaveFileBytes.h"

namespace soundmodulestest
{
class SoundModulesTest : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        WriteSoundModuleKeyDefaults(*ModuleSet(ModuleId::Sound3d), SoundModuleKeys::kSound3dParams);
        WriteSoundModuleKeyDefaults(*ModuleSet(ModuleId::Sound3d), SoundModuleKeys::kSound3d);
        WriteSoundModuleKeyDefaults(*ModuleSet(ModuleId::SoundSnapshot), SoundModuleKeys::kSoundSnapshot);
        WriteSoundModuleKeyDefaults(*ModuleSet(ModuleId::SoundEventEmitter), SoundModuleKeys::kSoundEventEmitter);
        WriteSoundModuleKeyDefaults(*ModuleSet(ModuleId::VoiceSpeaker), SoundModuleKeys::kVoiceSpeaker);
        mFolder = std::make_unique<TempFolder>("sound_modules");
        for (const char* name : {"sm_hum.wav", "sm_drip.wav"})
            std::ofstream(mFolder->mPath / name, std::ios::binary) << WaveSilenceBytes(1000, 2000);
        mLocation = Ptr<TestFolderLocation>(new TestFolderLocation(mFolder->mPath, "<SoundModulesFolder>"));
        mScene = mScenes.Make("sound_modules.scene");
        mScene->mbActive = true;
    }
    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
        if (SoundSystem::IsInitialized())
            SoundSystem::Shutdown();
        PlaybackController::FlushDeleted();
        for (const char* name : {"sm_hum.wav", "sm_drip.wav"})
            if (HandleObjectInfo* record =
                    ObjCacheMgr::Get()->Find(ResourceAddress(Symbol(name))).GetHandleObjectInfo())
                record->Unload();
        ModulePropertySetsTest::TearDown();
        // Records found through the folder (the banks and their wave maps) hold the location: it
        // goes with the last of them.
        mLocation = Ptr<TestFolderLocation>();
        mFolder.reset();
    }

    // A new agent whose class set inherits the module, in the test's scene unless another is given;
    // its runtime set starts empty and its modules are set up through the installed steps.
    Agent* AddModuleAgent(const char* name, ModuleId module, Scene* scene = nullptr)
    {
        const std::string className = std::string("sound_modules_") + name + ".prop";
        Handle<PropertySet> classSet = scenetest::MakeClassSet(className.c_str());
        classSet.GetObject()->ClearParents(0);
        if (!AddModule(*classSet.GetObject(), module))
            return nullptr;
        Agent* agent = scenetest::SceneHolder::AddAgent(scene != nullptr ? scene : mScene, name, classSet);
        if (agent == nullptr)
            return nullptr;
        agent->GetRuntimeProps()->ClearKeys(true);
        SetupAllAgentModules(agent);
        return agent;
    }

    template <class T>
    static void SetKey(Agent* agent, const char* key, const T& value)
    {
        PropertySet* props = agent->GetAgentProps();
        props->SetKeyValue(Symbol(key), value);
        props->CallPendingKeyCallbacks(true);
    }

    template <class Module>
    static Module* ModuleOf(Agent* agent)
    {
        return agent->GetNode()->GetObjData<Module>(Symbol());
    }

    // Starts the sound system (its audio thread runs; the tests run the frame's module step
    // themselves).
    SoundSystem::Implementation& StartSound()
    {
        SoundSystem::Initialize();
        EXPECT_TRUE(SoundSystem::IsInitialized());
        return *SoundSystem::Get()->GetImplementation();
    }

    static Handle<SoundData> Sound(const char* name) { return Handle<SoundData>::HandleFromName(Symbol(name)); }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    std::unique_ptr<TempFolder> mFolder;
    Ptr<TestFolderLocation> mLocation;
};
} // namespace soundmodulestest
