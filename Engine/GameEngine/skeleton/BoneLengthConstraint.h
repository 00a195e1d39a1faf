#pragma once

// Keeps a joint at its bone length from its parent, sharing the correction between the two by
// their inverse masses. The length is the skeleton's bone length (rest-relative keys) or the
// distance of the two joints in the animated pose.

#include "skeleton/AnimationConstraint.h"

class BoneLengthConstraint final : public AnimationConstraint
{
public:
    BoneLengthConstraint(SklNodeData* pParentJoint, SklNodeData* pJoint, float restLength);
    float Prepare(SkeletonInstance& instance) override;
    void Solve() override;

    SklNodeData* mpParentJoint;
    SklNodeData* mpJoint;
    float mRestLength;
    float mParentShare = 0.5f;
    float mJointShare = 0.5f;
    bool mbRestRelative = true;
};
