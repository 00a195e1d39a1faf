#include "skeleton/InverseKinematics.h"

#include "core/object/FunctionBase.h"
#include "meta/ComputedValue.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"
#include "skeleton/IKAnimatedValue.h"
#include "skeleton/ParticleIKSkeleton.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
const Symbol kIKTargetNodeKey("Target Node");
const Symbol kIKChainLengthKey("Chain Length");
const Symbol kIKMatchRotationKey("Match Rotation");
const Symbol kIKAttachAgentKey("Attach Agent");
const Symbol kIKAttachNodeKey("Attach Node");
const Symbol kIKDefaultName("default");

} // namespace

// ---- InverseKinematicsDerived ---------------------------------------------------------------------

InverseKinematicsDerived::InverseKinematicsDerived(const InverseKinematicsDerived& other)
    : InverseKinematicsBase(other), mLastTime(other.mLastTime)
{
}

InverseKinematicsDerived::~InverseKinematicsDerived()
{
    ReleaseAttachment();
}

void InverseKinematicsDerived::ReleaseAttachment()
{
    mAnimation.ReleaseValues();
    mpChainSolver.reset();
}

void InverseKinematicsDerived::Update()
{
    const PlaybackController* controller = mpController.Get();
    if (controller == nullptr)
        return;
    // The controller went back (a loop): the solver starts again.
    if (mLastTime > controller->mTime && mpChainSolver)
        mpChainSolver->Reset();
    mLastTime = controller->mTime;
}

void InverseKinematicsDerived::ApplySolution()
{
    IKSkeleton* ik = mpSkeletonInstance != nullptr ? mpSkeletonInstance->GetIKSkeleton() : nullptr;
    if (ik == nullptr)
        return;
    for (int32_t i = 0; i < mAnimation.mValues.GetSize(); ++i)
    {
        auto* value = dynamic_cast<IKAnimatedValue*>(mAnimation.mValues[i].Get());
        SklNodeData* joint = value != nullptr ? mpSkeletonInstance->FindNodeData(value->mName) : nullptr;
        if (joint == nullptr || !ik->GetJointTransform(value->mName, value->mTransform))
            continue;
        value->mWeight = 1.0f;
        value->mTransform.mTrans = joint->ToAnimationTranslation(value->mTransform.mTrans);
    }
}

int32_t InverseKinematicsDerived::AddChainValues(const Symbol& targetJoint, int32_t chainLength,
                                                 std::vector<SklNodeData*>* pWalked)
{
    if (mpSkeletonInstance == nullptr)
        return 0;
    SklNodeData* joint = mpSkeletonInstance->FindNodeData(targetJoint);
    // Parent records lead to the root; the bound keeps a broken chain from looping.
    int32_t walked = 0;
    for (; joint != nullptr && walked < mpSkeletonInstance->GetJointCount(); joint = joint->mpParentData, ++walked)
    {
        if (pWalked != nullptr)
            pWalked->push_back(joint);
        if (walked < chainLength)
            AddJointValue(joint->GetNode().mName);
    }
    return walked;
}

void InverseKinematicsDerived::CreateChainSolver(const Symbol& targetJoint, int32_t chainLength, bool matchRotation)
{
    IKSkeleton* ik = mpSkeletonInstance != nullptr ? mpSkeletonInstance->GetIKSkeleton() : nullptr;
    mpChainSolver = ik != nullptr ? ik->CreateChainSolver(targetJoint, chainLength, matchRotation) : nullptr;
}

void InverseKinematicsDerived::SetTarget(const Transform& target)
{
    if (mpChainSolver)
        mpChainSolver->SetTarget(target);
}

// ---- InverseKinematics ----------------------------------------------------------------------------

InverseKinematics::InverseKinematics(const InverseKinematics& other)
    : InverseKinematicsDerived(other), mTargetJointName(other.mTargetJointName), mChainLength(other.mChainLength),
      mbMatchRotation(other.mbMatchRotation)
{
    mhTargetAnimation = other.mhTargetAnimation;
}

InverseKinematics::~InverseKinematics()
{
    mChain.clear();
}

void InverseKinematics::Detach()
{
    mChain.clear();
    InverseKinematicsDerived::Detach();
}

void InverseKinematics::SetupKeys()
{
    if (mpProps != nullptr)
    {
        mpProps->AddKeyCallback(kIKTargetNodeKey, NewMethodDelegate(this, &InverseKinematics::SetTargetJointName));
        mpProps->AddKeyCallback(kIKChainLengthKey, NewMethodDelegate(this, &InverseKinematics::SetChainLength));
        mpProps->AddKeyCallback(kIKMatchRotationKey, NewMethodDelegate(this, &InverseKinematics::SetMatchRotation));
        mpProps->CallAllCallbacks(static_cast<const void*>(this));
    }
    BuildChain();
}

