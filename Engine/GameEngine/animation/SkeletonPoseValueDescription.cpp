// The descriptions of the keyframed pose value, its bone entries and samples, and of the
// per-controller binding it keeps.

#include <cstddef>

#include "animation/AnimatedValueDescriber.h"
#include "animation/SkeletonPose.h"
#include "animation/SkeletonPoseCompoundValue.h"
#include "animation/SkeletonPoseValue.h"
#include "core/diag/Diagnostics.h"
#include "meta/ContainerDescriber.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "streams/ContainerSerialize.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{
void DescribeSkeletonPoseBoneEntry(MetaClassDescription* d)
{
    using C = SkeletonPoseValue::BoneEntry;
    static MetaMemberDescription sMembers[2];
    BeginDescription<C>(d, "SkeletonPoseValue::BoneEntry");
    AddMemberRows(d, sMembers,
                  {
                      {"mName", offsetof(C, mName), &GetMetaClassDescription<Symbol>},
                      {"mFlags", offsetof(C, mFlags), &GetMetaClassDescription<uint32_t>},
                  });
}

void DescribeSkeletonPoseSample(MetaClassDescription* d)
{
    using C = SkeletonPoseValue::Sample;
    static MetaMemberDescription sMembers[4];
    BeginDescription<C>(d, "SkeletonPoseValue::Sample");
    AddMemberRows(d, sMembers,
                  {
                      {"mTime", offsetof(C, mTime), &GetMetaClassDescription<float>},
                      {"mRecipTimeToNextSample", offsetof(C, mRecipTimeToNextSample), &GetMetaClassDescription<float>},
                      {"mValues", offsetof(C, mValues), &GetMetaClassDescription<DCArray<Transform>>},
                      {"mTangents", offsetof(C, mTangents), &GetMetaClassDescription<DCArray<int32_t>>},
                  });
    RegisterContainerSerialize<DCArray<Transform>>();
}

void DescribeSkeletonPoseValue(MetaClassDescription* d)
{
    using C = SkeletonPoseValue;
    using namespace AnimatedValueDescriberDetail;
    static MetaMemberDescription sMembers[3];
    BeginNamed<C>(d, &ValueObjectFunctions<C, AnimationValueInterfaceBase>::kTable);
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_AnimationValueInterfaceBase", BaseOffset<C, AnimationValueInterfaceBase>(),
                       &GetMetaClassDescription<AnimationValueInterfaceBase>, MetaMemberDescription::eFlag_BaseClass},
                      {"mBones", offsetof(C, mBones), &GetMetaClassDescription<DCArray<SkeletonPoseValue::BoneEntry>>},
                      {"mSamples", offsetof(C, mSamples), &GetMetaClassDescription<DCArray<SkeletonPoseValue::Sample>>},
                  });
    RegisterContainerSerialize<DCArray<SkeletonPoseValue::BoneEntry>>();
    RegisterContainerSerialize<DCArray<SkeletonPoseValue::Sample>>();
}

// A binding is made and freed through its description when its controller lets go of it.
void DescribeSkeletonPoseValueContext(MetaClassDescription* d)
{
    BeginDescription<SkeletonPoseValueContext>(d, "SkeletonPoseValueContext");
}
// The compound lists only its base: its entries are never stored.
void DescribeSkeletonPoseCompoundValue(MetaClassDescription* d)
{
    using namespace AnimatedValueDescriberDetail;
    DescribeValueBaseOnly<SkeletonPoseCompoundValue>(
        d, &ValueObjectFunctions<SkeletonPoseCompoundValue, AnimationValueInterfaceBase>::kTable);
}

void DescribeSkeletonPoseCompoundEntry(MetaClassDescription* d)
{
    BeginDescription<SkeletonPoseCompoundValue::Entry>(d, "SkeletonPoseCompoundValue::Entry");
}
} // namespace

META_DESCRIPTION_GETTER(SkeletonPoseCompoundValue, &DescribeSkeletonPoseCompoundValue)
META_DESCRIPTION_GETTER(SkeletonPoseCompoundValue::Entry, &DescribeSkeletonPoseCompoundEntry)
META_DESCRIPTION_GETTER(SkeletonPoseValue::BoneEntry, &DescribeSkeletonPoseBoneEntry)
META_DESCRIPTION_GETTER(SkeletonPoseValue::Sample, &DescribeSkeletonPoseSample)
META_DESCRIPTION_GETTER(SkeletonPoseValue, &DescribeSkeletonPoseValue)
META_DESCRIPTION_GETTER(SkeletonPoseValueContext, &DescribeSkeletonPoseValueContext)

#pragma GCC diagnostic pop

MetaClassDescription* SkeletonPoseValue::GetValueClassDescription() const
{
    return ::GetMetaClassDescription<SkeletonPose>();
}

MetaClassDescription* SkeletonPoseValue::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<SkeletonPoseValue>();
}

int32_t SkeletonPoseValue::SerializeKeys(MetaStream& stream)
{
    const int32_t result = PerformMetaOperation(GetObjectPointer(), GetMetaClassDescription(), nullptr,
                                                eMetaOpId_Serialize, &MetaOperation_SerializeDefault, &stream);
    if (result != eMetaOp_Succeed)
        return result;
    if (!SamplesMatchBones())
    {
        return RefuseDataWith(eMetaOp_Fail, "Animation",
                              "SkeletonPoseValue %s: a sample does not hold one transform and one tangent per bone",
                              mName.AsString());
    }
    return eMetaOp_Succeed;
}

int32_t SkeletonPoseValue::SerializeInAnimation(AnimationValueSerializeContext& context, int32_t)
{
    return context.mpStream != nullptr ? SerializeKeys(*context.mpStream) : eMetaOp_Fail;
}
