#pragma once

// What a skeleton instance asks of its inverse-kinematics skeleton, which the particle IK skeleton
// implements. The instance owns it and solves it once a frame when animation constraints are on.

class SkeletonInstance;

class IKSkeleton
{
public:
    virtual ~IKSkeleton() = default;
    // Starts a frame's solve from the instance's current joint transforms.
    virtual void BeginSolve(SkeletonInstance& instance) = 0;
    // Solves the frame's constraints and writes the joints the solve moves.
    virtual void Solve(SkeletonInstance& instance) = 0;
};
