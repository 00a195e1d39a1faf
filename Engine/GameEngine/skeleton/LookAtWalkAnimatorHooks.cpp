#include "skeleton/LookAtWalkAnimatorHooks.h"

#include "animation/PoseSkeleton.h"
#include "animation/SkeletonPose.h"

LookAtWalkAnimatorHooks& GetLookAtWalkAnimatorHooks()
{
    static LookAtWalkAnimatorHooks sHooks;
    return sHooks;
}

bool LookAtHasWalkAnimator(Agent* agent)
{
    const LookAtWalkAnimatorHooks& hooks = GetLookAtWalkAnimatorHooks();
    return agent != nullptr && hooks.hasWalkAnimator != nullptr && hooks.hasWalkAnimator(agent);
}

void ClearLookAtWalkPose(Agent* agent)
{
    if (LookAtHasWalkAnimator(agent) && GetLookAtWalkAnimatorHooks().clearLookAtPose != nullptr)
        GetLookAtWalkAnimatorHooks().clearLookAtPose(agent);
}

void HandLookAtPoseToWalkAnimator(Agent* agent, const SkeletonPose& pose, bool handOver)
{
    if (!LookAtHasWalkAnimator(agent))
        return;
    const LookAtWalkAnimatorHooks& hooks = GetLookAtWalkAnimatorHooks();
    if (handOver && hooks.setLookAtPose != nullptr && pose.mpSkeleton != nullptr)
        hooks.setLookAtPose(agent, pose, pose.mpSkeleton->GetBoneCount());
    else
        ClearLookAtWalkPose(agent);
}
