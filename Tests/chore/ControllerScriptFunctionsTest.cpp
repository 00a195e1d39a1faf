// The playback controller script functions, called from Lua on controllers made here and handed to
// scripts as globals.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "chore/ChoreInst.h"
#include "core/thread/FrameTimer.h"
#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"
#include "resources/HandleObjectInfo.h"
#include "scene/SceneTestSupport.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptThread.h"
#include "script/lua/LuaValueConversion.h"

#include "lua.hpp"

namespace
{
class ControllerScriptFunctionsTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override { BootScripting(false, false); }
    void TearDown() override
    {
        ShutdownScripting();
        mHeld.clear();
        PlaybackController::FlushDeleted();
        SceneHolderTest::TearDown();
    }

    // A controller held for the test, named, and known to scripts as the global.
    PlaybackController* Make(const char* global, const char* name = "", float length = 4.0f)
    {
        Ptr<PlaybackController> controller(PlaybackController::New());
        controller->SetName(Symbol(name));
        controller->SetLength(length);
        mHeld.push_back(controller);
        if (global != nullptr)
            SetGlobal(global, controller.Get());
        return controller.Get();
    }
    static void SetGlobal(const char* global, PlaybackController* controller)
    {
        lua_State* L = GetLuaState();
        ToLua(L, controller, GetMetaClassDescription<PlaybackController>());
        lua_setglobal(L, global);
    }
    static std::string Run(const std::string& chunk)
    {
        DCArray<String> results = ScriptManager::ExecuteForResults(chunk.c_str());
        return results.GetSize() > 0 ? std::string(results[0].c_str()) : std::string("<none>");
    }

    std::vector<Ptr<PlaybackController>> mHeld;
};

TEST_F(ControllerScriptFunctionsTest, WithoutAControllerGettersAnswerTheirEmptyResults)
{
    struct Case
    {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"return tostring(ControllerGetTime(nil))", "0"},
        {"return tostring(ControllerGetContribution(nil))", "0"},
        {"return tostring(ControllerGetLength(nil))", "nil"},
        {"return tostring(ControllerGetPriority(nil))", "nil"},
        {"return tostring(ControllerIsPlaying(nil))", "false"},
        {"return tostring(ControllerIsPaused(nil))", "false"},
        {"return tostring(ControllerGetParent(nil))", "nil"},
        {"return tostring(ControllerGetChore(nil))", "nil"},
        {"return tostring(ControllerGetLength({}))", "nil"},
        {"return tostring(ControllerGetTime('name'))", "0"},
        {"ControllerPlay(nil) ControllerKill(nil) ControllerSetLength(nil, 3) return 'quiet'", "quiet"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;

    // A table whose controller is gone stands for nothing, silently.
    Make("stale");
    mHeld.clear();
    PlaybackController::FlushDeleted();
    EXPECT_EQ(Run("return tostring(ControllerGetTime(stale)) .. tostring(ControllerGetLength(stale))"), "0nil");
    EXPECT_EQ(Run("return tostring(ControllerGetContribution(stale)) .. tostring(ControllerGetPriority(stale))"),
              "0nil");
}

TEST_F(ControllerScriptFunctionsTest, GettersReadTheController)
{
    PlaybackController* parent = Make("p");
    PlaybackController* c = Make("c", "", 6.0f);
    c->SetParent(Ptr<PlaybackController>(parent));
    c->mEffectiveTime = 1.5f;
    c->SetPriority(7);
    parent->SetContribution(0.5f);
    c->SetContribution(0.5f);
    EXPECT_EQ(Run("return ControllerGetLength(c)"), "6");
    EXPECT_EQ(Run("return ControllerGetTime(c)"), "1.5");
    EXPECT_EQ(Run("return ControllerGetPriority(c)"), "7");
    EXPECT_EQ(Run("return ControllerGetContribution(c)"), "0.25");
    EXPECT_EQ(Run("return tostring(ControllerIsPlaying(c))"), "false");
    c->mFlags.Set(PlaybackController::eController_PlayPending);
    EXPECT_EQ(Run("return tostring(ControllerIsPlaying(c))"), "true");
    // Paused is the topmost parent's.
    EXPECT_EQ(Run("return tostring(ControllerIsPaused(c))"), "false");
    parent->mFlags.Set(PlaybackController::eController_Paused);
    EXPECT_EQ(Run("return tostring(ControllerIsPaused(c))"), "true");
    EXPECT_FALSE(c->IsPaused());
}

TEST_F(ControllerScriptFunctionsTest, FlagSettersChangeOnlyTheirBit)
{
    struct Case
    {
        const char* function;
        uint32_t flag;
    };
    const Case cases[] = {
        {"ControllerSetLooping", PlaybackController::eController_Looping},
        {"ControllerSetMirrored", PlaybackController::eController_Mirrored},
        {"ControllerSetEndPause", PlaybackController::eController_EndPause},
        {"ControllerDisableTimeSync", PlaybackController::eController_TimeSyncDisabled},
        {"ControllerSetVoice", PlaybackController::eController_Voice},
        {"ControllerSetLanguage", PlaybackController::eController_Voice},
        {"ControllerSetMusic", PlaybackController::eController_Music},
        {"ControllerSetAmbient", PlaybackController::eController_Ambient},
        {"ControllerDrift", PlaybackController::eController_Drift},
    };
    PlaybackController* c = Make("c");
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.function);
        const uint32_t before = c->mFlags.mFlags;
        Run(std::string(k.function) + "(c, true)");
        EXPECT_EQ(c->mFlags.mFlags, before | k.flag);
        Run(std::string(k.function) + "(c, false)");
        EXPECT_EQ(c->mFlags.mFlags, before & ~k.flag);
        Run(std::string(k.function) + "(c, true) " + k.function + "(c)");
        EXPECT_EQ(c->mFlags.mFlags, before & ~k.flag);
    }
}

