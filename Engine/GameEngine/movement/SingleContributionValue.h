#pragma once

// A single value that carries a contribution of its own: the value and how strongly it counts,
// multiplied into the incoming contribution when it is computed. A value that a system sets every
// frame (the navigation camera's field of view) contributes nothing until it is told to.

#include "animation/AnimatedValueInterface.h"

template <class T>
class SingleContributionValue : public AnimatedValueInterface<T>
{
public:
    using Output = AnimatedValueOutput<T>;

    void ComputeValue(void* pOutput, PlaybackController*, float, const float* pContribution) override
    {
        if (this->mFlags.Test(eAnimValue_NeedsRefresh))
            this->Refresh();
        Output& output = *static_cast<Output*>(pOutput);
        const float contribution = mContribution * *pContribution;
        if (this->mFlags.Test(eAnimValue_Additive))
        {
            output.mAdditiveValue = contribution >= 0.99999f ? mValue : mValue * contribution;
            output.mContribution = 0.0f;
        }
        else
        {
            output.mValue = mValue;
            output.mContribution = contribution;
        }
    }
    bool IsConstant() const override { return true; }
    MetaClassDescription* GetMetaClassDescription() const override
    {
        return ::GetMetaClassDescription<SingleContributionValue<T>>();
    }

    T mValue{};
    // 1 for a value made through its description.
    float mContribution = 1.0f;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SingleContributionValue<float>>)
{
    return "SingleContributionValue<float>";
}
template <>
MetaClassDescription* GetMetaClassDescription<SingleContributionValue<float>>();
