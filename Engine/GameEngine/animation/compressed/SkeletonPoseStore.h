#pragma once

// What every compressed pose track writes into a pose: the decoded rows (groups of four bones,
// seven rows of four lanes), lane by lane onto the skeleton bone the track mapped it to. Additive
// tracks scale each bone by its weight from identity into the additive rows and report no
// coverage; the others write unscaled rows with the bone's weight as its contribution.

#include "animation/AnimationValueInterfaceBase.h"
#include "animation/SkeletonPose.h"

// targetOf(group, lane) gives the skeleton bone of a lane, or a negative value for none.
template <class TargetOf>
void StoreDecodedPose(AnimationValueInterfaceBase& track, SkeletonPose& pose, const float* rows, int32_t groups,
                      const float* weights, TargetOf targetOf)
{
    if (track.mFlags.Test(eAnimValue_NeedsRefresh))
        track.Refresh();
    const bool additive = track.mFlags.Test(eAnimValue_Additive);
    if (additive && pose.mpAdditivePose == nullptr)
        return;
    float sum = 0.0f;
    for (int32_t g = 0; g < groups; ++g)
    {
        const float* r = rows + SkeletonPose::kGroupFloats * g;
        for (int32_t lane = 0; lane < 4; ++lane)
        {
            const int32_t e = targetOf(g, lane);
            if (e < 0 || e >= pose.mBoneCapacity)
                continue;
            const float w = weights[e];
            Transform t(Quaternion(r[12 + lane], r[16 + lane], r[20 + lane], r[24 + lane]),
                        Vector3(r[lane], r[4 + lane], r[8 + lane]));
            if (additive)
            {
                t.mTrans *= w;
                Quaternion scaled;
                Slerp(scaled, Quaternion(), t.mRot, w);
                t.mRot = scaled;
                SkeletonPose::SetBoneTransform(pose.mpAdditivePose, e, t);
                continue;
            }
            SkeletonPose::SetBoneTransform(pose.mpPose, e, t);
            pose.mpContribution[e] = w;
            sum += w;
        }
    }
    if (additive)
        pose.mCoverage = ePoseCoverage_None;
    else
        RaisePoseCoverage(pose.mCoverage, sum, pose.mBoneCapacity);
}
