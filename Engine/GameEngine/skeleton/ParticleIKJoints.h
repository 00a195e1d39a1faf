#pragma once

// The twenty joint keys of "module_animation_constraints.prop": the joint a key names (its
// `mJointName`, compared ignoring case), the particle class it takes, and the key's default
// settings. The same names are the key names under which a joint's settings are looked up.

#include <cstddef>
#include <cstdint>

#include "core/text/Symbol.h"

class PropertySet;

struct ParticleIKJointRow
{
    const char* mName;
    int32_t mClass;         // IKParticle::eClass_*
    float mNodeInverseMass; // the default key's
    float mMaxBend;         // ball: MaxBendAngle; hinge: MaxBendInAngle (degrees)
    float mMaxBendOut;      // hinge only
};

// The rows in the module's key order (head down to the limbs' ends).
const ParticleIKJointRow* GetParticleIKJointRows(size_t& count);
// The row of a joint name, or null.
const ParticleIKJointRow* FindParticleIKJointRow(const Symbol& jointName);

// The module's keys and their defaults: " Use Animation Constraints " (false) and one joint key per
// row (a HingeJointKey for elbows and knees, else a BallJointKey).
void AddAnimationConstraintsKeys(PropertySet& props);
