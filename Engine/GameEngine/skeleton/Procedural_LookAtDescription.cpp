// The descriptions of the look-at resource ("look") and its angle window record. Every member of the
// look-at is marked not serialised: its settings come from the chore resource's keys. Its length is
// 1.0, and attaching it binds it to the playing controller.

#include <cstddef>

#include "animation/ChoreAttachRequest.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "skeleton/Procedural_LookAt.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{
constexpr uint32_t kLookAtTypeFlags = 0x100000;
constexpr float kLookAtLength = 1.0f;
constexpr int32_t kLookAtSetupAnswer = 1;

void DescribeLookAtWindow(MetaClassDescription* d)
{
    using C = LookAtWindow;
    static MetaMemberDescription sMembers[6];
    BeginDescription<C>(d, "Procedural_LookAt::Constraint");
    AddMemberRows(d, sMembers,
                  {
                      {"mMaxLeftRight", offsetof(C, mMaxLeftRight), &GetMetaClassDescription<float>},
                      {"mMinLeftRight", offsetof(C, mMinLeftRight), &GetMetaClassDescription<float>},
                      {"mMaxUp", offsetof(C, mMaxUp), &GetMetaClassDescription<float>},
                      {"mMinUp", offsetof(C, mMinUp), &GetMetaClassDescription<float>},
                      {"mLeftRightFixedOffsset", offsetof(C, mLeftRightFixedOffsset), &GetMetaClassDescription<float>},
                      {"mUpDownFixedOffsset", offsetof(C, mUpDownFixedOffsset), &GetMetaClassDescription<float>},
                  });
}

int32_t LookAtGetLength(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    *static_cast<float*>(pUserData) = kLookAtLength;
    return eMetaOp_Succeed;
}

int32_t LookAtSetupChoreResource(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return kLookAtSetupAnswer;
}

int32_t LookAtAttachToController(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj != nullptr && pUserData != nullptr)
        static_cast<Procedural_LookAt*>(pObj)->AttachToController(*static_cast<ChoreAttachRequest*>(pUserData));
    return eMetaOp_Succeed;
}

void DescribeLookAt(MetaClassDescription* d)
{
    using C = Procedural_LookAt;
    constexpr uint32_t kNotStored = MetaMemberDescription::eFlag_NotSerialised;
    static MetaMemberDescription sMembers[13];
    static MetaOperationDescription sOperations[3];
    BeginDescription<C>(d, "Procedural_LookAt", kLookAtTypeFlags);
    d->mpExt = "look";
    AddMemberRows(d, sMembers,
                  {
                      {"mHostNode", offsetof(C, mHostNode), &GetMetaClassDescription<String>, kNotStored},
                      {"mTargetAgent", offsetof(C, mTargetAgent), &GetMetaClassDescription<String>, kNotStored},
                      {"mTargetNode", offsetof(C, mTargetNode), &GetMetaClassDescription<String>, kNotStored},
                      {"mTargetOffset", offsetof(C, mTargetOffset), &GetMetaClassDescription<Vector3>, kNotStored},
                      {"mbUsePrivateNode", offsetof(C, mbUsePrivateNode), &GetMetaClassDescription<bool>, kNotStored},
                      {"mhXAxisChore", offsetof(C, mhXAxisChore), &GetMetaClassDescription<AnimOrChore>, kNotStored},
                      {"mhYAxisChore", offsetof(C, mhYAxisChore), &GetMetaClassDescription<AnimOrChore>, kNotStored},
                      {"mbRotateHostNode", offsetof(C, mbRotateHostNode), &GetMetaClassDescription<bool>, kNotStored},
                      {"mLastLRAngle", offsetof(C, mLastLRAngle), &GetMetaClassDescription<float>, kNotStored},
                      {"mLastUDAngle", offsetof(C, mLastUDAngle), &GetMetaClassDescription<float>, kNotStored},
                      {"mLastLRWeight", offsetof(C, mLastLRWeight), &GetMetaClassDescription<float>, kNotStored},
                      {"mLastUDWeight", offsetof(C, mLastUDWeight), &GetMetaClassDescription<float>, kNotStored},
                      {"mLookAtComputeStage", offsetof(C, mLookAtComputeStage),
                       &GetMetaClassDescription<Procedural_LookAt_EnumLookAtComputeStage>, kNotStored},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_GetLength, &LookAtGetLength, nullptr},
                         {eMetaOpId_SetupChoreResource, &LookAtSetupChoreResource, nullptr},
                         {eMetaOpId_AttachToController, &LookAtAttachToController, nullptr},
                     });
}

const MetaRegistrationRow kLookAtGetters[] = {
    {143, &DescribeMetaType<Procedural_LookAt>},
    {144, &DescribeMetaType<LookAtWindow>},
};
} // namespace

META_DESCRIPTION_GETTER(LookAtWindow, &DescribeLookAtWindow)
META_DESCRIPTION_GETTER(Procedural_LookAt, &DescribeLookAt)

#pragma GCC diagnostic pop

MetaClassDescription* Procedural_LookAt::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<Procedural_LookAt>();
}

void ContributeLookAtMetaTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kLookAtGetters);
}
