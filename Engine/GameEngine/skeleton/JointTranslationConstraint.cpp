#include "skeleton/JointTranslationConstraint.h"

#include "skeleton/JointKey.h"
#include "skeleton/ParticleIKSkeleton.h"

JointTranslationConstraint::JointTranslationConstraint(SklNodeData* pJoint, SklNodeData* pParentJoint,
                                                       SklNodeData* pChildJoint, ParticleIKSkeleton* pSkeleton)
    : mpJoint(pJoint), mpParentJoint(pParentJoint), mpChildJoint(pChildJoint), mpSkeleton(pSkeleton)
{
}

float JointTranslationConstraint::Prepare(SkeletonInstance& instance)
{
    mbEnabled = false;
    if (ParticleOf(mpJoint) == nullptr || ParticleOf(mpParentJoint) == nullptr)
        return 0.0f;
    const JointKey* key = FindParticleJointKey(instance, *ParticleOf(mpJoint));
    mbEnabled = key != nullptr && key->mTranslationConstraint_Enabled;
    if (!mbEnabled)
        return 0.0f;
    mReferenceFrame = key->mTranslationConstraint_ReferenceFrame;
    mMaxVelocity = key->mTranslationConstraint_MaxVelocity;
    mMaxAcceleration = key->mTranslationConstraint_MaxAcceleration;
    return 1.0f;
}

const IKParticle* JointTranslationConstraint::ReferenceParticle() const
{
    return ::ReferenceParticle(mReferenceFrame, *mpSkeleton, mpParentJoint);
}

Vector3 JointTranslationConstraint::RelativeVelocity(float invDeltaTime) const
{
    return ::RelativeVelocity(*ParticleOf(mpJoint), ReferenceParticle(), invDeltaTime);
}

bool JointTranslationConstraint::StoredRelativeVelocity(Vector3& velocity) const
{
    const IKParticle& joint = *ParticleOf(mpJoint);
    if (!joint.Has(IKParticle::eState_VelocityValid))
        return false;
    velocity = joint.mVelocity;
    const IKParticle* reference = ReferenceParticle();
    if (reference != nullptr && reference->Has(IKParticle::eState_VelocityValid))
        velocity = velocity - reference->mVelocity;
    return true;
}

Vector3 JointTranslationConstraint::RelativeAcceleration(float invDeltaTime, const Vector3& velocity) const
{
    Vector3 stored;
    if (!StoredRelativeVelocity(stored))
        return velocity * invDeltaTime;
    return (velocity - stored) * invDeltaTime;
}

bool JointTranslationConstraint::Limit(Vector3& velocity, Vector3& acceleration, float deltaTime) const
{
    bool limited = false;
    if (LimitLength(acceleration, mMaxAcceleration))
    {
        Vector3 stored;
        StoredRelativeVelocity(stored);
        velocity = acceleration * deltaTime + stored;
        limited = true;
    }
    return LimitLength(velocity, mMaxVelocity) || limited;
}

void JointTranslationConstraint::Solve()
{
    if (!mbEnabled)
        return;
    const float k = mpSkeleton->mInvDeltaTime;
    const float dt = mpSkeleton->mDeltaTime;
    Vector3 v = RelativeVelocity(k);
    Vector3 a = RelativeAcceleration(k, v);
    if (!Limit(v, a, dt))
        return;
    // Back into the world: the reference joint's own velocity is added again.
    if (const IKParticle* reference = ReferenceParticle())
        v = v + ::RelativeVelocity(*reference, nullptr, k);
    IKParticle& joint = *ParticleOf(mpJoint);
    const Vector3 w = joint.mWorkXform.mTrans;
    const Vector3 limited = joint.mPrevXform.mTrans + v * dt;
    MoveMiddleJoint(joint, *ParticleOf(mpParentJoint), ParticleOf(mpChildJoint), w + (limited - w) * mStiffness);
}
