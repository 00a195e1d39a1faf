// The script functions that play sound events by GUID or display name, against a Studio project
// whose master bank holds the event "/Music/Theme" (2.5 s).

#include <string>

#include <gtest/gtest.h>

#include "core/thread/FrameTimer.h"
#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"
#include "scene/SceneTestSupport.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptThread.h"
#include "sound/AudioThreadTestSupport.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"

#include "lua.hpp"

namespace
{
class SoundEventScriptFunctionsTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        fmodstandin::ClearInjectedFailures();
        mpProject = std::make_unique<StudioTestProject>(std::vector<std::string>{"bus:/"});
        BootScripting(false, false);
        SoundSystem::Initialize();
        ASSERT_TRUE(SoundSystem::IsEventMode());
        mpStage = mScenes.Make("sound_event_stage.scene");
        mpStage->InsertIntoOpenScenes();
        mThemeGuid = SoundSystemInternal::AudioThread::FormatGuidText(StudioTestProject::Guid(1));
    }
    void TearDown() override
    {
        ShutdownScripting();
        SoundSystem::Shutdown();
        PlaybackController::FlushDeleted();
        mpStage->RemoveFromOpenScenes();
        SceneHolderTest::TearDown();
        mpProject.reset();
    }
    static std::string RunEventChunk(const std::string& chunk)
    {
        DCArray<String> results = ScriptManager::ExecuteForResults(chunk.c_str());
        return results.GetSize() > 0 ? std::string(results[0].c_str()) : std::string("<none>");
    }
    // The controller of the only playback, null without exactly one.
    static PlaybackController* OnlyEventController()
    {
        auto& entries = SoundSystem::Get()->GetImplementation()->mPlaybacks;
        return entries.size() == 1 ? entries.begin()->second.mpPlayback->mpController.Get() : nullptr;
    }

    std::unique_ptr<StudioTestProject> mpProject;
    Scene* mpStage = nullptr;
    String mThemeGuid;
};

TEST_F(SoundEventScriptFunctionsTest, TheEventPlaysOnAControllerCarryingItsChannelThreaded)
{
    struct Row
    {
        std::string call;
        float contribution;
    };
    const Row rows[] = {
        {"SoundPlayEventByName('/Music/Theme')", 1.0f},
        {"SoundPlayEventByName('/Music/Theme', 0.5, 'later')", 0.5f},
        {"SoundPlayEventByGuid('" + std::string(mThemeGuid.c_str()) + "')", 1.0f},
        {"SoundPlayEventByGuid('" + std::string(mThemeGuid.c_str()) + "', 'loud', nil, nil)", 1.0f},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(RunEventChunk("played = " + row.call + " return type(played)"), "table") << row.call;
        PlaybackController* controller = OnlyEventController();
        ASSERT_NE(controller, nullptr) << row.call;
        const int32_t id = SoundSystem::GetChannelID(controller);
        EXPECT_GE(id, 0) << row.call;
        EXPECT_TRUE(SoundSystem::IsChannelAlive(SoundSystem::Get(), id)) << row.call;
        EXPECT_TRUE(controller->IsPlaying()) << row.call;
        EXPECT_FLOAT_EQ(controller->mLength, 2.5f) << row.call;
        EXPECT_EQ(controller->mContribution, row.contribution) << row.call;
        EXPECT_EQ(controller->GetScene(), mpStage) << row.call;
        EXPECT_EQ(RunEventChunk("SoundStopWithCoda(played) played = nil return 'stopped'"), "stopped");
        SoundSystem::Get()->GetImplementation()->mPlaybacks.clear();
    }
}

TEST_F(SoundEventScriptFunctionsTest, AnUnknownDisplayNamePlaysNothingThreaded)
{
    for (const char* call :
         {"SoundPlayEventByName('/Music/Missing')", "SoundPlayEventByName(nil, 1)", "SoundPlayEventByName({})"})
    {
        EXPECT_EQ(
            RunEventChunk(std::string("local n = select('#', ") + call + ") return n .. ' ' .. tostring(" + call + ")"),
            "1 nil")
            << call;
    }
    EXPECT_TRUE(SoundSystem::Get()->GetImplementation()->mPlaybacks.empty());
}

TEST_F(SoundEventScriptFunctionsTest, TheWaitingFormsResumeWhenTheEventsControllerEndsThreaded)
{
    lua_State* L = GetLuaState();
    for (const std::string& call : {std::string("SoundPlayEventByNameAndWait('/Music/Theme')"),
                                    "SoundPlayEventByGuidAndWait('" + std::string(mThemeGuid.c_str()) + "', 1, 0)"})
    {
        ASSERT_EQ(RunEventChunk("done = false " + call + " done = true return 'on'"), "<none>") << call;
        PlaybackController* controller = OnlyEventController();
        ASSERT_NE(controller, nullptr) << call;
        EXPECT_GE(SoundSystem::GetChannelID(controller), 0) << call;
        constexpr float kStep = 0.25f;
        int frames = 0;
        while (RunEventChunk("return tostring(done)") == "false" && frames < 40)
        {
            PlaybackController::UpdateAll(kStep, kStep);
            FrameTimer::Advance(kStep);
            UpdateScriptThreads(L);
            ++frames;
        }
        EXPECT_EQ(RunEventChunk("return tostring(done)"), "true") << call;
        // Not before the event's 2.5 seconds have passed, and within a second after.
        EXPECT_GE(frames * kStep, 2.5f) << call;
        EXPECT_LE(frames, 14) << call;
        SoundSystem::Get()->GetImplementation()->mPlaybacks.clear();
    }
}
// The waiting form plays whatever GUID the name gives, the empty one too: the script goes on once the
// controller the sound system gave for it ends.
TEST_F(SoundEventScriptFunctionsTest, WaitingOnAnUnknownDisplayNameEndsThreaded)
{
    lua_State* L = GetLuaState();
    RunEventChunk("done = false SoundPlayEventByNameAndWait('/Music/Missing') done = true");
    int frames = 0;
    while (RunEventChunk("return tostring(done)") == "false" && frames < 10)
    {
        PlaybackController::UpdateAll(0.1f, 0.1f);
        FrameTimer::Advance(0.1f);
        UpdateScriptThreads(L);
        ++frames;
    }
    EXPECT_EQ(RunEventChunk("return tostring(done)"), "true");
    EXPECT_LE(frames, 2);
}
} // namespace
