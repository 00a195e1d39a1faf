// The joint constraints on particles of a bound particle IK skeleton: bone length shares, bend
// limits of ball joints and hinges (and the head's borrowed limit), and the speed limits of
// positions and bends, with their keys read from the agent's properties.

#include <gtest/gtest.h>

#include <cmath>

#include "SkeletonTestSupport.h"
#include "scene/SceneTestSupport.h"
#include "skeleton/BoneLengthConstraint.h"
#include "skeleton/JointAngleConstraint.h"
#include "skeleton/JointGeometry.h"
#include "skeleton/JointKey.h"
#include "skeleton/JointRotationConstraint.h"
#include "skeleton/JointTranslationConstraint.h"
#include "skeleton/ParticleIKSkeleton.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
constexpr float kConstraintDegrees = 0.017453292f;

enum ConstraintJoint : int32_t
{
    eRoot,
    eSpine1,
    eSpine2,
    eSpine3,
    eNeck,
    eHead,
    eArm,
    eElbow,
    eWrist,
};

// The bend of the chain at a (0 when straight).
float BendAt(const Vector3& a, const Vector3& b, const Vector3& c)
{
    return 3.1415927f - AngleBetween(b - a, c - a);
}

Vector3 RotateAboutZ(const Vector3& v, float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return Vector3(c * v.x - s * v.y, s * v.x + c * v.y, v.z);
}

class JointConstraintTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        Scene* scene = mScenes.Make("constraints.scene");
        // An agent of its own per test: an agent's properties outlive it under its name.
        mAgent =
            scenetest::SceneHolder::AddAgent(scene, ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_NE(mAgent, nullptr);
        auto* skeleton = new Skeleton();
        skeletontest::AddJoints(*skeleton, {{"root", -1, Vector3(0, 0, 0)},
                                            {"Spine 1", 0, Vector3(0, 1, 0)},
                                            {"Spine 2", 1, Vector3(0, 1, 0)},
                                            {"Spine 3", 2, Vector3(0, 1, 0)},
                                            {"Neck", 3, Vector3(0, 1, 0)},
                                            {"Head", 4, Vector3(0, 1, 0)},
                                            {"Arm L", 3, Vector3(1, 0, 0)},
                                            {"Elbow L", 6, Vector3(1, 0, 0)},
                                            {"Wrist L", 7, Vector3(1, 0.2f, 0)}});
        skeleton->ComputeRestData();
        mhSkeleton = skeletontest::HeldSkeleton("constraints.skl", skeleton);
        mInstance = skeleton->CreateInstance(mAgent, mAgent->GetNode(), mhSkeleton);
        ASSERT_NE(mInstance, nullptr);
        mIK = GetOrCreateParticleIKSkeleton(*mInstance);
        ASSERT_NE(mIK, nullptr);
        for (int32_t i = 0; i < mInstance->GetJointCount(); ++i)
            P(i).mInputXform = P(i).mWorkXform = J(i)->mRestXform;
        mIK->mDeltaTime = 0.1f;
        mIK->mInvDeltaTime = 10.0f;
    }

    SklNodeData* J(int32_t i) { return &mInstance->mNodes[i]; }
    IKParticle& P(int32_t i) { return mIK->mParticles[static_cast<size_t>(i)]; }
    Vector3& Pos(int32_t i) { return P(i).mWorkXform.mTrans; }
    template <class K>
    void SetKey(const char* name, const K& key)
    {
        mAgent->GetAgentProps()->SetKeyValue(Symbol(name), key);
    }
    static BallJointKey BallLimit(float degrees)
    {
        BallJointKey key;
        key.mAngleConstraint_Enabled = true;
        key.mAngleConstraint_MaxBendAngle = degrees;
        return key;
    }

    Agent* mAgent = nullptr;
    Handle<Skeleton> mhSkeleton;
    SkeletonInstance* mInstance = nullptr;
    ParticleIKSkeleton* mIK = nullptr;
};

