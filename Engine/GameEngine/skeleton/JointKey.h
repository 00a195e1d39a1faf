#pragma once

// The per-joint settings of the particle IK solve, kept in an agent's property set under each
// joint's key name: a bone-length constraint (on by default), a bend-angle limit, and limits of the
// joint's position and bend speeds measured in a reference frame (off by default, -1 = no limit).
// A ball joint has one bend limit (degrees), a hinge one to either side.

#include <cstdint>

#include "meta/MetaFwd.h"

class JointKey
{
public:
    enum ReferenceFrame : int32_t
    {
        eReferenceFrame_World = 0,
        eReferenceFrame_Root = 1,
        eReferenceFrame_Parent = 2,
    };

    virtual ~JointKey() = default;

    bool mBoneLengthConstraint_Enabled = true;
    bool mBoneLengthConstraint_RestRelative = false;
    float mBoneLengthConstraint_NodeInverseMass = 1.0f;
    float mBoneLengthConstraint_ParentInverseMass = 1.0f;
    bool mAngleConstraint_Enabled = false;
    bool mTranslationConstraint_Enabled = false;
    int32_t mTranslationConstraint_ReferenceFrame = eReferenceFrame_World;
    float mTranslationConstraint_MaxVelocity = -1.0f;
    float mTranslationConstraint_MaxAcceleration = -1.0f;
    bool mRotationConstraint_Enabled = false;
    int32_t mRotationConstraint_ReferenceFrame = eReferenceFrame_World;
    float mRotationConstraint_MaxAngularVelocity = -1.0f;
    float mRotationConstraint_MaxAngularAcceleration = -1.0f;
};

class BallJointKey final : public JointKey
{
public:
    float mAngleConstraint_MaxBendAngle = 0.0f; // degrees; negative = no limit
};

class HingeJointKey final : public JointKey
{
public:
    float mAngleConstraint_MaxBendInAngle = 0.0f; // degrees
    float mAngleConstraint_MaxBendOutAngle = 0.0f;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<BallJointKey>)
{
    return "BallJointKey";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<HingeJointKey>)
{
    return "HingeJointKey";
}
template <>
MetaClassDescription* GetMetaClassDescription<BallJointKey>();
template <>
MetaClassDescription* GetMetaClassDescription<HingeJointKey>();

// The joint keys' descriptions, contributed to the master registration.
void ContributeJointKeyMetaTypes();
