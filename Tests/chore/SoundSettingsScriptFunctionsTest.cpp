// The sound system settings and event bank script functions, and the event GUID a property set
// keeps under a key.

#include <string>

#include <gtest/gtest.h>

#include "fmod/FmodFailureInjection.h"
#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "scene/SceneTestSupport.h"
#include "script/host/ScriptManager.h"
#include "script/lua/LuaValueConversion.h"
#include "sound/SoundEventName.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"

#include "lua.hpp"

namespace
{
class SoundSettingsScriptFunctionsTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        fmodstandin::ClearInjectedFailures();
        BootScripting(false, false);
        SoundSystem::Initialize();
        ASSERT_NE(SoundSystem::Get(), nullptr);
        mpImpl = SoundSystem::Get()->GetImplementation();
        Scene* scene = mScenes.Make("sound_settings_script.scene");
        mpOwner = scenetest::SceneHolder::AddAgent(scene, "SoundSettingsBusOwner");
        ASSERT_NE(mpOwner, nullptr);
        ToLua(GetLuaState(), mpOwner, GetMetaClassDescription<Agent>());
        lua_setglobal(GetLuaState(), "owner");
    }
    void TearDown() override
    {
        ScriptManager::ExecuteForResults("owner = nil props = nil collectgarbage()");
        ShutdownScripting();
        SoundSystem::Shutdown();
        SceneHolderTest::TearDown();
    }
    static std::string RunSettingsChunk(const std::string& chunk)
    {
        DCArray<String> results = ScriptManager::ExecuteForResults(chunk.c_str());
        return results.GetSize() > 0 ? std::string(results[0].c_str()) : std::string("<none>");
    }

    SoundSystem::Implementation* mpImpl = nullptr;
    Agent* mpOwner = nullptr;
};

TEST_F(SoundSettingsScriptFunctionsTest, SettingsReachTheSoundSystemThreaded)
{
    // The threshold function gives back its own arguments.
    EXPECT_EQ(RunSettingsChunk("local a, b = SoundSystemSetAudioThreadPauseThreshold(0.25, 'kept') "
                               "return tostring(a) .. ' ' .. tostring(b)"),
              "0.25 kept");
    EXPECT_EQ(mpImpl->mAudioThread.mPauseThreshold, 0.25);
    EXPECT_EQ(RunSettingsChunk("return select('#', SoundSystemActivateAdvancedFeatures(1, 2))"), "0");

    PropertySet* runtime = mpOwner->mhRuntimeProps.GetObject();
    ASSERT_NE(runtime, nullptr);
    const Symbol musicVolume("Audio Bus: music Volume");
    // The agent's runtime set is kept by the object cache under the agent's name: an earlier run in
    // this process may have left the key there.
    runtime->RemoveKey(musicVolume);
    EXPECT_EQ(RunSettingsChunk("return select('#', SoundSystemCreateBuses(nil))"), "0");
    EXPECT_EQ(RunSettingsChunk("SoundSystemCreateBuses('NoSuchBusOwner') return 'none'"), "none");
    EXPECT_FALSE(runtime->ExistKey(musicVolume, true));
    EXPECT_EQ(RunSettingsChunk("SoundSystemCreateBuses(owner) return 'made'"), "made");
    EXPECT_TRUE(runtime->ExistKey(musicVolume, true));
}

TEST_F(SoundSettingsScriptFunctionsTest, ScriptBanksAreAskedAndReleasedUnderTheOwnerScriptThreaded)
{
    const Symbol script("Script");
    EXPECT_EQ(RunSettingsChunk("SoundLoadEventBank('Extra.bank') SoundDebugDumpMessageQueueStatistics() "
                               "return 'asked'"),
              "asked");
    EXPECT_EQ(mpImpl->mBanksToLoad[script], std::set<Symbol>{Symbol("Extra.bank")});
    EXPECT_TRUE(mpImpl->mBanksToUnload[script].empty());
    EXPECT_EQ(RunSettingsChunk("SoundUnloadEventBank('Extra.bank') return 'released'"), "released");
    EXPECT_EQ(mpImpl->mBanksToUnload[script], std::set<Symbol>{Symbol("Extra.bank")});
}

TEST_F(SoundSettingsScriptFunctionsTest, TheGuidOfAnEventNameKeyIsGivenAsASymbolThreaded)
{
    Handle<PropertySet> props = scenetest::MakeClassSet("sound_settings_guid.prop");
    PropertySet* set = props.GetObject();
    ASSERT_NE(set, nullptr);
    auto* theme =
        static_cast<SoundEventNameBase*>(set->CreateKey(Symbol("Theme"), GetMetaClassDescription<SoundEventName<0>>()));
    ASSERT_NE(theme, nullptr);
    theme->mEventGuid = Symbol("{theme guid}");
    ASSERT_NE(set->CreateKey(Symbol("Unnamed"), GetMetaClassDescription<SoundEventName<1>>()), nullptr);
    set->SetKeyValue<float>(Symbol("Loudness"), 2.0f);
    ToLua(GetLuaState(), &props, GetMetaClassDescription<Handle<PropertySet>>());
    lua_setglobal(GetLuaState(), "props");

    const struct
    {
        const char* chunk;
        const char* result;
    } rows[] = {
        {"return tostring(SoundGetGuidFromProperty(props, 'Theme') == StringToSymbol('{theme guid}'))", "true"},
        {"return tostring(SoundGetGuidFromProperty(props, 'Unnamed'))", "nil"},
        {"return tostring(SoundGetGuidFromProperty(props, 'Loudness'))", "nil"},
        {"return tostring(SoundGetGuidFromProperty(props, 'Missing'))", "nil"},
        {"return tostring(SoundGetGuidFromProperty(nil, 'Theme'))", "nil"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(RunSettingsChunk(row.chunk), row.result) << row.chunk;
}
} // namespace
