#include "SceneTestSupport.h"

#include "fmod/FmodFailureInjection.h"
#include "scene/SceneAudioBuses.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"

namespace
{

using MainThreadBus = SoundSystemInternal::MainThread::Bus;

// A running sound system (its audio thread reports the five default buses) and a scene to hold
// agents.
class SceneAudioBusesThreaded : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        fmodstandin::ClearInjectedFailures();
        SoundSystem::Initialize();
        ASSERT_NE(SoundSystem::Get(), nullptr);
        mImpl = SoundSystem::Get()->GetImplementation();
        ASSERT_EQ(mImpl->mBuses.size(), 5u);
        mScene = mScenes.Make("audio_buses_test.scene");
    }
    void TearDown() override
    {
        SoundSystem::Shutdown();
        fmodstandin::ClearInjectedFailures();
        scenetest::SceneHolderTest::TearDown();
    }
    MainThreadBus& Bus(const char* name) { return mImpl->mBuses[Symbol(name)]; }
    static Symbol Key(const char* bus, const char* suffix)
    {
        return Symbol((std::string("Audio Bus: ") + bus + " " + suffix).c_str());
    }

    SoundSystem::Implementation* mImpl = nullptr;
    Scene* mScene = nullptr;
};

TEST_F(SceneAudioBusesThreaded, CreateBusesAppliesKeptValuesAndFollowsTheAgentsKeys)
{
    Agent* agent = scenetest::SceneHolder::AddAgent(mScene, "bus_owner");
    ASSERT_NE(agent, nullptr);
    PropertySet* runtime = agent->mhRuntimeProps.GetObject();
    PropertySet* props = agent->mhAgentProps.GetObject();
    ASSERT_NE(runtime, nullptr);
    ASSERT_NE(props, nullptr);
    runtime->SetKeyValue<float>(Key("sfx", "Volume"), 0.5f);
    Bus("music").SetVolume(0.75f);

    CreateBuses(SoundSystem::Get(), Ptr<Agent>(agent));
    EXPECT_EQ(Bus("sfx").mVolume, 0.5f); // the kept value reached the bus
    ASSERT_NE(runtime->GetKeyValue<float>(Key("music", "Volume")), nullptr);
    EXPECT_EQ(*runtime->GetKeyValue<float>(Key("music", "Volume")), 0.75f); // the bus's value became the key
    for (const char* bus : {"master", "music", "voice", "ambient", "sfx"})
    {
        EXPECT_NE(runtime->GetKeyValue<float>(Key(bus, "Reverb Wet Level")), nullptr) << bus;
        // No bus of the default tree has a filter, so no filter keys.
        EXPECT_FALSE(runtime->ExistKey(Key(bus, "Low Pass Cutoff"), true)) << bus;
    }

    // A change of the agent's own key drives the bus; a second call adds no second callback.
    CreateBuses(SoundSystem::Get(), Ptr<Agent>(agent));
    Bus("voice").mDirty = 0;
    props->SetKeyValue<float>(Key("voice", "Volume"), 0.25f);
    props->CallPendingKeyCallbacks(true);
    EXPECT_EQ(Bus("voice").mVolume, 0.25f);
    EXPECT_EQ(Bus("voice").mDirty, MainThreadBus::eDirty_Volume);
}

TEST_F(SceneAudioBusesThreaded, ApplySceneAudioBusesResetsTheVoiceVolumeAndEveryReverbLevel)
{
    ApplySceneAudioBuses(SoundSystem::Get()); // no "audio_buses" agent: nothing changes
    Bus("voice").SetVolume(0.3f);
    Bus("music").SetVolume(0.4f);
    Bus("music").SetReverbWetLevel(0.2f);
    ApplySceneAudioBuses(SoundSystem::Get());
    EXPECT_EQ(Bus("voice").mVolume, 0.3f);

    Agent* agent = scenetest::SceneHolder::AddAgent(mScene, "audio_buses");
    ASSERT_NE(agent, nullptr);
    PropertySet* runtime = agent->mhRuntimeProps.GetObject();
    runtime->SetKeyValue<float>(Key("voice", "Volume"), 0.3f);
    runtime->SetKeyValue<float>(Key("music", "Volume"), 0.4f);
    runtime->SetKeyValue<float>(Key("music", "Low Pass Cutoff"), 0.1f);
    ApplySceneAudioBuses(SoundSystem::Get());
    EXPECT_EQ(Bus("voice").mVolume, 1.0f);
    EXPECT_EQ(Bus("music").mVolume, 0.4f);
    EXPECT_EQ(Bus("music").mReverbWetLevel, 1.0f);
    EXPECT_EQ(*runtime->GetKeyValue<float>(Key("voice", "Volume")), 1.0f);
    EXPECT_EQ(*runtime->GetKeyValue<float>(Key("music", "Volume")), 0.4f);
    EXPECT_EQ(*runtime->GetKeyValue<float>(Key("music", "Reverb Wet Level")), 1.0f);
    EXPECT_EQ(*runtime->GetKeyValue<float>(Key("music", "Low Pass Cutoff")), 1.0f);
    EXPECT_FALSE(runtime->ExistKey(Key("sfx", "High Pass Cutoff"), true)); // absent keys stay absent
}

TEST_F(SceneAudioBusesThreaded, CreateBusesDoesNothingInEventModeOrDisabled)
{
    Agent* agent = scenetest::SceneHolder::AddAgent(mScene, "bus_owner_idle");
    ASSERT_NE(agent, nullptr);
    PropertySet* runtime = agent->mhRuntimeProps.GetObject();
    mImpl->mbEventMode = true;
    CreateBuses(SoundSystem::Get(), Ptr<Agent>(agent));
    EXPECT_FALSE(runtime->ExistKey(Key("sfx", "Volume"), true));
    mImpl->mbEventMode = false;
    mImpl->mbDisabled = true;
    CreateBuses(SoundSystem::Get(), Ptr<Agent>(agent));
    EXPECT_FALSE(runtime->ExistKey(Key("sfx", "Volume"), true));
    mImpl->mbDisabled = false;
    CreateBuses(nullptr, Ptr<Agent>(agent));
    EXPECT_FALSE(runtime->ExistKey(Key("sfx", "Volume"), true));
}

} // namespace
