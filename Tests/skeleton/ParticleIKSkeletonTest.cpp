// The particle IK skeleton on a humanoid: joints classed and keyed by name, the constraints each
// class gets, solves with the module's default keys (the pose stays), paused frames, velocities,
// and the animation-constraints module that switches the solve on per agent.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SkeletonTestSupport.h"
#include "core/thread/FrameTimer.h"
#include "scene/SceneTestSupport.h"
#include "scene/agent/AgentModules.h"
#include "skeleton/AnimationConstraintsModule.h"
#include "skeleton/BoneLengthConstraint.h"
#include "skeleton/JointAngleConstraint.h"
#include "skeleton/JointKey.h"
#include "skeleton/JointRotationConstraint.h"
#include "skeleton/JointTranslationConstraint.h"
#include "skeleton/ParticleIKJoints.h"
#include "skeleton/ParticleIKSkeleton.h"
#include "skeleton/SkeletonInstance.h"
#include "support/ModulePropertySetsSupport.h"

namespace
{
constexpr float kParticleTestStep = 1.0f / 30.0f;

class ParticleIKSkeletonTest : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        Scene* scene = mScenes.Make("particles.scene");
        // An agent of its own per test: an agent's properties outlive it under its name.
        mAgent =
            scenetest::SceneHolder::AddAgent(scene, ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_NE(mAgent, nullptr);
        PropertySet* module = ModuleSet(ModuleId::AnimationConstraints);
        ASSERT_NE(module, nullptr);
        AddAnimationConstraintsKeys(*module);
        auto* skeleton = new Skeleton();
        skeletontest::AddHumanoid(*skeleton);
        skeleton->ComputeRestData();
        mhSkeleton = skeletontest::HeldSkeleton("humanoid.skl", skeleton);
        mInstance = skeleton->CreateInstance(mAgent, mAgent->GetNode(), mhSkeleton);
        ASSERT_NE(mInstance, nullptr);
    }

    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        ModulePropertySetsTest::TearDown();
    }

    // The module's set-up, with the module among the agent's parents.
    ParticleIKSkeleton* SetUpModule()
    {
        EXPECT_TRUE(AddModule(*mAgent->GetAgentProps(), ModuleId::AnimationConstraints));
        SetupAgentModulesFully(mAgent);
        return dynamic_cast<ParticleIKSkeleton*>(mInstance->GetIKSkeleton());
    }

    int32_t Joint(const char* name) const { return mInstance->FindNodeDataIndex(Symbol(name)); }
    Node& NodeOf(const char* name) { return mInstance->mNodes[Joint(name)].GetNode(); }
    void Bend(const char* name, const Vector3& rotationVector)
    {
        Quaternion turn;
        turn.SetRotationVector(rotationVector);
        Node& node = NodeOf(name);
        node.mLocalXform.mRot = turn * node.mLocalXform.mRot;
        node.Invalidate();
    }
    std::vector<Transform> Globals()
    {
        std::vector<Transform> globals;
        for (int32_t i = 0; i < mInstance->GetJointCount(); ++i)
            globals.push_back(mInstance->mNodes[i].GetNode().GetGlobalTransform());
        return globals;
    }
    void Solve(ParticleIKSkeleton& ik, float step)
    {
        ik.BeginSolve(*mInstance);
        ik.SolveStep(*mInstance, step);
    }

    scenetest::SceneHolder mScenes;
    Agent* mAgent = nullptr;
    Handle<Skeleton> mhSkeleton;
    SkeletonInstance* mInstance = nullptr;
};

void ExpectSamePose(const std::vector<Transform>& a, const std::vector<Transform>& b, const char* label)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_NEAR((a[i].mTrans - b[i].mTrans).Length(), 0.0f, 1e-5f) << label << " joint " << i;
        EXPECT_NEAR(std::fabs(a[i].mRot.Dot(b[i].mRot)), 1.0f, 1e-5f) << label << " joint " << i;
    }
}

