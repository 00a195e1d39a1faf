// Descriptions of children, child sets and conditions:
//
//   type              members (stored order)                                                ops
//   DlgChild          Baseclass_DlgChainHead (0x30), mName, Baseclass_DlgVisibilityConditionsOwner,
//                     Baseclass_DlgObjectPropsOwner, mParent (0x20)                         36
//   DlgChildSet       mChildren (0x20), mParent (0x20); stored as a count and per child its
//                     class-name Symbol and members                                         74, 75, 28, 31, 15
//   DlgFolderChild    Baseclass_DlgChild
//   DlgCondition      Baseclass_DlgObjIDOwner (0x30)
//   DlgConditionSet   (none); stored as a count and per condition its class Symbol and members 74, 31
//
// A stored child or condition is created only when its class derives from the expected base;
// anything else fails the read with 0 and nothing is kept of it.

#include "core/diag/Diagnostics.h"
#include "dlg/DlgCondition.h"
#include "dlg/DlgContainers.h"
#include "dlg/DlgDescriptionSupport.h"
#include "dlg/DlgSerializeSupport.h"
#include "meta/MetaNewDerivedFrom.h"
#include "meta/MetaOperations.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
// The fewest bytes a stored child or condition takes: its class Symbol.
constexpr uint32_t kDlgPolymorphicMinimumBytes = 8;

// Reads one object stored as its class-name Symbol and members, created only when the class
// derives from the base; the base part on success (the result 1), else null and the code.
template <class Base>
Base* ReadDlgPolymorphic(MetaStream& stream, int32_t& result)
{
    Symbol className;
    stream.SerializeSymbol(&className);
    MetaClassDescription* type = FindMetaClassDescription(className);
    if (type == nullptr || !type->IsDerivedFrom(GetMetaClassDescription<Base>()))
    {
        result = RefuseDataWith(eMetaOp_Fail, "Dlg", "a stored %s names a class that is not one",
                                MetaTypeNameOf(MetaTypeTag<Base>{}));
        return nullptr;
    }
    void* whole = nullptr;
    Base* object = NewDerivedFrom<Base>(type, &whole);
    if (object == nullptr)
    {
        result = eMetaOp_OutOfMemory;
        return nullptr;
    }
    result = SerializeDescribedObject(stream, type, whole);
    if (result != eMetaOp_Succeed)
    {
        type->Delete(whole);
        return nullptr;
    }
    return object;
}

template <class Object>
void WriteDlgPolymorphic(MetaStream& stream, Object* pObject)
{
    MetaClassDescription* type = pObject->GetMetaClassDescription();
    Symbol className = type->GetNameSymbol();
    stream.SerializeSymbol(&className);
    SerializeDescribedObject(stream, type, pObject->GetObjectPointer());
}

// Runs operation `id` of each child's own class on the child.
bool RunOnDlgChildren(DlgChildSet* pSet, int32_t id, MetaOperation pDefault, void* pUserData)
{
    bool ok = true;
    for (int32_t i = 0; i < pSet->GetNumChildren(); ++i)
    {
        DlgChild* child = pSet->GetChild(i);
        ok = PerformMetaOperation(child->GetObjectPointer(), child->GetMetaClassDescription(), nullptr, id, pDefault,
                                  pUserData) == eMetaOp_Succeed &&
             ok;
    }
    return ok;
}

int32_t DlgChildSetSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* set = static_cast<DlgChildSet*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (set == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    int32_t count = set->GetNumChildren();
    stream->SerializeInt32(&count);
    if (!stream->IsRead())
    {
        for (int32_t i = 0; i < count; ++i)
            WriteDlgPolymorphic(*stream, set->GetChild(i));
        return eMetaOp_Succeed;
    }
    if (count < 0 || !stream->CountFits(count, kDlgPolymorphicMinimumBytes))
        return RefuseDataWith(eMetaOp_Fail, "Dlg", "%d children do not fit in the bytes left", count);
    if (!set->mChildren.AddCapacity(count))
        return eMetaOp_OutOfMemory;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t result = eMetaOp_Succeed;
        DlgChild* child = ReadDlgPolymorphic<DlgChild>(*stream, result);
        if (child == nullptr)
            return result;
        set->AddChild(child);
    }
    return eMetaOp_Succeed;
}

int32_t DlgChildSetSerializeComplete(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* set = static_cast<DlgChildSet*>(pObj);
    if (set == nullptr)
        return eMetaOp_Fail;
    return RunOnDlgChildren(set, eMetaOpId_SerializeComplete, &MetaOperation_SerializeCompleteDefault, pUserData)
               ? eMetaOp_Succeed
               : eMetaOp_Fail;
}

