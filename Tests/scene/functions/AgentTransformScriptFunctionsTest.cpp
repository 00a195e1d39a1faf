// Where agents stand and how they are turned, from scripts: local and world transforms, joints,
// frame conversions and steering.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AgentScriptTestSupport.h"
#include "core/thread/FrameTimer.h"
#include "scene/agent/Node.h"
#include "scene/agent/NodeListener.h"
#include "scene/functions/AgentScriptFunctions.h"

using agentscripttest::AgentScriptTest;
using agentscripttest::DescribedQuaternion;
using agentscripttest::DescribedVector;
using agentscripttest::VectorNear;

namespace
{
// The skeleton stand-in of these tests: "Hand" is a joint of every agent, "Tip" only an extra node.
Node* gTransformTestHand = nullptr;
Node* gTransformTestTip = nullptr;

Node* TransformTestJoints(Agent*, const Symbol& joint, bool bExtras)
{
    if (joint == Symbol("Hand"))
        return gTransformTestHand;
    return bExtras && joint == Symbol("Tip") ? gTransformTestTip : nullptr;
}

class AgentTransformScriptTest : public AgentScriptTest
{
protected:
    void SetUp() override
    {
        AgentScriptTest::SetUp();
        FrameTimer::ResetForTest();
        mHero = AddAgent("Hero");
        mBox = AddAgent("Box");
        mHand = Node::Create();
        mTip = Node::Create();
        gTransformTestHand = mHand.Get();
        gTransformTestTip = mTip.Get();
        SetAgentJointNodeLookup(&TransformTestJoints);
    }
    void TearDown() override
    {
        SetAgentJointNodeLookup(nullptr);
        gTransformTestHand = nullptr;
        gTransformTestTip = nullptr;
        mHand = nullptr;
        mTip = nullptr;
        FrameTimer::ResetForTest();
        AgentScriptTest::TearDown();
    }

