#pragma once

// Bend-angle limits: when the joint's bone turns further from its rest direction (seen in the
// parent's current frame) than the key allows, the joint moves onto the bend circle through its
// parent and child at the limit. A ball joint has one limit; a hinge has one to either side of its
// axis and measures from its rest angle.

#include "skeleton/AnimationConstraint.h"

class JointAngleConstraint : public AnimationConstraint
{
public:
    JointAngleConstraint(SklNodeData* pJoint, SklNodeData* pParentJoint, SklNodeData* pChildJoint);
    void Solve() override;
    // The bend of the working pose, limited: true when the angle had to change.
    virtual bool LimitBend(float& angle) = 0;
    void GetBendRotations(Quaternion& frame, Quaternion& bend) const;

    SklNodeData* mpJoint;
    SklNodeData* mpParentJoint;
    SklNodeData* mpChildJoint;
    float mStiffness = 1.0f;
};

class BallJointAngleConstraint final : public JointAngleConstraint
{
public:
    using JointAngleConstraint::JointAngleConstraint;
    float Prepare(SkeletonInstance& instance) override;
    bool LimitBend(float& angle) override;

    float mMaxBend = -1.0f; // radians; negative = no limit
};

class HingeJointAngleConstraint final : public JointAngleConstraint
{
public:
    HingeJointAngleConstraint(SklNodeData* pJoint, SklNodeData* pParentJoint, SklNodeData* pChildJoint,
                              const Vector3& hingeAxis, float restAngle);
    float Prepare(SkeletonInstance& instance) override;
    bool LimitBend(float& angle) override;

    float mMaxBendIn = -1.0f; // radians
    float mMaxBendOut = -1.0f;
    Vector3 mHingeAxis;
    float mRestAngle;
};

// Degrees to radians for the keys' angles.
inline constexpr float kJointKeyDegrees = 0.017453292f;
