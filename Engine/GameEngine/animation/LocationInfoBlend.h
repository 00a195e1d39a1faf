#pragma once

// Computed placements apply to a target as placements blend (animation/LocationBlending.h: in world
// space, or by the simplified rule the preference chooses).

#include "animation/LocationBlending.h"
#include "meta/ComputedValue.h"
#include "scene/agent/LocationInfo.h"

template <>
struct ComputedValueApply<LocationInfo>
{
    static void Apply(LocationInfo& target, const ComputedValue<LocationInfo>& computed, float weight)
    {
        LerpLocationInfo(target, computed.mValue, weight * computed.mContribution);
    }
};
