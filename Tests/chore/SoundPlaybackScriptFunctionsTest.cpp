// The per-channel sound playback script functions, called from Lua on a controller that carries the
// channel id of a playing sound.

#include <string>

#include <gtest/gtest.h>

#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"
#include "resources/Handle.h"
#include "resources/HandleObjectInfo.h"
#include "scene/SceneTestSupport.h"
#include "script/host/ScriptManager.h"
#include "script/lua/LuaValueConversion.h"
#include "sound/SoundData.h"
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
// A sound data resource known to scripts as the global "tone".
class AudioScriptFunctionsTest : public SoundPlaybackScriptFunctionsTest
{
protected:
    void SetUp() override
    {
        SoundPlaybackScriptFunctionsTest::SetUp();
        mhTone = Handle<SoundData>::HandleFromName(Symbol("audio_script_tone.wav"));
        mhTone.GetHandleObjectInfo()->SetObject(&mTone);
        mTone.SetCachedLength(3.0f);
        lua_State* L = GetLuaState();
        ToLua(L, &mhTone, GetMetaClassDescription<Handle<SoundData>>());
        lua_setglobal(L, "tone");
    }
    void TearDown() override
    {
        SoundPlaybackScriptFunctionsTest::TearDown();
        HandleObjectInfo* record = mhTone.GetHandleObjectInfo();
        record->AddFlags(HandleObjectInfo::eFlag_ClearedRun);
        record->SetObject(nullptr);
    }
    // The controller of the only playback.
    PlaybackController* OnlyPlayedController()
    {
        auto& entries = SoundSystem::Get()->GetImplementation()->mPlaybacks;
        EXPECT_EQ(entries.size(), 1u);
        return entries.empty() ? nullptr : entries.begin()->second.mpPlayback->mpController.Get();
    }

    SoundData mTone;
    Handle<SoundData> mhTone;
};

TEST_F(AudioScriptFunctionsTest, AudioAndVoicePlayGiveTheSoundsControllerThreaded)
{
    struct Row
    {
        const char* chunk;
        float contribution;
        bool voice;
        bool fading;
    };
    const Row rows[] = {
        {"played = AudioPlay(tone) return tostring(played ~= nil)", 1.0f, false, false},
        {"played = AudioPlay(tone, 0.25, 0.5) return tostring(played ~= nil)", 0.0f, false, true},
        {"played = AudioPlay(tone, nil) return tostring(played ~= nil)", 0.0f, false, false},
        {"played = VoicePlay(tone, 0.75, true) return tostring(played ~= nil)", 0.75f, true, false},
        {"played = VoicePlay(tone, 1, false) return tostring(played ~= nil)", 1.0f, false, false},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(RunSoundChunk(row.chunk), "true") << row.chunk;
        PlaybackController* controller = OnlyPlayedController();
        ASSERT_NE(controller, nullptr) << row.chunk;
        EXPECT_EQ(controller->mLength, 3.0f);
        EXPECT_TRUE(controller->IsPlaying());
        EXPECT_EQ(controller->mContribution, row.contribution) << row.chunk;
        EXPECT_EQ(controller->mFlags.Test(PlaybackController::eController_Voice), row.voice) << row.chunk;
        EXPECT_EQ(controller->mFlags.Test(PlaybackController::eController_FadingIn), row.fading) << row.chunk;
        EXPECT_EQ(RunSoundChunk("SoundStopWithCoda(played) played = nil return 'stopped'"), "stopped");
        SoundSystem::Get()->GetImplementation()->mPlaybacks.clear();
    }
    EXPECT_EQ(RunSoundChunk("return tostring(AudioPlay(nil)) .. tostring(GetVoiceLength(tone))"), "nil0");
}
} // namespace
