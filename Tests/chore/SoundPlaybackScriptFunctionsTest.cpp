// The per-channel sound playback script functions, called from Lua on a controller that carries the
// channel id of a playing sound.

#include <string>

#include <gtest/gtest.h>

#include "core/thread/FrameTimer.h"
#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"
#include "resources/Handle.h"
#include "resources/HandleObjectInfo.h"
#include "scene/SceneTestSupport.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptThread.h"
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

// SoundPlay and its forms, with an open scene as the bottom scene and a second scene an agent stands in.
class SoundPlayScriptFunctionsTest : public AudioScriptFunctionsTest
{
protected:
    void SetUp() override
    {
        AudioScriptFunctionsTest::SetUp();
        mpStage = mScenes.Make("sound_play_stage.scene");
        mpStage->InsertIntoOpenScenes();
        mpSide = mScenes.Make("sound_play_side.scene");
        Agent* speaker = scenetest::SceneHolder::AddAgent(mpSide, "SoundPlaySpeaker");
        ASSERT_NE(speaker, nullptr);
        ToLua(GetLuaState(), speaker, GetMetaClassDescription<Agent>());
        lua_setglobal(GetLuaState(), "speaker");
    }
    void TearDown() override
    {
        ExecuteSoundChunkQuietly("speaker = nil played = nil collectgarbage()");
        mpStage->RemoveFromOpenScenes();
        AudioScriptFunctionsTest::TearDown();
    }
    static void ExecuteSoundChunkQuietly(const char* chunk) { ScriptManager::ExecuteForResults(chunk); }

    Scene* mpStage = nullptr;
    Scene* mpSide = nullptr;
};

TEST_F(SoundPlayScriptFunctionsTest, SoundPlayReadsNumbersSceneStreamFlagAndBusThreaded)
{
    struct Row
    {
        const char* call;
        float contribution;
        bool fading;
        bool side;
        bool stream;
        const char* bus;
    };
    const Row rows[] = {
        {"SoundPlay(tone)", 1.0f, false, false, false, ""},
        {"SoundPlay(tone, nil, 'soon')", 1.0f, false, false, false, ""},
        {"SoundPlay(tone, 0.25, 0.5)", 0.0f, true, false, false, ""}, // fading in from silence
        {"SoundPlay(tone, 1, 0, speaker, true, 'Music')", 1.0f, false, true, true, "music"},
        {"SoundPlay(tone, 1, 0, nil)", 1.0f, false, false, false, ""},
        {"SoundPlayNoReturn(tone, 0.5, 0, nil, true)", 0.5f, false, false, true, ""},
    };
    for (const Row& row : rows)
    {
        const std::string chunk = std::string("local n = select('#', ") + row.call + ") return n";
        const bool returns = std::string(row.call).rfind("SoundPlay(", 0) == 0;
        EXPECT_EQ(RunSoundChunk(chunk), returns ? "1" : "0") << row.call;
        PlaybackController* controller = OnlyPlayedController();
        ASSERT_NE(controller, nullptr) << row.call;
        EXPECT_TRUE(controller->IsPlaying());
        EXPECT_EQ(controller->mContribution, row.contribution) << row.call;
        EXPECT_EQ(controller->mFlags.Test(PlaybackController::eController_FadingIn), row.fading) << row.call;
        EXPECT_EQ(controller->GetScene(), row.side ? mpSide : mpStage) << row.call;
        EXPECT_EQ(mTone.GetPlaybackFlag(), row.stream) << row.call;
        const int32_t id = SoundSystem::GetChannelID(controller);
        ASSERT_NE(Playback(id), nullptr) << row.call;
        EXPECT_EQ(Playback(id)->mBus, Symbol(row.bus)) << row.call;
        SoundSystem::Get()->GetImplementation()->mPlaybacks.clear();
    }
}

TEST_F(SoundPlayScriptFunctionsTest, WithoutASoundNothingPlaysAndNothingWaitsThreaded)
{
    for (const char* call : {"SoundPlay(nil)", "SoundPlay('sound_play_missing.wav')", "SoundPlay(42, 1)",
                             "SoundPlayNoReturn({})", "SoundPlayAndWait(nil)", "SoundPlayAndWait('nothing.wav', 1)"})
    {
        const bool returns = std::string(call).rfind("SoundPlay(", 0) == 0;
        EXPECT_EQ(RunSoundChunk(std::string("local n = select('#', ") + call + ") return n .. ' ' .. tostring((" +
                                call + "))"),
                  returns ? "1 nil" : "0 nil")
            << call;
    }
    EXPECT_TRUE(SoundSystem::Get()->GetImplementation()->mPlaybacks.empty());
}

TEST_F(SoundPlayScriptFunctionsTest, SoundPlayAndWaitResumesWhenTheSoundsControllerEndsThreaded)
{
    lua_State* L = GetLuaState();
    // The chunk runs as a script thread: it waits, so nothing after the call runs yet.
    ASSERT_EQ(RunSoundChunk("done = false SoundPlayAndWait(tone, 1, 0, nil, false, 'sfx') done = true return 'on'"),
              "<none>");
    PlaybackController* controller = OnlyPlayedController();
    ASSERT_NE(controller, nullptr);
    EXPECT_GE(SoundSystem::GetChannelID(controller), 0);
    EXPECT_EQ(controller->GetScene(), mpStage);
    constexpr float kStep = 0.25f;
    int frames = 0;
    while (RunSoundChunk("return tostring(done)") == "false" && frames < 40)
    {
        PlaybackController::UpdateAll(kStep, kStep);
        FrameTimer::Advance(kStep);
        UpdateScriptThreads(L);
        ++frames;
    }
    EXPECT_EQ(RunSoundChunk("return tostring(done)"), "true");
    // Not before the sound's three seconds have passed, and within a second after.
    EXPECT_GE(frames * kStep, 3.0f);
    EXPECT_LE(frames, 16);
}
} // namespace
