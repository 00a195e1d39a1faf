// The path-agent script functions: neutral results without an agent, the path mover each leaves on
// an agent, speed scale and maximum length keys, facing about the up axis, use positions from the
// path-to module, the walk boxes an agent walks on, and walks around a hole: planned, followed frame
// by frame to the goal, waited on by scripts, stopped, blocked and refused.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chore/WalkPath.h"
#include "core/thread/FrameTimer.h"
#include "movement/PathMover.h"
#include "movement/PathTo.h"
#include "playback/PlaybackController.h"
#include "properties/EnginePropertyKeys.h"
#include "resources/ObjCacheMgr.h"
#include "scene/SceneKeys.h"
#include "scene/SceneTestSupport.h"
#include "scene/WalkBoxes.h"
#include "script/host/ScriptThread.h"
#include "script/lua/LuaValueConversion.h"
#include "support/CachedWalkBoxGrid.h"
#include "support/ConsoleCapture.h"
#include "support/ModulePropertySetsSupport.h"

#include "lua.hpp"

namespace
{
void ExpectNearPathAgent(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Walk boxes of the object cache under a name new to each use: a 6 x 6 floor with a 2 x 2 hole.
Handle<WalkBoxes> CachePathAgentFloor()
{
    return CacheWalkBoxGrid("path_agent_floor", 6, {{2, 2}, {3, 2}, {2, 3}, {3, 3}});
}
} // namespace

class PathAgentScriptFunctionsTest : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        BootScripting(false, false);
        mScene = mScenes.Make("path_agents.scene");
        mHero = AddAgent("Hero", Vector3(0.5f, 0, 0.5f));
        mDog = AddAgent("Dog", Vector3(4, 0, 1));
        mhFloor = CachePathAgentFloor();
        ASSERT_NE(mhFloor.GetObject(), nullptr);
        SetLockedWalkBoxes(mScene->mhWalkBoxes, mhFloor);
    }
    void TearDown() override
    {
        SetLockedWalkBoxes(mScene->mhWalkBoxes, Handle<WalkBoxes>());
        mhFloor = Handle<WalkBoxes>();
        ShutdownScripting();
        // Agents' runtime sets are kept by name: keys the functions wrote would reach the next
        // test's "Hero" and "Dog".
        for (Agent* agent : {mHero, mDog})
            if (PropertySet* runtime = agent != nullptr ? agent->GetRuntimeProps() : nullptr)
                runtime->ClearKeys(false);
        mScenes = scenetest::SceneHolder();
        PlaybackController::FlushDeleted();
        ModulePropertySetsTest::TearDown();
    }

    Agent* AddAgent(const char* name, const Vector3& position)
    {
        Agent* agent = scenetest::SceneHolder::AddAgentAt(mScene, name, position);
        EXPECT_NE(agent, nullptr);
        return agent;
    }
    // Gives the agent the path-to module and sets it up.
    void GivePathTo(Agent* agent)
    {
        ASSERT_TRUE(AddModule(*agent->GetAgentProps(), ModuleId::PathTo));
        SetupPathToModule(agent);
        ASSERT_NE(GetAgentPathTo(agent), nullptr);
    }
    static std::string Run(const std::string& chunk)
    {
        DCArray<String> results = ScriptManager::ExecuteForResults(chunk.c_str());
        return results.GetSize() > 0 ? std::string(results[0].c_str()) : std::string("<none>");
    }
    static Vector3 RunVector(const std::string& call) { return scenetest::ScriptVectorResult(call); }
    static Vector3 Position(Agent* agent) { return agent->GetNode()->GetGlobalPosition(); }
    static PathMover* MoverOf(Agent* agent) { return agent->GetNode()->GetObjData<PathMover>(Symbol()); }
    // Frames of 0.1 s until the agent stops pathing (at most `limit`); the frames taken.
    static int WalkFrames(Agent* agent, int limit = 200)
    {
        int frames = 0;
        while (frames < limit && MoverOf(agent) != nullptr && MoverOf(agent)->IsPathing())
        {
            PathMover::UpdateAll(0.1f);
            ++frames;
        }
        return frames;
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    Agent* mHero = nullptr;
    Agent* mDog = nullptr;
    Handle<WalkBoxes> mhFloor;
};

