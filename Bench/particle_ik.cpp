// The particle IK solve of a 25-joint humanoid (20 joints classed, every constraint switched on:
// bone lengths, bend limits, position and bend speed limits, all in the world frame) against the
// same projections hand-written over plain arrays: a pose written into the joints, the globals
// composed, three passes over the upper and lower constraint lists, the joints written back and the
// velocities kept. The engine reads each joint's key from the agent's properties before every solve;
// the hand-written loop takes its settings from arrays filled once.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "resources/HandleObjectInfoTable.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "skeleton/BoneLengthConstraint.h"
#include "skeleton/JointAngleConstraint.h"
#include "skeleton/JointGeometry.h"
#include "skeleton/JointKey.h"
#include "skeleton/JointRotationConstraint.h"
#include "skeleton/JointTranslationConstraint.h"
#include "skeleton/ParticleIKJoints.h"
#include "skeleton/ParticleIKSkeleton.h"
#include "skeleton/SkeletonInstance.h"
#include "skeleton/SkeletonStartUp.h"
#include "skeleton/SkeletonTestSupport.h"

namespace
{
constexpr float kIKBenchStep = 1.0f / 30.0f;
constexpr int32_t kIKBenchFrames = 32;

Transform IKBenchPose(int32_t joint, int32_t frame, const Vector3& rest)
{
    const float a = 0.11f * static_cast<float>(frame) + 0.7f * static_cast<float>(joint);
    Quaternion rot(0.3f * std::sin(a), 0.2f * std::cos(a), 0.1f, 1.0f);
    rot.Normalize();
    return Transform(rot, rest);
}

template <class K>
void SwitchEverythingOn(K& key)
{
    key.mAngleConstraint_Enabled = true;
    key.mTranslationConstraint_Enabled = true;
    key.mTranslationConstraint_MaxVelocity = 3.0f;
    key.mTranslationConstraint_MaxAcceleration = 30.0f;
    key.mRotationConstraint_Enabled = true;
    key.mRotationConstraint_MaxAngularVelocity = 180.0f;
    key.mRotationConstraint_MaxAngularAcceleration = 1800.0f;
}

struct ParticleIKBench
{
    std::unique_ptr<Scene> mScene;
    Agent* mAgent = nullptr;
    SkeletonInstance* mInstance = nullptr;
    ParticleIKSkeleton* mIK = nullptr;
    std::vector<Transform> mPoses;

    ParticleIKBench()
    {
        static const bool sStarted = StartUpToSkeleton();
        (void)sStarted;
        mScene = std::make_unique<Scene>();
        mScene->SetName("bench_particle_ik.scene");
        Scene::AgentInfo* info = mScene->AddAgentInfo("Constrained", Handle<PropertySet>());
        mAgent = info != nullptr ? mScene->CreateAgentFromInfo(info, false) : nullptr;
        auto* skeleton = new Skeleton();
        skeletontest::AddHumanoid(*skeleton);
        skeleton->ComputeRestData();
        Handle<Skeleton> held = skeletontest::HeldSkeleton("bench_particle_ik.skl", skeleton);
        mInstance = skeleton->CreateInstance(mAgent, mAgent->GetNode(), held);
        size_t count = 0;
        const ParticleIKJointRow* rows = GetParticleIKJointRows(count);
        PropertySet* props = mAgent->GetAgentProps();
        for (size_t r = 0; r < count; ++r)
        {
            if ((rows[r].mClass & IKParticle::eClass_Hinge) != 0)
            {
                HingeJointKey key;
                SwitchEverythingOn(key);
                key.mAngleConstraint_MaxBendInAngle = rows[r].mMaxBend;
                key.mAngleConstraint_MaxBendOutAngle = rows[r].mMaxBendOut;
                props->SetKeyValue(Symbol(rows[r].mName), key);
            }
            else
            {
                BallJointKey key;
                SwitchEverythingOn(key);
                key.mAngleConstraint_MaxBendAngle = rows[r].mMaxBend;
                props->SetKeyValue(Symbol(rows[r].mName), key);
            }
        }
        auto ik = std::make_unique<ParticleIKSkeleton>();
        mIK = ik.get();
        mIK->SetSkeletonInstance(*mInstance);
        mIK->BuildConstraints();
        mInstance->SetIKSkeleton(std::move(ik));
        for (int32_t frame = 0; frame < kIKBenchFrames; ++frame)
            for (int32_t j = 0; j < mInstance->GetJointCount(); ++j)
                mPoses.push_back(IKBenchPose(j, frame, skeleton->mEntries[j].mLocalPos));
    }

