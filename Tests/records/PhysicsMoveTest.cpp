// Physics moves: arcs that land on their targets, moves that only compute, speeds turned into times,
// bounces on the ground that end at rest, frames scaled by the scene (and none while it is inactive),
// the done-moving callbacks on ending and stopping, and non-finite or random arguments.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "core/object/Callbacks.h"
#include "core/thread/FrameTimer.h"
#include "movement/PhysicsMove.h"
#include "properties/GlobalPrefs.h"
#include "resources/ObjCacheMgr.h"
#include "scene/RuntimePropertySets.h"
#include "scene/Scene.h"
#include "scene/SceneTestSupport.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "script/host/ScriptManager.h"

namespace
{
Handle<PropertySet> PhysicsMoveTestPrefs()
{
    return GetOrCreateCachePropertySet(Symbol("physics_move_test_prefs.prop"));
}

void ExpectNearPhysics(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

class PhysicsMoveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGlobalPrefsGetter(&PhysicsMoveTestPrefs);
        BootScripting(false, false);
        mScene = std::make_unique<Scene>();
        mScene->SetName("physics_move.scene");
        for (const char* name : {"PhysHero", "PhysDog", "PhysCat"})
            mScene->CreateAgentFromInfo(mScene->AddAgentInfo(name, Handle<PropertySet>()), false);
        Run("sDone = '' function OnPhysDone(name) sDone = sDone .. name .. ';' end");
    }
    void TearDown() override
    {
        Physics::StopAllMovingAgents(false);
        Physics::GetDoneMovingCallbacks().Clear();
        mScene.reset();
        ShutdownScripting();
        SetGlobalPrefsGetter(nullptr);
    }

    static std::string Run(const std::string& chunk)
    {
        DCArray<String> results = ScriptManager::ExecuteForResults(chunk.c_str());
        return results.GetSize() > 0 ? std::string(results[0].c_str()) : std::string("<none>");
    }
    static Vector3 RunVector(const std::string& call) { return scenetest::ScriptVectorResult(call); }
    Agent* AgentNamed(const char* name) { return mScene->FindAgentInfo(Symbol(name))->mpAgent.Get(); }
    Vector3 Local(const char* name) { return AgentNamed(name)->GetNode()->mLocalXform.mTrans; }

    std::unique_ptr<Scene> mScene;
};

TEST_F(PhysicsMoveTest, AGravityArcLandsOnItsTargetWhenTheTimeRunsOut)
{
    Run("PhysicsMoveAgentToByTime('PhysHero', '1,0,0', 2, true, true)");
    Physics::State* move = Physics::GetMove(AgentNamed("PhysHero"));
    ASSERT_NE(move, nullptr);
    ExpectNearPhysics(move->GetVelocity(), Vector3(0.5f, 9.8f, 0));
    EXPECT_FALSE(move->Advance(1.0f));
    ExpectNearPhysics(move->GetPosition(), Vector3(0.5f, 4.9f, 0));
    ExpectNearPhysics(Local("PhysHero"), Vector3(0.5f, 4.9f, 0));
    // The last step is cut at the duration: the move ends on the target.
    EXPECT_TRUE(move->Advance(1.5f));
    ExpectNearPhysics(move->GetPosition(), Vector3(1, 0, 0));
    EXPECT_FLOAT_EQ(move->GetElapsed(), 2.0f);
}

TEST_F(PhysicsMoveTest, AMoveThatDoesNotMoveTheAgentOnlyComputes)
{
    Run("PhysicsMoveAgentToByTime('PhysHero', '0,0,4', 2, false, false)");
    Physics::State* move = Physics::GetMove(AgentNamed("PhysHero"));
    ASSERT_NE(move, nullptr);
    move->Advance(0.5f);
    ExpectNearPhysics(RunVector("PhysicsGetMovingAgentPos('PhysHero')"), Vector3(0, 0, 1));
    ExpectNearPhysics(Local("PhysHero"), Vector3());
    // Without a move, or an agent, the position is zero.
    ExpectNearPhysics(RunVector("PhysicsGetMovingAgentPos('PhysDog')"), Vector3());
    ExpectNearPhysics(RunVector("PhysicsGetMovingAgentPos('Nobody')"), Vector3());
}

