#include "skeleton/JointAngleConstraint.h"

#include "skeleton/JointGeometry.h"
#include "skeleton/JointKey.h"
#include "skeleton/SkeletonInstance.h"

JointAngleConstraint::JointAngleConstraint(SklNodeData* pJoint, SklNodeData* pParentJoint, SklNodeData* pChildJoint)
    : mpJoint(pJoint), mpParentJoint(pParentJoint), mpChildJoint(pChildJoint)
{
}

void JointAngleConstraint::GetBendRotations(Quaternion& frame, Quaternion& bend) const
{
    BendRotations(*mpJoint, *mpParentJoint, *mpChildJoint, ParticleOf(mpParentJoint)->mWorkXform.mRot,
                  ParticleOf(mpJoint)->mWorkXform.mTrans, ParticleOf(mpChildJoint)->mWorkXform.mTrans, frame, bend);
}

void JointAngleConstraint::Solve()
{
    float angle = 0.0f;
    if (!mbEnabled || !LimitBend(angle))
        return;
    IKParticle& joint = *ParticleOf(mpJoint);
    IKParticle& parent = *ParticleOf(mpParentJoint);
    const IKParticle& child = *ParticleOf(mpChildJoint);
    const Vector3 a = joint.mWorkXform.mTrans;
    const Vector3 target = PlaceBendJoint(a, parent.mWorkXform.mTrans, child.mWorkXform.mTrans, angle);
    MoveMiddleJoint(joint, parent, &child, a + (target - a) * mStiffness);
}

namespace
{
// The particles of the three joints, or false when one is missing.
bool HasAngleParticles(const JointAngleConstraint& c)
{
    return ParticleOf(c.mpJoint) != nullptr && ParticleOf(c.mpParentJoint) != nullptr &&
           ParticleOf(c.mpChildJoint) != nullptr;
}
} // namespace

float BallJointAngleConstraint::Prepare(SkeletonInstance& instance)
{
    mbEnabled = false;
    if (!HasAngleParticles(*this))
        return 0.0f;
    // A head bends within its neck's limit.
    const SklNodeData* keyJoint = ParticleOf(mpJoint)->Class() == IKParticle::eClass_Head ? mpParentJoint : mpJoint;
    const auto* key = static_cast<const BallJointKey*>(FindParticleJointKey(instance, *ParticleOf(keyJoint)));
    if (key == nullptr || (ParticleOf(keyJoint)->Class() & IKParticle::eClass_Hinge) != 0)
        return 0.0f;
    mbEnabled = key->mAngleConstraint_Enabled;
    mMaxBend = key->mAngleConstraint_MaxBendAngle * kJointKeyDegrees;
    return mbEnabled ? 1.0f : 0.0f;
}

bool BallJointAngleConstraint::LimitBend(float& angle)
{
    Quaternion frame;
    Quaternion bend;
    GetBendRotations(frame, bend);
    angle = BendAngle(bend, Vector3());
    if (mMaxBend < 0.0f || angle <= mMaxBend)
        return false;
    angle = mMaxBend;
    return true;
}

HingeJointAngleConstraint::HingeJointAngleConstraint(SklNodeData* pJoint, SklNodeData* pParentJoint,
                                                     SklNodeData* pChildJoint, const Vector3& hingeAxis,
                                                     float restAngle)
    : JointAngleConstraint(pJoint, pParentJoint, pChildJoint), mHingeAxis(hingeAxis), mRestAngle(restAngle)
{
}

float HingeJointAngleConstraint::Prepare(SkeletonInstance& instance)
{
    mbEnabled = false;
    if (!HasAngleParticles(*this) || (ParticleOf(mpJoint)->Class() & IKParticle::eClass_Hinge) == 0)
        return 0.0f;
    const auto* key = static_cast<const HingeJointKey*>(FindParticleJointKey(instance, *ParticleOf(mpJoint)));
    if (key == nullptr)
        return 0.0f;
    mbEnabled = key->mAngleConstraint_Enabled;
    mMaxBendIn = key->mAngleConstraint_MaxBendInAngle * kJointKeyDegrees;
    mMaxBendOut = key->mAngleConstraint_MaxBendOutAngle * kJointKeyDegrees;
    return mbEnabled ? 1.0f : 0.0f;
}

bool HingeJointAngleConstraint::LimitBend(float& angle)
{
    if (mMaxBendIn < 0.0f && mMaxBendOut < 0.0f)
        return false;
    Quaternion frame;
    Quaternion bend;
    GetBendRotations(frame, bend);
    angle = BendAngle(bend, RotateVector(mHingeAxis, frame));
    bool corrected = false;
    // A negative limit switches that side off.
    if (mMaxBendIn >= 0.0f && angle > mMaxBendIn)
    {
        angle = mMaxBendIn;
        corrected = true;
    }
    else if (mMaxBendOut >= 0.0f && angle < -mMaxBendOut)
    {
        angle = -mMaxBendOut;
        corrected = true;
    }
    angle += mRestAngle;
    return corrected;
}
