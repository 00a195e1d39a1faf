// Property checks of the particle IK solve and the IK chains over many generated cases: any joint
// keys (switches, masses, limits and frames, NaN, infinities and negatives among them), any pose,
// agent motion and frame step give finite joints and velocities; any chain length gives values for
// no more joints than the chain has.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>

#include "SkeletonTestSupport.h"
#include "animation/MixerTestSupport.h"
#include "scene/SceneTestSupport.h"
#include "skeleton/InverseKinematics.h"
#include "skeleton/JointKey.h"
#include "skeleton/ParticleIKJoints.h"
#include "skeleton/ParticleIKSkeleton.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
constexpr int kPropertyCases = 400;

class PropertyDraw
{
public:
    explicit PropertyDraw(uint32_t seed) : mRandom(seed) {}

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(mRandom); }
    int32_t Pick(int32_t count) { return std::uniform_int_distribution<int32_t>(0, count - 1)(mRandom); }
    bool Coin() { return Pick(2) == 1; }
    // Mostly ordinary values, sometimes the awkward ones.
    float Setting(float lo, float hi)
    {
        static const float kAwkward[] = {0.0f,
                                         -1.0f,
                                         1e30f,
                                         -1e30f,
                                         1e-30f,
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(),
                                         std::numeric_limits<float>::quiet_NaN()};
        if (Pick(4) == 0)
            return kAwkward[Pick(static_cast<int32_t>(sizeof(kAwkward) / sizeof(kAwkward[0])))];
        return Uniform(lo, hi);
    }
    Vector3 Vector(float size) { return Vector3(Uniform(-size, size), Uniform(-size, size), Uniform(-size, size)); }

private:
    std::mt19937 mRandom;
};

template <class K>
void DrawCommonKey(PropertyDraw& draw, K& key)
{
    key.mBoneLengthConstraint_Enabled = draw.Coin();
    key.mBoneLengthConstraint_RestRelative = draw.Coin();
    key.mBoneLengthConstraint_NodeInverseMass = draw.Setting(-1.0f, 2.0f);
    key.mBoneLengthConstraint_ParentInverseMass = draw.Setting(-1.0f, 2.0f);
    key.mAngleConstraint_Enabled = draw.Coin();
    key.mTranslationConstraint_Enabled = draw.Coin();
    key.mTranslationConstraint_ReferenceFrame = draw.Pick(5) - 1;
    key.mTranslationConstraint_MaxVelocity = draw.Setting(-1.0f, 20.0f);
    key.mTranslationConstraint_MaxAcceleration = draw.Setting(-1.0f, 200.0f);
    key.mRotationConstraint_Enabled = draw.Coin();
    key.mRotationConstraint_ReferenceFrame = draw.Pick(5) - 1;
    key.mRotationConstraint_MaxAngularVelocity = draw.Setting(-1.0f, 720.0f);
    key.mRotationConstraint_MaxAngularAcceleration = draw.Setting(-1.0f, 7200.0f);
}

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const Transform& t)
{
    return Finite(t.mTrans) && std::isfinite(t.mRot.x) && std::isfinite(t.mRot.y) && std::isfinite(t.mRot.z) &&
           std::isfinite(t.mRot.w);
}

class ParticleIKPropertyTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        Scene* scene = mScenes.Make("property.scene");
        mAgent =
            scenetest::SceneHolder::AddAgent(scene, ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_NE(mAgent, nullptr);
        auto* skeleton = new Skeleton();
        skeletontest::AddHumanoid(*skeleton);
        skeleton->ComputeRestData();
        mhSkeleton = skeletontest::HeldSkeleton("property.skl", skeleton);
        mInstance = skeleton->CreateInstance(mAgent, mAgent->GetNode(), mhSkeleton);
        ASSERT_NE(mInstance, nullptr);
    }

    void DrawKeys(PropertyDraw& draw)
    {
        size_t count = 0;
        const ParticleIKJointRow* rows = GetParticleIKJointRows(count);
        for (size_t r = 0; r < count; ++r)
        {
            if (draw.Pick(6) == 0)
            {
                mAgent->GetAgentProps()->RemoveKey(Symbol(rows[r].mName));
                continue;
            }
            if ((rows[r].mClass & (0x200 | 0x1000)) != 0)
            {
                HingeJointKey key;
                DrawCommonKey(draw, key);
                key.mAngleConstraint_MaxBendInAngle = draw.Setting(-10.0f, 400.0f);
                key.mAngleConstraint_MaxBendOutAngle = draw.Setting(-10.0f, 400.0f);
                mAgent->GetAgentProps()->SetKeyValue(Symbol(rows[r].mName), key);
            }
            else
            {
                BallJointKey key;
                DrawCommonKey(draw, key);
                key.mAngleConstraint_MaxBendAngle = draw.Setting(-10.0f, 400.0f);
                mAgent->GetAgentProps()->SetKeyValue(Symbol(rows[r].mName), key);
            }
        }
    }

    // Every joint's local transform, as an animation writes them each frame: any turn, and the
    // rest translation or another one.
    void DrawPose(PropertyDraw& draw)
    {
        const Skeleton* skeleton = mInstance->GetSkeleton();
        for (int32_t i = 0; i < mInstance->GetJointCount(); ++i)
        {
            Node& node = mInstance->mNodes[i].GetNode();
            Quaternion turn;
            turn.SetRotationVector(draw.Vector(3.0f));
            node.mLocalXform.mRot = turn;
            node.mLocalXform.mTrans = draw.Pick(3) == 0 ? draw.Vector(1.0f) : skeleton->mEntries[i].mLocalPos;
            node.Invalidate();
        }
    }

    Agent* mAgent = nullptr;
    Handle<Skeleton> mhSkeleton;
    SkeletonInstance* mInstance = nullptr;
};

