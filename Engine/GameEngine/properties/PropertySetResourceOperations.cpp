#include "properties/PropertySetResourceOperations.h"

#include "core/thread/ThreadContext.h"
#include "meta/MetaOperations.h"
#include "properties/PropertySet.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ResourceInfoRequest.h"

namespace
{
// The completion of an asynchronous save: the set lets go of its token.
void SaveCompleted(void* pObj)
{
    static_cast<PropertySet*>(pObj)->GetPendingSaveToken().Reset();
}

// The set an operation on a record's resource acts on: the object given, else the record's.
PropertySet* SetOf(void* pObj, HandleObjectInfo* pRecord)
{
    if (pObj != nullptr)
        return static_cast<PropertySet*>(pObj);
    return pRecord != nullptr ? static_cast<PropertySet*>(pRecord->GetObject()) : nullptr;
}
} // namespace

int32_t PropertySetResourceOperations::Save(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pContext,
                                            void* pUserData)
{
    auto* set = static_cast<PropertySet*>(pObj);
    auto* request = static_cast<ResourceSaveRequest*>(pUserData);
    if (set == nullptr || request == nullptr)
        return eMetaOp_Fail;
    PrepareKeysForSave(*set, *request);
    if (!IsMainThread())
        return SaveResourceToLocation(pObj, pType, pContext, pUserData);
    return SaveResourceToLocationAsync(pObj, pType, pContext, request, &set->GetPendingSaveToken(), &SaveCompleted)
               ? eMetaOp_Succeed
               : eMetaOp_Fail;
}

int32_t PropertySetResourceOperations::CopyResource(void* pObj, MetaClassDescription* pType,
                                                    MetaMemberDescription* pContext, void* pUserData)
{
    auto* request = static_cast<ResourceCopyRequest*>(pUserData);
    if (PropertySet* set = SetOf(pObj, request != nullptr ? request->mpRecord : nullptr))
        set->CancelPendingSave();
    return CopyResourceToLocation(pObj, pType, pContext, pUserData);
}

int32_t PropertySetResourceOperations::DeleteResource(void* pObj, MetaClassDescription* pType,
                                                      MetaMemberDescription* pContext, void* pUserData)
{
    auto* request = static_cast<ResourceDeleteRequest*>(pUserData);
    if (PropertySet* set = SetOf(pObj, request != nullptr ? request->mpRecord : nullptr))
        set->CancelPendingSave();
    return DeleteResourceAtLocation(pObj, pType, pContext, pUserData);
}

bool PrepareKeysForSave(PropertySet& set, const ResourceSaveRequest& save)
{
    bool all = true;
    PropertySetSaveKey request{save.mName, save.mpLocation, save.mStreamOptions[0], &set};
    // A hook may change the set's keys; the walk goes over the keys as they were.
    PropertySet::KeyMap keys = set.GetKeyMap();
    for (const PropertySet::KeyEntry& entry : keys)
    {
        const PropertyValue& value = entry.mpInfo->mValue;
        if (value.GetValuePtr() == nullptr)
            continue;
        if (PerformMetaOperation(value.GetValuePtr(), value.GetType(), nullptr, eMetaOpId_SaveKeyValue, nullptr,
                                 &request) == eMetaOp_Fail)
            all = false;
    }
    return all;
}
