// Descriptions of the dialog ids, links and the small bases every dialog object carries:
//
//   type                                 members (stored order)                              ops
//   DlgObjIDOwner                        mDlgObjID (0x20)                                    31
//   DlgNodeLink                          Baseclass_DlgObjIDOwner, mRequiredCCType             31 (nothing)
//   DlgChainHead                         Baseclass_DlgObjIDOwner, mLink
//   TaskOwner                            mTaskID (0x20)                                      4, 74
//   DlgDownstreamVisibilityConditions    mNodeTypeFlags, mMaxNumNodeEvals
//   DlgVisibilityConditions              mbDiesOff, mFlags, mDownstreamVisCond,               4, 74, 75, 15, 28
//                                        mScriptVisCond; then the rule while flagged
//   DlgVisibilityConditionsOwner         mVisCond
//   DlgObjectProps                       mFlags (0x20); then each flagged group's set          74, 75, 15
//   DlgObjectPropsOwner                  mDlgObjectProps                                     74, 75
//   JiraRecordManager                    (its record names, in the debug section)             74

#include "dlg/DlgDescriptionSupport.h"
#include "dlg/DlgNodeLink.h"
#include "dlg/DlgObjectProps.h"
#include "dlg/DlgRuleSerialize.h"
#include "dlg/DlgSystemSettingsResource.h"
#include "dlg/DlgVisibilityConditions.h"
#include "dlg/JiraRecordManager.h"
#include "dlg/TaskOwner.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"
#include "scene/logic/Rules.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
int32_t DlgAnswerSuccess(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

int32_t DlgObjIDOwnerRenewIDs(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    if (pObj == nullptr)
        return eMetaOp_Fail;
    static_cast<DlgObjIDOwner*>(pObj)->RenewID();
    return MetaOperation_RenewIDs_Default(pObj, pType, pMember, pUserData);
}

// --- Visibility conditions -------------------------------------------------------------------------

MetaClassDescription* DlgRuleType()
{
    return GetMetaClassDescription<Rule>();
}

int32_t DlgVisibilitySerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* conditions = static_cast<DlgVisibilityConditions*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (conditions == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    // An empty rule is left out of the file (and kept in memory).
    Rule* keptRule = nullptr;
    const bool dropRule = !stream->IsRead() && conditions->mFlags.Test(DlgVisibilityConditions::eHasVisRule) &&
                          !conditions->HasVisRule(true);
    if (dropRule)
    {
        keptRule = conditions->mpVisRule;
        conditions->mpVisRule = nullptr;
        conditions->mFlags.Clear(DlgVisibilityConditions::eHasVisRule);
    }
    const int32_t result = MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData);
    if (conditions->mFlags.Test(DlgVisibilityConditions::eHasVisRule))
    {
        if (Rule* rule = conditions->GetOrCreateVisRule())
            SerializeRule(stream, rule);
    }
    if (dropRule)
    {
        conditions->mpVisRule = keptRule;
        conditions->mFlags.Set(DlgVisibilityConditions::eHasVisRule);
    }
    return result;
}

int32_t DlgVisibilitySerializeComplete(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                       void* pUserData)
{
    auto* conditions = static_cast<DlgVisibilityConditions*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    int32_t result = MetaOperation_SerializeCompleteDefault(pObj, pType, pMember, pUserData);
    if (conditions != nullptr && stream != nullptr && conditions->mpVisRule != nullptr &&
        conditions->mFlags.Test(DlgVisibilityConditions::eHasVisRule) &&
        (stream->IsRead() || !conditions->mpVisRule->IsEmpty()))
    {
        if (SerializeRuleComplete(stream, conditions->mpVisRule) != eMetaOp_Succeed)
            result = eMetaOp_Fail;
    }
    return result;
}

int32_t DlgVisibilityStateCrc(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* conditions = static_cast<DlgVisibilityConditions*>(pObj);
    if (conditions == nullptr)
        return eMetaOp_Fail;
    const int32_t members = MetaOperation_StateCrc_Default(pObj, pType, pMember, pUserData);
    if (conditions->HasVisRule(true))
        PerformMetaOperation(conditions->mpVisRule, DlgRuleType(), nullptr, eMetaOpId_StateCrc,
                             &MetaOperation_StateCrc_Default, pUserData);
    return members;
}

