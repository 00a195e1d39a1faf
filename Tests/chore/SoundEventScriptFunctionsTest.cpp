// The script functions that play sound events by GUID or display name, against a Studio project
// whose master bank holds the event "/Music/Theme" (2.5 s), and the one that lets a scene's music
// drift on.

#include <string>

#include <gtest/gtest.h>

#include "address/ResourceAddress.h"
#include "core/thread/FrameTimer.h"
#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "scene/SceneTestSupport.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptThread.h"
#include "sound/AudioThreadTestSupport.h"
#include "sound/SoundSynchronize.h"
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
        // The scripts' objects of a cached scene hold its record until scripting is gone.
        if (mpCachedStage != nullptr)
        {
            mpCachedStage->RemoveFromOpenScenes();
            ObjCacheMgr::Get()->DropObjectByAddress(kCachedStageAddress);
        }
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

    // An open scene in the object cache, which scripts can name (the cache owns it).
    Scene* AddCachedStage()
    {
        auto* scene = new Scene();
        scene->SetName("drift_stage.scene");
        HandleBase added = ObjCacheMgr::Get()->AddObject(kCachedStageAddress, scene, GetMetaClassDescription<Scene>());
        scene->mpHandleObjectInfo = added.GetHandleObjectInfo();
        scene->InsertIntoOpenScenes();
        mpCachedStage = scene;
        return scene;
    }

    const ResourceAddress kCachedStageAddress{Symbol("drift_stage.scene"), ResourceAddress::eScheme_Locator};
    std::unique_ptr<StudioTestProject> mpProject;
    Scene* mpStage = nullptr;
    Scene* mpCachedStage = nullptr;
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
// The waiting form with a name the sound system does not know ends at once, as the returning form
// does: nothing plays, nothing waits and no event record is made for the empty GUID.
TEST_F(SoundEventScriptFunctionsTest, WaitingOnAnUnknownDisplayNameEndsAtOnceThreaded)
{
    const auto emptyGuidRecordExists = [] { return !ObjCacheMgr::Get()->Find(ResourceAddress(Symbol())).IsEmpty(); };
    const bool recordBefore = emptyGuidRecordExists();
    EXPECT_EQ(RunEventChunk("done = false local n = select('#', SoundPlayEventByNameAndWait('/Music/Missing')) "
                            "done = true return tostring(n)"),
              "0");
    EXPECT_EQ(RunEventChunk("return tostring(done)"), "true");
    EXPECT_TRUE(SoundSystem::Get()->GetImplementation()->mPlaybacks.empty());
    EXPECT_EQ(emptyGuidRecordExists(), recordBefore);
}

// While the audio thread is held the display-name lookup gives up instead of stalling the frame: the
// event plays as unknown (nil, and the waiting form goes on at once); once the thread runs again
// the same name is found.
TEST_F(SoundEventScriptFunctionsTest, AHeldAudioThreadLeavesTheNameUnknownThreaded)
{
    SoundSystem::Implementation& impl = *SoundSystem::Get()->GetImplementation();
    CriticalSection* lock = RequestSynchronize(*impl.mpImmediateQueue, impl.mpWakeEvent);
    ASSERT_NE(lock, nullptr);
    const std::string held = RunEventChunk("local n = select('#', SoundPlayEventByName('/Music/Theme')) "
                                           "return n .. ' ' .. tostring(SoundPlayEventByName('/Music/Theme'))");
    const std::string heldWait =
        RunEventChunk("done = false SoundPlayEventByNameAndWait('/Music/Theme') done = true return tostring(done)");
    ReleaseSynchronize(lock);
    EXPECT_EQ(held, "1 nil");
    EXPECT_EQ(heldWait, "true");
    EXPECT_TRUE(impl.mPlaybacks.empty());
    EXPECT_EQ(RunEventChunk("return type(SoundPlayEventByName('/Music/Theme'))"), "table");
}

// Drifting is asked of the named scene's music entry only; a call naming no open scene, or a scene
// without music, changes nothing.
TEST_F(SoundEventScriptFunctionsTest, MusicDriftIsRequestedForTheNamedScenesEntryThreaded)
{
    auto& entries = SoundSystem::Get()->GetImplementation()->mMusic.mEntries;
    const Symbol stage(AddCachedStage()->GetName());
    struct Row
    {
        std::string call;
        bool stageDrifts;
    };
    const Row rows[] = {
        {"SoundStartMusicDriftForSceneChange(nil)", false},
        {"SoundStartMusicDriftForSceneChange()", false},
        {"SoundStartMusicDriftForSceneChange('no_such_stage.scene')", false},
        {"SoundStartMusicDriftForSceneChange(42)", false},
        {"SoundStartMusicDriftForSceneChange('drift_stage.scene')", true},
        {"SoundStartMusicDriftForSceneChange(StringToSymbol('drift_stage.scene'))", true},
        {"SoundStartMusicDriftForSceneChange(SceneFind('drift_stage'))", true},
    };
    for (const Row& row : rows)
    {
        entries.clear();
        entries.push_back({});
        entries.back().mSceneName = Symbol(mpStage->GetName());
        entries.push_back({});
        entries.back().mSceneName = stage;
        EXPECT_EQ(RunEventChunk("return select('#', " + row.call + ")"), "0") << row.call;
        EXPECT_FALSE(entries[0].mbDriftRequested) << row.call;
        EXPECT_EQ(entries[1].mbDriftRequested, row.stageDrifts) << row.call;
    }
    // A scene whose music entry has gone: nothing to ask of.
    entries.clear();
    EXPECT_EQ(RunEventChunk("SoundStartMusicDriftForSceneChange('drift_stage.scene') return 'asked'"), "asked");
    EXPECT_TRUE(entries.empty());
}
} // namespace