TEST_F(ParticleIKSkeletonTest, JointsTakeTheClassAndKeyOfTheirNameIgnoringCase)
{
    ParticleIKSkeleton* ik = GetOrCreateParticleIKSkeleton(*mInstance);
    ASSERT_NE(ik, nullptr);
    ASSERT_EQ(ik->mParticles.size(), static_cast<size_t>(mInstance->GetJointCount()));
    for (int32_t i = 0; i < mInstance->GetJointCount(); ++i)
    {
        EXPECT_EQ(mInstance->mNodes[i].mpIKParticle, &ik->mParticles[static_cast<size_t>(i)]);
        EXPECT_EQ(ik->mParticles[static_cast<size_t>(i)].mIndex, i);
        EXPECT_NE(ik->mParticles[static_cast<size_t>(i)].mJointClass & IKParticle::eClass_Particle, 0);
    }
    size_t count = 0;
    const ParticleIKJointRow* rows = GetParticleIKJointRows(count);
    ASSERT_EQ(count, 20u);
    int32_t classed = 0;
    for (size_t r = 0; r < count; ++r)
    {
        const int32_t joint = Joint(rows[r].mName);
        ASSERT_GE(joint, 0) << rows[r].mName; // "pelvis" and "SPINE 2" are spelt otherwise
        const IKParticle& particle = ik->mParticles[static_cast<size_t>(joint)];
        EXPECT_EQ(particle.Class(), rows[r].mClass) << rows[r].mName;
        EXPECT_EQ(particle.mKeyName, Symbol(rows[r].mName)) << rows[r].mName;
        ++classed;
    }
    for (const char* other : {"root", "Hand L", "Toe R"})
    {
        const IKParticle& particle = ik->mParticles[static_cast<size_t>(Joint(other))];
        EXPECT_EQ(particle.Class(), 0) << other;
        EXPECT_EQ(particle.mKeyName, Symbol("Unknown")) << other;
    }
    EXPECT_EQ(classed, 20);
    // Dropping the skeleton unbinds the joints.
    mInstance->SetIKSkeleton(nullptr);
    for (int32_t i = 0; i < mInstance->GetJointCount(); ++i)
        EXPECT_EQ(mInstance->mNodes[i].mpIKParticle, nullptr);
}

// The kinds of constraint a joint gets, in creation order, and the list they went to.
std::string ConstraintKind(const AnimationConstraint& c, const SklNodeData*& joint)
{
    if (auto* b = dynamic_cast<const BoneLengthConstraint*>(&c))
        return joint = b->mpJoint, "length";
    if (auto* h = dynamic_cast<const HingeJointAngleConstraint*>(&c))
    {
        joint = h->mpJoint;
        return "hinge(" + std::to_string(static_cast<int>(h->mHingeAxis.x)) + "," +
               std::to_string(static_cast<int>(h->mHingeAxis.y)) + ")";
    }
    if (auto* a = dynamic_cast<const BallJointAngleConstraint*>(&c))
        return joint = a->mpJoint, "ball";
    if (auto* t = dynamic_cast<const JointTranslationConstraint*>(&c))
        return joint = t->mpJoint, t->mpChildJoint != nullptr ? "speed" : "speed(end)";
    if (auto* r = dynamic_cast<const HingeJointRotationConstraint*>(&c))
        return joint = r->mpJoint, "hinge turn";
    if (auto* r = dynamic_cast<const BallJointRotationConstraint*>(&c))
        return joint = r->mpJoint, "turn";
    joint = nullptr;
    return "?";
}

