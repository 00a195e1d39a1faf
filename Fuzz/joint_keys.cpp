// libFuzzer target of the particle IK's joint keys: the input is a program that gives each of the
// twenty keyed joints of a generated humanoid on an agent no key, a ball key or a hinge key with
// every switch, mass, limit and reference frame taken from the input (floats of any bit pattern:
// NaN, infinities, negatives, denormals), then plays up to four frames of a pose (turns and
// translations within a few units), an agent move and a time step (NaN and tiny ones among them)
// through a fresh solver. Every joint's global transform and every particle velocity must stay
// finite.

#include "FuzzSupport.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "skeleton/JointKey.h"
#include "skeleton/ParticleIKJoints.h"
#include "skeleton/ParticleIKSkeleton.h"
#include "skeleton/SkeletonInstance.h"
#include "skeleton/SkeletonStartUp.h"
#include "skeleton/SkeletonTestSupport.h" // the tests' humanoid

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace
{

constexpr int kJointKeyFrames = 4;

// The humanoid's agent and instance live as long as the process (destroying the scene at exit would
// reach maps that may already be gone).
Agent* gpKeyedAgent = nullptr;
SkeletonInstance* gpKeyedInstance = nullptr;

float AnyFloat(FuzzProgram& program)
{
    const uint32_t bits = program.Word();
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Within [-size, size].
float Bounded(FuzzProgram& program, float size)
{
    return (static_cast<float>(program.Byte()) / 127.5f - 1.0f) * size;
}

Vector3 BoundedVector(FuzzProgram& program, float size)
{
    const float x = Bounded(program, size);
    const float y = Bounded(program, size);
    return Vector3(x, y, Bounded(program, size));
}

template <class K>
void FillCommonKey(FuzzProgram& program, K& key)
{
    const uint8_t switches = program.Byte();
    key.mBoneLengthConstraint_Enabled = (switches & 1) != 0;
    key.mBoneLengthConstraint_RestRelative = (switches & 2) != 0;
    key.mAngleConstraint_Enabled = (switches & 4) != 0;
    key.mTranslationConstraint_Enabled = (switches & 8) != 0;
    key.mRotationConstraint_Enabled = (switches & 16) != 0;
    key.mBoneLengthConstraint_NodeInverseMass = AnyFloat(program);
    key.mBoneLengthConstraint_ParentInverseMass = AnyFloat(program);
    key.mTranslationConstraint_ReferenceFrame = static_cast<int8_t>(program.Byte());
    key.mTranslationConstraint_MaxVelocity = AnyFloat(program);
    key.mTranslationConstraint_MaxAcceleration = AnyFloat(program);
    key.mRotationConstraint_ReferenceFrame = static_cast<int8_t>(program.Byte());
    key.mRotationConstraint_MaxAngularVelocity = AnyFloat(program);
    key.mRotationConstraint_MaxAngularAcceleration = AnyFloat(program);
}

void KeyEveryJoint(FuzzProgram& program)
{
    PropertySet* props = gpKeyedAgent->GetAgentProps();
    size_t count = 0;
    const ParticleIKJointRow* rows = GetParticleIKJointRows(count);
    for (size_t r = 0; r < count; ++r)
    {
        const Symbol name(rows[r].mName);
        switch (program.Byte() % 3)
        {
        case 0: props->RemoveKey(name); break;
        case 1:
        {
            BallJointKey key;
            FillCommonKey(program, key);
            key.mAngleConstraint_MaxBendAngle = AnyFloat(program);
            props->SetKeyValue(name, key);
            break;
        }
        default:
        {
            HingeJointKey key;
            FillCommonKey(program, key);
            key.mAngleConstraint_MaxBendInAngle = AnyFloat(program);
            key.mAngleConstraint_MaxBendOutAngle = AnyFloat(program);
            props->SetKeyValue(name, key);
            break;
        }
        }
    }
}

void PoseEveryJoint(FuzzProgram& program)
{
    const Skeleton* skeleton = gpKeyedInstance->GetSkeleton();
    for (int32_t i = 0; i < gpKeyedInstance->GetJointCount(); ++i)
    {
        Node& node = gpKeyedInstance->mNodes[i].GetNode();
        Quaternion turn;
        turn.SetRotationVector(BoundedVector(program, 3.0f));
        node.mLocalXform.mRot = turn;
        node.mLocalXform.mTrans =
            (program.Byte() & 3) == 0 ? BoundedVector(program, 1.0f) : skeleton->mEntries[i].mLocalPos;
        node.Invalidate();
    }
}

bool FiniteVector(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool FiniteTransform(const Transform& t)
{
    return FiniteVector(t.mTrans) && std::isfinite(t.mRot.x) && std::isfinite(t.mRot.y) && std::isfinite(t.mRot.z) &&
           std::isfinite(t.mRot.w);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToSkeleton);
    auto* scene = new Scene();
    scene->SetName("joint_keys_fuzz.scene");
    Scene::AgentInfo* info = scene->AddAgentInfo("Keyed", Handle<PropertySet>());
    gpKeyedAgent = info != nullptr ? scene->CreateAgentFromInfo(info, false) : nullptr;
    RequireFuzzSetUp(gpKeyedAgent != nullptr, "an agent");
    auto* skeleton = new Skeleton();
    skeletontest::AddHumanoid(*skeleton);
    skeleton->ComputeRestData();
    const Handle<Skeleton> handle = skeletontest::HeldSkeleton("joint_keys_fuzz.skl", skeleton);
    gpKeyedInstance = skeleton->CreateInstance(gpKeyedAgent, gpKeyedAgent->GetNode(), handle);
    RequireFuzzSetUp(gpKeyedInstance != nullptr, "a skeleton instance");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const float kSteps[] = {1.0f / 30.0f, 1e-7f, 0.5f, 1e-5f, std::numeric_limits<float>::quiet_NaN(),
                                   3.0f,         0.0f,  -1.0f};
    FuzzProgram program{data, size};
    KeyEveryJoint(program);
    auto ik = std::make_unique<ParticleIKSkeleton>();
    ik->SetSkeletonInstance(*gpKeyedInstance);
    ik->BuildConstraints();
    ParticleIKSkeleton* solver = ik.get();
    gpKeyedInstance->SetIKSkeleton(std::move(ik));
    gpKeyedAgent->GetNode()->SetWorldTransform(Transform(), true);
    for (int frame = 0; frame < kJointKeyFrames && program.More(); ++frame)
    {
        PoseEveryJoint(program);
        Transform placement = gpKeyedAgent->GetNode()->GetGlobalTransform();
        placement.mTrans = placement.mTrans + BoundedVector(program, 2.0f);
        gpKeyedAgent->GetNode()->SetWorldTransform(placement, true);
        solver->BeginSolve(*gpKeyedInstance);
        solver->SolveStep(*gpKeyedInstance, kSteps[program.Byte() % (sizeof(kSteps) / sizeof(kSteps[0]))]);
        for (int32_t i = 0; i < gpKeyedInstance->GetJointCount(); ++i)
        {
            const IKParticle& p = solver->mParticles[static_cast<size_t>(i)];
            if (!FiniteTransform(gpKeyedInstance->mNodes[i].GetNode().GetGlobalTransform()) ||
                !FiniteVector(p.mVelocity) || !FiniteVector(p.mAngularVelocity) ||
                !FiniteVector(p.mAngularVelocityToRoot) || !FiniteVector(p.mAngularVelocityToParent))
                std::abort();
        }
    }
    return 0;
}