TEST_F(JointConstraintTest, BoneLengthSplitsTheErrorByInverseMass)
{
    const struct
    {
        float node;
        float parent;
        float jointShare;
    } cases[] = {
        {0.0f, 0.0f, 0.5f}, // both fixed: half and half
        {0.0f, 1.0f, 0.0f}, // a fixed head: the parent takes it all
        {1.0f, 1.0f, 0.5f},
        {1.0f, 3.0f, 0.25f},
    };
    for (const auto& c : cases)
    {
        BallJointKey key;
        key.mBoneLengthConstraint_NodeInverseMass = c.node;
        key.mBoneLengthConstraint_ParentInverseMass = c.parent;
        SetKey("Spine 2", key);
        const Vector3 parentInput = P(eSpine1).mInputXform.mTrans;
        const float restLength = (P(eSpine2).mInputXform.mTrans - parentInput).Length();
        Pos(eSpine1) = parentInput;
        Pos(eSpine2) = parentInput + Vector3(0, restLength + 1.0f, 0); // one unit too long
        BoneLengthConstraint constraint(J(eSpine1), J(eSpine2), 7.0f);
        EXPECT_EQ(constraint.Prepare(*mInstance), 1.0f);
        constraint.Solve();
        EXPECT_NEAR((Pos(eSpine2) - Pos(eSpine1)).Length(), restLength, 1e-5f) << c.node << "/" << c.parent;
        EXPECT_NEAR(Pos(eSpine2).y - (parentInput.y + restLength + 1.0f), -c.jointShare, 1e-5f);
        EXPECT_NEAR(Pos(eSpine1).y - parentInput.y, 1.0f - c.jointShare, 1e-5f);
    }
}

TEST_F(JointConstraintTest, BoneLengthTakesTheSkeletonsLengthOnlyWhenRestRelative)
{
    P(eSpine2).mInputXform.mTrans = P(eSpine1).mInputXform.mTrans + Vector3(0, 1.5f, 0);
    const float skeletonLength = mInstance->GetSkeleton()->mEntries[eSpine2].mBoneLength;
    ASSERT_GT(std::fabs(skeletonLength - 1.5f), 0.1f);
    const struct
    {
        bool restRelative;
        float expected;
    } cases[] = {{false, 1.5f}, {true, skeletonLength}};
    for (const auto& c : cases)
    {
        BallJointKey key;
        key.mBoneLengthConstraint_RestRelative = c.restRelative;
        SetKey("Spine 2", key);
        Pos(eSpine2) = Pos(eSpine1) + Vector3(0, 4.0f, 0);
        BoneLengthConstraint constraint(J(eSpine1), J(eSpine2), 123.0f);
        constraint.mbRestRelative = false; // a rest-relative key then reads the skeleton's length
        constraint.Prepare(*mInstance);
        EXPECT_EQ(constraint.mbRestRelative, c.restRelative);
        constraint.Solve();
        EXPECT_NEAR((Pos(eSpine2) - Pos(eSpine1)).Length(), c.expected, 1e-4f) << c.restRelative;
    }
}

TEST_F(JointConstraintTest, AMissingOrSwitchedOffKeyLeavesTheConstraintDisabled)
{
    const Vector3 stretched = Pos(eSpine1) + Vector3(0, 3.0f, 0);
    BoneLengthConstraint missing(J(eSpine1), J(eSpine2), 1.0f);
    Pos(eSpine2) = stretched;
    EXPECT_EQ(missing.Prepare(*mInstance), 0.0f);
    missing.Solve();
    EXPECT_FALSE(missing.mbEnabled);
    EXPECT_EQ(Pos(eSpine2), stretched);

    BallJointKey off;
    off.mBoneLengthConstraint_Enabled = false;
    SetKey("Spine 2", off);
    EXPECT_EQ(missing.Prepare(*mInstance), 0.0f);
    missing.Solve();
    EXPECT_EQ(Pos(eSpine2), stretched);

    // A key of the wrong kind (a hinge key for a ball joint) counts as missing.
    SetKey("Spine 2", HingeJointKey());
    EXPECT_EQ(missing.Prepare(*mInstance), 0.0f);
}