TEST_F(ParticleIKSkeletonTest, EachClassGetsItsConstraintsInItsList)
{
    ParticleIKSkeleton* ik = GetOrCreateParticleIKSkeleton(*mInstance);
    ik->BuildConstraints();
    const struct
    {
        const char* joint;
        bool upper;
        std::vector<std::string> kinds;
    } cases[] = {
        {"Pelvis", true, {"length"}},
        {"Spine 1", true, {"length", "ball", "speed", "turn"}},
        {"Neck", true, {"length", "ball", "speed", "turn"}},
        {"Head", true, {"length"}}, // no later joint hangs from it
        {"Shoulder L", false, {"length", "speed", "turn"}},
        {"Arm R", false, {"length", "ball", "speed", "turn"}},
        {"Elbow L", false, {"length", "hinge(0,-1)", "speed", "hinge turn"}},
        {"Elbow R", false, {"length", "hinge(0,1)", "speed", "hinge turn"}},
        {"Wrist L", false, {"length", "speed(end)"}},
        {"Leg R", false, {"length", "ball", "speed", "turn"}},
        {"Knee L", false, {"length", "hinge(1,0)", "speed", "hinge turn"}},
        {"Ankle R", false, {"length", "speed(end)"}},
        {"root", true, {}},
        {"Hand L", false, {}},
    };
    for (const auto& c : cases)
    {
        const SklNodeData* wanted = &mInstance->mNodes[Joint(c.joint)];
        for (bool upper : {true, false})
        {
            std::vector<std::string> kinds;
            for (const auto& constraint : upper ? ik->mUpperConstraints : ik->mLowerConstraints)
            {
                const SklNodeData* joint = nullptr;
                const std::string kind = ConstraintKind(*constraint, joint);
                if (joint == wanted)
                    kinds.push_back(kind);
            }
            EXPECT_EQ(kinds, upper == c.upper ? c.kinds : std::vector<std::string>()) << c.joint << " upper " << upper;
        }
    }
}

TEST_F(ParticleIKSkeletonTest, TheModulesDefaultKeysLeaveASolvesPoseUnchanged)
{
    ParticleIKSkeleton* ik = SetUpModule();
    ASSERT_NE(ik, nullptr);
    ik->BuildConstraints();
    ASSERT_FALSE(ik->mUpperConstraints.empty());
    ASSERT_FALSE(ik->mLowerConstraints.empty());
    Bend("Elbow L", Vector3(0, 0, 0.7f));
    Bend("Knee R", Vector3(0.5f, 0, 0));
    Bend("Spine 2", Vector3(0.1f, 0.3f, 0));
    const std::vector<Transform> posed = Globals();
    Solve(*ik, kParticleTestStep);
    ExpectSamePose(Globals(), posed, "first solve");
    Solve(*ik, kParticleTestStep);
    ExpectSamePose(Globals(), posed, "second solve");

    // The same pose with a tight elbow limit does move: the solve is live.
    HingeJointKey tight;
    tight.mAngleConstraint_Enabled = true;
    tight.mAngleConstraint_MaxBendInAngle = 5.0f;
    tight.mAngleConstraint_MaxBendOutAngle = 5.0f;
    mAgent->GetAgentProps()->SetKeyValue(Symbol("Elbow L"), tight);
    Solve(*ik, kParticleTestStep);
    const Vector3 moved = NodeOf("Elbow L").GetGlobalTransform().mTrans;
    EXPECT_GT((moved - posed[static_cast<size_t>(Joint("Elbow L"))].mTrans).Length(), 1e-3f);
}

TEST_F(ParticleIKSkeletonTest, APausedFrameKeepsThePoseAndRecordsNothing)
{
    ParticleIKSkeleton* ik = SetUpModule();
    ik->BuildConstraints();
    BallJointKey tight;
    tight.mAngleConstraint_Enabled = true;
    tight.mAngleConstraint_MaxBendAngle = 1.0f;
    mAgent->GetAgentProps()->SetKeyValue(Symbol("Spine 2"), tight);
    Bend("Spine 3", Vector3(0, 0, 0.8f));
    const std::vector<Transform> posed = Globals();
    Solve(*ik, 0.0f);
    ExpectSamePose(Globals(), posed, "paused");
    for (const IKParticle& particle : ik->mParticles)
        EXPECT_FALSE(particle.Has(IKParticle::eState_VelocityValid | IKParticle::eState_PrevValid));

    // Without constraints nothing is solved either.
    ParticleIKSkeleton empty;
    empty.SetSkeletonInstance(*mInstance);
    empty.BeginSolve(*mInstance);
    empty.SolveStep(*mInstance, kParticleTestStep);
    ExpectSamePose(Globals(), posed, "no constraints");
}