TEST_F(ControllerScriptFunctionsTest, APriorityPastTheIntegerRangeSaturates)
{
    PlaybackController* c = Make("c", "", 8.0f);
    struct Case
    {
        const char* number;
        int32_t priority;
    };
    const Case cases[] = {
        {"0/0", 0},          {"math.huge", INT32_MAX}, {"-math.huge", INT32_MIN}, {"1e308", INT32_MAX},
        {"2^40", INT32_MAX}, {"-2^40", INT32_MIN},     {"2^31", INT32_MAX},       {"-2^31", INT32_MIN},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.number);
        c->SetPriority(5);
        Run(std::string("ControllerSetPriority(c, ") + k.number + ")");
        EXPECT_EQ(c->mPriority, k.priority);
    }
}

TEST_F(ControllerScriptFunctionsTest, NumberSettersReachTheController)
{
    PlaybackController* c = Make("c", "", 8.0f);
    Run("ControllerSetPriority(c, 2.9)");
    EXPECT_EQ(c->mPriority, 2);
    Run("ControllerSetPriority(c, -2.9)");
    EXPECT_EQ(c->mPriority, -2);
    Run("ControllerSetLength(c, 3)");
    EXPECT_EQ(c->mLength, 3.0f);
    Run("ControllerSetTimeScale(c, '0.5')");
    EXPECT_EQ(c->mTimeScale, 0.5f);
    Run("ControllerSetVolume(c, 0.25)");
    EXPECT_EQ(c->mContribution, 0.25f);
    Run("ControllerSetContribution(c, 0.75)");
    EXPECT_EQ(c->mContribution, 0.75f);
    Run("ControllerSetSoundVolume(c, 0.125)");
    EXPECT_EQ(c->mSoundVolume, 0.125f);
    EXPECT_FALSE(c->mFlags.Test(PlaybackController::eController_TimeJumped));
    Run("ControllerSetTime(c, 1)");
    EXPECT_EQ(c->mTime, 1.0f);
    EXPECT_TRUE(c->mFlags.Test(PlaybackController::eController_TimeJumped));
    Run("ControllerSetTimePercent(c, 0.5)");
    EXPECT_EQ(c->mTime, 1.5f);
    Run("ControllerSetName(c, 'named')");
    EXPECT_EQ(c->mName, Symbol("named"));
    Run("ControllerSetName(c, {})");
    EXPECT_TRUE(c->mName.IsEmpty());
}

TEST_F(ControllerScriptFunctionsTest, FindGivesTheNewestLivingControllerOfTheName)
{
    Make(nullptr, "walk");
    PlaybackController* newer = Make("newer", "walk");
    PlaybackController* unnamed = Make("unnamed");
    EXPECT_EQ(Run("return tostring(ControllerFind('walk') == newer)"), "true");
    EXPECT_EQ(Run("return tostring(ControllerFind(nil) == unnamed)"), "true");
    EXPECT_TRUE(unnamed->mName.IsEmpty());
    EXPECT_EQ(Run("return tostring(ControllerFind('run'))"), "nil");
    // A controller nothing holds is about to be deleted: it is not found, the older one is.
    PlaybackController* dying = PlaybackController::New();
    dying->SetName(Symbol("walk"));
    EXPECT_EQ(Run("return tostring(ControllerFind('walk') == newer)"), "true");
    mHeld.erase(mHeld.begin() + 1);
    EXPECT_EQ(newer->GetRefCount(), 0);
    EXPECT_EQ(Run("return tostring(ControllerFind('walk') == newer)"), "false");
    EXPECT_EQ(Run("return tostring(ControllerFind('walk') ~= nil)"), "true");
    PlaybackController::FlushDeleted();
}

