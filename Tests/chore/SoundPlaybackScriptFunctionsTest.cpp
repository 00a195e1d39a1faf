// The per-channel sound playback script functions, called from Lua on a controller that carries the
// channel id of a playing sound.

#include <string>

#include <gtest/gtest.h>

#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"
#include "scene/SceneTestSupport.h"
#include "script/host/ScriptManager.h"
#include "script/lua/LuaValueConversion.h"
#include "sound/SoundEventData.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"

#include "lua.hpp"

namespace
{
class SoundPlaybackScriptFunctionsTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        BootScripting(false, false);
        SoundSystem::Initialize();
        mpController = PlaybackController::New();
        mpController->mFlags.Set(PlaybackController::eController_Playing);
        lua_State* L = GetLuaState();
        ToLua(L, mpController.Get(), GetMetaClassDescription<PlaybackController>());
        lua_setglobal(L, "sound");
    }
    void TearDown() override
    {
        ShutdownScripting();
        SoundSystem::Shutdown();
        mpController = nullptr;
        PlaybackController::FlushDeleted();
        SceneHolderTest::TearDown();
    }
    static std::string RunSoundChunk(const std::string& chunk)
    {
        DCArray<String> results = ScriptManager::ExecuteForResults(chunk.c_str());
        return results.GetSize() > 0 ? std::string(results[0].c_str()) : std::string("<none>");
    }
    // The playback behind the id on the controller.
    ChannelPlayback* Playback(int32_t id)
    {
        auto& entries = SoundSystem::Get()->GetImplementation()->mPlaybacks;
        const auto entry = entries.find(id);
        return entry != entries.end() ? entry->second.mpPlayback.Get() : nullptr;
    }

    Ptr<PlaybackController> mpController;
};

TEST_F(SoundPlaybackScriptFunctionsTest, TheyActOnTheChannelTheControllerCarriesThreaded)
{
    SoundPlayRequest request;
    request.mpController = mpController.Get();
    const int32_t id = SoundSystem::PlayPrepared(SoundSystem::Get(), request);
    ASSERT_GE(id, 0);
    ASSERT_NE(Playback(id), nullptr);

    EXPECT_EQ(RunSoundChunk("SoundSetPitch(sound, 1.5) SoundRawSetTime(sound, 2.5) return 'set'"), "set");
    EXPECT_EQ(Playback(id)->mPitchBase, 1.5f);
    EXPECT_EQ(Playback(id)->mStartOffset, 2.5f);
    // The channel was never announced to the audio thread: its position is 0.
    EXPECT_EQ(RunSoundChunk("return tostring(SoundGetRawTime(sound))"), "0");
    EXPECT_EQ(RunSoundChunk("SoundRawAdjustTime(sound, 0.25) return 'adjusted'"), "adjusted");
    EXPECT_EQ(Playback(id)->mStartOffset, 0.25f);
    EXPECT_EQ(RunSoundChunk("SoundStopWithCoda(sound) return 'stopped'"), "stopped");
    EXPECT_EQ(Playback(id), nullptr);
}

TEST_F(SoundPlaybackScriptFunctionsTest, WithoutAChannelTheyDoNothing)
{
    EXPECT_EQ(RunSoundChunk("SoundSetPitch(nil, 2) SoundStopWithCoda(nil) SoundRawSetTime(sound, 1) "
                            "SoundRawAdjustTime({}, 1) return tostring(SoundGetRawTime(sound))"),
              "0");
    EXPECT_TRUE(SoundSystem::Get()->GetImplementation()->mPlaybacks.empty());
}
} // namespace