    ~ParticleIKBench() { mScene.reset(); }
};

// The same humanoid as plain arrays, its constraints as plain records with their settings.
struct FlatParticleIK
{
    enum Kind
    {
        eLength,
        eBall,
        eHinge,
        eSpeed,
        eTurn,
        eHingeTurn,
    };
    struct Constraint
    {
        Kind mKind;
        int32_t mJoint;
        int32_t mParent;
        int32_t mChild;  // -1: none
        float mA = 0.0f; // length share of the joint / bend limit / velocity limit
        float mB = 0.0f; // rest length / outward limit / acceleration limit
        Vector3 mAxis;
        float mRest = 0.0f;
    };

    std::vector<int32_t> mParents;
    std::vector<bool> mClassed;
    std::vector<Transform> mLocal;
    std::vector<Transform> mWork;
    std::vector<Transform> mPrev;
    std::vector<Transform> mRest;
    std::vector<Vector3> mVelocity;
    std::vector<Vector3> mAngularVelocity;
    std::vector<bool> mPrevValid;
    std::vector<Constraint> mConstraints[2];

    explicit FlatParticleIK(ParticleIKBench& bench)
    {
        SkeletonInstance& instance = *bench.mInstance;
        const int32_t n = instance.GetJointCount();
        for (int32_t j = 0; j < n; ++j)
        {
            mParents.push_back(instance.GetSkeleton()->mEntries[j].mParentIndex);
            mClassed.push_back(bench.mIK->mParticles[static_cast<size_t>(j)].Class() != 0);
            mRest.push_back(instance.mNodes[j].mRestXform);
        }
        mLocal.resize(static_cast<size_t>(n));
        mWork.resize(static_cast<size_t>(n));
        mPrev.resize(static_cast<size_t>(n));
        mVelocity.resize(static_cast<size_t>(n));
        mAngularVelocity.resize(static_cast<size_t>(n));
        mPrevValid.assign(static_cast<size_t>(n), false);
        // One record per engine constraint, in the engine's order.
        for (int list = 0; list < 2; ++list)
            for (const auto& c : list == 0 ? bench.mIK->mUpperConstraints : bench.mIK->mLowerConstraints)
                mConstraints[list].push_back(Describe(*c, instance));
    }

    static int32_t IndexOf(const SklNodeData* joint, SkeletonInstance& instance)
    {
        return joint != nullptr ? static_cast<int32_t>(joint - &instance.mNodes[0]) : -1;
    }

    static Constraint Describe(const AnimationConstraint& c, SkeletonInstance& instance);

    void Solve(const Transform* pose, float dt)
    {
        const size_t n = mParents.size();
        const float k = 1.0f / dt;
        for (size_t j = 0; j < n; ++j)
        {
            mLocal[j] = pose[j];
            const int32_t p = mParents[j];
            mWork[j] = p < 0 ? mLocal[j] : Transform::Multiply(mLocal[j], mWork[static_cast<size_t>(p)]);
        }
        for (auto& list : mConstraints)
            for (int pass = 0; pass < 3; ++pass)
                for (const Constraint& c : list)
                    Project(c, dt, k);
        for (size_t j = 0; j < n; ++j)
        {
            if (!mClassed[j])
                continue;
            mVelocity[j] = mPrevValid[j] ? (mWork[j].mTrans - mPrev[j].mTrans) * k : Vector3();
            Quaternion turn = mWork[j].mRot * mPrev[j].mRot.Conjugate();
            turn.Normalize();
            Vector3 w;
            turn.ToRotationVector(w);
            mAngularVelocity[j] = mPrevValid[j] ? w * k : Vector3();
            mPrev[j] = mWork[j];
            mPrevValid[j] = true;
        }
        // Back into the parents' spaces.
        for (size_t j = n; j-- > 0;)
        {
            const int32_t p = mParents[j];
            mLocal[j] = p < 0 ? mWork[j] : Transform::Relative(mWork[j], mWork[static_cast<size_t>(p)]);
        }
    }

    void Move(int32_t joint, int32_t parent, int32_t child, const Vector3& to)
    {
        Transform& a = mWork[static_cast<size_t>(joint)];
        if (child >= 0)
        {
            const Vector3 c = mWork[static_cast<size_t>(child)].mTrans;
            a.mRot = RotationBetween(c - a.mTrans, c - to) * a.mRot;
        }
        Transform& b = mWork[static_cast<size_t>(parent)];
        b.mRot = RotationBetween(a.mTrans - b.mTrans, to - b.mTrans) * b.mRot;
        a.mTrans = to;
    }

