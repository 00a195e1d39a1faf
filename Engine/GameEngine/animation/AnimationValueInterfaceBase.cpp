#include "animation/AnimationValueInterfaceBase.h"

#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "streams/MetaStreamSerializeDefault.h"

void AnimationValueInterfaceBase::AddValueNames(Set<Symbol>& names) const
{
    if (!mFlags.Test(eAnimValue_SkipNameGather))
        names.insert(mName);
}

int32_t AnimationValueInterfaceBase::SerializeInAnimation(AnimationValueSerializeContext& context, int32_t)
{
    MetaClassDescription* description = GetMetaClassDescription();
    return PerformMetaOperation(GetObjectPointer(), description, nullptr, eMetaOpId_Serialize,
                                &MetaOperation_SerializeDefault, context.mpStream);
}

void AnimationValueInterfaceBase::ComputeDerivativeValue(void*, PlaybackController*, float, const float*) {}

void AnimationValueInterfaceBase::AddValue(PlaybackController*, std::unique_ptr<AnimationValueInterfaceBase>,
                                           const HandleBase&, const float*)
{
}

int32_t AnimationValueInterfaceBase::GetSampleValues(float*, int32_t*, void*) const
{
    return 0;
}

MetaClassDescription* AnimationValueInterfaceBase::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<AnimationValueInterfaceBase>();
}
