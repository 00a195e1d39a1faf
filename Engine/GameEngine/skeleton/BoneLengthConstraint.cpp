#include "skeleton/BoneLengthConstraint.h"

#include <cmath>

#include "skeleton/JointKey.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
// An inverse mass that is negative, infinite or not a number counts as 0 (fixed), so each share
// stays within [0, 1] and the corrections cannot grow from pass to pass.
float UsableInverseMass(float value)
{
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}
} // namespace

BoneLengthConstraint::BoneLengthConstraint(SklNodeData* pParentJoint, SklNodeData* pJoint, float restLength)
    : mpParentJoint(pParentJoint), mpJoint(pJoint), mRestLength(restLength)
{
}

float BoneLengthConstraint::Prepare(SkeletonInstance& instance)
{
    IKParticle* joint = ParticleOf(mpJoint);
    IKParticle* parent = ParticleOf(mpParentJoint);
    const JointKey* key = joint != nullptr && parent != nullptr ? FindParticleJointKey(instance, *joint) : nullptr;
    mbEnabled = key != nullptr && key->mBoneLengthConstraint_Enabled;
    if (!mbEnabled)
        return 0.0f;
    const float n = UsableInverseMass(key->mBoneLengthConstraint_NodeInverseMass);
    const float p = UsableInverseMass(key->mBoneLengthConstraint_ParentInverseMass);
    mJointShare = n + p > 1e-6f ? n / (n + p) : 0.5f;
    mParentShare = n + p > 1e-6f ? p / (n + p) : 0.5f;
    if (key->mBoneLengthConstraint_RestRelative)
    {
        const Skeleton* skeleton = instance.GetSkeleton();
        if (!mbRestRelative && skeleton != nullptr && joint->mIndex >= 0 &&
            joint->mIndex < skeleton->mEntries.GetSize())
            mRestLength = skeleton->mEntries[joint->mIndex].mBoneLength;
    }
    else
    {
        mRestLength = (joint->mInputXform.mTrans - parent->mInputXform.mTrans).Length();
    }
    mbRestRelative = key->mBoneLengthConstraint_RestRelative;
    return 1.0f;
}

void BoneLengthConstraint::Solve()
{
    if (!mbEnabled)
        return;
    IKParticle& joint = *ParticleOf(mpJoint);
    IKParticle& parent = *ParticleOf(mpParentJoint);
    const Vector3 d = joint.mWorkXform.mTrans - parent.mWorkXform.mTrans;
    const float length = d.Length();
    if (length <= 1e-6f)
        return; // coincident joints give no direction to restore the length along
    const Vector3 correction = d * ((length - mRestLength) / length);
    joint.mWorkXform.mTrans = joint.mWorkXform.mTrans - correction * mJointShare;
    parent.mWorkXform.mTrans = parent.mWorkXform.mTrans + correction * mParentShare;
}