TEST_F(PathAgentScriptFunctionsTest, WithoutAnAgentEveryFunctionGivesItsNeutralResult)
{
    struct Case
    {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"return tostring(PathAgentTo(nil, '1,0,1'))", "nil"},
        {"return tostring(PathAgentGetWalkBoxes('nobody'))", "nil"},
        {"return tostring(PathAgentIsPathing(nil))", "false"},
        {"return tostring(PathAgentDoesPathReachDestination(nil))", "false"},
        {"return tostring(PathAgentIsBlocked(nil))", "false"},
        {"return tostring(PathAgentGetSpeedScale(nil))", "0"},
        {"return tostring(PathAgentGetPathDistanceRemaining(nil))", "0"},
        {"local v = PathAgentSamplePath(nil, 1) return v.x .. v.y .. v.z", "000"},
        {"local v = PathAgentGetUsePosition(nil, 'Dog') return v.x .. v.y .. v.z", "000"},
        {"return select('#', PathAgentToAndWait(nil, '1,0,1'))", "0"},
        {"return select('#', PathAgentWait(nil))", "0"},
        {"return select('#', PathAgentStop(nil))", "0"},
        {"return select('#', PathAgentFacePos(nil, '1,0,1'))", "0"},
        {"return select('#', PathAgentFaceCamera(nil))", "0"},
        {"return select('#', PathAgentMatchAgent(nil, 'Dog'))", "0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        EXPECT_EQ(Run(c.chunk), c.expected);
    }
    EXPECT_EQ(Position(mDog), Vector3(4, 0, 1));
}

TEST_F(PathAgentScriptFunctionsTest, AQueryLeavesAPathMoverOnAnAgentThatNeverWalked)
{
    EXPECT_EQ(MoverOf(mHero), nullptr);
    EXPECT_EQ(Run("return tostring(PathAgentIsPathing('Hero'))"), "false");
    PathMover* mover = MoverOf(mHero);
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->GetAgent(), mHero);
    EXPECT_EQ(mover->GetWalkPath(), nullptr);
    EXPECT_EQ(Run("return tostring(PathAgentSamplePath('Hero', 0).x)"), "0");
    EXPECT_EQ(Run("return tostring(PathAgentGetSpeedScale('Hero'))"), "1");
}

TEST_F(PathAgentScriptFunctionsTest, TheSpeedScaleAndMaxLengthKeysAreWrittenToTheAgent)
{
    PropertySet* props = mHero->GetAgentProps();
    Run("PathAgentSetSpeedScale('Hero', 0)");
    EXPECT_FLOAT_EQ(MoverOf(mHero)->mSpeedScale, 1.0f);
    EXPECT_EQ(props->GetKeyValue<float>(PropertyKeys::WalkSpeedScale), nullptr);
    Run("PathAgentSetSpeedScale('Hero', 2)");
    EXPECT_FLOAT_EQ(MoverOf(mHero)->mSpeedScale, 2.0f);
    ASSERT_NE(props->GetKeyValue<float>(PropertyKeys::WalkSpeedScale), nullptr);
    EXPECT_FLOAT_EQ(*props->GetKeyValue<float>(PropertyKeys::WalkSpeedScale), 2.0f);
    EXPECT_EQ(Run("return tostring(PathAgentGetSpeedScale('Hero'))"), "2");

    Run("PathAgentSetMaxPathLength('Hero', 3)");
    ASSERT_NE(props->GetKeyValue<float>(PropertyKeys::MaxPathLength), nullptr);
    EXPECT_FLOAT_EQ(AgentMaxPathLength(mHero), 3.0f);
    // The walk round the hole is longer than 3: refused.
    EXPECT_EQ(Run("return tostring(PathAgentTo('Hero', '5.5,0,5.5'))"), "nil");
    Run("PathAgentSetMaxPathLength('Hero', 100)");
    EXPECT_EQ(Run("return type(PathAgentTo('Hero', '5.5,0,5.5'))"), "table");
}