int32_t DlgVisibilityCollect(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* conditions = static_cast<DlgVisibilityConditions*>(pObj);
    CollectObjectsOfType(pObj, pType, pMember, pUserData);
    if (conditions != nullptr && conditions->mpVisRule != nullptr)
        PerformMetaOperation(conditions->mpVisRule, DlgRuleType(), nullptr, eMetaOpId_CollectObjects,
                             &CollectObjectsOfType, pUserData);
    return eMetaOp_Succeed;
}

// --- Object props ---------------------------------------------------------------------------------

constexpr uint32_t kDlgGroupKinds[] = {DlgObjectProps::eUserProps, DlgObjectProps::eProductionProps,
                                       DlgObjectProps::eToolProps};

MetaClassDescription* DlgPropertySetType()
{
    return GetMetaClassDescription<PropertySet>();
}

int32_t DlgObjectPropsSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                void* pUserData)
{
    auto* props = static_cast<DlgObjectProps*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (props == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    PropertySet* kept[3] = {props->mpUserProps, props->mpProductionProps, props->mpToolProps};
    const Flags keptFlags = props->mFlags;
    // Groups without keys of their own are not stored (and stay in memory when writing).
    for (uint32_t kind : kDlgGroupKinds)
    {
        PropertySet** slot = props->Slot(kind);
        if (*slot != nullptr && (*slot)->GetNumKeys(false) == 0)
        {
            if (stream->IsRead())
                props->DeleteProps(kind);
            else
            {
                *slot = nullptr;
                props->mFlags.Clear(kind);
            }
        }
    }
    bool ok = MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData) == eMetaOp_Succeed;
    for (uint32_t kind : kDlgGroupKinds)
    {
        if (!props->mFlags.Test(kind))
            continue;
        PropertySet* set = stream->IsRead() ? props->GetOrCreateProps(kind) : props->GetProps(kind);
        if (set == nullptr)
            return eMetaOp_OutOfMemory;
        ok = GetSerializeOperation(DlgPropertySetType())(set, DlgPropertySetType(), nullptr, stream) ==
                 eMetaOp_Succeed &&
             ok;
    }
    if (!stream->IsRead())
    {
        props->mpUserProps = kept[0];
        props->mpProductionProps = kept[1];
        props->mpToolProps = kept[2];
        props->mFlags = keptFlags;
    }
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

int32_t DlgObjectPropsSerializeComplete(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                        void* pUserData)
{
    auto* props = static_cast<DlgObjectProps*>(pObj);
    bool ok = MetaOperation_SerializeCompleteDefault(pObj, pType, pMember, pUserData) == eMetaOp_Succeed;
    for (uint32_t kind : kDlgGroupKinds)
    {
        if (PropertySet* set = props != nullptr ? props->GetProps(kind) : nullptr)
            ok = GetSerializeCompleteOperation(DlgPropertySetType())(set, DlgPropertySetType(), nullptr, pUserData) ==
                     eMetaOp_Succeed &&
                 ok;
    }
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

int32_t DlgObjectPropsStateCrc(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* props = static_cast<DlgObjectProps*>(pObj);
    if (props == nullptr)
        return eMetaOp_Fail;
    MetaOperation_StateCrc_Default(pObj, pType, pMember, pUserData);
    for (uint32_t kind : kDlgGroupKinds)
    {
        PropertySet* set = props->GetProps(kind);
        if (set != nullptr && set->GetNumKeys(false) > 0)
            PerformMetaOperation(set, DlgPropertySetType(), nullptr, eMetaOpId_StateCrc,
                                 &MetaOperation_StateCrc_Default, pUserData);
    }
    return eMetaOp_Succeed;
}

// The members, then a request for the project's group definitions, which the objects' user groups
// take parents from: loaded now on the main thread, else queued with the stream being read.
int32_t DlgPropsOwnerSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    const int32_t result = MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData);
    const Handle<DlgSystemSettings> settings = GetDlgSystemSettings();
    if (HandleObjectInfo* record = settings.GetHandleObjectInfo())
        record->LoadOrQueueRead(static_cast<MetaStream*>(pUserData));
    return result;
}

