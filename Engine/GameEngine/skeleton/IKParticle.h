#pragma once

// IKParticle: the particle IK skeleton's working copy of one joint. The joint record reaches it
// through SklNodeData::mpIKParticle. The solve copies the posed joint in (`mInputXform`), lets the
// constraints move `mWorkXform`, writes it back and keeps the joint's velocities for the speed limits
// of the next frame.
//
// A joint's class is one bit: the upper group (pelvis to head) 0x1..0x40, the lower group (limbs)
// 0x80..0x2000. Ball classes look their key up as a BallJointKey, hinge classes (elbow, knee) as a
// HingeJointKey; a particle without a class takes part in no constraint.

#include <cstdint>

#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/text/Symbol.h"
#include "skeleton/SklNodeData.h"

struct IKParticle
{
    enum : int32_t
    {
        eClass_Pelvis = 0x1,
        eClass_Spine1 = 0x2,
        eClass_Spine2 = 0x4,
        eClass_Spine3 = 0x8,
        eClass_Neck = 0x10,
        eClass_Head = 0x20,
        eClass_Root = 0x40,
        eClass_Shoulder = 0x80,
        eClass_Arm = 0x100,
        eClass_Elbow = 0x200,
        eClass_Wrist = 0x400,
        eClass_Leg = 0x800,
        eClass_Knee = 0x1000,
        eClass_Ankle = 0x2000,
        eClass_Upper = 0x7f,
        eClass_Lower = 0x3f80,
        eClass_Mask = 0x3fff,
        eClass_Ball = 0x2dff,
        eClass_Hinge = eClass_Elbow | eClass_Knee,
        eClass_End = eClass_Wrist | eClass_Ankle, // no child takes part in their speed limits
        eClass_Particle = 0x4000,                 // set on every particle of a skeleton
    };

    enum : int32_t
    {
        eState_InputLocal = 0x1,
        eState_InputGlobal = 0x2,
        eState_PrevValid = 0x10,
        eState_VelocityValid = 0x100,
        eState_AngularVelocityValid = 0x1000,
        eState_AngularVelocityToRootValid = 0x2000,
        eState_AngularVelocityToParentValid = 0x4000,
    };

    int32_t Class() const { return mJointClass & eClass_Mask; }
    bool Has(int32_t state) const { return (mState & state) != 0; }

    int32_t mIndex = -1;
    int32_t mJointClass = 0;
    Symbol mKeyName = Symbol("Unknown");
    int32_t mState = 0;
    float mWeight = 1.0f;
    Transform mInputXform;
    Transform mWorkXform;
    Transform mPrevXform;
    Vector3 mVelocity;
    Vector3 mAngularVelocity;
    Vector3 mAngularVelocityToRoot;
    Vector3 mAngularVelocityToParent;
};

// The particle of a joint record (none until a particle IK skeleton binds the instance).
inline IKParticle* ParticleOf(const SklNodeData* pJoint)
{
    return pJoint != nullptr ? static_cast<IKParticle*>(pJoint->mpIKParticle) : nullptr;
}