TEST_F(ControllerScriptFunctionsTest, ParentIsTheRootOrTheDirectParent)
{
    PlaybackController* root = Make("root");
    PlaybackController* middle = Make("middle");
    PlaybackController* leaf = Make("leaf");
    middle->SetParent(Ptr<PlaybackController>(root));
    leaf->SetParent(Ptr<PlaybackController>(middle));
    EXPECT_EQ(Run("return tostring(ControllerGetParent(leaf) == root)"), "true");
    EXPECT_EQ(Run("return tostring(ControllerGetParent(leaf, true) == root)"), "true");
    EXPECT_EQ(Run("return tostring(ControllerGetParent(leaf, false) == middle)"), "true");
    EXPECT_EQ(Run("return tostring(ControllerGetParent(root) == root)"), "true");
    EXPECT_EQ(Run("return tostring(ControllerGetParent(root, false))"), "nil");
}

TEST_F(ControllerScriptFunctionsTest, PlayStateAndFades)
{
    PlaybackController* c = Make("c");
    Run("ControllerFadeIn(c, 0)");
    EXPECT_TRUE(c->mFlags.Test(PlaybackController::eController_PlayPending | PlaybackController::eController_Playing));
    EXPECT_FALSE(c->mFlags.Test(PlaybackController::eController_FadingIn));
    Run("ControllerPause(c)");
    EXPECT_TRUE(c->IsPaused());
    Run("ControllerFadeOut(c, 0)");
    EXPECT_TRUE(c->IsCompleted());

    PlaybackController* faded = Make("faded");
    Run("ControllerPlay(faded) ControllerFadeTo(faded, 0, 0.4, true)");
    EXPECT_FLOAT_EQ(faded->mContribution, 0.4f);
    EXPECT_TRUE(faded->IsPaused());

    PlaybackController* killed = Make("killed");
    Run("ControllerPlay(killed) ControllerStop(killed)");
    EXPECT_FALSE(killed->IsCompleted());
    Run("ControllerKill(killed)");
    EXPECT_TRUE(killed->IsCompleted());
}

TEST_F(ControllerScriptFunctionsTest, WaitHoldsAThreadUntilTheControllerIsKilled)
{
    PlaybackController* c = Make("c");
    PlaybackController* idle = Make("idle");
    lua_State* L = GetLuaState();
    ASSERT_EQ(luaL_loadstring(L, "step = 1 ControllerWait(idle) step = 2 ControllerWait(c) step = 3"), LUA_OK);
    c->Play();
    ScriptThread* thread = RunFunctionAsThread(L, lua_gettop(L), 0);
    ASSERT_NE(thread, nullptr);
    // The idle controller was never played: no wait. The playing one holds the thread.
    EXPECT_EQ(Run("return step"), "2");
    Run("ControllerStop(c)");
    FrameTimer::Advance(0.1f);
    UpdateScriptThreads(L);
    EXPECT_EQ(Run("return step"), "2");
    Run("ControllerKill(c)");
    FrameTimer::Advance(0.1f);
    UpdateScriptThreads(L);
    EXPECT_EQ(Run("return step"), "3");
    EXPECT_EQ(idle->GetEndCallbacks().Count(), 0);
}

TEST_F(ControllerScriptFunctionsTest, SceneComesFromAnAgentArgument)
{
    Scene* scene = mScenes.Make("controller_scene.scene");
    Agent* agent = scenetest::SceneHolder::AddAgent(scene, "Mover");
    ASSERT_NE(agent, nullptr);
    PlaybackController* c = Make("c");
    lua_State* L = GetLuaState();
    ToLua(L, agent, GetMetaClassDescription<Agent>());
    lua_setglobal(L, "agent");
    Run("ControllerSetScene(c, 'no_such_scene_anywhere.scene')");
    EXPECT_EQ(c->GetScene(), nullptr);
    Run("ControllerSetScene(c, agent)");
    EXPECT_EQ(c->GetScene(), scene);
}

TEST_F(ControllerScriptFunctionsTest, ChoreIsTheChoreInstancesResource)
{
    // The script objects ControllerGetChore makes for it stay bound until scripting shuts down,
    // after the last test: the handle's object must outlive them.
    static HandleObjectInfo chore(ResourceAddress(Symbol("wave.chore"), ResourceAddress::eScheme_Memory),
                                  GetMetaClassDescription<Chore>(), nullptr, true);
    PlaybackController* c = Make("c");
    Make("plain");
    auto* inst = static_cast<ChoreInst*>(GetMetaClassDescription<ChoreInst>()->New());
    ASSERT_NE(inst, nullptr);
    inst->mhChore = Handle<Chore>(&chore);
    ASSERT_TRUE(c->AddObjData(Symbol(), inst));
    EXPECT_EQ(Run("return type(ControllerGetChore(c))"), "table");
    EXPECT_EQ(Run("return tostring(ControllerGetChore(c) == ControllerGetChore(c))"), "true");
    EXPECT_EQ(Run("return tostring(ControllerGetChore(plain))"), "nil");
    ASSERT_TRUE(RemoveChoreInst(*c));
}
} // namespace
