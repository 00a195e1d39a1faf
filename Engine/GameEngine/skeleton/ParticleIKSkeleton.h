#pragma once

// ParticleIKSkeleton: the IK skeleton of an instance that uses animation constraints. It keeps one
// particle per joint; each frame (after the pose is applied) it copies the posed joints into the
// particles, lets the joint constraints correct them in two lists (upper body, then limbs; three
// passes each), writes them back to the joint nodes and keeps the joints' velocities for the speed
// limits of the next frame. A joint takes part when its name is one of the module's joint keys
// (ParticleIKJoints.h); a joint's child is the first later joint whose parent it is. With a paused
// frame (delta 0) or no constraints the solve leaves the pose alone. Main thread.

#include <memory>
#include <vector>

#include "skeleton/AnimationConstraint.h"
#include "skeleton/IKParticle.h"
#include "skeleton/IKSkeleton.h"

class ParticleIKSkeleton final : public IKSkeleton
{
public:
    ParticleIKSkeleton() = default;
    ParticleIKSkeleton(const ParticleIKSkeleton&) = delete;
    ParticleIKSkeleton& operator=(const ParticleIKSkeleton&) = delete;
    ~ParticleIKSkeleton() override;

    // Binds the instance's joints: one particle each, classed and keyed by the joints' names.
    void SetSkeletonInstance(SkeletonInstance& instance);
    // Creates the constraints of the classed joints (appending to both lists).
    void BuildConstraints();
    void BeginSolve(SkeletonInstance& instance) override;
    // Solves with the engine's frame delta.
    void Solve(SkeletonInstance& instance) override;
    void SolveStep(SkeletonInstance& instance, float deltaTime);

    IKParticle* GetRootParticle() { return mParticles.empty() ? nullptr : &mParticles[0]; }
    SkeletonInstance* GetInstance() const { return mpInstance; }

    float mDeltaTime = 0.0f;
    float mInvDeltaTime = 0.0f;
    SkeletonInstance* mpInstance = nullptr;
    std::vector<IKParticle> mParticles;
    std::vector<std::unique_ptr<AnimationConstraint>> mUpperConstraints;
    std::vector<std::unique_ptr<AnimationConstraint>> mLowerConstraints;

private:
    void Unbind();
    void BuildJointConstraints(int32_t joint);
    void WriteBack();
    void RecordVelocities();
};

// The instance's particle IK skeleton, created and bound when it has no IK skeleton; null when its
// IK skeleton is of another kind.
ParticleIKSkeleton* GetOrCreateParticleIKSkeleton(SkeletonInstance& instance);
