#pragma once

// What a skeleton instance asks of an inverse-kinematics module attached to it (the IK resources
// implement it). The instance keeps its modules until their controllers stop.

class PlaybackController;
class SkeletonInstance;

class InverseKinematicsBase
{
public:
    virtual ~InverseKinematicsBase() = default;
    // Sets the IK flag (SklNodeData::eFlag_DrivenByIK) on every joint the module drives.
    virtual void MarkJoints(SkeletonInstance& instance) = 0;
    // The instance lets the module go (its controller stopped, or the instance dies).
    virtual void Detach() = 0;
    // The controller whose stop ends the module.
    virtual PlaybackController* GetController() const = 0;
};
