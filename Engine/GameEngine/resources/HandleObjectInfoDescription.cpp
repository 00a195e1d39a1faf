// The description of the shared resource record, through which scripts hold and name records.

#include "resources/HandleObjectInfo.h"

#include "core/text/String.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"

#include <cstddef>

namespace
{
int32_t ScriptLock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    auto* record = static_cast<HandleObjectInfo*>(pObj);
    if (record == nullptr)
        return eMetaOp_Fail;
    ++record->mScriptLockCount;
    record->AddReference();
    return eMetaOp_Succeed;
}

int32_t ScriptUnlock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    auto* record = static_cast<HandleObjectInfo*>(pObj);
    if (record == nullptr)
        return eMetaOp_Fail;
    --record->mScriptLockCount;
    record->ReleaseReference();
    return eMetaOp_Succeed;
}

int32_t ToString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const auto* record = static_cast<const HandleObjectInfo*>(pObj);
    auto* out = static_cast<String*>(pUserData);
    if (record == nullptr || out == nullptr)
        return eMetaOp_Fail;
    *out = String(static_cast<uint64_t>(record->GetName().GetCRC()));
    return eMetaOp_Succeed;
}

int32_t GetName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const auto* record = static_cast<const HandleObjectInfo*>(pObj);
    auto* out = static_cast<String*>(pUserData);
    if (record == nullptr || out == nullptr)
        return eMetaOp_Fail;
    *out = String("Cached Object: ") + String(static_cast<uint64_t>(record->GetName().GetCRC()));
    return eMetaOp_Succeed;
}

// Records come from their pool only: the description creates, copies and deletes nothing.
const MetaObjectFunctions kNoObjectFunctions{};

void DescribeHandleObjectInfo(MetaClassDescription* pDescription)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[4];
    BeginDescription(pDescription, "HandleObjectInfo", 0, static_cast<int32_t>(sizeof(HandleObjectInfo)),
                     &kNoObjectFunctions);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        pDescription, sMembers,
        {
            {"mObjectName", static_cast<int64_t>(offsetof(HandleObjectInfo, mObjectName)),
             &GetMetaClassDescription<Symbol>},
            {"mFlags", static_cast<int64_t>(offsetof(HandleObjectInfo, mFlags)), &GetMetaClassDescription<Flags>},
        });
#pragma GCC diagnostic pop
    AddOperationRows(pDescription, sOperations,
                     {
                         {eMetaOpId_ScriptLock, &ScriptLock, nullptr},
                         {eMetaOpId_ScriptUnlock, &ScriptUnlock, nullptr},
                         {eMetaOpId_ToString, &ToString, nullptr},
                         {eMetaOpId_GetName, &GetName, nullptr},
                     });
}
} // namespace

META_DESCRIPTION_GETTER(HandleObjectInfo, &DescribeHandleObjectInfo)