int32_t DlgPropsOwnerSerializeComplete(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                       void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (pObj != nullptr && stream != nullptr && stream->IsRead())
        static_cast<DlgObjectPropsOwner*>(pObj)->RefreshUserGroupParents();
    return MetaOperation_SerializeCompleteDefault(pObj, pType, pMember, pUserData);
}

// --- Issue-tracker records ---------------------------------------------------------------------------

int32_t DlgJiraSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* manager = static_cast<JiraRecordManager*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (manager == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    if (!stream->BeginDebugSection())
        return eMetaOp_Succeed;
    int32_t count = static_cast<int32_t>(manager->mRecords.size());
    stream->SerializeInt32(&count);
    if (stream->IsRead())
    {
        for (int32_t i = 0; i < count && stream->CountFits(count - i, 4); ++i)
        {
            String name;
            stream->SerializeString(&name);
            manager->mRecords[name] = String();
        }
    }
    else
    {
        for (auto& [name, record] : manager->mRecords)
        {
            String text = name;
            stream->SerializeString(&text);
        }
    }
    stream->EndDebugSection();
    return eMetaOp_Succeed;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeDlgObjIDOwner(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[1];
    BeginDlgDescription<DlgObjIDOwner>(d, "DlgObjIDOwner", 0);
    AddMemberRows(d, sMembers,
                  {{"mDlgObjID", offsetof(DlgObjIDOwner, mDlgObjID), &GetMetaClassDescription<DlgObjID>, kDlgMarked}});
    AddOperationRows(d, sOperations, {{eMetaOpId_RenewIDs, &DlgObjIDOwnerRenewIDs, nullptr}});
}

void DescribeDlgNodeLink(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[1];
    BeginDlgDescription<DlgNodeLink>(d, "DlgNodeLink", 0);
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_DlgObjIDOwner", BaseOffset<DlgNodeLink, DlgObjIDOwner>(),
                       &GetMetaClassDescription<DlgObjIDOwner>, kDlgBase},
                      {"mRequiredCCType", offsetof(DlgNodeLink, mRequiredCCType), &GetMetaClassDescription<int32_t>},
                  });
    AddOperationRows(d, sOperations, {{eMetaOpId_RenewIDs, &DlgAnswerSuccess, nullptr}});
}

void DescribeDlgChainHead(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDlgDescription<DlgChainHead>(d, "DlgChainHead", 0);
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_DlgObjIDOwner", BaseOffset<DlgChainHead, DlgObjIDOwner>(),
                       &GetMetaClassDescription<DlgObjIDOwner>, kDlgBase},
                      {"mLink", offsetof(DlgChainHead, mLink), &GetMetaClassDescription<DlgNodeLink>},
                  });
}

void DescribeTaskOwner(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[2];
    BeginDlgDescription<TaskOwner>(d, "TaskOwner", 0);
    AddMemberRows(d, sMembers,
                  {{"mTaskID", offsetof(TaskOwner, mTaskID), &GetMetaClassDescription<uint32_t>, kDlgMarked}});
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_NoName4, &DlgAnswerSuccess, nullptr},
                         {eMetaOpId_Serialize, &MetaOperation_SerializeDefault, nullptr},
                     });
}

void DescribeDlgDownstream(MetaClassDescription* d)
{
    using T = DlgDownstreamVisibilityConditions;
    static MetaMemberDescription sMembers[2];
    BeginDescription<T>(d, "DlgDownstreamVisibilityConditions");
    AddMemberRows(d, sMembers,
                  {
                      {"mNodeTypeFlags", offsetof(T, mNodeTypeFlags), &GetMetaClassDescription<Flags>},
                      {"mMaxNumNodeEvals", offsetof(T, mMaxNumNodeEvals), &GetMetaClassDescription<int32_t>},
                  });
}

