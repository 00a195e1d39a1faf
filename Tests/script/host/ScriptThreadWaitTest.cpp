// Script threads waiting on playback controllers and dialogs: the end callbacks resume them, the
// status text names the controller, a killed or finished wait leaves no delegate behind, and the
// controller outlives the wait only as long as something holds it.

#include "../ScriptTestSupport.h"

#include "core/object/Callbacks.h"
#include "core/object/WeakPtr.h"
#include "core/thread/FrameTimer.h"
#include "playback/PlaybackController.h"
#include "script/ScriptHostHooks.h"

#include <string>

// The scenes live above the script layer; this program stands one in, read through the host's scene
// slots as the scene layer fills them.
class Scene : public WeakPointerID
{
public:
    String mName;
    bool mbActive = true;
    float mTimeScale = 1.0f;
};

namespace
{

String WaitTestSceneName(const Scene* scene)
{
    return scene->mName;
}

bool WaitTestSceneStalled(const Scene* scene)
{
    return !scene->mbActive || scene->mTimeScale == 0.0f;
}

// The controller and dialog ids the registered wait functions use.
PlaybackController* gWaitTestController = nullptr;
int32_t gWaitTestDialogID = -1;

int WaitOnTestController(lua_State* L)
{
    WaitOnController(L, Ptr<PlaybackController>(gWaitTestController));
    return lua_yield(L, 0);
}

int WaitOnTestDlg(lua_State* L)
{
    WaitOnDlg(L, gWaitTestDialogID);
    return lua_yield(L, 0);
}

int WaitOnTestLegacyDialog(lua_State* L)
{
    WaitOnLegacyDialog(L, gWaitTestDialogID);
    return lua_yield(L, 0);
}

// Stands in for a running dialog instance of either kind: id 7 has an end ring.
Callbacks gWaitTestDialogEnd;
Callbacks* FindWaitTestDialog(int32_t instanceID)
{
    return instanceID == 7 ? &gWaitTestDialogEnd : nullptr;
}

class ScriptThreadWaitTest : public ScriptStateTest
{
protected:
    void SetUp() override
    {
        ScriptStateTest::SetUp();
        lua_register(L(), "WaitOnTestController", &WaitOnTestController);
        lua_register(L(), "WaitOnTestDlg", &WaitOnTestDlg);
        lua_register(L(), "WaitOnTestLegacyDialog", &WaitOnTestLegacyDialog);
        mController = new PlaybackController(Symbol("walk_to_door"));
        gWaitTestController = mController.Get();
        mControllersBefore = PlaybackController::CountControllers() - 1;
    }

    void TearDown() override
    {
        gWaitTestController = nullptr;
        gWaitTestDialogID = -1;
        gWaitTestDialogEnd.Clear();
        GetScriptHostHooks().dialogs.findDlgEndCallbacks = nullptr;
        GetScriptHostHooks().dialogs.findLegacyDialogEndCallbacks = nullptr;
        mController = nullptr;
        ScriptStateTest::TearDown();
        PlaybackController::FlushDeleted();
    }

    void Frame(float delta)
    {
        FrameTimer::Advance(delta);
        UpdateScriptThreads(GetLuaState());
    }

    ScriptThread* Start(const char* chunk)
    {
        EXPECT_EQ(luaL_loadstring(L(), chunk), LUA_OK) << chunk;
        return RunFunctionAsThread(L(), lua_gettop(L()), 0);
    }

    std::string WaitingText() const
    {
        return std::string("waiting on controller \"") + mController->mName.AsString() + "\"";
    }

    Ptr<PlaybackController> mController;
    int mControllersBefore = 0;
};

} // namespace

