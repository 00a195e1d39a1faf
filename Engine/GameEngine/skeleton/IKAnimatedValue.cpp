#include "skeleton/IKAnimatedValue.h"

#include "meta/ComputedValue.h"
#include "skeleton/SkeletonInstance.h"

IKAnimatedValue::IKAnimatedValue(InverseKinematicsBase* pOwner, const Symbol& joint) : mpOwner(pOwner)
{
    mName = joint;
    SetMixFlags(static_cast<uint32_t>(SkeletonInstance::kBoneValueKind));
    mFlags.Set(kNotListedFlag);
}

AnimationValueInterfaceBase* IKAnimatedValue::Clone() const
{
    auto* copy = new IKAnimatedValue(mpOwner, mName);
    copy->mFlags = mFlags;
    copy->mTransform = mTransform;
    copy->mWeight = mWeight;
    return copy;
}

MetaClassDescription* IKAnimatedValue::GetValueClassDescription() const
{
    return ::GetMetaClassDescription<Transform>();
}

void IKAnimatedValue::ComputeValue(void* pOutput, PlaybackController*, float, const float* pContributions)
{
    auto* output = static_cast<ComputedValue<Transform>*>(pOutput);
    const float contribution = pContributions != nullptr ? pContributions[0] : 1.0f;
    output->mValue = mTransform;
    output->mTransContribution = contribution * mWeight;
    output->mRotContribution = contribution * mWeight;
    output->mAdditiveMix = 1.0f - mWeight; // what survives of lower values
}