void InverseKinematics::BuildChain()
{
    mChain.clear();
    Animation* target = mhTargetAnimation.GetObject();
    if (target == nullptr || mpSkeletonInstance == nullptr)
        return;
    std::vector<SklNodeData*> walked;
    AddChainValues(mTargetJointName, mChainLength, &walked);
    const Skeleton* skeleton = mpSkeletonInstance->GetSkeleton();
    for (SklNodeData* joint : walked)
    {
        ChainEntry entry;
        entry.mpJoint = joint;
        entry.mpTargetValue = target->FindValue(joint->GetNode().mName, ::GetMetaClassDescription<Transform>(),
                                                SkeletonInstance::kBoneValueKind, 0);
        const int32_t index = static_cast<int32_t>(joint - &mpSkeletonInstance->mNodes[0]);
        if (skeleton != nullptr && index < skeleton->mEntries.GetSize())
        {
            entry.mRestRot = skeleton->mEntries[index].mLocalQuat;
            entry.mRestTrans = skeleton->mEntries[index].mLocalPos;
        }
        mChain.push_back(entry);
    }
    CreateChainSolver(mTargetJointName, mChainLength, mbMatchRotation);
}

void InverseKinematics::Update()
{
    PlaybackController* controller = mpController.Get();
    Transform t;
    // From the root-most entry down to the target joint.
    for (auto it = mChain.rbegin(); it != mChain.rend(); ++it)
    {
        Transform local(it->mRestRot, it->mRestTrans);
        if (it->mpTargetValue != nullptr && controller != nullptr)
        {
            ComputedValue<Transform> sample;
            const float whole = 1.0f;
            it->mpTargetValue->ComputeValue(&sample, controller, controller->mTime, &whole);
            local = sample.mValue;
            local.mTrans = it->mpJoint->ToJointTranslation(local.mTrans);
        }
        t.mTrans = t.mTrans + RotateVector(local.mTrans, t.mRot);
        t.mRot = t.mRot * local.mRot;
    }
    SetTarget(t);
    InverseKinematicsDerived::Update();
}

// ---- InverseKinematicsAttach ----------------------------------------------------------------------

void InverseKinematicsAttach::SetupKeys()
{
    if (mpProps != nullptr)
    {
        mpProps->AddKeyCallback(kIKTargetNodeKey,
                                NewMethodDelegate(this, &InverseKinematicsAttach::SetTargetJointName));
        mpProps->AddKeyCallback(kIKChainLengthKey, NewMethodDelegate(this, &InverseKinematicsAttach::SetChainLength));
        mpProps->AddKeyCallback(kIKAttachAgentKey, NewMethodDelegate(this, &InverseKinematicsAttach::SetAttachAgent));
        mpProps->AddKeyCallback(kIKAttachNodeKey, NewMethodDelegate(this, &InverseKinematicsAttach::SetAttachNode));
        mpProps->CallAllCallbacks(static_cast<const void*>(this));
    }
    BuildValues();
}

void InverseKinematicsAttach::BuildValues()
{
    AddChainValues(mTargetJointName, mChainLength);
    CreateChainSolver(mTargetJointName, mChainLength, false);
}

Node* InverseKinematicsAttach::ResolveAttachNode() const
{
    Agent* agent = nullptr;
    if (mAttachAgent == kIKDefaultName && mpSkeletonInstance != nullptr)
        agent = mpSkeletonInstance->mpAgent.Get();
    else
        agent = Agent::FindAgent(mAttachAgent);
    if (agent == nullptr)
        return nullptr;
    return mAttachNode == kIKDefaultName ? agent->GetNode() : agent->FindNodeAttachment(mAttachNode);
}

void InverseKinematicsAttach::Update()
{
    Node* node = ResolveAttachNode();
    Node* instanceNode = mpSkeletonInstance != nullptr ? mpSkeletonInstance->mpInstanceNode.Get() : nullptr;
    if (node != nullptr && instanceNode != nullptr)
        SetTarget(Transform::Relative(node->GetGlobalTransform(), instanceNode->GetGlobalTransform()));
    InverseKinematicsDerived::Update();
}

// ---- ParticleInverseKinematics --------------------------------------------------------------------

void ParticleInverseKinematics::SetupKeys()
{
    if (mpProps != nullptr)
    {
        mpProps->AddKeyCallback(kIKAttachAgentKey, NewMethodDelegate(this, &ParticleInverseKinematics::SetAttachAgent));
        mpProps->CallAllCallbacks(static_cast<const void*>(this));
    }
    EnableParticleSkeleton();
}

void ParticleInverseKinematics::EnableParticleSkeleton()
{
    if (mpSkeletonInstance == nullptr || !mpSkeletonInstance->mbUseAnimationConstraints)
        return;
    mAnimation.ReleaseValues();
    ParticleIKSkeleton* ik = GetOrCreateParticleIKSkeleton(*mpSkeletonInstance);
    if (ik == nullptr)
        return;
    ik->SetSkeletonInstance(*mpSkeletonInstance);
    // Built once per skeleton: a second particle module adds no second set of constraints.
    if (ik->mUpperConstraints.empty() && ik->mLowerConstraints.empty())
        ik->BuildConstraints();
}

void ParticleInverseKinematics::ApplySolution()
{
    if (mpSkeletonInstance == nullptr)
        return;
    for (int32_t i = 0; i < mAnimation.mValues.GetSize() && i < mpSkeletonInstance->GetJointCount(); ++i)
    {
        auto* value = dynamic_cast<IKAnimatedValue*>(mAnimation.mValues[i].Get());
        SklNodeData& joint = mpSkeletonInstance->mNodes[i];
        const IKParticle* particle = ParticleOf(&joint);
        if (value == nullptr || particle == nullptr)
            continue;
        value->mTransform = particle->mWorkXform;
        value->mWeight = 1.0f;
        value->mTransform.mTrans = joint.ToAnimationTranslation(value->mTransform.mTrans);
    }
}