TEST_F(ParticleIKPropertyTest, AnyKeysPoseAndStepGiveFiniteJointsAndVelocities)
{
    auto ik = std::make_unique<ParticleIKSkeleton>();
    ik->SetSkeletonInstance(*mInstance);
    ik->BuildConstraints();
    ParticleIKSkeleton* solver = ik.get();
    mInstance->SetIKSkeleton(std::move(ik));
    const float kSteps[] = {1.0f / 30.0f, 1e-7f, 0.5f, 1e-5f, std::numeric_limits<float>::quiet_NaN(), 3.0f};
    for (int c = 0; c < kPropertyCases; ++c)
    {
        PropertyDraw draw(static_cast<uint32_t>(c) * 2654435761u + 17u);
        DrawKeys(draw);
        for (int frame = 0; frame < 3; ++frame)
        {
            DrawPose(draw);
            Transform placement = mAgent->GetNode()->GetGlobalTransform();
            placement.mTrans = placement.mTrans + draw.Vector(2.0f);
            mAgent->GetNode()->SetWorldTransform(placement, true);
            solver->BeginSolve(*mInstance);
            solver->SolveStep(*mInstance, kSteps[draw.Pick(static_cast<int32_t>(sizeof(kSteps) / sizeof(kSteps[0])))]);
            for (int32_t i = 0; i < mInstance->GetJointCount(); ++i)
            {
                const Transform& global = mInstance->mNodes[i].GetNode().GetGlobalTransform();
                ASSERT_TRUE(Finite(global)) << "case " << c << " frame " << frame << " joint " << i;
                const IKParticle& p = solver->mParticles[static_cast<size_t>(i)];
                ASSERT_TRUE(Finite(p.mVelocity) && Finite(p.mAngularVelocity) && Finite(p.mAngularVelocityToRoot) &&
                            Finite(p.mAngularVelocityToParent))
                    << "case " << c << " joint " << i;
            }
        }
    }
}

TEST_F(ParticleIKPropertyTest, AnyChainLengthDrivesNoMoreJointsThanTheChainHas)
{
    const int32_t kLengths[] = {INT_MIN, -1, 0, 1, 2, 3, 7, 24, 25, 26, 1000, INT_MAX};
    PropertyDraw draw(99u);
    for (int c = 0; c < kPropertyCases; ++c)
    {
        const int32_t joint = draw.Pick(mInstance->GetJointCount() + 1); // one past: no such joint
        const Symbol target =
            joint < mInstance->GetJointCount() ? mInstance->mNodes[joint].GetNode().mName : Symbol("nobody");
        int32_t depth = 0;
        for (SklNodeData* j = mInstance->FindNodeData(target); j != nullptr; j = j->mpParentData)
            ++depth;
        const int32_t length = kLengths[draw.Pick(static_cast<int32_t>(sizeof(kLengths) / sizeof(kLengths[0])))];
        PropertySet props;
        props.SetKeyValue(Symbol("Target Node"), target);
        props.SetKeyValue(Symbol("Chain Length"), length);
        Ptr<PlaybackController> controller = MakePlayingController(1);
        InverseKinematicsAttach module;
        ASSERT_TRUE(module.Attach(mAgent, &props, controller.Get(), nullptr));
        const int32_t expected = length <= 0 ? 0 : (length < depth ? length : depth);
        EXPECT_EQ(module.mAnimation.mValues.GetSize(), expected) << "length " << length << " depth " << depth;
        module.Update();
        controller->Complete();
        EXPECT_FALSE(module.IsAttached());
    }
}

} // namespace
