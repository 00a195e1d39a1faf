#pragma once

// IKAnimatedValue: the value an IK module adds for one driven joint (kind 3, one joint; not listed
// among value names). It gives its transform with its weight (0 until a solution is applied), and
// lets lower values through by the rest.

#include "animation/AnimationValueInterfaceBase.h"
#include "core/math/Transform.h"

class InverseKinematicsBase;

class IKAnimatedValue final : public AnimationValueInterfaceBase
{
public:
    static constexpr uint32_t kNotListedFlag = 0x200;

    IKAnimatedValue(InverseKinematicsBase* pOwner, const Symbol& joint);

    AnimationValueInterfaceBase* Clone() const override;
    MetaClassDescription* GetValueClassDescription() const override;
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pContributions) override;
    int32_t GetSampleValues(float*, int32_t*, void*) const override { return 0; }

    InverseKinematicsBase* mpOwner;
    Transform mTransform;
    float mWeight = 0.0f;
};