TEST_F(ParticleIKSkeletonTest, TheFirstSolveRecordsNoMotionAndTheSecondTheAgentsMotion)
{
    ParticleIKSkeleton* ik = SetUpModule();
    ik->BuildConstraints();
    Solve(*ik, kParticleTestStep);
    const IKParticle& neck = ik->mParticles[static_cast<size_t>(Joint("Neck"))];
    const IKParticle& head = ik->mParticles[static_cast<size_t>(Joint("Head"))];
    const IKParticle& hand = ik->mParticles[static_cast<size_t>(Joint("Hand L"))];
    EXPECT_TRUE(neck.Has(IKParticle::eState_VelocityValid));
    EXPECT_EQ(neck.mVelocity, Vector3());
    EXPECT_FALSE(hand.Has(IKParticle::eState_VelocityValid)) << "a joint without a class records nothing";

    // The whole agent slides 1 along x and turns a little in half a second.
    Transform placement = mAgent->GetNode()->GetGlobalTransform();
    placement.mTrans = placement.mTrans + Vector3(1, 0, 0);
    mAgent->GetNode()->SetWorldTransform(placement, true);
    Solve(*ik, 0.5f);
    EXPECT_NEAR((neck.mVelocity - Vector3(2, 0, 0)).Length(), 0.0f, 1e-4f);
    EXPECT_TRUE(
        neck.Has(IKParticle::eState_AngularVelocityToRootValid | IKParticle::eState_AngularVelocityToParentValid));
    EXPECT_TRUE(head.Has(IKParticle::eState_AngularVelocityValid));
    EXPECT_FALSE(head.Has(IKParticle::eState_AngularVelocityToRootValid));
    EXPECT_FALSE(head.Has(IKParticle::eState_AngularVelocityToParentValid));
}

TEST_F(ParticleIKSkeletonTest, TheModuleSwitchesTheSolveWithItsKey)
{
    ParticleIKSkeleton* ik = SetUpModule();
    ASSERT_NE(ik, nullptr);
    auto* parameters = mAgent->GetNode()->GetObjData<AnimationConstraintParameters>(Symbol());
    ASSERT_NE(parameters, nullptr);
    EXPECT_FALSE(mInstance->mbUseAnimationConstraints) << "off by default";
    ik->BuildConstraints();
    FrameTimer::Advance(kParticleTestStep);
    mInstance->UpdateFull();
    for (const IKParticle& particle : ik->mParticles)
        EXPECT_EQ(particle.mState, 0) << "no solve while the key is off";

    mAgent->GetAgentProps()->SetKeyValue(kAnimationConstraintsKey, true);
    PropertySet::ProcessModifiedSets();
    EXPECT_TRUE(parameters->mbUseAnimationConstraints);
    EXPECT_TRUE(mInstance->mbUseAnimationConstraints);
    FrameTimer::Advance(kParticleTestStep);
    mInstance->UpdateFull();
    EXPECT_TRUE(ik->mParticles[static_cast<size_t>(Joint("Neck"))].Has(IKParticle::eState_PrevValid));
    EXPECT_TRUE(ik->mParticles[0].Has(IKParticle::eState_InputLocal));

    // A copy holds the agent and the switch but no callback: the key reaches only the original.
    {
        AnimationConstraintParameters copy(*parameters);
        EXPECT_EQ(copy.mpAgent.Get(), mAgent);
        EXPECT_TRUE(copy.mbUseAnimationConstraints);
        mAgent->GetAgentProps()->SetKeyValue(kAnimationConstraintsKey, false);
        PropertySet::ProcessModifiedSets();
        EXPECT_TRUE(copy.mbUseAnimationConstraints);
        EXPECT_FALSE(parameters->mbUseAnimationConstraints);
    }
}