TEST_F(ScriptThreadWaitTest, AThreadWaitingOnAControllerResumesWhenItEnds)
{
    ScriptThread* thread = Start("step = 1 WaitOnTestController() step = 2 Yield() step = 3");
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->GetStatusText().c_str(), WaitingText());
    EXPECT_EQ(mController->GetEndCallbacks().Count(), 1);
    EXPECT_EQ(mController->GetRefCount(), 2);
    for (int frame = 0; frame < 3; ++frame)
        Frame(1.0f);
    EXPECT_EQ(Global("step"), "1");

    // The end resumes the thread from inside the end callbacks, not at the next frame.
    mController->FireEndCallbacks();
    EXPECT_EQ(Global("step"), "2");
    EXPECT_EQ(mController->GetEndCallbacks().Count(), 0);
    EXPECT_EQ(mController->GetRefCount(), 1);
    EXPECT_STREQ(thread->GetStatusText().c_str(), "yielded");

    // Ending again calls nobody.
    mController->FireEndCallbacks();
    EXPECT_EQ(Global("step"), "2");
    Frame(0.0f);
    EXPECT_EQ(Global("step"), "3");
}

TEST_F(ScriptThreadWaitTest, APausedThreadWhoseControllerEndsResumesAtItsLastUnpause)
{
    ScriptThread* thread = Start("step = 1 WaitOnTestController() step = 2");
    ASSERT_NE(thread, nullptr);
    thread->Pause();
    EXPECT_EQ(thread->GetStatusText().c_str(), WaitingText() + ", paused (1)");
    mController->FireEndCallbacks();
    EXPECT_EQ(Global("step"), "1");
    EXPECT_STREQ(thread->GetStatusText().c_str(), "paused (1)");
    thread->Unpause();
    EXPECT_EQ(Global("step"), "2");
}

TEST_F(ScriptThreadWaitTest, AControllerLetGoWhileWaitedOnLivesUntilTheWaitEnds)
{
    ScriptThread* thread = Start("step = 1 WaitOnTestController() step = 2");
    ASSERT_NE(thread, nullptr);
    PlaybackController* controller = mController.Get();
    mController = nullptr;
    PlaybackController::FlushDeleted();
    ASSERT_EQ(PlaybackController::CountControllers(), mControllersBefore + 1);
    EXPECT_EQ(controller->GetRefCount(), 1);

    // The thread drops the last reference inside the end callbacks; the ring stays intact.
    controller->FireEndCallbacks();
    EXPECT_EQ(Global("step"), "2");
    EXPECT_EQ(controller->GetRefCount(), 0);
    PlaybackController::FlushDeleted();
    EXPECT_EQ(PlaybackController::CountControllers(), mControllersBefore);
}

TEST_F(ScriptThreadWaitTest, AStoppedWaitLeavesTheControllerAndItsRing)
{
    const struct
    {
        const char* name;
        void (*stop)(ScriptThread* thread);
    } cases[] = {
        {"killed", [](ScriptThread* thread) { thread->Stop(GetLuaState()); }},
        {"all stopped", [](ScriptThread*) { StopAllScriptThreads(GetLuaState()); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptThread* thread = Start("step = 1 WaitOnTestController() step = 2");
        ASSERT_NE(thread, nullptr);
        c.stop(thread);
        EXPECT_EQ(mController->GetEndCallbacks().Count(), 0);
        EXPECT_EQ(mController->GetRefCount(), 1);
        Frame(0.0f);
        EXPECT_EQ(CountRunningThreads(), 0);
        mController->FireEndCallbacks();
        EXPECT_EQ(Global("step"), "1");
    }
}

TEST_F(ScriptThreadWaitTest, NoControllerOrNoThreadMeansNoWait)
{
    gWaitTestController = nullptr;
    ScriptThread* thread = Start("step = 1 WaitOnTestController() step = 2");
    ASSERT_NE(thread, nullptr);
    EXPECT_STREQ(thread->GetStatusText().c_str(), "yielded");
    Frame(0.0f);
    EXPECT_EQ(Global("step"), "2");

    // Outside a thread nothing is added to the controller.
    WaitOnController(L(), mController);
    EXPECT_EQ(mController->GetEndCallbacks().Count(), 0);
    EXPECT_EQ(mController->GetRefCount(), 1);
}

TEST_F(ScriptThreadWaitTest, AWaitOnAControllerOfAStalledSceneIsReported)
{
    const struct
    {
        bool active;
        float timeScale;
        bool reported;
    } cases[] = {{true, 1.0f, false}, {false, 1.0f, true}, {true, 0.0f, true}};
    ScriptSceneHooks& hooks = GetScriptHostHooks().scene;
    hooks.getSceneName = &WaitTestSceneName;
    hooks.isSceneStalled = &WaitTestSceneStalled;
    Scene scene;
    scene.mName = "Harbor.scene";
    mController->SetScene(&scene);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.active << " " << c.timeScale);
        scene.mbActive = c.active;
        scene.mTimeScale = c.timeScale;
        mLog.Clear();
        ScriptThread* thread = Start("WaitOnTestController()");
        ASSERT_NE(thread, nullptr);
        bool reported = false;
        for (const auto& line : mLog.Lines())
            reported |= line.text.find(scene.mName.c_str()) != std::string::npos &&
                        line.text.find(mController->mName.AsString()) != std::string::npos;
        EXPECT_EQ(reported, c.reported);
        // The wait is made either way.
        EXPECT_EQ(thread->GetStatusText().c_str(), WaitingText());
        mController->FireEndCallbacks();
    }
    mController->SetScene(nullptr);
    hooks.getSceneName = nullptr;
    hooks.isSceneStalled = nullptr;
}

