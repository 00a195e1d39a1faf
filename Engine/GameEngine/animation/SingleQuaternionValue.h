#pragma once

// A constant rotation (default the identity) standing where a rotation track would: no keys, no
// clone, no rate of change. Its result takes the effective contribution of the controller that
// plays it (the caller's contribution without one). Stored as one packed 32-bit word.

#include "animation/AnimationValueInterfaceBase.h"
#include "core/math/Quaternion.h"

class SingleQuaternionValue final : public AnimationValueInterfaceBase
{
public:
    MetaClassDescription* GetValueClassDescription() const override;
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pContribution) override;
    bool IsConstant() const override { return true; }
    MetaClassDescription* GetMetaClassDescription() const override;

    Quaternion mValue;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SingleQuaternionValue>)
{
    return "SingleQuaternionValue";
}
template <>
MetaClassDescription* GetMetaClassDescription<SingleQuaternionValue>();
