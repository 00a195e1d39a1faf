#pragma once

// Limits how fast a joint's position may change (velocity and acceleration against the world, the
// root joint or the parent joint): when the working pose moves it too fast, it goes where the
// limited velocity takes it from its previous position.

#include "skeleton/AnimationConstraint.h"

class JointTranslationConstraint final : public AnimationConstraint
{
public:
    JointTranslationConstraint(SklNodeData* pJoint, SklNodeData* pParentJoint, SklNodeData* pChildJoint,
                               ParticleIKSkeleton* pSkeleton);
    float Prepare(SkeletonInstance& instance) override;
    void Solve() override;

    // The joint's velocity and acceleration in its reference frame.
    Vector3 RelativeVelocity(float invDeltaTime) const;
    Vector3 RelativeAcceleration(float invDeltaTime, const Vector3& velocity) const;
    // The velocity stored by the last solve in the reference frame; false when there is none.
    bool StoredRelativeVelocity(Vector3& velocity) const;
    // Limits the acceleration, then the velocity; true when either changed.
    bool Limit(Vector3& velocity, Vector3& acceleration, float deltaTime) const;

    SklNodeData* mpJoint;
    SklNodeData* mpParentJoint;
    SklNodeData* mpChildJoint; // may be null
    ParticleIKSkeleton* mpSkeleton;
    float mMaxVelocity = -1.0f;
    float mMaxAcceleration = -1.0f;
    int32_t mReferenceFrame = 0;
    float mStiffness = 1.0f;

private:
    // The root joint (frame Root), the parent (frame Parent) or none (World).
    const IKParticle* ReferenceParticle() const;
};
