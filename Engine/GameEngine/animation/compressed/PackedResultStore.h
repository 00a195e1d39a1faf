#pragma once

// How every packed track hands over a result: Refresh first when the value asks for it, then the
// additive slot (scaled by `additive`, no contribution) for additive values, else the value slot
// with the caller's contribution.

#include "animation/AnimationValueInterfaceBase.h"
#include "meta/ComputedValue.h"

template <class T, class AdditiveScale>
void StorePackedResult(AnimationValueInterfaceBase& value, ComputedValue<T>& output, const T& result,
                       float contribution, AdditiveScale additive)
{
    if (value.mFlags.Test(eAnimValue_NeedsRefresh))
        value.Refresh();
    if (value.mFlags.Test(eAnimValue_Additive))
    {
        output.mAdditiveValue = additive(result, contribution);
        SetComputedContribution(output, 0.0f);
    }
    else
    {
        output.mValue = result;
        SetComputedContribution(output, contribution);
    }
}
