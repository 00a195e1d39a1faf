#include "skeleton/JointRotationConstraint.h"

#include "skeleton/JointAngleConstraint.h"
#include "skeleton/JointGeometry.h"
#include "skeleton/JointKey.h"
#include "skeleton/ParticleIKSkeleton.h"

JointRotationConstraint::JointRotationConstraint(SklNodeData* pJoint, SklNodeData* pParentJoint,
                                                 SklNodeData* pChildJoint, ParticleIKSkeleton* pSkeleton)
    : mpJoint(pJoint), mpParentJoint(pParentJoint), mpChildJoint(pChildJoint), mpSkeleton(pSkeleton)
{
}

float JointRotationConstraint::Prepare(SkeletonInstance& instance)
{
    mbEnabled = false;
    if (ParticleOf(mpJoint) == nullptr || ParticleOf(mpParentJoint) == nullptr || ParticleOf(mpChildJoint) == nullptr)
        return 0.0f;
    const JointKey* key = FindParticleJointKey(instance, *ParticleOf(mpJoint));
    mbEnabled = key != nullptr && key->mRotationConstraint_Enabled;
    if (!mbEnabled)
        return 0.0f;
    mReferenceFrame = key->mRotationConstraint_ReferenceFrame;
    mMaxAngularVelocity = key->mRotationConstraint_MaxAngularVelocity * kJointKeyDegrees;
    mMaxAngularAcceleration = key->mRotationConstraint_MaxAngularAcceleration * kJointKeyDegrees;
    return 1.0f;
}

const IKParticle* JointRotationConstraint::ReferenceParticle() const
{
    return ::ReferenceParticle(mReferenceFrame, *mpSkeleton, mpParentJoint);
}

Vector3 JointRotationConstraint::RelativeAngularVelocity(float invDeltaTime) const
{
    return ::RelativeAngularVelocity(*ParticleOf(mpJoint), ReferenceParticle(), invDeltaTime);
}

bool JointRotationConstraint::StoredAngularVelocity(Vector3& angularVelocity) const
{
    const IKParticle& joint = *ParticleOf(mpJoint);
    if (mReferenceFrame == JointKey::eReferenceFrame_Root)
    {
        angularVelocity = joint.mAngularVelocityToRoot;
        return joint.Has(IKParticle::eState_AngularVelocityToRootValid);
    }
    if (mReferenceFrame == JointKey::eReferenceFrame_Parent)
    {
        angularVelocity = joint.mAngularVelocityToParent;
        return joint.Has(IKParticle::eState_AngularVelocityToParentValid);
    }
    angularVelocity = joint.mAngularVelocity;
    return joint.Has(IKParticle::eState_AngularVelocityValid);
}

Vector3 JointRotationConstraint::RelativeAngularAcceleration(float invDeltaTime, const Vector3& angularVelocity) const
{
    Vector3 stored;
    if (!StoredAngularVelocity(stored))
        return Vector3();
    return (angularVelocity - stored) * invDeltaTime;
}

bool JointRotationConstraint::Limit(Vector3& angularVelocity, Vector3& angularAcceleration, float deltaTime) const
{
    bool limited = false;
    if (LimitLength(angularAcceleration, mMaxAngularAcceleration))
    {
        Vector3 stored;
        if (!StoredAngularVelocity(stored))
            stored = Vector3();
        angularVelocity = angularAcceleration * deltaTime + stored;
        limited = true;
    }
    return LimitLength(angularVelocity, mMaxAngularVelocity) || limited;
}

Vector3 JointRotationConstraint::ToWorld(const IKParticle& reference, const Vector3& angularVelocity, float deltaTime,
                                         float invDeltaTime) const
{
    const IKParticle& joint = *ParticleOf(mpJoint);
    Quaternion step;
    step.FromRotationVector(angularVelocity * deltaTime);
    Quaternion turn = step * joint.mPrevXform.mRot * reference.mPrevXform.mRot.Conjugate() * reference.mWorkXform.mRot *
                      joint.mPrevXform.mRot.Conjugate();
    turn.Normalize();
    Vector3 v;
    turn.ToRotationVector(v);
    return v * invDeltaTime;
}

void JointRotationConstraint::GetPreviousBendRotations(Quaternion& frame, Quaternion& bend) const
{
    BendRotations(*mpJoint, *mpParentJoint, *mpChildJoint, ParticleOf(mpParentJoint)->mPrevXform.mRot,
                  ParticleOf(mpJoint)->mPrevXform.mTrans, ParticleOf(mpChildJoint)->mPrevXform.mTrans, frame, bend);
}

void JointRotationConstraint::Solve()
{
    if (!mbEnabled)
        return;
    const float k = mpSkeleton->mInvDeltaTime;
    const float dt = mpSkeleton->mDeltaTime;
    Vector3 w = RelativeAngularVelocity(k);
    Vector3 a = RelativeAngularAcceleration(k, w);
    if (!Limit(w, a, dt))
        return;
    if (const IKParticle* reference = ReferenceParticle())
        w = ToWorld(*reference, w, dt, k);
    IKParticle& joint = *ParticleOf(mpJoint);
    IKParticle& parent = *ParticleOf(mpParentJoint);
    const IKParticle& child = *ParticleOf(mpChildJoint);
    const Vector3 p = joint.mWorkXform.mTrans;
    const Vector3 target = PlaceBendJoint(p, parent.mWorkXform.mTrans, child.mWorkXform.mTrans, NextBendAngle(w, dt));
    MoveMiddleJoint(joint, parent, &child, p + (target - p) * mStiffness);
}

float BallJointRotationConstraint::NextBendAngle(const Vector3& angularVelocity, float deltaTime) const
{
    Quaternion frame;
    Quaternion bend;
    GetPreviousBendRotations(frame, bend);
    const float speed = angularVelocity.Length();
    const bool along = Dot(Vector3(bend.x, bend.y, bend.z), angularVelocity) >= 0.0f;
    return BendAngle(bend, Vector3()) + (along ? speed : -speed) * deltaTime;
}

HingeJointRotationConstraint::HingeJointRotationConstraint(SklNodeData* pJoint, SklNodeData* pParentJoint,
                                                           SklNodeData* pChildJoint, ParticleIKSkeleton* pSkeleton,
                                                           const Vector3& hingeAxis, float restAngle)
    : JointRotationConstraint(pJoint, pParentJoint, pChildJoint, pSkeleton), mHingeAxis(hingeAxis),
      mRestAngle(restAngle)
{
}

float HingeJointRotationConstraint::NextBendAngle(const Vector3& angularVelocity, float deltaTime) const
{
    Quaternion frame;
    Quaternion bend;
    GetPreviousBendRotations(frame, bend);
    const Vector3 axis = RotateVector(mHingeAxis, frame);
    const float speed = angularVelocity.Length();
    const bool along = Dot(SafeNormalize(angularVelocity), axis) >= 0.0f;
    return BendAngle(bend, axis) + mRestAngle + (along ? speed : -speed) * deltaTime;
}
