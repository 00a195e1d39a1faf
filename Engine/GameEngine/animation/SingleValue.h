#pragma once

// A single value: one value of its type, given at every time, so that a constant can stand where a
// keyframed or packed track would. It has no keys, is constant, is never cloned and has no rate of
// change.

#include "animation/AnimatedKeyRules.h"
#include "animation/AnimatedValueInterface.h"

template <class T>
class SingleValue : public AnimatedValueInterface<T>
{
public:
    using Output = AnimatedValueOutput<T>;

    SingleValue() = default;
    explicit SingleValue(const T& value) : mValue(value) {}

    void ComputeValue(void* pOutput, PlaybackController*, float, const float* pContribution) override
    {
        if (this->mFlags.Test(eAnimValue_NeedsRefresh))
            this->Refresh();
        Output& output = *static_cast<Output*>(pOutput);
        const float contribution = *pContribution;
        if (this->mFlags.Test(eAnimValue_Additive))
        {
            output.mAdditiveValue = AnimatedKeyRules<T>::Additive(mValue, contribution);
            SetComputedContribution(output, 0.0f);
        }
        else
        {
            AnimatedKeyRules<T>::StoreValue(output.mValue, mValue);
            SetComputedContribution(output, contribution);
        }
    }
    bool IsConstant() const override { return true; }
    MetaClassDescription* GetMetaClassDescription() const override
    {
        return ::GetMetaClassDescription<SingleValue<T>>();
    }

    T mValue{};
};

template <class T>
constexpr const char* MetaTemplateNameOf(MetaTypeTag<SingleValue<T>>)
{
    return "SingleValue";
}

// Described in animation/AnimatedValueDescriber.h (compiled with the instantiations).
template <class T>
struct MetaTypeDescriber<SingleValue<T>>
{
    static void Describe(MetaClassDescription* pDescription);
};
