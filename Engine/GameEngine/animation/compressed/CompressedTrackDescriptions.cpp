// The descriptions of the packed tracks read by animations: each lists only its base class (the
// keys are reached through SerializeInAnimation; the first pose format adds its blob's byte count),
// and is described at its place in the master registration.

#include "animation/AnimatedValueDescriber.h"
#include "animation/SkeletonPose.h"
#include "animation/compressed/CompressedPhonemeKeys.h"
#include "animation/compressed/CompressedQuaternionKeys2.h"
#include "animation/compressed/CompressedSkeletonPoseKeys.h"
#include "animation/compressed/CompressedSkeletonPoseKeys2.h"
#include "animation/compressed/CompressedTrackRegistration.h"
#include "animation/compressed/CompressedTransformKeys.h"
#include "animation/compressed/CompressedVector3Keys2.h"
#include "animation/compressed/CompressedVertexNormalKeys.h"
#include "animation/compressed/CompressedVertexPositionKeys.h"
#include "meta/MetaTypeRegistration.h"

namespace
{

template <class C>
void DescribePackedTrack(MetaClassDescription* d)
{
    using namespace AnimatedValueDescriberDetail;
    DescribeValueBaseOnly<C>(d, &ValueObjectFunctions<C, AnimationValueInterfaceBase>::kTable);
}

void DescribeFirstPoseTrack(MetaClassDescription* d)
{
    using C = CompressedSkeletonPoseKeys;
    using namespace AnimatedValueDescriberDetail;
    static MetaMemberDescription sMembers[2];
    BeginNamed<C>(d, &ValueObjectFunctions<C, AnimationValueInterfaceBase>::kTable);
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_AnimationValueInterfaceBase", BaseOffset<C, AnimationValueInterfaceBase>(),
                       &GetMetaClassDescription<AnimationValueInterfaceBase>, MetaMemberDescription::eFlag_BaseClass},
                      {"mDataSize", static_cast<int64_t>(C::DataSizeOffset()), &GetMetaClassDescription<int32_t>},
                  });
}

const MetaRegistrationRow kPackedTrackGetters[] = {
    {23, &DescribeMetaType<CompressedPhonemeKeys>},      {24, &DescribeMetaType<CompressedQuaternionKeys2>},
    {25, &DescribeMetaType<CompressedSkeletonPoseKeys>}, {26, &DescribeMetaType<CompressedSkeletonPoseKeys2>},
    {27, &DescribeMetaType<CompressedTransformKeys>},    {28, &DescribeMetaType<CompressedVector3Keys2>},
    {29, &DescribeMetaType<CompressedVertexNormalKeys>}, {30, &DescribeMetaType<CompressedVertexPositionKeys>},
};

// The pose decoders' per-controller states are made and freed through their descriptions when their
// controller lets go of them; they have object functions only.
void DescribeCompressedSkeletonPoseContext(MetaClassDescription* d)
{
    BeginDescription<CompressedSkeletonPoseContext>(d, "CompressedSkeletonPoseContext");
}

void DescribeCSPK2Context(MetaClassDescription* d)
{
    BeginDescription<CSPK2Context>(d, "CSPK2Context");
}

} // namespace

META_DESCRIPTION_GETTER(CompressedSkeletonPoseKeys, &DescribeFirstPoseTrack)
META_DESCRIPTION_GETTER(CompressedSkeletonPoseKeys2, &DescribePackedTrack<CompressedSkeletonPoseKeys2>)
META_DESCRIPTION_GETTER(CompressedSkeletonPoseContext, &DescribeCompressedSkeletonPoseContext)
META_DESCRIPTION_GETTER(CSPK2Context, &DescribeCSPK2Context)
META_DESCRIPTION_GETTER(CompressedPhonemeKeys, &DescribePackedTrack<CompressedPhonemeKeys>)
META_DESCRIPTION_GETTER(CompressedQuaternionKeys2, &DescribePackedTrack<CompressedQuaternionKeys2>)
META_DESCRIPTION_GETTER(CompressedTransformKeys, &DescribePackedTrack<CompressedTransformKeys>)
META_DESCRIPTION_GETTER(CompressedVector3Keys2, &DescribePackedTrack<CompressedVector3Keys2>)
META_DESCRIPTION_GETTER(CompressedVertexNormalKeys, &DescribePackedTrack<CompressedVertexNormalKeys>)
META_DESCRIPTION_GETTER(CompressedVertexPositionKeys, &DescribePackedTrack<CompressedVertexPositionKeys>)

MetaClassDescription* CompressedSkeletonPoseKeys::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<CompressedSkeletonPoseKeys>();
}

MetaClassDescription* CompressedSkeletonPoseKeys::GetValueClassDescription() const
{
    return ::GetMetaClassDescription<SkeletonPose>();
}

MetaClassDescription* CompressedSkeletonPoseKeys2::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<CompressedSkeletonPoseKeys2>();
}

MetaClassDescription* CompressedSkeletonPoseKeys2::GetValueClassDescription() const
{
    return ::GetMetaClassDescription<SkeletonPose>();
}

MetaClassDescription* CompressedVector3Keys2::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<CompressedVector3Keys2>();
}

MetaClassDescription* CompressedQuaternionKeys2::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<CompressedQuaternionKeys2>();
}

MetaClassDescription* CompressedTransformKeys::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<CompressedTransformKeys>();
}

MetaClassDescription* CompressedVertexNormalKeys::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<CompressedVertexNormalKeys>();
}

MetaClassDescription* CompressedVertexPositionKeys::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<CompressedVertexPositionKeys>();
}

void ContributePackedTrackMetaTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kPackedTrackGetters);
}
