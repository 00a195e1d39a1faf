#pragma once

// AnimationConstraint: one correction of the particle IK solve, acting on a joint, the joint above
// it and (for most kinds) the joint below it. Prepare reads the joint's key (JointKey, kept in the
// agent's property set under the particle's key name) before each solve; a constraint whose key is
// missing or switched off stays disabled and its Solve does nothing. Solve then runs once per pass.
// Positions and rotations are the particles' working transforms unless a name says otherwise.

#include <cstdint>

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "skeleton/IKParticle.h"

class JointKey;
class ParticleIKSkeleton;
class SkeletonInstance;

class AnimationConstraint
{
public:
    virtual ~AnimationConstraint() = default;
    // Reads the joint's settings; answers the weight of the constraint (1 when enabled, else 0).
    virtual float Prepare(SkeletonInstance& instance) = 0;
    virtual void Solve() = 0;

    bool mbEnabled = false;
    int32_t mReserved = 0;
};

// The key of a particle in the agent's property set (with its parents): a BallJointKey for ball
// classes, a HingeJointKey for hinge classes; null without a class, an agent or a key of that type.
const JointKey* FindParticleJointKey(SkeletonInstance& instance, const IKParticle& particle);

// Moves the middle joint to `position`: the parent turns so that its bone points at the new place,
// the joint turns so that its bone still points at the child (when there is one).
void MoveMiddleJoint(IKParticle& joint, IKParticle& parent, const IKParticle* pChild, const Vector3& position);

// The rotation from the parent's rest frame to its current one (frame), and the turn of the joint's
// bone away from where that frame puts its rest direction (bend, normalised), from the given parent
// rotation and joint and child positions.
void BendRotations(const SklNodeData& joint, const SklNodeData& parent, const SklNodeData& child,
                   const Quaternion& parentRot, const Vector3& jointPos, const Vector3& childPos, Quaternion& frame,
                   Quaternion& bend);

// The bend angle of a bend rotation (radians, 0 to pi), signed negative when its axis points against
// `hingeAxis` (pass a zero axis for the unsigned angle).
float BendAngle(const Quaternion& bend, const Vector3& hingeAxis);

// The linear velocity of a particle between its previous and working positions (0 unless the
// previous transform is valid), less that of the reference particle when there is one.
Vector3 RelativeVelocity(const IKParticle& joint, const IKParticle* pReference, float invDeltaTime);

// The angular velocity (rotation vector per second) of a particle from its previous to its working
// rotation, measured against the reference particle when there is one; 0 unless the previous
// transforms are valid.
Vector3 RelativeAngularVelocity(const IKParticle& joint, const IKParticle* pReference, float invDeltaTime);

// The particle a speed limit measures against: the root joint's (frame Root), the parent's (frame
// Parent), or none (World, and any other value).
const IKParticle* ReferenceParticle(int32_t referenceFrame, ParticleIKSkeleton& skeleton, const SklNodeData* pParent);

// Scales v down to `limit` when the limit is finite and not negative and |v| exceeds it; true when it
// did.
bool LimitLength(Vector3& v, float limit);