TEST_F(PhysicsMoveTest, SpeedsBecomeTimesAndATargetHereChangesNothingOrStops)
{
    Run("PhysicsMoveAgentToBySpeed('PhysHero', '0,0,10', 5, true, false)");
    Physics::State* move = Physics::GetMove(AgentNamed("PhysHero"));
    ASSERT_NE(move, nullptr);
    EXPECT_FLOAT_EQ(move->GetParams().mDuration, 2.0f);
    // By speed to where the agent is: the move goes on.
    Run("PhysicsMoveAgentToBySpeed('PhysHero', '0,0,0', 5, true, false)");
    EXPECT_EQ(Physics::GetMove(AgentNamed("PhysHero")), move);
    // By time to the same place: the move stops and none starts.
    Run("PhysicsMoveAgentToByTime('PhysHero', '0,0,0', 1, true, false)");
    EXPECT_EQ(Physics::GetMove(AgentNamed("PhysHero")), nullptr);
    // Non-finite or non-positive times start nothing.
    Run("PhysicsMoveAgentToByTime('PhysHero', '0,0,3', 0, true, false)");
    EXPECT_EQ(Physics::GetMove(AgentNamed("PhysHero")), nullptr);
    Run("PhysicsMoveAgentToBySpeed('PhysHero', '0,0,3', 0, true, false)");
    EXPECT_EQ(Physics::GetMove(AgentNamed("PhysHero")), nullptr);
}

TEST_F(PhysicsMoveTest, ABounceOnTheGroundLosesHalfItsSpeedAndEndsAtRest)
{
    // From 4.9 up, falling onto p straight below: it lands after one second.
    AgentNamed("PhysHero")->GetNode()->mLocalXform.mTrans = Vector3(0, 4.9f, 0);
    Run("PhysicsSetDoneMovingCallback('OnPhysDone')");
    Run("PhysicsMoveAgentThroughByTime('PhysHero', '0,0,0', 1, true, true, 'stopped', 7, true)");
    Physics::State* move = Physics::GetMove(AgentNamed("PhysHero"));
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->GetParams().mEnd, Physics::EndCondition::AtRest);
    EXPECT_FLOAT_EQ(move->GetParams().mKeptValue, 7.0f);
    EXPECT_FLOAT_EQ(move->GetParams().mRestitution, 0.5f);
    ExpectNearPhysics(move->GetVelocity(), Vector3(0, 0, 0));
    EXPECT_FALSE(move->Advance(1.0f));
    ExpectNearPhysics(move->GetPosition(), Vector3(), 1e-3f);
    // Just after the ground the vertical speed is reversed at half: 9.8 down becomes 4.9 up.
    EXPECT_FALSE(move->Advance(0.01f));
    EXPECT_NEAR(move->GetVelocity().y, 4.9f - 9.8f * 0.01f, 1e-2f);
    // It never goes below the ground, and ends at rest within a bounded time.
    bool ended = false;
    int steps = 0;
    for (; !ended && steps < 2000; ++steps)
    {
        ended = move->Advance(1.0f / 60.0f);
        EXPECT_GE(move->GetPosition().y, -1e-4f);
    }
    EXPECT_TRUE(ended);
    EXPECT_LT(steps, 2000);
}

TEST_F(PhysicsMoveTest, FramesFollowTheScenesTimeScaleAndStopWhileItIsInactive)
{
    Run("PhysicsSetDoneMovingCallback('OnPhysDone')");
    Run("PhysicsMoveAgent('PhysHero', '2,0,0', '0,0,0', true, 'time', 1)");
    Physics::State* move = Physics::GetMove(AgentNamed("PhysHero"));
    ASSERT_NE(move, nullptr);
    FrameTimer::Advance(0.25f);
    move->Update();
    EXPECT_FLOAT_EQ(move->GetElapsed(), 0.0f);
    mScene->mbActive = true;
    mScene->mTimeScale = 2.0f;
    const float delta = FrameTimer::GetFrameDelta();
    ASSERT_GT(delta, 0.0f);
    move->Update();
    EXPECT_FLOAT_EQ(move->GetElapsed(), 2.0f * delta);
    // Updates until its time runs out end it and tell the callbacks.
    for (int i = 0; i < 100 && Physics::GetMove(AgentNamed("PhysHero")); ++i)
        Physics::GetMove(AgentNamed("PhysHero"))->Update();
    EXPECT_EQ(Physics::GetMove(AgentNamed("PhysHero")), nullptr);
    EXPECT_EQ(Run("return sDone"), "PhysHero;");
    ExpectNearPhysics(Local("PhysHero"), Vector3(2, 0, 0));
    mScene->mbActive = false;
}