TEST_F(ScriptThreadWaitTest, DialogWaitsReturnAtOnceWithoutDialogs)
{
    const char* chunks[] = {"step = 1 WaitOnTestDlg() step = 2", "step = 1 WaitOnTestLegacyDialog() step = 2"};
    for (int32_t id : {-1, 0, 7})
        for (const char* chunk : chunks)
        {
            SCOPED_TRACE(testing::Message() << chunk << " id " << id);
            gWaitTestDialogID = id;
            ScriptThread* thread = Start(chunk);
            ASSERT_NE(thread, nullptr);
            EXPECT_STREQ(thread->GetStatusText().c_str(), "yielded");
            Frame(0.0f);
            EXPECT_EQ(Global("step"), "2");
        }
}

TEST_F(ScriptThreadWaitTest, DialogWaitsEndThroughTheInstancesEndCallbacks)
{
    GetScriptHostHooks().dialogs.findDlgEndCallbacks = &FindWaitTestDialog;
    GetScriptHostHooks().dialogs.findLegacyDialogEndCallbacks = &FindWaitTestDialog;
    const char* chunks[] = {"step = 1 WaitOnTestDlg() step = 2", "step = 1 WaitOnTestLegacyDialog() step = 2"};
    for (const char* chunk : chunks)
    {
        SCOPED_TRACE(chunk);
        // An id with no instance does not wait.
        gWaitTestDialogID = 3;
        ScriptThread* thread = Start(chunk);
        ASSERT_NE(thread, nullptr);
        EXPECT_STREQ(thread->GetStatusText().c_str(), "yielded");
        Frame(0.0f);

        // A running instance holds the thread until its end callbacks run.
        gWaitTestDialogID = 7;
        thread = Start(chunk);
        ASSERT_NE(thread, nullptr);
        EXPECT_STREQ(thread->GetStatusText().c_str(), "waiting on dialog");
        EXPECT_EQ(gWaitTestDialogEnd.Count(), 1);
        Frame(1.0f);
        EXPECT_EQ(Global("step"), "1");
        const int32_t id = 7;
        gWaitTestDialogEnd.Call(&id, nullptr);
        EXPECT_EQ(Global("step"), "2");
        EXPECT_EQ(gWaitTestDialogEnd.Count(), 0);

        // A killed waiter leaves the ring.
        thread = Start(chunk);
        ASSERT_NE(thread, nullptr);
        thread->Stop(L());
        EXPECT_EQ(gWaitTestDialogEnd.Count(), 0);
        Frame(0.0f);
    }
}
