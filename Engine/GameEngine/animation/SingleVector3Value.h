#pragma once

// A constant vector (default (0, 0, 0)) standing where a vector track would: no keys, no clone, no
// rate of change. Its result takes the caller's contribution. Stored in the packed single-vector
// form.

#include "animation/AnimationValueInterfaceBase.h"
#include "core/math/Vector3.h"

class SingleVector3Value final : public AnimationValueInterfaceBase
{
public:
    MetaClassDescription* GetValueClassDescription() const override;
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pContribution) override;
    bool IsConstant() const override { return true; }
    MetaClassDescription* GetMetaClassDescription() const override;

    Vector3 mValue{0.0f, 0.0f, 0.0f};
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SingleVector3Value>)
{
    return "SingleVector3Value";
}
template <>
MetaClassDescription* GetMetaClassDescription<SingleVector3Value>();
