#pragma once

// What a skeleton instance asks of its inverse-kinematics skeleton, which the particle IK skeleton
// implements. The instance owns it and solves it once a frame when animation constraints are on.
// The IK modules also ask it for a chain solver and for solved joint transforms; the particle IK
// skeleton makes no chain solver and answers no joint transform, and no other IK skeleton exists,
// so the chain modules run without a solver.

#include <cstdint>
#include <memory>

#include "core/math/Transform.h"
#include "core/text/Symbol.h"

class SkeletonInstance;

// Moves a chain of joints toward a target (none is built yet; see above).
class IKChainSolver
{
public:
    virtual ~IKChainSolver() = default;
    virtual void SetTarget(const Transform& target) = 0;
    virtual void Reset() = 0;
};

class IKSkeleton
{
public:
    virtual ~IKSkeleton() = default;
    // Starts a frame's solve from the instance's current joint transforms.
    virtual void BeginSolve(SkeletonInstance& instance) = 0;
    // Solves the frame's constraints and writes the joints the solve moves.
    virtual void Solve(SkeletonInstance& instance) = 0;
    // A solver for the chain of `chainLength` joints ending in the target joint, or null.
    virtual std::unique_ptr<IKChainSolver> CreateChainSolver(const Symbol& /*targetJoint*/, int32_t /*chainLength*/,
                                                             bool /*matchRotation*/)
    {
        return nullptr;
    }
    // The solved transform of a joint; false when the skeleton has none.
    virtual bool GetJointTransform(const Symbol& /*joint*/, Transform& /*out*/) { return false; }
};