TEST_F(JointConstraintTest, ABallJointBentPastItsLimitMovesOntoTheLimitCircle)
{
    SetKey("Spine 2", BallLimit(36.0f));
    const struct
    {
        float bentDegrees;
        bool moves;
    } cases[] = {{50.0f, true}, {30.0f, false}};
    for (const auto& c : cases)
    {
        for (int32_t i = 0; i < mInstance->GetJointCount(); ++i)
            P(i).mWorkXform = P(i).mInputXform;
        // The bone below Spine 2 turned away from its rest direction (up) by the bend.
        Pos(eSpine3) = Pos(eSpine2) + RotateAboutZ(Vector3(0, 1, 0), c.bentDegrees * kConstraintDegrees);
        const Vector3 before = Pos(eSpine2);
        const Vector3 parentBone = before - Pos(eSpine1);
        BallJointAngleConstraint constraint(J(eSpine2), J(eSpine1), J(eSpine3));
        constraint.Prepare(*mInstance);
        EXPECT_NEAR(constraint.mMaxBend, 36.0f * kConstraintDegrees, 1e-6f);
        constraint.Solve();
        if (!c.moves)
        {
            EXPECT_EQ(Pos(eSpine2), before) << c.bentDegrees;
            continue;
        }
        EXPECT_GT((Pos(eSpine2) - before).Length(), 1e-3f);
        EXPECT_NEAR(BendAt(Pos(eSpine2), Pos(eSpine1), Pos(eSpine3)), 36.0f * kConstraintDegrees, 1e-3f);
        // The parent turned its bone onto the joint's new place.
        Vector3 turned = RotateVector(parentBone, P(eSpine1).mWorkXform.mRot);
        EXPECT_NEAR(AngleBetween(turned, Pos(eSpine2) - Pos(eSpine1)), 0.0f, 1e-3f);
    }
}

TEST_F(JointConstraintTest, AHeadBendsWithinItsNecksLimitNotItsOwn)
{
    BallJointKey ownOnly = BallLimit(10.0f);
    SetKey("Head", ownOnly);
    BallJointAngleConstraint head(J(eHead), J(eNeck), nullptr);
    // Without a child there is nothing to bend: disabled whatever the keys.
    EXPECT_EQ(head.Prepare(*mInstance), 0.0f);

    BallJointAngleConstraint withChild(J(eNeck), J(eSpine3), J(eHead));
    BallJointAngleConstraint headChain(J(eHead), J(eNeck), J(eNeck));
    EXPECT_EQ(headChain.Prepare(*mInstance), 0.0f) << "no neck key yet";
    SetKey("Neck", BallLimit(25.0f));
    EXPECT_EQ(headChain.Prepare(*mInstance), 1.0f);
    EXPECT_NEAR(headChain.mMaxBend, 25.0f * kConstraintDegrees, 1e-6f);
    EXPECT_EQ(withChild.Prepare(*mInstance), 1.0f);
}

TEST_F(JointConstraintTest, AHingeLimitsEachSideAndMeasuresFromItsRestAngle)
{
    const float rest = AngleBetween(J(eElbow)->mRestXform.mTrans - J(eArm)->mRestXform.mTrans,
                                    J(eWrist)->mRestXform.mTrans - J(eElbow)->mRestXform.mTrans);
    ASSERT_GT(rest, 0.1f);
    const struct
    {
        const char* label;
        float turnDegrees; // about +z from the rest direction: positive bends in
        bool corrected;
        float expectedDegrees; // before the rest angle is added
    } cases[] = {
        {"10 out, 5 allowed", -10.0f, true, -5.0f},
        {"3 out, 5 allowed", -3.0f, false, -3.0f},
        {"100 in, 80 allowed", 100.0f, true, 80.0f},
        {"40 in", 40.0f, false, 40.0f},
    };
    HingeJointKey key;
    key.mAngleConstraint_Enabled = true;
    key.mAngleConstraint_MaxBendInAngle = 80.0f;
    key.mAngleConstraint_MaxBendOutAngle = 5.0f;
    SetKey("Elbow L", key);
    for (const auto& c : cases)
    {
        const Vector3 restBone = J(eWrist)->mRestXform.mTrans - J(eElbow)->mRestXform.mTrans;
        Pos(eWrist) = Pos(eElbow) + RotateAboutZ(restBone, c.turnDegrees * kConstraintDegrees);
        HingeJointAngleConstraint hinge(J(eElbow), J(eArm), J(eWrist), Vector3(0, 0, 1), rest);
        EXPECT_EQ(hinge.Prepare(*mInstance), 1.0f);
        float angle = 0.0f;
        EXPECT_EQ(hinge.LimitBend(angle), c.corrected) << c.label;
        EXPECT_NEAR(angle, c.expectedDegrees * kConstraintDegrees + rest, 1e-3f) << c.label;
    }
    // Both limits negative: no limit at all.
    key.mAngleConstraint_MaxBendInAngle = -1.0f;
    key.mAngleConstraint_MaxBendOutAngle = -1.0f;
    SetKey("Elbow L", key);
    HingeJointAngleConstraint free(J(eElbow), J(eArm), J(eWrist), Vector3(0, 0, 1), rest);
    free.Prepare(*mInstance);
    float angle = 0.0f;
    EXPECT_FALSE(free.LimitBend(angle));
}

