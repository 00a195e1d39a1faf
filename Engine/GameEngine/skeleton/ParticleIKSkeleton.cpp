#include "skeleton/ParticleIKSkeleton.h"

#include "core/thread/FrameTimer.h"
#include "skeleton/BoneLengthConstraint.h"
#include "skeleton/JointAngleConstraint.h"
#include "skeleton/JointGeometry.h"
#include "skeleton/JointRotationConstraint.h"
#include "skeleton/JointTranslationConstraint.h"
#include "skeleton/ParticleIKJoints.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
constexpr int kParticleIKPasses = 3;
constexpr float kShortestParticleIKStep = 1e-6f;

// The first later joint whose parent `joint` is, or null.
SklNodeData* FirstChildJoint(SkeletonInstance& instance, int32_t joint)
{
    for (int32_t i = joint + 1; i < instance.mNodes.GetSize(); ++i)
        if (instance.mNodes[i].mpParentData == &instance.mNodes[joint])
            return &instance.mNodes[i];
    return nullptr;
}

// An elbow's hinge turns about -y on the side of positive x, about +y on the other.
Vector3 ElbowOrKneeAxis(const SklNodeData& joint, int32_t jointClass)
{
    if (jointClass == IKParticle::eClass_Knee)
        return Vector3(1.0f, 0.0f, 0.0f);
    return joint.mRestXform.mTrans.x >= 0.0f ? Vector3(0.0f, -1.0f, 0.0f) : Vector3(0.0f, 1.0f, 0.0f);
}

float RestBendAngle(const SklNodeData& joint, const SklNodeData& parent, const SklNodeData& child)
{
    return AngleBetween(joint.mRestXform.mTrans - parent.mRestXform.mTrans,
                        child.mRestXform.mTrans - joint.mRestXform.mTrans);
}

void RunConstraintList(std::vector<std::unique_ptr<AnimationConstraint>>& list, SkeletonInstance& instance)
{
    for (auto& constraint : list)
        constraint->Prepare(instance);
    for (int pass = 0; pass < kParticleIKPasses; ++pass)
        for (auto& constraint : list)
            constraint->Solve();
}
} // namespace

ParticleIKSkeleton::~ParticleIKSkeleton()
{
    Unbind();
}

void ParticleIKSkeleton::Unbind()
{
    mUpperConstraints.clear();
    mLowerConstraints.clear();
    if (mpInstance != nullptr)
        for (int32_t i = 0; i < mpInstance->mNodes.GetSize(); ++i)
            if (ParticleOf(&mpInstance->mNodes[i]) != nullptr)
                mpInstance->mNodes[i].mpIKParticle = nullptr;
    mParticles.clear();
    mpInstance = nullptr;
}

void ParticleIKSkeleton::SetSkeletonInstance(SkeletonInstance& instance)
{
    if (mpInstance == &instance)
        return;
    Unbind();
    mpInstance = &instance;
    mParticles.resize(static_cast<size_t>(instance.mNodes.GetSize()));
    for (int32_t i = 0; i < instance.mNodes.GetSize(); ++i)
    {
        SklNodeData& joint = instance.mNodes[i];
        IKParticle& particle = mParticles[static_cast<size_t>(i)];
        joint.mpIKParticle = &particle;
        particle.mIndex = i;
        particle.mJointClass |= IKParticle::eClass_Particle;
        if (const ParticleIKJointRow* row = FindParticleIKJointRow(joint.GetNode().mName))
        {
            particle.mJointClass |= row->mClass;
            particle.mKeyName = Symbol(row->mName);
        }
    }
}

void ParticleIKSkeleton::BuildConstraints()
{
    if (mpInstance == nullptr)
        return;
    for (int32_t i = 1; i < mpInstance->mNodes.GetSize(); ++i)
        BuildJointConstraints(i);
}

void ParticleIKSkeleton::BuildJointConstraints(int32_t index)
{
    SklNodeData* joint = &mpInstance->mNodes[index];
    SklNodeData* parent = joint->mpParentData;
    const int32_t jointClass = mParticles[static_cast<size_t>(index)].Class();
    if (jointClass == 0 || parent == nullptr)
        return;
    const bool upper = (jointClass & IKParticle::eClass_Upper) != 0;
    auto& list = upper ? mUpperConstraints : mLowerConstraints;
    SklNodeData* child = FirstChildJoint(*mpInstance, index);
    const Skeleton* skeleton = mpInstance->GetSkeleton();
    const float boneLength =
        skeleton != nullptr && index < skeleton->mEntries.GetSize() ? skeleton->mEntries[index].mBoneLength : 0.0f;

    // Bone length.
    list.push_back(std::make_unique<BoneLengthConstraint>(parent, joint, boneLength));

    // Bend angle: not for the pelvis, wrists, ankles and shoulders (nor without a child to bend to).
    const bool hinge = (jointClass & IKParticle::eClass_Hinge) != 0;
    const int32_t ballBends =
        (IKParticle::eClass_Upper & ~IKParticle::eClass_Pelvis) | IKParticle::eClass_Arm | IKParticle::eClass_Leg;
    if (child != nullptr && hinge)
        list.push_back(std::make_unique<HingeJointAngleConstraint>(
            joint, parent, child, ElbowOrKneeAxis(*joint, jointClass), RestBendAngle(*joint, *parent, *child)));
    else if (child != nullptr && (jointClass & ballBends) != 0)
        list.push_back(std::make_unique<BallJointAngleConstraint>(joint, parent, child));

    // Speed limits: a wrist's or ankle's child takes no part.
    const int32_t limited = IKParticle::eClass_Spine1 | IKParticle::eClass_Spine2 | IKParticle::eClass_Spine3 |
                            IKParticle::eClass_Neck | IKParticle::eClass_Lower;
    if ((jointClass & limited) == 0)
        return;
    SklNodeData* speedChild = (jointClass & IKParticle::eClass_End) != 0 ? nullptr : child;
    list.push_back(std::make_unique<JointTranslationConstraint>(joint, parent, speedChild, this));
    if (speedChild == nullptr)
        return;
    if (hinge)
        list.push_back(std::make_unique<HingeJointRotationConstraint>(joint, parent, speedChild, this,
                                                                      ElbowOrKneeAxis(*joint, jointClass),
                                                                      RestBendAngle(*joint, *parent, *speedChild)));
    else
        list.push_back(std::make_unique<BallJointRotationConstraint>(joint, parent, speedChild, this));
}

