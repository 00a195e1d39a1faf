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

// Resource information of a sound resource whose file stays where it lies (sound files, banks): the
// location the request names is asked whether it holds the name, else the name is looked up from the
// root and the location found is kept in the request. A read makes the object from that location
// and the name, never opening the file; a name no location holds is not found.
template <class T>
int32_t SoundLocatedResourceGetInfo(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ResourceInfoRequest*>(pUserData);
    if (request == nullptr)
        return eMetaOp_Fail;
    bool found = false;
    if (request->mpLocation)
        found = request->mpLocation->HasResource(request->mName);
    else
    {
        request->mpLocation = ResourceFindLocation(request->mName);
        found = static_cast<bool>(request->mpLocation);
    }
    request->mbResult = found;
    switch (request->mMode)
    {
    case ResourceInfoRequest::eMode_Read:
        if (!found)
            return eMetaOp_Fail;
        request->mpObject = new (std::nothrow) T(request->mpLocation, request->mName);
        request->mSize = 0;
        return request->mpObject != nullptr ? eMetaOp_Succeed : eMetaOp_OutOfMemory;
    case ResourceInfoRequest::eMode_Exists: return eMetaOp_Succeed;
    case ResourceInfoRequest::eMode_FindLocation: return request->mpLocation ? eMetaOp_Succeed : eMetaOp_Fail;
    default: return eMetaOp_Fail;
    }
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
