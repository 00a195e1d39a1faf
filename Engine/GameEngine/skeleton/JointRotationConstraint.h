#pragma once

// Limits how fast a joint's bend may change (angular velocity and acceleration against the world,
// the root joint or the parent joint): when the working pose bends it too fast, it moves onto the
// bend its previous pose reaches at the limited angular velocity. A hinge measures its bend signed
// about its axis, from its rest angle.

#include "skeleton/AnimationConstraint.h"

class JointRotationConstraint : public AnimationConstraint
{
public:
    JointRotationConstraint(SklNodeData* pJoint, SklNodeData* pParentJoint, SklNodeData* pChildJoint,
                            ParticleIKSkeleton* pSkeleton);
    float Prepare(SkeletonInstance& instance) override;
    void Solve() override;

    Vector3 RelativeAngularVelocity(float invDeltaTime) const;
    Vector3 RelativeAngularAcceleration(float invDeltaTime, const Vector3& angularVelocity) const;
    // A frame-relative angular velocity turned back into a world one, against the reference joint.
    Vector3 ToWorld(const IKParticle& reference, const Vector3& angularVelocity, float deltaTime,
                    float invDeltaTime) const;
    bool Limit(Vector3& angularVelocity, Vector3& angularAcceleration, float deltaTime) const;
    void GetPreviousBendRotations(Quaternion& frame, Quaternion& bend) const;
    // The bend angle the previous pose reaches turning at the angular velocity for deltaTime.
    virtual float NextBendAngle(const Vector3& angularVelocity, float deltaTime) const = 0;

    SklNodeData* mpJoint;
    SklNodeData* mpParentJoint;
    SklNodeData* mpChildJoint;
    ParticleIKSkeleton* mpSkeleton;
    float mMaxAngularVelocity = -1.0f; // radians per second
    float mMaxAngularAcceleration = -1.0f;
    int32_t mReferenceFrame = 0;
    float mStiffness = 1.0f;

private:
    const IKParticle* ReferenceParticle() const;
    bool StoredAngularVelocity(Vector3& angularVelocity) const;
};

class BallJointRotationConstraint final : public JointRotationConstraint
{
public:
    using JointRotationConstraint::JointRotationConstraint;
    float NextBendAngle(const Vector3& angularVelocity, float deltaTime) const override;
};

class HingeJointRotationConstraint final : public JointRotationConstraint
{
public:
    HingeJointRotationConstraint(SklNodeData* pJoint, SklNodeData* pParentJoint, SklNodeData* pChildJoint,
                                 ParticleIKSkeleton* pSkeleton, const Vector3& hingeAxis, float restAngle);
    float NextBendAngle(const Vector3& angularVelocity, float deltaTime) const override;

    Vector3 mHingeAxis;
    float mRestAngle;
};