TEST_F(PathAgentScriptFunctionsTest, ASpeedScaleThatIsNotFinitePositiveIsRefusedAndTheWalkStillEnds)
{
    GivePathTo(mHero);
    PropertySet* props = mHero->GetAgentProps();
    Run("PathAgentSetSpeedScale('Hero', 2)");
    const char* const refused[] = {"0/0", "-1", "-0.5", "math.huge", "-math.huge", "1e308", "-2^40"};
    for (const char* scale : refused)
    {
        SCOPED_TRACE(scale);
        ConsoleCapture console;
        Run(std::string("PathAgentSetSpeedScale('Hero', ") + scale + ")");
        EXPECT_FLOAT_EQ(MoverOf(mHero)->mSpeedScale, 2.0f);
        ASSERT_NE(props->GetKeyValue<float>(PropertyKeys::WalkSpeedScale), nullptr);
        EXPECT_FLOAT_EQ(*props->GetKeyValue<float>(PropertyKeys::WalkSpeedScale), 2.0f);
        const std::vector<std::string> errors = console.TextsOf("ScriptError");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("PathAgentSetSpeedScale"), std::string::npos) << errors[0];
    }
    // The walk after the refusals ends at its goal, at twice the default speed.
    EXPECT_EQ(Run("return type(PathAgentTo('Hero', '5.5,0,5.5'))"), "table");
    EXPECT_LT(WalkFrames(mHero), 200);
    EXPECT_FALSE(MoverOf(mHero)->IsPathing());
    EXPECT_LT((Position(mHero) - Vector3(5.5f, 0, 5.5f)).Length(), 0.01f);
}

TEST_F(PathAgentScriptFunctionsTest, FacingTurnsOnlyAboutTheUpAxis)
{
    // A target high above and to the side: the agent faces along +x, level.
    Run("PathAgentFacePos('Hero', '1.5,10,0.5')");
    ExpectNearPathAgent(RotateVector(Vector3(0, 0, 1), mHero->GetNode()->GetGlobalTransform().mRot), Vector3(1, 0, 0));
    Run("PathAgentFaceAgent('Hero', 'Dog')");
    const Vector3 toDog = Vector3(3.5f, 0, 0.5f) * (1.0f / std::sqrt(3.5f * 3.5f + 0.25f));
    ExpectNearPathAgent(RotateVector(Vector3(0, 0, 1), mHero->GetNode()->GetGlobalTransform().mRot), toDog);
    // Without a camera nothing turns.
    const Quaternion before = mHero->GetNode()->GetGlobalTransform().mRot;
    Run("PathAgentFaceCamera('Hero')");
    EXPECT_EQ(mHero->GetNode()->GetGlobalTransform().mRot, before);

    Run("PathAgentMatchAgent('Dog', 'Hero')");
    EXPECT_EQ(Position(mDog), Position(mHero));
    EXPECT_EQ(mDog->GetNode()->GetGlobalTransform().mRot, before);
}

TEST_F(PathAgentScriptFunctionsTest, TheUsePositionAddsBothWalkRadiiAlongTheTargetsUseDirection)
{
    // Neither agent has the module: the target's own position.
    ExpectNearPathAgent(RunVector("PathAgentGetUsePosition('Hero', 'Dog')"), Vector3(4, 0, 1));
    GivePathTo(mHero);
    GivePathTo(mDog);
    // Default radii 0.5 + 0.5 along the default direction.
    ExpectNearPathAgent(RunVector("PathAgentGetUsePosition('Hero', 'Dog')"), Vector3(4, 0, 2));
    // A use direction along x, not normalised, on a target turned a quarter about y.
    mDog->GetAgentProps()->SetKeyValue(PropertyKeys::UseDirection, Vector3(2, 0, 0));
    mDog->GetAgentProps()->SetKeyValue(PropertyKeys::WalkRadius, 1.0f);
    mDog->GetNode()->LookAt(Vector3(5, 0, 1)); // facing +x: its x axis points along -z
    ExpectNearPathAgent(RotateVector(Vector3(0, 0, 1), mDog->GetNode()->GetGlobalTransform().mRot), Vector3(1, 0, 0));
    ExpectNearPathAgent(RunVector("PathAgentGetUsePosition('Hero', 'Dog')"),
                        Vector3(4, 0, 1) + Vector3(0, 0, -1) * 1.5f);
}

