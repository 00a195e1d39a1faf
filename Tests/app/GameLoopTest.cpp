// The frame's render step and its switches, the windowed preference of the third frame, and
// suspension with its script function.

#include "ShellTestSupport.h"

#include "app/platform/StoreClients.h"
#include "app/shell/GameLoopState.h"
#include "app/shell/ShellRenderFrames.h"
#include "core/diag/EventLog.h"
#include "core/diag/EventLogger.h"
#include "core/diag/EventLoggerEvent.h"
#include "core/object/FunctionBase.h"
#include "core/thread/FrameTimer.h"
#include "d3d11/Dxgi.h"
#include "d3d11/recording/RecordingControl.h"
#include "dialog/DialogManager.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "render/RenderThread.h"
#include "render/config/RenderDevice.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraLayer.h"
#include "scene/render/RenderControl.h"
#include "script/host/ScriptManager.h"
#include "steam/SteamStandIn.h"
#include "support/LegacyDialogCache.h"

#include "lua.hpp"

#include <cstring>
#include <memory>

namespace
{

// An initialised engine whose frames have time (16 ms each) and whose presents are not paced.
class GameLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DXGISetVerticalBlankWait(false);
        ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
        FrameTimer::ResetForTest();
        FrameTimer::ResetPreviousStamp();
        OpenDrawnScene();
    }
    void TearDown() override
    {
        CloseDrawnScene();
        GameEngine::Shutdown();
        FrameTimer::ResetForTest();
        GetGameLoopState() = GameLoopState();
        ResetRenderDelayFrames(); // a resume's delay would skip the next test's render steps
    }
    void Frame()
    {
        mClock.Advance(16);
        GameEngine::Loop();
    }
    // A visible scene with a camera: every frame built from it draws into the back buffer, so it
    // presents (a frame without one does not).
    void OpenDrawnScene()
    {
        Scene::SetLegacyChoreCameraLayers(true);
        mCamera = std::make_unique<Camera>();
        mScene = std::make_unique<Scene>();
        mScene->SetName("game_loop.scene");
        mScene->InsertIntoOpenScenes();
        mScene->FindOrCreateCameraLayer("game_loop.scene", 0);
        mScene->ActivateCamera(mCamera.get());
    }
    void CloseDrawnScene()
    {
        mScene.reset();
        mCamera.reset();
    }
    ManualEngineClock mClock;
    std::unique_ptr<Scene> mScene;
    std::unique_ptr<Camera> mCamera;
};

} // namespace

TEST_F(GameLoopTest, RenderStepFollowsItsSwitchesAndDelay)
{
    GameLoopState& loop = GetGameLoopState();
    const struct
    {
        const char* what;
        void (*arrange)(GameLoopState&);
        bool result;
        int64_t presents;
        bool scene = true;
    } cases[] = {
        {"a plain frame submits", [](GameLoopState&) {}, true, 1},
        {"rendering disabled", [](GameLoopState&) { SetRenderEnabled(false); }, false, 0},
        {"rendering blocked", [](GameLoopState& s) { s.renderBlocked = true; }, false, 0},
        {"a render step inside a render step", [](GameLoopState& s) { s.renderNesting = 1; }, false, 0},
        {"pending settings are re-applied instead", [](GameLoopState& s) { s.deviceSettingsPending = true; }, true, 0},
        {"a frame without a scene submits and never binds the back buffer", [](GameLoopState&) {}, true, 0, false},
    };
    for (const auto& c : cases)
    {
        loop = GameLoopState();
        SetRenderEnabled(true);
        c.arrange(loop);
        if (!c.scene)
            mScene->RemoveFromOpenScenes();
        const int64_t presents = RenderDevice::GetPresentCount();
        const int32_t renderFrame = loop.renderFrame;
        EXPECT_EQ(GameEngine::RenderFrame(), c.result) << c.what;
        // The render thread presents; every submitted frame has been drawn once the device is taken.
        RenderThread::LockDevice();
        EXPECT_EQ(RenderDevice::GetPresentCount() - presents, c.presents) << c.what;
        EXPECT_EQ(loop.renderFrame - renderFrame, c.result ? 1 : 0) << c.what;
    }
    SetRenderEnabled(true);
}

TEST_F(GameLoopTest, EveryRenderedFrameGoesThroughTheRenderThreadAndPresentsOnce)
{
    ASSERT_TRUE(RenderThread::Exists());
    GameLoopState& loop = GetGameLoopState();
    const int64_t presents = RenderDevice::GetPresentCount();
    const uint32_t swapChainPresents = d3d11rec::GetCounters().presents;
    const int32_t renderFrames = loop.renderFrame;
    const int32_t frameNumber = RenderThread::GetCurrentFrameNumber();
    for (int i = 0; i < 10; ++i)
        Frame();
    RenderThread::LockDevice();
    const int32_t rendered = loop.renderFrame - renderFrames;
    EXPECT_GT(rendered, 0);
    EXPECT_EQ(RenderDevice::GetPresentCount() - presents, rendered);
    EXPECT_EQ(static_cast<int32_t>(d3d11rec::GetCounters().presents - swapChainPresents), rendered)
        << "each through the swap chain";
    EXPECT_EQ(RenderThread::GetCurrentFrameNumber() - frameNumber, rendered) << "one frame number per submit";
    EXPECT_EQ(RenderThread::GetFramesInFlight(), 0);
}

