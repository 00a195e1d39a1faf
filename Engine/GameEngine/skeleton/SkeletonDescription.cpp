// The descriptions of the skeleton resource ("skl"): only the entries are stored, and within an
// entry the bone length is described but not stored; rest data is computed on first use. A read
// that yields joints with parents or mirrors out of range, a parent cycle or more joints than a
// pose serves fails. Then the typed handle, with the handle types of the master registration.

#include <cstddef>

#include "animation/HandleMixer.h"
#include "meta/EnumWrapperSupport.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/HandleTypeSupport.h"
#include "skeleton/InverseKinematicsTypes.h"
#include "skeleton/JointKey.h"
#include "skeleton/ProceduralEyes.h"
#include "skeleton/Procedural_LookAt.h"
#include "skeleton/Procedural_LookAt_Value.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonContainers.h"
#include "skeleton/SkeletonInstance.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{
const EnumValueName kBoneTypeNames[] = {
    {"eBoneType_Hinge", BoneContraints::eBoneType_Hinge},
    {"eBoneType_Ball", BoneContraints::eBoneType_Ball},
};

void DescribeBoneContraints(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    static MetaEnumDescription sBoneTypes[2];
    BeginDescription<BoneContraints>(d, "BoneContraints");
    AddMemberRows(
        d, sMembers,
        {
            {"mBoneType", offsetof(BoneContraints, mBoneType), &GetMetaClassDescription<int32_t>,
             MetaMemberDescription::eFlag_Enum},
            {"mHingeAxis", offsetof(BoneContraints, mHingeAxis), &GetMetaClassDescription<Vector3>},
            {"mAxisRange", offsetof(BoneContraints, mAxisRange), &GetMetaClassDescription<SArray<TRange<float>, 3>>},
        });
    EnumWrapperSupport::AddValueNames(sMembers[0], sBoneTypes, kBoneTypeNames, 2);
}

void DescribeSkeletonEntry(MetaClassDescription* d)
{
    using E = Skeleton::Entry;
    static MetaMemberDescription sMembers[15];
    BeginDescription<E>(d, "Skeleton::Entry");
    AddMemberRows(
        d, sMembers,
        {
            {"mJointName", offsetof(E, mJointName), &GetMetaClassDescription<Symbol>},
            {"mParentName", offsetof(E, mParentName), &GetMetaClassDescription<Symbol>},
            {"mParentIndex", offsetof(E, mParentIndex), &GetMetaClassDescription<int32_t>},
            {"mMirrorBoneName", offsetof(E, mMirrorBoneName), &GetMetaClassDescription<Symbol>},
            {"mMirrorBoneIndex", offsetof(E, mMirrorBoneIndex), &GetMetaClassDescription<int32_t>},
            {"mBoneLength", offsetof(E, mBoneLength), &GetMetaClassDescription<float>,
             MetaMemberDescription::eFlag_NotSerialised},
            {"mLocalPos", offsetof(E, mLocalPos), &GetMetaClassDescription<Vector3>},
            {"mLocalQuat", offsetof(E, mLocalQuat), &GetMetaClassDescription<Quaternion>},
            {"mRestXform", offsetof(E, mRestXform), &GetMetaClassDescription<Transform>},
            {"mGlobalTranslationScale", offsetof(E, mGlobalTranslationScale), &GetMetaClassDescription<Vector3>},
            {"mLocalTranslationScale", offsetof(E, mLocalTranslationScale), &GetMetaClassDescription<Vector3>},
            {"mAnimTranslationScale", offsetof(E, mAnimTranslationScale), &GetMetaClassDescription<Vector3>},
            {"mResourceGroupMembership", offsetof(E, mResourceGroupMembership),
             &GetMetaClassDescription<Map<String, float>>},
            {"mConstraints", offsetof(E, mConstraints), &GetMetaClassDescription<BoneContraints>},
            {"mFlags", offsetof(E, mFlags), &GetMetaClassDescription<Flags>},
        });
}

// Members first; a read then checks the joint links and leaves rest data to be computed again.
int32_t SkeletonSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pContext, void* pUserData)
{
    const int32_t result = MetaOperation_SerializeDefault(pObj, pType, pContext, pUserData);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (result != eMetaOp_Succeed || !stream->IsRead())
        return result;
    auto* skeleton = static_cast<Skeleton*>(pObj);
    skeleton->mbRestDataComputed = false;
    skeleton->mResourceGroups.clear();
    return skeleton->CheckEntries() ? eMetaOp_Succeed : eMetaOp_Fail;
}

void DescribeSkeleton(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[1];
    BeginDescription<Skeleton>(d, "Skeleton");
    d->mpExt = "skl";
    AddMemberRows(d, sMembers,
                  {
                      {"mEntries", offsetof(Skeleton, mEntries), &GetMetaClassDescription<DCArray<Skeleton::Entry>>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &SkeletonSerialize, nullptr},
                     });
}

void DescribeSkeletonHandleTypes()
{
    GetMetaClassDescription<Skeleton>();
    GetMetaClassDescription<Handle<Skeleton>>();
    RegisterCreateAnimMixerOp<Skeleton>();
}

constexpr int32_t kSkeletonHandlePosition = 1;
const MetaRegistrationRow kSkeletonGroups[] = {
    {kSkeletonHandlePosition, &DescribeSkeletonHandleTypes},
};
} // namespace

META_DESCRIPTION_GETTER(BoneContraints, &DescribeBoneContraints)
META_DESCRIPTION_GETTER(Skeleton::Entry, &DescribeSkeletonEntry)
META_DESCRIPTION_GETTER(Skeleton, &DescribeSkeleton)

#pragma GCC diagnostic pop

void RegisterSkeletonTypes()
{
    RegisterSkeletonContainers();
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kSkeletonGroups);
    ContributeJointKeyMetaTypes();
    ContributeEyesMetaTypes();
    ContributeLookAtValueMetaTypes();
    ContributeLookAtMetaTypes();
    ContributeInverseKinematicsMetaTypes();
    GetMetaClassDescription<Skeleton>();
    GetMetaClassDescription<SkeletonInstance>();
    RegisterMetaTypes();
}