TEST_F(PathAgentScriptFunctionsTest, TheWalkBoxesAreTheAgentsKeyWhenLoadableElseTheScenes)
{
    EXPECT_EQ(Run("return tostring(PathAgentGetWalkBoxes('Hero') == " + std::string("PathAgentGetWalkBoxes('Dog'))")),
              "true");
    EXPECT_EQ(GetAgentWalkBoxesHandle(mHero), mhFloor);
    const Handle<WalkBoxes> own = CachePathAgentFloor();
    mHero->GetAgentProps()->SetKeyValue(PropertyKeys::WalkAnimatorWalkBoxes, own);
    EXPECT_EQ(GetAgentWalkBoxesHandle(mHero), own);
    EXPECT_EQ(Run("return tostring(PathAgentGetWalkBoxes('Hero') == PathAgentGetWalkBoxes('Dog'))"), "false");
    // A key naming walk boxes that cannot be had falls back to the scene's.
    mHero->GetAgentProps()->SetKeyValue(
        PropertyKeys::WalkAnimatorWalkBoxes,
        Handle<WalkBoxes>(ResourceAddress(Symbol("no_such_floor.wbox"), ResourceAddress::eScheme_Locator)));
    EXPECT_EQ(GetAgentWalkBoxesHandle(mHero), mhFloor);
}

TEST_F(PathAgentScriptFunctionsTest, AWalkAroundTheHoleReachesItsGoalFrameByFrame)
{
    GivePathTo(mHero);
    EXPECT_EQ(Run("hc = PathAgentTo('Hero', '5.5,0,5.5') return type(hc)"), "table");
    PathMover* mover = MoverOf(mHero);
    ASSERT_NE(mover, nullptr);
    PlaybackController* controller = mover->GetController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->mName, Symbol("Hero - Path mover controller"));
    EXPECT_TRUE(controller->mFlags.Test(PlaybackController::eController_Looping));
    EXPECT_EQ(Run("return tostring(PathAgentIsPathing('Hero'))"), "true");
    EXPECT_EQ(Run("return tostring(PathAgentDoesPathReachDestination('Hero'))"), "true");
    EXPECT_EQ(Run("return tostring(PathAgentIsBlocked('Hero'))"), "false");

    const WalkPath* path = mover->GetWalkPath();
    ASSERT_NE(path, nullptr);
    const float length = path->GetLength();
    EXPECT_GT(length, std::sqrt(50.0f)); // round the hole, not through it
    EXPECT_FLOAT_EQ(std::stof(Run("return PathAgentGetPathDistanceRemaining('Hero')")), length);
    for (float d = 0.0f; d <= length; d += 0.25f)
    {
        const Vector3 p = RunVector("PathAgentSamplePath('Hero', " + std::to_string(d) + ")");
        EXPECT_GE(mhFloor->FindTriangle(p), 0) << d;
    }

    // One second at the default speed walks one metre along the path.
    for (int i = 0; i < 10; ++i)
        PathMover::UpdateAll(0.1f);
    EXPECT_NEAR(mover->GetDistanceRemaining(), length - 1.0f, 1e-4f);
    ExpectNearPathAgent(Position(mHero), path->GetPosition(1.0f));

    EXPECT_GT(WalkFrames(mHero), 0);
    EXPECT_LT((Position(mHero) - Vector3(5.5f, 0, 5.5f)).Length(), 0.01f);
    EXPECT_EQ(Run("return tostring(PathAgentIsPathing('Hero'))"), "false");
    EXPECT_EQ(mover->GetController(), nullptr);
    EXPECT_EQ(Run("return tostring(PathAgentDoesPathReachDestination('Hero'))"), "true");
    EXPECT_EQ(Run("return PathAgentGetPathDistanceRemaining('Hero')"), "0");
}