TEST_F(GameLoopTest, RaisedRenderDelaySkipsThatManyRenderSteps)
{
    RaiseRenderDelayFrames(4);
    RaiseRenderDelayFrames(2); // only raises
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(GameEngine::RenderFrame()) << i;
    EXPECT_TRUE(GameEngine::RenderFrame());
}

TEST_F(GameLoopTest, WindowedPreferenceAppliesOnTheThirdFrame)
{
    PropertySet* prefs = GetGlobalPrefs().GetObject();
    ASSERT_NE(prefs, nullptr);
    // Without the key the third frame applies windowed, not before.
    prefs->RemoveKey(Symbol("Windowed"));
    RenderDevice::ApplyWindowed(false);
    Frame();
    Frame();
    EXPECT_FALSE(RenderDevice::IsWindowed()) << "not before the third frame";
    Frame();
    EXPECT_TRUE(RenderDevice::IsWindowed());
}

namespace
{
// Counts the frame events that reach it, and those among them that carry "Frame Time".
class FrameEventLog : public EventLog
{
public:
    int32_t OnEvent(EventLoggerEvent* event) override
    {
        ++events;
        if (event->FindKey(Symbol("Frame Time")) != nullptr)
            ++frameTimes;
        return 1;
    }
    int32_t events = 0;
    int32_t frameTimes = 0;
};
} // namespace

TEST_F(GameLoopTest, OnlyFramesWithTimePumpTheStoreClients)
{
    ForgetStoreClientsForTesting();
    steam_standin::Settings steam;
    steam.libraryPresent = true;
    steam_standin::Configure(steam);
    StartSteamClient();
    UpdateSteamClient();
    ASSERT_TRUE(IsSteamActive());
    Frame(); // the first frame after start-up
    const int before = steam_standin::GetRecorded().runCallbacksCalls;
    GameEngine::Loop(); // no time passed: a zero frame
    EXPECT_EQ(steam_standin::GetRecorded().runCallbacksCalls, before);
    Frame();
    EXPECT_EQ(steam_standin::GetRecorded().runCallbacksCalls, before + 1);
    ForgetStoreClientsForTesting();
    steam_standin::Configure(steam_standin::Settings());
}

namespace
{
// What the frame rows saw: the rows traced, those of them that ask the frame delta, and whether any
// row after the frame timer's wait saw another delta than the first one after it.
struct FrameRowsSeen
{
    int rows = 0;
    int timedRows = 0;
    bool waited = false;
    float delta = 0.0f;
    bool deltaChanged = false;
};
FrameRowsSeen gFrameRowsSeen;

void RecordFrameRow(EngineStepTable table, const EngineStep& step)
{
    if (table != EngineStepTable::Frame)
        return;
    FrameRowsSeen& seen = gFrameRowsSeen;
    ++seen.rows;
    if (step.condition != nullptr && step.condition == GetEngineSteps(table).steadyCondition)
        ++seen.timedRows;
    const float delta = FrameTimer::GetFrameDelta();
    if (!seen.waited)
    {
        // Row 3 is traced before its wait: the rows after it see this frame's delta.
        seen.waited = std::strcmp(step.id, "3") != 0;
        seen.delta = delta;
    }
    else if (delta != seen.delta)
    {
        seen.deltaChanged = true;
    }
}
} // namespace

// The frame table asks its steady condition (the frame has time) once a frame: that holds only while
// no row after the wait changes the frame delta, which a frame of every row checks here.
TEST_F(GameLoopTest, TheFrameDeltaStaysAsTheWaitLeftItThroughEveryRow)
{
    const EngineStepList frame = GetEngineSteps(EngineStepTable::Frame);
    ASSERT_NE(frame.steadyCondition, nullptr);
    int timedRows = 0;
    for (size_t i = 0; i < frame.count; ++i)
        timedRows += frame.steps[i].condition == frame.steadyCondition ? 1 : 0;
    ASSERT_GT(timedRows, 0);
    SetEngineStepTraceHook(&RecordFrameRow);
    const struct
    {
        const char* what;
        uint32_t gapMs;
        int timedRows;
    } cases[] = {
        {"a frame with time", 16, timedRows},
        {"a frame without time", 0, 0},
        {"a second frame with time", 33, timedRows},
    };
    for (const auto& c : cases)
    {
        gFrameRowsSeen = FrameRowsSeen();
        mClock.Advance(c.gapMs);
        GameEngine::Loop();
        EXPECT_FALSE(gFrameRowsSeen.deltaChanged) << c.what;
        EXPECT_EQ(gFrameRowsSeen.timedRows, c.timedRows) << c.what;
        EXPECT_EQ(gFrameRowsSeen.delta > 0.0f, c.gapMs > 0) << c.what;
    }
    SetEngineStepTraceHook(nullptr);
}