TEST_F(PhysicsMoveTest, StoppingTellsTheCallbacksOnlyWhenAsked)
{
    Run("PhysicsSetDoneMovingCallback('OnPhysDone') PhysicsSetDoneMovingCallback('OnPhysDone')");
    for (const char* name : {"PhysHero", "PhysDog", "PhysCat"})
        Run(std::string("PhysicsMoveAgent('") + name + "', '1,0,0', '0,0,0', true, 'time', 5)");
    EXPECT_EQ(Physics::GetMovingAgentCount(), 3);
    Run("PhysicsStopMovingAgent('PhysCat')");
    EXPECT_EQ(Run("return sDone"), "");
    EXPECT_EQ(Physics::GetMovingAgentCount(), 2);
    Run("PhysicsMoveAgent('PhysCat', '1,0,0', '0,0,0', true, 'time', 5)");
    // A callback added twice is called twice, once per agent's name.
    Run("PhysicsStopAllMovingAgents(true)");
    EXPECT_EQ(Physics::GetMovingAgentCount(), 0);
    const std::string done = Run("return sDone");
    for (const char* name : {"PhysHero;PhysHero;", "PhysDog;PhysDog;", "PhysCat;PhysCat;"})
        EXPECT_NE(done.find(name), std::string::npos) << done;
    EXPECT_EQ(done.size(), std::string("PhysHero;PhysDog;PhysCat;").size() * 2);
    // A move replaced by another ends unannounced.
    Run("sDone = '' PhysicsMoveAgent('PhysHero', '1,0,0', '0,0,0', true, 'time', 5)");
    Run("PhysicsMoveAgent('PhysHero', '0,1,0', '0,0,0', true, 'time', 5)");
    EXPECT_EQ(Physics::GetMovingAgentCount(), 1);
    Run("PhysicsStopMovingAgent('PhysHero', true)");
    EXPECT_EQ(Run("return sDone"), "PhysHero;PhysHero;");
}

TEST_F(PhysicsMoveTest, NonFiniteArgumentsNeverGiveNonFinitePositions)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Physics::MoveParams params;
    params.mVelocity = Vector3(nan, 1, 0);
    params.mAcceleration = Vector3(0, -9.8f, 0);
    params.mbBounce = true;
    params.mEnd = Physics::EndCondition::ByTime;
    params.mDuration = 1.0f;
    Physics::MoveAgent(AgentNamed("PhysDog"), params);
    EXPECT_EQ(Physics::GetMove(AgentNamed("PhysDog")), nullptr);
    params.mVelocity.x = 1.0f;
    Physics::MoveAgent(AgentNamed("PhysDog"), params);
    Physics::State* move = Physics::GetMove(AgentNamed("PhysDog"));
    ASSERT_NE(move, nullptr);
    EXPECT_FALSE(move->Advance(nan));
    EXPECT_FALSE(move->Advance(-1.0f));
    EXPECT_EQ(move->GetElapsed(), 0.0f);
    Physics::MoveAgentToByTime(AgentNamed("PhysCat"), Vector3(nan, 0, 0), 1.0f, {}, true);
    EXPECT_EQ(Physics::GetMove(AgentNamed("PhysCat")), nullptr);
    Physics::MoveAgentToByTime(AgentNamed("PhysCat"), Vector3(1, 0, 0), std::numeric_limits<float>::infinity(), {},
                               true);
    EXPECT_EQ(Physics::GetMove(AgentNamed("PhysCat")), nullptr);
}

TEST_F(PhysicsMoveTest, RandomArgumentsKeepTheAgentFinite)
{
    // Any float at all (bit patterns, so huge, tiny and non-finite values come up) into every
    // argument of every way to start a move, then frames of random lengths.
    std::mt19937 random(58);
    std::uniform_int_distribution<uint32_t> bits;
    std::uniform_real_distribution<float> ordinary(-20.0f, 20.0f);
    auto draw = [&]() {
        const uint32_t pattern = bits(random);
        float value;
        if (pattern % 2 == 0)
            return ordinary(random);
        std::memcpy(&value, &pattern, sizeof value);
        return value;
    };
    auto drawVector = [&]() { return Vector3(draw(), draw(), draw()); };
    Agent* agent = AgentNamed("PhysDog");
    Node* node = agent->GetNode();
    ASSERT_NE(node, nullptr);
    for (int round = 0; round < 400; ++round)
    {
        node->mLocalXform.mTrans = Vector3(ordinary(random), std::abs(ordinary(random)), ordinary(random));
        node->Invalidate();
        Physics::MoveParams params;
        params.mVelocity = drawVector();
        params.mAcceleration = drawVector();
        params.mDuration = draw();
        params.mRestitution = draw();
        params.mbBounce = round % 3 != 0;
        params.mEnd = round % 2 == 0 ? Physics::EndCondition::ByTime : Physics::EndCondition::AtRest;
        switch (round % 3)
        {
        case 0: Physics::MoveAgent(agent, params); break;
        case 1: Physics::MoveAgentToByTime(agent, drawVector(), draw(), params, round % 2 == 0); break;
        default: Physics::MoveAgentToBySpeed(agent, drawVector(), draw(), params, round % 2 == 0); break;
        }
        for (int frame = 0; frame < 8; ++frame)
        {
            Physics::State* move = Physics::GetMove(agent);
            if (move == nullptr)
                break;
            if (move->Advance(frame == 7 ? draw() : std::abs(ordinary(random)) * 0.05f))
                Physics::StopMovingAgent(agent, false);
            const Vector3& at = node->mLocalXform.mTrans;
            ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))
                << "round " << round << " frame " << frame;
        }
        Physics::StopMovingAgent(agent, false);
    }
}