int32_t DlgChildSetCollect(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    if (pObj == nullptr)
        return eMetaOp_Fail;
    CollectObjectsOfType(pObj, pType, pMember, pUserData);
    RunOnDlgChildren(static_cast<DlgChildSet*>(pObj), eMetaOpId_CollectObjects, &CollectObjectsOfType, pUserData);
    return eMetaOp_Succeed;
}

int32_t DlgChildSetRenewIDs(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    if (pObj == nullptr)
        return eMetaOp_Fail;
    MetaOperation_RenewIDs_Default(pObj, pType, pMember, pUserData);
    RunOnDlgChildren(static_cast<DlgChildSet*>(pObj), eMetaOpId_RenewIDs, &MetaOperation_RenewIDs_Default, pUserData);
    return eMetaOp_Succeed;
}

int32_t DlgChildSetStateCrc(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr)
        return eMetaOp_Fail;
    RunOnDlgChildren(static_cast<DlgChildSet*>(pObj), eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default, pUserData);
    return eMetaOp_Succeed;
}

int32_t DlgChildGetID(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    *static_cast<DlgObjID*>(pUserData) = static_cast<DlgChild*>(pObj)->mDlgObjID;
    return eMetaOp_Succeed;
}

int32_t DlgConditionSetSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* set = static_cast<DlgConditionSet*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (set == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    int32_t count = set->GetNumConditions();
    stream->SerializeInt32(&count);
    if (!stream->IsRead())
    {
        for (int32_t i = 0; i < count; ++i)
            WriteDlgPolymorphic(*stream, set->GetCondition(i));
        return eMetaOp_Succeed;
    }
    set->Clear();
    if (count < 0 || !stream->CountFits(count, kDlgPolymorphicMinimumBytes))
        return RefuseDataWith(eMetaOp_Fail, "Dlg", "%d conditions do not fit in the bytes left", count);
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t result = eMetaOp_Succeed;
        DlgCondition* condition = ReadDlgPolymorphic<DlgCondition>(*stream, result);
        if (condition == nullptr)
            return result;
        set->AddCondition(condition);
    }
    return eMetaOp_Succeed;
}

int32_t DlgConditionSetRenewIDs(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* set = static_cast<DlgConditionSet*>(pObj);
    if (set == nullptr)
        return eMetaOp_Fail;
    bool ok = true;
    for (int32_t i = 0; i < set->GetNumConditions(); ++i)
    {
        DlgCondition* condition = set->GetCondition(i);
        ok = PerformMetaOperation(condition->GetObjectPointer(), condition->GetMetaClassDescription(), nullptr,
                                  eMetaOpId_RenewIDs, &MetaOperation_RenewIDs_Default, pUserData) == eMetaOp_Succeed &&
             ok;
    }
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeDlgChild(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[5];
    static MetaOperationDescription sOperations[1];
    BeginDlgDescription<DlgChild, DlgChainHead>(d, "DlgChild", MetaClassDescription::eFlag_Flag8);
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_DlgChainHead", BaseOffset<DlgChild, DlgChainHead>(),
                       &GetMetaClassDescription<DlgChainHead>, kDlgBase | kDlgMarked},
                      {"mName", offsetof(DlgChild, mName), &GetMetaClassDescription<Symbol>},
                      {"Baseclass_DlgVisibilityConditionsOwner", BaseOffset<DlgChild, DlgVisibilityConditionsOwner>(),
                       &GetMetaClassDescription<DlgVisibilityConditionsOwner>, kDlgBase},
                      {"Baseclass_DlgObjectPropsOwner", BaseOffset<DlgChild, DlgObjectPropsOwner>(),
                       &GetMetaClassDescription<DlgObjectPropsOwner>, kDlgBase},
                      {"mParent", offsetof(DlgChild, mParent), &GetMetaClassDescription<DlgNodeLink>, kDlgMarked},
                  });
    AddOperationRows(d, sOperations, {{36, &DlgChildGetID, nullptr}});
}