TEST_F(GameLoopTest, FrameOfMoreThanHalfASecondRecordsFrameTime)
{
    FrameEventLog log; // registers itself, and leaves when destroyed
    const struct
    {
        uint64_t gapMs;
        int32_t frameTimes;
    } cases[] = {{600, 1}, {400, 0}, {16, 0}, {7000, 1}};
    for (const auto& c : cases)
    {
        const int32_t before = log.frameTimes;
        mClock.Advance(c.gapMs);
        GameEngine::Loop();
        EXPECT_EQ(log.frameTimes - before, c.frameTimes) << c.gapMs;
    }
    EXPECT_EQ(log.events, 2) << "a frame without a value of level 1 or more reaches no log";
}

TEST_F(GameLoopTest, SuspensionCallsTheScriptFunctionOnceEachWayAndDelaysRendering)
{
    Frame(); // boots the script state
    lua_State* L = GetLuaState();
    ASSERT_NE(L, nullptr);
    ASSERT_EQ(luaL_dostring(
                  L, "suspendCalls = '' function OnSuspend(on) suspendCalls = suspendCalls .. tostring(on) .. ' ' end"),
              0);
    ASSERT_EQ(luaL_dostring(L, "RegisterSuspendCallback(OnSuspend)"), 0);

    GameEngine::SetSuspended(true);
    GameEngine::SetSuspended(true); // the state in force: nothing
    EXPECT_TRUE(GameEngine::IsSuspended());
    GameEngine::SetSuspended(false);
    GameEngine::SetSuspended(false);
    EXPECT_FALSE(GameEngine::IsSuspended());
    const DCArray<String> calls = ScriptManager::ExecuteForResults("return suspendCalls");
    ASSERT_EQ(calls.GetSize(), 1);
    EXPECT_STREQ(calls[0].c_str(), "true false ");
    EXPECT_EQ(GetRenderDelayFrames(), 4) << "a resume skips the next four render steps";
}

namespace
{
// Frames with time start what scripts queued for the legacy dialogs; shutting down ends them.
TEST_F(GameLoopTest, FramesWithTimeStartQueuedLegacyDialogsAndShutdownEndsThem)
{
    const Handle<DialogResource> resource = AddLegacyDialogToCache("game_loop_legacy.dlg", {"Intro"});
    DialogManager& manager = DialogManager::Get();
    Frame(); // the first frame after start-up
    const int32_t id = manager.RunDialog(resource, String("Intro"), String());
    ASSERT_NE(id, -1);
    GameEngine::Loop(); // no time passed: a zero frame
    EXPECT_EQ(manager.GetMainDialogID(), -1);
    Frame();
    EXPECT_EQ(manager.GetMainDialogID(), id);
    GameEngine::Shutdown();
    EXPECT_FALSE(manager.IsRunning());
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
}
} // namespace

namespace
{
void SeeFrameRow(EngineStepTable, const EngineStep&) {}
int gIdleFrameValue = 0;
void TakeIdleFrameValue(int value)
{
    gIdleFrameValue = value;
}
} // namespace

// Traced or not, a frame runs the same rows: each of the frame's propagations of property changes
// runs on a frame with time and none on a frame without, and a change stored between two idle
// frames reaches its callback at the next one.
TEST_F(GameLoopTest, TracedAndUntracedFramesPropagateChangesAtTheSameRows)
{
    const EngineStepList frame = GetEngineSteps(EngineStepTable::Frame);
    int propagations = 0;
    for (size_t i = 0; i < frame.count; ++i)
        propagations += std::strcmp(frame.steps[i].name, "PropertySet::ProcessModifiedSets") == 0 ? 1 : 0;
    ASSERT_GT(propagations, 0);
    Frame();
    const struct
    {
        bool traced;
        uint32_t gapMs;
        int propagations;
    } cases[] = {
        {false, 16, propagations}, {false, 0, 0}, {true, 16, propagations}, {true, 0, 0}, {false, 33, propagations}};
    for (const auto& c : cases)
    {
        SetEngineStepTraceHook(c.traced ? &SeeFrameRow : nullptr);
        const int32_t before = PropertySet::GetProcessCount();
        mClock.Advance(c.gapMs);
        GameEngine::Loop();
        EXPECT_EQ(PropertySet::GetProcessCount() - before, c.propagations) << c.traced << " " << c.gapMs;
    }
    SetEngineStepTraceHook(nullptr);

    PropertySet set;
    set.AddKeyCallback(Symbol("idle frames"), new FunctionImpl<int>(&TakeIdleFrameValue));
    gIdleFrameValue = 0;
    Frame();
    Frame();
    set.SetKeyValue(Symbol("idle frames"), 7);
    EXPECT_EQ(gIdleFrameValue, 0);
    Frame();
    EXPECT_EQ(gIdleFrameValue, 7);
    EXPECT_EQ(PropertySet::GetModifiedListLength(), 0);
}
