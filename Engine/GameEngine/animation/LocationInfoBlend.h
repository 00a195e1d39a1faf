#pragma once

// How placements blend: toward another placement on the same attachment, the local transforms
// blend (rotation by slerp, translation linearly); toward a placement on another attachment, the
// other one is taken from the middle of the blend on. Computed placements apply the same way.

#include "core/math/Transform.h"
#include "meta/ComputedValue.h"
#include "scene/LocationInfo.h"

inline void LerpLocationInfo(LocationInfo& value, const LocationInfo& other, float t)
{
    if (value.mAttachmentAgent == other.mAttachmentAgent && value.mAttachmentNode == other.mAttachmentNode)
    {
        Transform& local = value.mInitialLocalTransform;
        const Transform& target = other.mInitialLocalTransform;
        const Quaternion from = local.mRot;
        Slerp(local.mRot, from, target.mRot, t);
        local.mTrans = local.mTrans + (target.mTrans - local.mTrans) * t;
    }
    else if (t >= 0.5f)
    {
        value = other;
    }
}

template <>
struct ComputedValueApply<LocationInfo>
{
    static void Apply(LocationInfo& target, const ComputedValue<LocationInfo>& computed, float weight)
    {
        LerpLocationInfo(target, computed.mValue, weight * computed.mContribution);
    }
};