void DescribeDlgChildSet(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[5];
    BeginDlgDescription<DlgChildSet>(d, "DlgChildSet", 0);
    AddMemberRows(d, sMembers,
                  {
                      {"mChildren", offsetof(DlgChildSet, mChildren), &GetMetaClassDescription<DCArray<Ptr<DlgChild>>>,
                       kDlgMarked},
                      {"mParent", offsetof(DlgChildSet, mParent), &GetMetaClassDescription<DlgNodeLink>, kDlgMarked},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &DlgChildSetSerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &DlgChildSetSerializeComplete, nullptr},
                         {eMetaOpId_CollectObjects, &DlgChildSetCollect, nullptr},
                         {eMetaOpId_RenewIDs, &DlgChildSetRenewIDs, nullptr},
                         {eMetaOpId_StateCrc, &DlgChildSetStateCrc, nullptr},
                     });
}

void DescribeDlgFolderChild(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDlgDescription<DlgFolderChild>(d, "DlgFolderChild", 0);
    AddMemberRows(
        d, sMembers,
        {{"Baseclass_DlgChild", BaseOffset<DlgFolderChild, DlgChild>(), &GetMetaClassDescription<DlgChild>, kDlgBase}});
}

void DescribeDlgCondition(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDlgDescription<DlgCondition, DlgObjIDOwner>(d, "DlgCondition", MetaClassDescription::eFlag_Flag8);
    AddMemberRows(d, sMembers,
                  {{"Baseclass_DlgObjIDOwner", BaseOffset<DlgCondition, DlgObjIDOwner>(),
                    &GetMetaClassDescription<DlgObjIDOwner>, kDlgBase | kDlgMarked}});
}

void DescribeDlgConditionRule(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDlgDescription<DlgConditionRule, DlgObjIDOwner>(d, "DlgConditionRule", 0);
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_DlgCondition", BaseOffset<DlgConditionRule, DlgCondition>(),
                       &GetMetaClassDescription<DlgCondition>, kDlgBase},
                      {"mRule", offsetof(DlgConditionRule, mRule), &GetMetaClassDescription<Rule>},
                  });
}

void DescribeDlgConditionTime(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    static MetaEnumDescription sDuration[2];
    BeginDlgDescription<DlgConditionTime, DlgObjIDOwner>(d, "DlgConditionTime", 0);
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_DlgCondition", BaseOffset<DlgConditionTime, DlgCondition>(),
                       &GetMetaClassDescription<DlgCondition>, kDlgBase},
                      {"mDurationClass", offsetof(DlgConditionTime, mDurationClass), &GetMetaClassDescription<int32_t>,
                       kDlgEnumMember},
                      {"mSeconds", offsetof(DlgConditionTime, mSeconds), &GetMetaClassDescription<float>},
                  });
    AddDlgEnumValues(d, "mDurationClass", sDuration, {{"eIndefinitely", 2}, {"eTimed", 1}});
}

void DescribeDlgConditionInput(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDlgDescription<DlgConditionInput, DlgObjIDOwner>(d, "DlgConditionInput", 0);
    AddMemberRows(d, sMembers,
                  {{"Baseclass_DlgCondition", BaseOffset<DlgConditionInput, DlgCondition>(),
                    &GetMetaClassDescription<DlgCondition>, kDlgBase}});
}

void DescribeDlgConditionSet(MetaClassDescription* d)
{
    static MetaOperationDescription sOperations[2];
    BeginDlgDescription<DlgConditionSet>(d, "DlgConditionSet", 0);
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &DlgConditionSetSerialize, nullptr},
                         {eMetaOpId_RenewIDs, &DlgConditionSetRenewIDs, nullptr},
                     });
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(DlgChild, &DescribeDlgChild)
META_DESCRIPTION_GETTER(DlgChildSet, &DescribeDlgChildSet)
META_DESCRIPTION_GETTER(DlgFolderChild, &DescribeDlgFolderChild)
META_DESCRIPTION_GETTER(DlgCondition, &DescribeDlgCondition)
META_DESCRIPTION_GETTER(DlgConditionRule, &DescribeDlgConditionRule)
META_DESCRIPTION_GETTER(DlgConditionTime, &DescribeDlgConditionTime)
META_DESCRIPTION_GETTER(DlgConditionInput, &DescribeDlgConditionInput)
META_DESCRIPTION_GETTER(DlgConditionSet, &DescribeDlgConditionSet)

MetaClassDescription* DlgChildSet::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<DlgChildSet>();
}

MetaClassDescription* DlgFolderChild::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<DlgFolderChild>();
}

MetaClassDescription* DlgConditionSet::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<DlgConditionSet>();
}

MetaClassDescription* DlgConditionRule::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<DlgConditionRule>();
}

MetaClassDescription* DlgConditionTime::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<DlgConditionTime>();
}

MetaClassDescription* DlgConditionInput::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<DlgConditionInput>();
}
