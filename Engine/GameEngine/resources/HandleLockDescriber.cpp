#include "resources/HandleLockDescriber.h"

#include "core/text/String.h"
#include "meta/MetaOperations.h"
#include "resources/HandleBase.h"
#include "resources/HandleObjectInfo.h"
#include "streams/MetaStream.h"

namespace HandleLockDescription
{
void Describe(MetaClassDescription* pDescription, MetaClassDescription* pResourceType,
              MetaOperationDescription (&operations)[4], const MetaObjectFunctions* pObjectFunctions,
              MetaOperation fromString, MetaOperation convertFrom)
{
    const String resourceName = pResourceType != nullptr ? pResourceType->GetName() : String();
    const char* name = nullptr;
    if (!resourceName.empty())
    {
        const String text = String("HandleLock<") + resourceName + ">";
        name = MetaDetail::KeepName(text.c_str(), static_cast<uint32_t>(text.length()));
    }
    pDescription->mFlags |= MetaClassDescription::eFlag_Flag4;
    pDescription->Initialize(name);
    pDescription->mClassSize = static_cast<int32_t>(sizeof(HandleBase));
    pDescription->mpVTable = pObjectFunctions;
    const MetaOperationDescription rows[4] = {
        {eMetaOpId_StateCrc, &HandleBase::MetaOperation_StateCrc, nullptr},
        {eMetaOpId_FromString, fromString, nullptr},
        {eMetaOpId_Equivalence, &HandleBase::MetaOperation_Equivalence, nullptr},
        {eMetaOpId_ConvertFrom, convertFrom, nullptr},
    };
    for (int i = 0; i < 4; ++i)
    {
        operations[i] = rows[i];
        pDescription->AddOperation(&operations[i]);
    }
}

int32_t Serialize(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription* pContext, void* pUserData)
{
    auto* handle = static_cast<HandleBase*>(pObj);
    const auto* stream = static_cast<const MetaStream*>(pUserData);
    const bool read = handle != nullptr && stream != nullptr && stream->IsRead();
    if (read)
    {
        if (HandleObjectInfo* old = handle->GetHandleObjectInfo())
            old->ModifyLockCount(-1);
        handle->Clear();
    }
    const int32_t result = HandleBase::MetaOperation_Serialize(pObj, pObjDescription, pContext, pUserData);
    if (read)
    {
        if (HandleObjectInfo* record = handle->GetHandleObjectInfo())
            record->ModifyLockCount(1);
    }
    return result;
}

void AddStoredSerializer(MetaClassDescription* pLockDescription, MetaOperationDescription& record)
{
    if (pLockDescription == nullptr || pLockDescription->GetOperation(eMetaOpId_Serialize) != nullptr)
        return;
    record = {eMetaOpId_Serialize, &Serialize, nullptr};
    pLockDescription->AddOperation(&record);
}
} // namespace HandleLockDescription