TEST_F(PathAgentScriptFunctionsTest, AScriptWaitsForTheWalkAndResumesWhenItEndsOrStops)
{
    lua_State* L = GetLuaState();
    ASSERT_EQ(luaL_loadstring(L, "step = 1 PathAgentToAndWait('Hero', '0.5,0,5.5') step = 2 "
                                 "PathAgentToAndWait('Hero', '9,0,9') step = 3 PathAgentWait('Hero') step = 4"),
              LUA_OK);
    ScriptThread* thread = RunFunctionAsThread(L, lua_gettop(L), 0);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(Run("return step"), "1");
    // Frame by frame until the first walk ends and the thread moves on to the second.
    for (int frame = 0; frame < 200 && Run("return step") == "1"; ++frame)
    {
        PathMover::UpdateAll(0.1f);
        FrameTimer::Advance(0.1f);
        UpdateScriptThreads(L);
    }
    EXPECT_EQ(Run("return step"), "2");
    EXPECT_LT((Position(mHero) - Vector3(0.5f, 0, 5.5f)).Length(), 0.01f);
    // The goal off the walk boxes gives a partial path: walked and waited on too.
    EXPECT_EQ(Run("return tostring(PathAgentDoesPathReachDestination('Hero'))"), "false");
    ASSERT_TRUE(MoverOf(mHero)->IsPathing());
    Run("PathAgentStop('Hero')");
    EXPECT_EQ(MoverOf(mHero)->GetWalkPath(), nullptr);
    FrameTimer::Advance(0.1f);
    UpdateScriptThreads(L);
    // Stopped: the thread resumed, and waiting without a walk returns at once.
    EXPECT_EQ(Run("return step"), "4");
}

TEST_F(PathAgentScriptFunctionsTest, NoWalkStartsWithoutWalkBoxesOrPathingOrAStartOnThem)
{
    GivePathTo(mHero);
    mHero->GetAgentProps()->SetKeyValue(PropertyKeys::EnablePathing, false);
    EXPECT_EQ(Run("return tostring(PathAgentTo('Hero', '5.5,0,5.5'))"), "nil");
    mHero->GetAgentProps()->SetKeyValue(PropertyKeys::EnablePathing, true);
    // Nothing walkable to start on.
    for (int32_t t = 0; t < mhFloor->mTris.GetSize(); ++t)
        mhFloor->mTris[t].mFlags.Set(WalkBoxes::eTriFlag_Disabled);
    EXPECT_EQ(Run("return tostring(PathAgentTo('Hero', '5.5,0,5.5'))"), "nil");
    mhFloor->EnableAll();
    EXPECT_EQ(Run("return type(PathAgentTo('Hero', '5.5,0,5.5'))"), "table");
    SetLockedWalkBoxes(mScene->mhWalkBoxes, Handle<WalkBoxes>());
    EXPECT_EQ(Run("return tostring(PathAgentTo('Hero', '5.5,0,5.5'))"), "nil");
    // Waiting on an unreachable walk returns at once, outside a thread and in one.
    lua_State* L = GetLuaState();
    ASSERT_EQ(luaL_loadstring(L, "PathAgentToAndWait('Hero', '5.5,0,5.5') reached = true"), LUA_OK);
    ASSERT_NE(RunFunctionAsThread(L, lua_gettop(L), 0), nullptr);
    EXPECT_EQ(Run("return tostring(reached)"), "true");
}

TEST_F(PathAgentScriptFunctionsTest, ASwitchedOffTriangleOnThePathBlocksIt)
{
    Run("PathAgentTo('Hero', '5.5,0,0.5')");
    const WalkPath* path = MoverOf(mHero)->GetWalkPath();
    ASSERT_NE(path, nullptr);
    ASSERT_GT(path->mTriangles.GetSize(), 1);
    EXPECT_EQ(Run("return tostring(PathAgentIsBlocked('Hero'))"), "false");
    mhFloor->mTris[path->mTriangles[1]].mFlags.Set(WalkBoxes::eTriFlag_Disabled);
    EXPECT_EQ(Run("return tostring(PathAgentIsBlocked('Hero'))"), "true");
    mhFloor->EnableAll();
    mhFloor->mTris[path->mTriangles[0]].mFlags.Set(WalkBoxes::eTriFlag_Degenerate);
    EXPECT_EQ(Run("return tostring(PathAgentIsBlocked('Hero'))"), "true");
}
