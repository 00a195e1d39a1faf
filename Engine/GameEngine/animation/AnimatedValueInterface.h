#pragma once

// The interface of the animated values of one value type T. It computes nothing itself: created
// through its description it is a value that contributes nothing.

#include "animation/AnimationValueInterfaceBase.h"
#include "meta/ComputedValue.h"
#include "meta/MetaClassDescription.h"

// The record a value of type T computes into: value, additive value, contribution (the mix weight
// after them belongs to the mixers; values never touch it).
template <class T>
using AnimatedValueOutput = ComputedValue<T>;

template <class T>
class AnimatedValueInterface : public AnimationValueInterfaceBase
{
public:
    using ValueType = T;
    using Output = AnimatedValueOutput<T>;

    AnimatedValueInterface* Clone() const override { return nullptr; }
    MetaClassDescription* GetValueClassDescription() const override { return ::GetMetaClassDescription<T>(); }
    void ComputeValue(void*, PlaybackController*, float, const float*) override {}
    MetaClassDescription* GetMetaClassDescription() const override
    {
        return ::GetMetaClassDescription<AnimatedValueInterface<T>>();
    }
    // Packed key tracks read their keys here; every other value has none to read.
    virtual int32_t SerializeKeys(AnimationValueSerializeContext& /*context*/) { return eMetaOp_Succeed; }

    // The typed entries.
    void Compute(Output& output, PlaybackController* pController, float time, float contribution)
    {
        ComputeValue(&output, pController, time, &contribution);
    }
    void ComputeDerivative(Output& output, PlaybackController* pController, float time, float contribution)
    {
        ComputeDerivativeValue(&output, pController, time, &contribution);
    }
};

template <class T>
constexpr const char* MetaTemplateNameOf(MetaTypeTag<AnimatedValueInterface<T>>)
{
    return "AnimatedValueInterface";
}

// Described in animation/AnimatedValueDescriber.h (compiled with the instantiations).
template <class T>
struct MetaTypeDescriber<AnimatedValueInterface<T>>
{
    static void Describe(MetaClassDescription* pDescription);
};