    float Bend(const Constraint& c, const Transform& parent, const Vector3& joint, const Vector3& child,
               const Vector3& axis) const
    {
        const Quaternion frame = parent.mRot * mRest[static_cast<size_t>(c.mParent)].mRot.Conjugate();
        const Vector3 rest = RotateVector(
            mRest[static_cast<size_t>(c.mChild)].mTrans - mRest[static_cast<size_t>(c.mJoint)].mTrans, frame);
        Quaternion bend = RotationBetween(rest, child - joint);
        bend.Normalize();
        const float angle = 2.0f * std::acos(std::fmin(std::fmax(bend.w, -1.0f), 1.0f));
        return Dot(Vector3(bend.x, bend.y, bend.z), RotateVector(axis, frame)) < 0.0f ? -angle : angle;
    }

    void Project(const Constraint& c, float dt, float k)
    {
        Transform& joint = mWork[static_cast<size_t>(c.mJoint)];
        Transform& parent = mWork[static_cast<size_t>(c.mParent)];
        switch (c.mKind)
        {
        case eLength:
        {
            const Vector3 d = joint.mTrans - parent.mTrans;
            const float length = d.Length();
            if (length <= 1e-6f)
                return;
            const Vector3 e = d * ((length - c.mB) / length);
            joint.mTrans = joint.mTrans - e * c.mA;
            parent.mTrans = parent.mTrans + e * (1.0f - c.mA);
            return;
        }
        case eBall:
        case eHinge:
        {
            const Vector3& child = mWork[static_cast<size_t>(c.mChild)].mTrans;
            float angle = Bend(c, parent, joint.mTrans, child, c.mKind == eHinge ? c.mAxis : Vector3());
            bool limited = false;
            if (c.mKind == eBall && c.mA >= 0.0f && angle > c.mA)
                angle = c.mA, limited = true;
            if (c.mKind == eHinge && angle > c.mA)
                angle = c.mA, limited = true;
            else if (c.mKind == eHinge && angle < -c.mB)
                angle = -c.mB, limited = true;
            if (!limited)
                return;
            Move(c.mJoint, c.mParent, c.mChild,
                 PlaceBendJoint(joint.mTrans, parent.mTrans, child, angle + (c.mKind == eHinge ? c.mRest : 0.0f)));
            return;
        }
        case eSpeed:
        {
            const size_t j = static_cast<size_t>(c.mJoint);
            Vector3 v = mPrevValid[j] ? (joint.mTrans - mPrev[j].mTrans) * k : Vector3();
            const Vector3 stored = mPrevValid[j] ? mVelocity[j] : Vector3();
            Vector3 a = (v - stored) * k;
            bool limited = false;
            if (a.Length() > c.mB)
                a = a * (c.mB / a.Length()), v = a * dt + stored, limited = true;
            if (v.Length() > c.mA)
                v = v * (c.mA / v.Length()), limited = true;
            if (limited)
                Move(c.mJoint, c.mParent, c.mChild, mPrev[j].mTrans + v * dt);
            return;
        }
        case eTurn:
        case eHingeTurn:
        {
            const size_t j = static_cast<size_t>(c.mJoint);
            if (!mPrevValid[j])
                return;
            Quaternion turn = joint.mRot * mPrev[j].mRot.Conjugate();
            turn.Normalize();
            Vector3 w;
            turn.ToRotationVector(w);
            w = w * k;
            Vector3 a = (w - mAngularVelocity[j]) * k;
            bool limited = false;
            if (a.Length() > c.mB)
                a = a * (c.mB / a.Length()), w = a * dt + mAngularVelocity[j], limited = true;
            if (w.Length() > c.mA)
                w = w * (c.mA / w.Length()), limited = true;
            if (!limited)
                return;
            const Vector3 axis = c.mKind == eHingeTurn ? c.mAxis : Vector3();
            const Transform& prevParent = mPrev[static_cast<size_t>(c.mParent)];
            float angle = Bend(c, prevParent, mPrev[j].mTrans, mPrev[static_cast<size_t>(c.mChild)].mTrans, axis);
            angle += c.mKind == eHingeTurn ? c.mRest : 0.0f;
            angle += w.Length() * dt;
            const Vector3& child = mWork[static_cast<size_t>(c.mChild)].mTrans;
            Move(c.mJoint, c.mParent, c.mChild, PlaceBendJoint(joint.mTrans, parent.mTrans, child, angle));
            return;
        }
        }
    }
};

FlatParticleIK::Constraint FlatParticleIK::Describe(const AnimationConstraint& c, SkeletonInstance& instance)
{
    constexpr float kDegrees = 0.017453292f;
    Constraint flat{eLength, 0, 0, -1, 0.0f, 0.0f, Vector3(), 0.0f};
    if (auto* length = dynamic_cast<const BoneLengthConstraint*>(&c))
    {
        flat.mJoint = IndexOf(length->mpJoint, instance);
        flat.mParent = IndexOf(length->mpParentJoint, instance);
        flat.mA = 0.5f;
        flat.mB = (length->mpJoint->mRestXform.mTrans - length->mpParentJoint->mRestXform.mTrans).Length();
        return flat;
    }
    if (auto* angle = dynamic_cast<const JointAngleConstraint*>(&c))
    {
        flat.mJoint = IndexOf(angle->mpJoint, instance);
        flat.mParent = IndexOf(angle->mpParentJoint, instance);
        flat.mChild = IndexOf(angle->mpChildJoint, instance);
        const ParticleIKJointRow* row = FindParticleIKJointRow(angle->mpJoint->GetNode().mName);
        if (auto* hinge = dynamic_cast<const HingeJointAngleConstraint*>(&c))
        {
            flat.mKind = eHinge;
            flat.mAxis = hinge->mHingeAxis;
            flat.mRest = hinge->mRestAngle;
            flat.mA = row->mMaxBend * kDegrees;
            flat.mB = row->mMaxBendOut * kDegrees;
        }
        else
        {
            flat.mKind = eBall;
            const bool head = row->mClass == IKParticle::eClass_Head;
            flat.mA = (head ? FindParticleIKJointRow(Symbol("Neck"))->mMaxBend : row->mMaxBend) * kDegrees;
        }
        return flat;
    }
    if (auto* speed = dynamic_cast<const JointTranslationConstraint*>(&c))
    {
        flat.mKind = eSpeed;
        flat.mJoint = IndexOf(speed->mpJoint, instance);
        flat.mParent = IndexOf(speed->mpParentJoint, instance);
        flat.mChild = IndexOf(speed->mpChildJoint, instance);
        flat.mA = 3.0f;
        flat.mB = 30.0f;
        return flat;
    }
    auto& turn = static_cast<const JointRotationConstraint&>(c);
    flat.mKind = eTurn;
    flat.mJoint = IndexOf(turn.mpJoint, instance);
    flat.mParent = IndexOf(turn.mpParentJoint, instance);
    flat.mChild = IndexOf(turn.mpChildJoint, instance);
    flat.mA = 180.0f * kDegrees;
    flat.mB = 1800.0f * kDegrees;
    if (auto* hinge = dynamic_cast<const HingeJointRotationConstraint*>(&c))
    {
        flat.mKind = eHingeTurn;
        flat.mAxis = hinge->mHingeAxis;
        flat.mRest = hinge->mRestAngle;
    }
    return flat;
}

void BM_ParticleIKSolve_Engine(benchmark::State& state)
{
    ParticleIKBench bench;
    SkeletonInstance& instance = *bench.mInstance;
    const int32_t n = instance.GetJointCount();
    int32_t frame = 0;
    for (auto _ : state)
    {
        const Transform* pose = &bench.mPoses[static_cast<size_t>(frame % kIKBenchFrames * n)];
        for (int32_t j = 0; j < n; ++j)
        {
            Node& node = instance.mNodes[j].GetNode();
            node.mLocalXform = pose[j];
            node.Invalidate();
        }
        bench.mIK->BeginSolve(instance);
        bench.mIK->SolveStep(instance, kIKBenchStep);
        benchmark::DoNotOptimize(instance.mNodes[n - 1].GetNode().mLocalXform);
        benchmark::ClobberMemory();
        ++frame;
    }
}

void BM_ParticleIKSolve_FlatArrays(benchmark::State& state)
{
    ParticleIKBench bench;
    FlatParticleIK flat(bench);
    const size_t n = flat.mParents.size();
    int32_t frame = 0;
    for (auto _ : state)
    {
        flat.Solve(&bench.mPoses[static_cast<size_t>(frame % kIKBenchFrames) * n], kIKBenchStep);
        benchmark::DoNotOptimize(flat.mLocal.data());
        benchmark::ClobberMemory();
        ++frame;
    }
}
} // namespace

BENCHMARK(BM_ParticleIKSolve_Engine);
BENCHMARK(BM_ParticleIKSolve_FlatArrays);
