#pragma once

// Operations that several sound descriptions share.

#include "meta/MetaClassDescription.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ResourceInfoRequest.h"

#include <cstdint>
#include <new>

// Does nothing and succeeds (naming a sound resource object changes nothing in it).
int32_t SoundOperationSucceeds(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                               void* pUserData);

// Writes the fixed 32-bit answer of an operation that asks the type a question with one answer.
template <int32_t kAnswer>
int32_t SoundOperationWritesAnswer(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pUserData == nullptr)
        return eMetaOp_Fail;
    *static_cast<int32_t*>(pUserData) = kAnswer;
    return eMetaOp_Succeed;
}

// Resource information of a sound resource made by name (events, snapshots): every name exists, a
// read makes the object from the name alone, and a location the request carried is dropped (the
// sound system finds them, never a location).
template <class T>
int32_t SoundNamedResourceGetInfo(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ResourceInfoRequest*>(pUserData);
    if (request == nullptr)
        return eMetaOp_Fail;
    request->mbResult = true;
    request->mpLocation = nullptr;
    if (request->mMode == ResourceInfoRequest::eMode_Read)
    {
        request->mpObject = new (std::nothrow) T(request->mName);
        request->mSize = 0;
        if (request->mpObject == nullptr)
            return eMetaOp_OutOfMemory;
    }
    return eMetaOp_Succeed;
}

// Attachment of a sound resource to its record: the generic handling, then the object keeps the
// record (T::mpHandleObjectInfo, one reference).
template <class T>
int32_t SoundResourceHandleObjectSet(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                     void* pUserData)
{
    const int32_t result = RegisterEmbeddedResources(pObj, pType, pMember, pUserData);
    if (result == eMetaOp_Succeed && pObj != nullptr)
        static_cast<T*>(pObj)->mpHandleObjectInfo = static_cast<HandleObjectInfo*>(pUserData);
    return result;
}
