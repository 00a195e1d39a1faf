#include "skeleton/ParticleIKJoints.h"

#include "properties/PropertySet.h"
#include "skeleton/AnimationConstraintsModule.h"
#include "skeleton/IKParticle.h"
#include "skeleton/JointKey.h"

namespace
{
constexpr float kUnused = 0.0f;

const ParticleIKJointRow kParticleIKJointRows[] = {
    {"Head", IKParticle::eClass_Head, 0.0f, 36.0f, kUnused},
    {"Neck", IKParticle::eClass_Neck, 1.0f, 36.0f, kUnused},
    {"Spine 3", IKParticle::eClass_Spine3, 1.0f, 36.0f, kUnused},
    {"Spine 2", IKParticle::eClass_Spine2, 1.0f, 36.0f, kUnused},
    {"Spine 1", IKParticle::eClass_Spine1, 1.0f, 36.0f, kUnused},
    {"Pelvis", IKParticle::eClass_Pelvis, 1.0f, 36.0f, kUnused},
    {"Shoulder L", IKParticle::eClass_Shoulder, 1.0f, 90.0f, kUnused},
    {"Arm L", IKParticle::eClass_Arm, 1.0f, 90.0f, kUnused},
    {"Shoulder R", IKParticle::eClass_Shoulder, 1.0f, 90.0f, kUnused},
    {"Arm R", IKParticle::eClass_Arm, 1.0f, 90.0f, kUnused},
    {"Leg L", IKParticle::eClass_Leg, 1.0f, 90.0f, kUnused},
    {"Leg R", IKParticle::eClass_Leg, 1.0f, 90.0f, kUnused},
    {"Elbow L", IKParticle::eClass_Elbow, 1.0f, 150.0f, 0.0f},
    {"Elbow R", IKParticle::eClass_Elbow, 1.0f, 150.0f, 0.0f},
    {"Knee L", IKParticle::eClass_Knee, 1.0f, 135.0f, 5.0f},
    {"Knee R", IKParticle::eClass_Knee, 1.0f, 135.0f, 5.0f},
    {"Wrist L", IKParticle::eClass_Wrist, 0.0f, 30.0f, kUnused},
    {"Wrist R", IKParticle::eClass_Wrist, 0.0f, 30.0f, kUnused},
    {"Ankle L", IKParticle::eClass_Ankle, 0.0f, 30.0f, kUnused},
    {"Ankle R", IKParticle::eClass_Ankle, 0.0f, 30.0f, kUnused},
};
constexpr size_t kParticleIKJointRowCount = sizeof(kParticleIKJointRows) / sizeof(kParticleIKJointRows[0]);
} // namespace

const ParticleIKJointRow* GetParticleIKJointRows(size_t& count)
{
    count = kParticleIKJointRowCount;
    return kParticleIKJointRows;
}

const ParticleIKJointRow* FindParticleIKJointRow(const Symbol& jointName)
{
    for (const ParticleIKJointRow& row : kParticleIKJointRows)
        if (Symbol(row.mName) == jointName)
            return &row;
    return nullptr;
}

void AddAnimationConstraintsKeys(PropertySet& props)
{
    props.SetKeyValue(kAnimationConstraintsKey, false);
    for (const ParticleIKJointRow& row : kParticleIKJointRows)
    {
        if ((row.mClass & IKParticle::eClass_Hinge) != 0)
        {
            HingeJointKey key;
            key.mBoneLengthConstraint_NodeInverseMass = row.mNodeInverseMass;
            key.mAngleConstraint_MaxBendInAngle = row.mMaxBend;
            key.mAngleConstraint_MaxBendOutAngle = row.mMaxBendOut;
            props.SetKeyValue(Symbol(row.mName), key);
        }
        else
        {
            BallJointKey key;
            key.mBoneLengthConstraint_NodeInverseMass = row.mNodeInverseMass;
            key.mAngleConstraint_MaxBendAngle = row.mMaxBend;
            props.SetKeyValue(Symbol(row.mName), key);
        }
    }
}
