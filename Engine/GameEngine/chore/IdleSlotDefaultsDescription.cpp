// The descriptions of the idle slot records: the slot defaults (members in order; script lock and
// unlock that succeed and do nothing, which make scripts hold a record where it lives rather than a
// copy) and the transition (the time and the style's stream copy; operation 4, its stream operation
// that carries the live style through the copy, and its state checksum of style and time).

#include <cstddef>

#include "chore/IdleSlotDefaults.h"

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
int32_t IdleRecordAnswersOne(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

int32_t IdleTransitionSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                void* pUserData)
{
    if (pObj == nullptr)
        return eMetaOp_Fail;
    auto* transition = static_cast<IdleTransitionSettings*>(pObj);
    transition->mTransitionStyleDummy = transition->mTransitionStyle;
    const int32_t result = MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData);
    transition->mTransitionStyle = transition->mTransitionStyleDummy;
    return result == eMetaOp_Succeed ? eMetaOp_Succeed : eMetaOp_Fail;
}

// The live style, then the time, through their own checksum operations.
int32_t IdleTransitionStateCrc(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr)
        return eMetaOp_Fail;
    auto* transition = static_cast<IdleTransitionSettings*>(pObj);
    PerformMetaOperation(&transition->mTransitionStyle, GetMetaClassDescription<int32_t>(), nullptr, eMetaOpId_StateCrc,
                         nullptr, pUserData);
    PerformMetaOperation(&transition->mTransitionTime, GetMetaClassDescription<float>(), nullptr, eMetaOpId_StateCrc,
                         nullptr, pUserData);
    return eMetaOp_Succeed;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeIdleTransitionSettings(MetaClassDescription* d)
{
    using C = IdleTransitionSettings;
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[3];
    BeginDescription<C>(d, "IdleTransitionSettings");
    AddMemberRows(d, sMembers,
                  {
                      {"mTransitionTime", offsetof(C, mTransitionTime), &GetMetaClassDescription<float>},
                      {"mTransitionStyleDummy", offsetof(C, mTransitionStyleDummy), &GetMetaClassDescription<int32_t>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_NoName4, &IdleRecordAnswersOne, nullptr},
                         {eMetaOpId_Serialize, &IdleTransitionSerialize, nullptr},
                         {eMetaOpId_StateCrc, &IdleTransitionStateCrc, nullptr},
                     });
}

void DescribeIdleSlotDefaults(MetaClassDescription* d)
{
    using C = IdleSlotDefaults;
    static MetaMemberDescription sMembers[5];
    static MetaOperationDescription sOperations[2];
    BeginDescription<C>(d, "IdleSlotDefaults");
    AddMemberRows(
        d, sMembers,
        {
            {"mTransitionInDefault", offsetof(C, mTransitionInDefault),
             &GetMetaClassDescription<IdleTransitionSettings>},
            {"mTransitionDefault", offsetof(C, mTransitionDefault), &GetMetaClassDescription<IdleTransitionSettings>},
            {"mTransitionOutDefault", offsetof(C, mTransitionOutDefault),
             &GetMetaClassDescription<IdleTransitionSettings>},
            {"mBasePriority", offsetof(C, mBasePriority), &GetMetaClassDescription<int32_t>},
            {"mSlotFriendlyName", offsetof(C, mSlotFriendlyName), &GetMetaClassDescription<Symbol>},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_ScriptLock, &IdleRecordAnswersOne, nullptr},
                         {eMetaOpId_ScriptUnlock, &IdleRecordAnswersOne, nullptr},
                     });
}
#pragma GCC diagnostic pop

const MetaRegistrationRow kIdleSlotDefaultsGetters[] = {
    {117, &DescribeMetaType<IdleSlotDefaults>},
};
} // namespace

META_DESCRIPTION_GETTER(IdleTransitionSettings, &DescribeIdleTransitionSettings)
META_DESCRIPTION_GETTER(IdleSlotDefaults, &DescribeIdleSlotDefaults)

void RegisterIdleSlotDefaultsTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kIdleSlotDefaultsGetters);
    RegisterMetaTypes();
}