TEST_F(ParticleIKSkeletonTest, AnAgentWithoutTheModuleGetsNoParticleSkeleton)
{
    SetupAgentModulesFully(mAgent);
    EXPECT_EQ(mInstance->GetIKSkeleton(), nullptr);
    EXPECT_EQ(mAgent->GetNode()->GetObjData<AnimationConstraintParameters>(Symbol()), nullptr);
}

TEST(AnimationConstraintsKeysTest, TheModuleHoldsTheSwitchAndTwentyJointKeysWithTheirDefaults)
{
    PropertySet props;
    AddAnimationConstraintsKeys(props);
    bool* use = props.GetKeyValue<bool>(kAnimationConstraintsKey);
    ASSERT_NE(use, nullptr);
    EXPECT_FALSE(*use);
    const struct
    {
        const char* name;
        float nodeInverseMass;
        float bend;    // ball: the bend limit; hinge: the inward limit
        float outward; // hinge only; negative for a ball joint
    } cases[] = {
        {"Head", 0.0f, 36.0f, -1.0f},       {"Neck", 1.0f, 36.0f, -1.0f},    {"Spine 3", 1.0f, 36.0f, -1.0f},
        {"Spine 2", 1.0f, 36.0f, -1.0f},    {"Spine 1", 1.0f, 36.0f, -1.0f}, {"Pelvis", 1.0f, 36.0f, -1.0f},
        {"Shoulder L", 1.0f, 90.0f, -1.0f}, {"Arm L", 1.0f, 90.0f, -1.0f},   {"Shoulder R", 1.0f, 90.0f, -1.0f},
        {"Arm R", 1.0f, 90.0f, -1.0f},      {"Leg L", 1.0f, 90.0f, -1.0f},   {"Leg R", 1.0f, 90.0f, -1.0f},
        {"Elbow L", 1.0f, 150.0f, 0.0f},    {"Elbow R", 1.0f, 150.0f, 0.0f}, {"Knee L", 1.0f, 135.0f, 5.0f},
        {"Knee R", 1.0f, 135.0f, 5.0f},     {"Wrist L", 0.0f, 30.0f, -1.0f}, {"Wrist R", 0.0f, 30.0f, -1.0f},
        {"Ankle L", 0.0f, 30.0f, -1.0f},    {"Ankle R", 0.0f, 30.0f, -1.0f},
    };
    for (const auto& c : cases)
    {
        const JointKey* key = nullptr;
        if (c.outward >= 0.0f)
        {
            const HingeJointKey* hinge = props.GetKeyValue<HingeJointKey>(Symbol(c.name));
            ASSERT_NE(hinge, nullptr) << c.name;
            EXPECT_EQ(hinge->mAngleConstraint_MaxBendInAngle, c.bend) << c.name;
            EXPECT_EQ(hinge->mAngleConstraint_MaxBendOutAngle, c.outward) << c.name;
            key = hinge;
        }
        else
        {
            const BallJointKey* ball = props.GetKeyValue<BallJointKey>(Symbol(c.name));
            ASSERT_NE(ball, nullptr) << c.name;
            EXPECT_EQ(ball->mAngleConstraint_MaxBendAngle, c.bend) << c.name;
            key = ball;
        }
        EXPECT_EQ(key->mBoneLengthConstraint_NodeInverseMass, c.nodeInverseMass) << c.name;
        EXPECT_TRUE(key->mBoneLengthConstraint_Enabled) << c.name;
        EXPECT_FALSE(key->mBoneLengthConstraint_RestRelative) << c.name;
        EXPECT_FALSE(key->mAngleConstraint_Enabled) << c.name;
    }
}

} // namespace