void DescribeDlgVisibilityConditions(MetaClassDescription* d)
{
    using T = DlgVisibilityConditions;
    static MetaMemberDescription sMembers[4];
    static MetaOperationDescription sOperations[5];
    BeginDescription<T>(d, "DlgVisibilityConditions", MetaClassDescription::eFlag_Flag8);
    AddMemberRows(d, sMembers,
                  {
                      {"mbDiesOff", offsetof(T, mbDiesOff), &GetMetaClassDescription<bool>},
                      {"mFlags", offsetof(T, mFlags), &GetMetaClassDescription<Flags>, kDlgMarked},
                      {"mDownstreamVisCond", offsetof(T, mDownstreamVisCond),
                       &GetMetaClassDescription<DlgDownstreamVisibilityConditions>},
                      {"mScriptVisCond", offsetof(T, mScriptVisCond), &GetMetaClassDescription<String>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_NoName4, &DlgAnswerSuccess, nullptr},
                         {eMetaOpId_Serialize, &DlgVisibilitySerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &DlgVisibilitySerializeComplete, nullptr},
                         {eMetaOpId_StateCrc, &DlgVisibilityStateCrc, nullptr},
                         {eMetaOpId_CollectObjects, &DlgVisibilityCollect, nullptr},
                     });
}

void DescribeDlgVisibilityConditionsOwner(MetaClassDescription* d)
{
    using T = DlgVisibilityConditionsOwner;
    static MetaMemberDescription sMembers[1];
    BeginDescription<T>(d, "DlgVisibilityConditionsOwner", MetaClassDescription::eFlag_Flag8);
    AddMemberRows(d, sMembers,
                  {{"mVisCond", offsetof(T, mVisCond), &GetMetaClassDescription<DlgVisibilityConditions>}});
}

void DescribeDlgObjectProps(MetaClassDescription* d)
{
    using T = DlgObjectProps;
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[3];
    BeginDescription<T>(d, "DlgObjectProps", MetaClassDescription::eFlag_Flag8);
    AddMemberRows(d, sMembers, {{"mFlags", offsetof(T, mFlags), &GetMetaClassDescription<Flags>, kDlgMarked}});
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &DlgObjectPropsSerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &DlgObjectPropsSerializeComplete, nullptr},
                         {eMetaOpId_StateCrc, &DlgObjectPropsStateCrc, nullptr},
                     });
}

void DescribeDlgObjectPropsOwner(MetaClassDescription* d)
{
    using T = DlgObjectPropsOwner;
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[2];
    BeginDescription<T>(d, "DlgObjectPropsOwner", MetaClassDescription::eFlag_Flag8);
    AddMemberRows(d, sMembers,
                  {{"mDlgObjectProps", offsetof(T, mDlgObjectProps), &GetMetaClassDescription<DlgObjectProps>}});
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &DlgPropsOwnerSerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &DlgPropsOwnerSerializeComplete, nullptr},
                     });
}

void DescribeJiraRecordManager(MetaClassDescription* d)
{
    static MetaOperationDescription sOperations[1];
    BeginDlgDescription<JiraRecordManager>(d, "JiraRecordManager", 0);
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &DlgJiraSerialize, nullptr}});
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(DlgObjIDOwner, &DescribeDlgObjIDOwner)
META_DESCRIPTION_GETTER(DlgNodeLink, &DescribeDlgNodeLink)
META_DESCRIPTION_GETTER(DlgChainHead, &DescribeDlgChainHead)
META_DESCRIPTION_GETTER(TaskOwner, &DescribeTaskOwner)
META_DESCRIPTION_GETTER(DlgDownstreamVisibilityConditions, &DescribeDlgDownstream)
META_DESCRIPTION_GETTER(DlgVisibilityConditions, &DescribeDlgVisibilityConditions)
META_DESCRIPTION_GETTER(DlgVisibilityConditionsOwner, &DescribeDlgVisibilityConditionsOwner)
META_DESCRIPTION_GETTER(DlgObjectProps, &DescribeDlgObjectProps)
META_DESCRIPTION_GETTER(DlgObjectPropsOwner, &DescribeDlgObjectPropsOwner)
META_DESCRIPTION_GETTER(JiraRecordManager, &DescribeJiraRecordManager)

MetaClassDescription* JiraRecordManager::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<JiraRecordManager>();
}
