#include "skeleton/AnimationConstraint.h"

#include <cmath>

#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"
#include "skeleton/JointGeometry.h"
#include "skeleton/JointKey.h"
#include "skeleton/ParticleIKSkeleton.h"
#include "skeleton/SkeletonInstance.h"

const JointKey* FindParticleJointKey(SkeletonInstance& instance, const IKParticle& particle)
{
    const int32_t jointClass = particle.Class();
    MetaClassDescription* type = nullptr;
    if ((jointClass & IKParticle::eClass_Hinge) != 0)
        type = GetMetaClassDescription<HingeJointKey>();
    else if ((jointClass & IKParticle::eClass_Ball) != 0)
        type = GetMetaClassDescription<BallJointKey>();
    if (type == nullptr || !instance.mpAgent)
        return nullptr;
    PropertySet* props = instance.mpAgent->GetAgentProps();
    if (props == nullptr)
        return nullptr;
    PropertySet::KeyInfo* info = props->FindKeyInfo(particle.mKeyName, PropertySet::eFind_WithParents);
    if (info == nullptr || info->mValue.GetType() != type)
        return nullptr;
    return static_cast<const JointKey*>(info->mValue.GetValuePtr());
}

void MoveMiddleJoint(IKParticle& joint, IKParticle& parent, const IKParticle* pChild, const Vector3& position)
{
    // Limits far beyond any body (or not numbers) can overflow a correction: it is dropped.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    const Vector3 old = joint.mWorkXform.mTrans;
    if (pChild != nullptr)
    {
        const Vector3 c = pChild->mWorkXform.mTrans;
        joint.mWorkXform.mRot = RotationBetween(c - old, c - position) * joint.mWorkXform.mRot;
    }
    const Vector3 b = parent.mWorkXform.mTrans;
    parent.mWorkXform.mRot = RotationBetween(old - b, position - b) * parent.mWorkXform.mRot;
    joint.mWorkXform.mTrans = position;
}

void BendRotations(const SklNodeData& joint, const SklNodeData& parent, const SklNodeData& child,
                   const Quaternion& parentRot, const Vector3& jointPos, const Vector3& childPos, Quaternion& frame,
                   Quaternion& bend)
{
    frame = parentRot * parent.mRestXform.mRot.Conjugate();
    const Vector3 rest = RotateVector(child.mRestXform.mTrans - joint.mRestXform.mTrans, frame);
    bend = RotationBetween(rest, childPos - jointPos);
    bend.Normalize(); // a (nearly) zero rotation becomes the identity
}

float BendAngle(const Quaternion& bend, const Vector3& hingeAxis)
{
    const float angle = 2.0f * std::acos(std::fmin(std::fmax(bend.w, -1.0f), 1.0f));
    return Dot(Vector3(bend.x, bend.y, bend.z), hingeAxis) < 0.0f ? -angle : angle;
}

Vector3 RelativeVelocity(const IKParticle& joint, const IKParticle* pReference, float invDeltaTime)
{
    Vector3 v;
    if (joint.Has(IKParticle::eState_PrevValid))
        v = (joint.mWorkXform.mTrans - joint.mPrevXform.mTrans) * invDeltaTime;
    if (pReference != nullptr && pReference->Has(IKParticle::eState_PrevValid))
        v = v - (pReference->mWorkXform.mTrans - pReference->mPrevXform.mTrans) * invDeltaTime;
    return v;
}

Vector3 RelativeAngularVelocity(const IKParticle& joint, const IKParticle* pReference, float invDeltaTime)
{
    if (!joint.Has(IKParticle::eState_PrevValid))
        return Vector3();
    Quaternion turn;
    if (pReference == nullptr)
        turn = joint.mWorkXform.mRot * joint.mPrevXform.mRot.Conjugate();
    else if (pReference->Has(IKParticle::eState_PrevValid))
        turn = (joint.mWorkXform.mRot * pReference->mWorkXform.mRot.Conjugate()) *
               (joint.mPrevXform.mRot * pReference->mPrevXform.mRot.Conjugate()).Conjugate();
    else
        return Vector3();
    turn.Normalize();
    Vector3 v;
    turn.ToRotationVector(v);
    return v * invDeltaTime;
}

const IKParticle* ReferenceParticle(int32_t referenceFrame, ParticleIKSkeleton& skeleton, const SklNodeData* pParent)
{
    if (referenceFrame == JointKey::eReferenceFrame_Root)
        return skeleton.GetRootParticle();
    if (referenceFrame == JointKey::eReferenceFrame_Parent)
        return ParticleOf(pParent);
    return nullptr;
}

bool LimitLength(Vector3& v, float limit)
{
    // Negative, infinite or NaN: no limit.
    if (!(limit >= 0.0f) || !std::isfinite(limit))
        return false;
    const float length = v.Length();
    if (length <= limit)
        return false;
    v = v * (limit / length);
    return true;
}