    Agent* mHero = nullptr;
    Agent* mBox = nullptr;
    Ptr<Node> mHand;
    Ptr<Node> mTip;
};

TEST_F(AgentTransformScriptTest, IncYRotByNinetyTurnsAQuarterAboutUp)
{
    Run("AgentIncYRot('Hero', 90)");
    const Quaternion& q = mHero->GetNode()->mLocalXform.mRot;
    EXPECT_EQ(q, Quaternion(0.0f, 0.70710677f, 0.0f, 0.70710677f));
    // An increment composes after the current rotation; a zero axis turns nothing.
    Run("AgentIncRot('Hero', '0,1,0', 90)");
    EXPECT_TRUE(mHero->GetNode()->mLocalXform.mRot.IsEquivalent(Quaternion(0, 1, 0, 0), 0.01f));
    const Quaternion before = mHero->GetNode()->mLocalXform.mRot;
    Run("AgentIncRot('Hero', '0,0,0', 45)");
    EXPECT_TRUE(mHero->GetNode()->mLocalXform.mRot.IsEquivalent(before, 0.01f));
}

TEST_F(AgentTransformScriptTest, LocalReadsAndWritesRoundTrip)
{
    struct Case
    {
        const char* write;
        const char* read;
        const char* described;
    };
    const Case cases[] = {
        {"AgentSetPos('Hero', '1,2,3')", "AgentGetPos('Hero')", "1 (1 2 3)"},
        {"AgentSetPos('Hero', {x = -1, y = 0.5, z = 4})", "AgentGetPos(AgentFind('Hero'))", "1 (-1 0.5 4)"},
        {"AgentSetPos('Hero')", "AgentGetPos('Hero')", "1 (0 0 0)"},
        {"AgentSetPos('Hero', 'nonsense')", "AgentGetPos('Hero')", "1 (0 0 0)"},
        {"AgentSetRot('Hero', '0,90,0')", "AgentGetRot('Hero')", "1 (0 90 0)"},
        {"AgentSetRot('Hero')", "AgentGetQuat('Hero')", "1 q(0 0 0 1)"},
        // A quaternion is stored as given, without normalising.
        {"AgentSetRotFromQuat('Hero', {x = 0, y = 0, z = 2, w = 0})", "AgentGetQuat('Hero')", "1 q(0 0 2 0)"},
        {"AgentSetRotFromQuat('Hero')", "AgentGetQuat('Hero')", "1 q(0 0 0 1)"},
    };
    for (const Case& c : cases)
    {
        Run(c.write);
        EXPECT_EQ(Describe(c.read), c.described) << c.write;
    }
}

TEST_F(AgentTransformScriptTest, JointsAreReadAndWrittenThroughTheSkeleton)
{
    mHand->mLocalXform.mTrans = Vector3(0, 1, 0);
    mTip->mLocalXform.mTrans = Vector3(0, 0, 2);
    struct Case
    {
        const char* call;
        const char* described;
    };
    const Case cases[] = {
        {"AgentGetPos('Hero', 'Hand')", "1 (0 1 0)"},
        {"AgentGetPos('Hero', 'Elbow')", "1 nil"},
        {"AgentGetRot('Hero', 'Elbow')", "1 (0 0 0)"},
        {"AgentGetQuat('Hero', 'Elbow')", "0"},
        {"AgentGetQuat('Hero', 'Hand')", "1 q(0 0 0 1)"},
        // An extra node is found by the world position only.
        {"AgentGetWorldPos('Hero', 'Tip')", "1 (0 0 2)"},
        {"AgentGetPos('Hero', 'Tip')", "1 nil"},
        {"AgentGetWorldPos('Hero', 'Elbow')", "1 nil"},
        {"AgentHasNode('Hero', 'Hand')", "1 true"},
        {"AgentHasNode('Hero', 'Tip')", "1 false"},
        {"AgentHasNode('Hero', '')", "1 false"},
        {"AgentHasNode('Hero')", "1 false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(c.call), c.described) << c.call;
    Run("AgentSetRot('Hero', '0,90,0', 'Hand') AgentSetRotFromQuat('Hero', {x = 0, y = 0, z = 1, w = 0}, 'Elbow')");
    EXPECT_NE(mHand->mLocalXform.mRot, Quaternion());
    EXPECT_EQ(mHero->GetNode()->mLocalXform.mRot, Quaternion());
}

TEST_F(AgentTransformScriptTest, WorldTransformsFollowTheParent)
{
    mHero->GetNode()->mLocalXform = Transform(Quaternion(0.0f, 0.70710677f, 0.0f, 0.70710677f), Vector3(10, 0, 0));
    mHero->GetNode()->Invalidate();
    mBox->GetNode()->SetParent(mHero->GetNode(), false);
    mBox->GetNode()->mLocalXform.mTrans = Vector3(0, 0, 1);
    mBox->GetNode()->Invalidate();
    // The box sits one unit ahead of the hero, who faces +X.
    EXPECT_TRUE(VectorNear(DescribedVector(Describe("AgentGetWorldPos('Box')")), Vector3(11, 0, 0), 1e-5f));
    EXPECT_TRUE(VectorNear(DescribedVector(Describe("AgentGetWorldRot('Box')")), Vector3(0, 90, 0), 1e-3f));
    EXPECT_TRUE(DescribedQuaternion(Describe("AgentGetWorldRotQuat('Box')"))
                    .IsEquivalent(Quaternion(0.0f, 0.70710677f, 0.0f, 0.70710677f), 0.01f));

    Run("AgentSetWorldPos('Box', '10,0,5')");
    EXPECT_TRUE(VectorNear(mBox->GetWorldPosition(), Vector3(10, 0, 5), 1e-5f));
    Run("AgentSetWorldRot('Box', '0,0,0')");
    EXPECT_TRUE(mBox->GetWorldTransform().mRot.IsEquivalent(Quaternion(), 0.01f));
    EXPECT_TRUE(
        mBox->GetNode()->mLocalXform.mRot.IsEquivalent(Quaternion(0.0f, -0.70710677f, 0.0f, 0.70710677f), 0.01f));
    Run("AgentSetWorldRotFromQuat('Box', {x = 0, y = 1, z = 0, w = 0})");
    EXPECT_TRUE(mBox->GetWorldTransform().mRot.IsEquivalent(Quaternion(0, 1, 0, 0), 0.01f));

    // Directions: local unless exactly two arguments ask for the world.
    mBox->GetNode()->mLocalXform.mRot = Quaternion();
    mBox->GetNode()->Invalidate();
    struct Case
    {
        const char* call;
        Vector3 expected;
    };
    const Case cases[] = {
        {"AgentGetForwardVec('Box')", {0, 0, 1}},           {"AgentGetForwardVec('Box', true)", {1, 0, 0}},
        {"AgentGetForwardVec('Box', true, 1)", {0, 0, 1}},  {"AgentGetRightVec('Box')", {-1, 0, 0}},
        {"AgentGetRightVec('Box', true)", {0, 0, 1}},       {"AgentLocalToWorld('Hero', '0,0,2')", {12, 0, 0}},
        {"AgentLocalToWorld('Hero')", {10, 0, 0}},          {"AgentWorldToLocal('Hero', '12,0,0')", {0, 0, 2}},
        {"AgentRotateToWorld('Hero', '0,0,2')", {2, 0, 0}}, {"AgentRotateToLocal('Hero', '2,0,0')", {0, 0, 2}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(VectorNear(DescribedVector(Describe(c.call)), c.expected, 1e-5f)) << c.call;
}

TEST_F(AgentTransformScriptTest, StaticListenersKeepTheNodeWhereItIs)
{
    NodeListener listener;
    mHero->GetNode()->AddListener(&listener);
    listener.SetFlag(true);
    ASSERT_TRUE(mHero->GetNode()->IsStatic());
    Run("AgentSetPos('Hero', '1,2,3') AgentSetWorldPos('Hero', '1,2,3') AgentSetRot('Hero', '0,90,0')"
        " AgentIncYRot('Hero', 90) AgentFacePos('Hero', '5,0,0') AgentSetWorldRot('Hero', '0,90,0')");
    EXPECT_EQ(mHero->GetNode()->mLocalXform.mTrans, Vector3());
    EXPECT_EQ(mHero->GetNode()->mLocalXform.mRot, Quaternion());
    // The turn still answers whether it would have finished.
    FrameTimer::Advance(1.0f);
    EXPECT_EQ(Describe("AgentTurnTowards('Hero', 360, '0,0,5')"), "1 true");
    mHero->GetNode()->RemoveListener(&listener);
}

TEST_F(AgentTransformScriptTest, SteeringTurnsByTheFramesStep)
{
    struct Case
    {
        float frameTime;
        const char* call;
        const char* described;
        float yawAfter; // degrees
    };
    const Case cases[] = {
        {0.5f, "AgentTurnTowards('Hero', 90, '0,0,5')", "1 true", 0},
        {0.5f, "AgentTurnTowards('Hero', 90, '5,0,0')", "1 false", 45},
        {0.5f, "AgentTurnTowards('Hero', 90, '5,0,0')", "1 true", 90},
        {0.0f, "AgentTurnTowards('Hero', 90, '0,0,-5')", "1 false", 90},
        {1.0f, "AgentTurnTowards('Hero', 90, '0,0,-5')", "1 true", 180},
    };
    for (const Case& c : cases)
    {
        FrameTimer::Advance(c.frameTime);
        EXPECT_EQ(Describe(c.call), c.described) << c.call << " at " << c.frameTime;
        float ax = 0, ay = 0, az = 0;
        mHero->GetNode()->mLocalXform.mRot.GetEuler(ax, ay, az);
        EXPECT_NEAR(std::fabs(ay * 57.295776f), c.yawAfter, 1e-3f) << c.call << " at " << c.frameTime;
    }
    Run("AgentSetRot('Hero', '0,0,0') AgentFacePos('Hero', '3,0,0')");
    EXPECT_TRUE(
        VectorNear(RotateVector(Vector3(0, 0, 1), mHero->GetNode()->mLocalXform.mRot), Vector3(1, 0, 0), 1e-5f));
    // Facing the node's own position leaves no turn.
    Run("AgentFacePos('Hero', '0,0,0')");
    EXPECT_EQ(mHero->GetNode()->mLocalXform.mRot, Quaternion());
}

TEST_F(AgentTransformScriptTest, AnglesAndDistances)
{
    mBox->GetNode()->mLocalXform.mTrans = Vector3(3, 0, 4);
    mBox->GetNode()->Invalidate();
    struct Case
    {
        const char* call;
        int results;
        float first;
        float second;
    };
    const Case cases[] = {
        {"AgentGetAnglesTo('Hero', '0,0,5')", 2, 0, 0},
        {"AgentGetAnglesTo('Hero', '5,0,0')", 2, 90, 0},
        {"AgentGetAnglesTo('Hero', '0,5,5')", 2, 0, -45},
        {"AgentGetAnglesTo('Hero', '0,5,5', '0,5,0')", 2, 0, 0},
        // The agent's own position has no direction: straight ahead, not a number that is none.
        {"AgentGetAnglesTo('Hero', '0,0,0')", 2, 0, 0},
        {"AgentDistanceToAgent('Hero', 'Box')", 1, 5, 0},
        {"AgentDistanceToAgent('Box', AgentFind('Hero'))", 1, 5, 0},
        {"AgentDistanceToAgent('Hero', 'Nobody')", 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        const std::string described = Describe(c.call);
        int results = 0;
        float first = -1000.0f;
        float second = 0.0f;
        EXPECT_GE(std::sscanf(described.c_str(), "%d %f %f", &results, &first, &second), 2) << c.call;
        EXPECT_EQ(results, c.results) << c.call;
        EXPECT_NEAR(first, c.first, 1e-4f) << c.call;
        EXPECT_NEAR(second, c.second, 1e-4f) << c.call;
    }
}
} // namespace