void ParticleIKSkeleton::BeginSolve(SkeletonInstance& instance)
{
    SetSkeletonInstance(instance);
    for (IKParticle& particle : mParticles)
    {
        Node& node = instance.mNodes[particle.mIndex].GetNode();
        if (particle.Class() == 0)
        {
            particle.mInputXform = node.mLocalXform;
            particle.mState |= IKParticle::eState_InputLocal;
        }
        else
        {
            particle.mInputXform = node.GetGlobalTransform();
            particle.mState |= IKParticle::eState_InputGlobal;
        }
        particle.mWeight = 1.0f;
    }
}

void ParticleIKSkeleton::Solve(SkeletonInstance& instance)
{
    SolveStep(instance, FrameTimer::GetFrameDelta());
}

void ParticleIKSkeleton::SolveStep(SkeletonInstance& instance, float deltaTime)
{
    mDeltaTime = deltaTime;
    if (!(deltaTime > kShortestParticleIKStep) || (mUpperConstraints.empty() && mLowerConstraints.empty()) ||
        mpInstance != &instance)
        return;
    mInvDeltaTime = 1.0f / deltaTime;
    for (IKParticle& particle : mParticles)
        particle.mWorkXform = particle.mInputXform;
    RunConstraintList(mUpperConstraints, instance);
    RunConstraintList(mLowerConstraints, instance);
    WriteBack();
    RecordVelocities();
}

void ParticleIKSkeleton::WriteBack()
{
    for (IKParticle& particle : mParticles)
    {
        Node& node = mpInstance->mNodes[particle.mIndex].GetNode();
        if (particle.Has(IKParticle::eState_InputGlobal))
        {
            node.SetWorldTransform(particle.mWorkXform);
        }
        else if (!node.IsStatic())
        {
            node.mLocalXform = particle.mWorkXform;
            node.Invalidate();
        }
    }
}

void ParticleIKSkeleton::RecordVelocities()
{
    // Every velocity is measured before any previous transform is replaced, so a joint's velocity
    // relative to its parent compares the same two frames of both.
    IKParticle* root = GetRootParticle();
    for (IKParticle& particle : mParticles)
    {
        if (particle.Class() == 0)
            continue;
        SklNodeData& joint = mpInstance->mNodes[particle.mIndex];
        joint.GetNode().GetGlobalTransform();
        particle.mVelocity = RelativeVelocity(particle, nullptr, mInvDeltaTime);
        particle.mAngularVelocity = RelativeAngularVelocity(particle, nullptr, mInvDeltaTime);
        particle.mState |= IKParticle::eState_VelocityValid | IKParticle::eState_AngularVelocityValid;
        if (particle.Class() == IKParticle::eClass_Head)
            continue;
        particle.mAngularVelocityToRoot = RelativeAngularVelocity(particle, root, mInvDeltaTime);
        particle.mAngularVelocityToParent =
            RelativeAngularVelocity(particle, ParticleOf(joint.mpParentData), mInvDeltaTime);
        particle.mState |=
            IKParticle::eState_AngularVelocityToRootValid | IKParticle::eState_AngularVelocityToParentValid;
    }
    for (IKParticle& particle : mParticles)
    {
        if (particle.Class() == 0)
            continue;
        particle.mPrevXform = mpInstance->mNodes[particle.mIndex].GetNode().GetGlobalTransform();
        particle.mState |= IKParticle::eState_PrevValid;
    }
}

ParticleIKSkeleton* GetOrCreateParticleIKSkeleton(SkeletonInstance& instance)
{
    if (instance.GetIKSkeleton() == nullptr)
    {
        auto created = std::make_unique<ParticleIKSkeleton>();
        created->SetSkeletonInstance(instance);
        instance.SetIKSkeleton(std::move(created));
    }
    return dynamic_cast<ParticleIKSkeleton*>(instance.GetIKSkeleton());
}