TEST_F(JointConstraintTest, ATranslationLimitHoldsTheJointToItsLimitedVelocity)
{
    const struct
    {
        const char* label;
        int32_t frame;
        float maxVelocity;
        float maxAcceleration;
        bool rootMoves;
        float expectedStep; // from the previous position, along x
    } cases[] = {
        {"velocity 10 limited to 2", JointKey::eReferenceFrame_World, 2.0f, -1.0f, false, 0.2f},
        {"no limits", JointKey::eReferenceFrame_World, -1.0f, -1.0f, false, 1.0f},
        {"acceleration 100 limited to 50", JointKey::eReferenceFrame_World, -1.0f, 50.0f, false, 0.5f},
        {"moving with the root", JointKey::eReferenceFrame_Root, 2.0f, -1.0f, true, 1.0f},
        {"faster than the root", JointKey::eReferenceFrame_Root, 2.0f, -1.0f, false, 0.2f},
    };
    for (const auto& c : cases)
    {
        BallJointKey key;
        key.mTranslationConstraint_Enabled = true;
        key.mTranslationConstraint_ReferenceFrame = c.frame;
        key.mTranslationConstraint_MaxVelocity = c.maxVelocity;
        key.mTranslationConstraint_MaxAcceleration = c.maxAcceleration;
        SetKey("Spine 2", key);
        for (int32_t i = 0; i < mInstance->GetJointCount(); ++i)
        {
            P(i).mWorkXform = P(i).mPrevXform = P(i).mInputXform;
            P(i).mVelocity = Vector3();
            P(i).mState = IKParticle::eState_PrevValid | IKParticle::eState_VelocityValid;
        }
        Pos(eSpine2) = Pos(eSpine2) + Vector3(1, 0, 0); // one unit in a tenth of a second
        if (c.rootMoves)
            Pos(eRoot) = Pos(eRoot) + Vector3(1, 0, 0);
        JointTranslationConstraint constraint(J(eSpine2), J(eSpine1), J(eSpine3), mIK);
        EXPECT_EQ(constraint.Prepare(*mInstance), 1.0f);
        constraint.Solve();
        EXPECT_NEAR(Pos(eSpine2).x - P(eSpine2).mPrevXform.mTrans.x, c.expectedStep, 1e-4f) << c.label;
        EXPECT_NEAR(Pos(eSpine2).y, P(eSpine2).mPrevXform.mTrans.y, 1e-4f) << c.label;
    }
}

TEST_F(JointConstraintTest, ARotationLimitBendsTheJointOnlyAsFarAsTheLimitedSpeedReaches)
{
    const struct
    {
        float maxDegreesPerSecond;
        bool moves;
    } cases[] = {{100.0f, true}, {-1.0f, false}, {2000.0f, false}};
    for (const auto& c : cases)
    {
        BallJointKey key;
        key.mRotationConstraint_Enabled = true;
        key.mRotationConstraint_MaxAngularVelocity = c.maxDegreesPerSecond;
        SetKey("Spine 2", key);
        for (int32_t i = 0; i < mInstance->GetJointCount(); ++i)
        {
            P(i).mWorkXform = P(i).mPrevXform = P(i).mInputXform;
            P(i).mState = IKParticle::eState_PrevValid;
        }
        // Spine 2 turned a right angle in a tenth of a second (900 degrees per second); its bone
        // swings with it.
        P(eSpine2).mWorkXform.mRot.SetRotationVector(Vector3(0, 0, 90.0f * kConstraintDegrees));
        Pos(eSpine3) = Pos(eSpine2) + Vector3(-1, 0, 0);
        const Vector3 before = Pos(eSpine2);
        BallJointRotationConstraint constraint(J(eSpine2), J(eSpine1), J(eSpine3), mIK);
        EXPECT_EQ(constraint.Prepare(*mInstance), 1.0f);
        constraint.Solve();
        if (!c.moves)
        {
            EXPECT_EQ(Pos(eSpine2), before) << c.maxDegreesPerSecond;
            continue;
        }
        // The previous pose was straight: the limit allows 100 degrees per second for 0.1 s.
        EXPECT_NEAR(BendAt(Pos(eSpine2), Pos(eSpine1), Pos(eSpine3)), 10.0f * kConstraintDegrees, 1e-3f);
    }
}

} // namespace
