#pragma once

// The type support of typed handles: one uniform description for every Handle<T> (flag 0x20004,
// one base member "Baseclass_HandleBase", the object functions of a one-pointer handle, and the
// meta operations below) and the operations of HandleLock<T>. Every operation is one non-template
// function; the templates only hand over the description of T.
//
// Text and strings converted into handles come from data, so they go through
// ResourceAddress::FromDataText (no file paths). A text whose extension names a type other than T
// (or a type derived from T) is refused: a Handle<T> never refers to a record of another type.

#include "meta/ComputedValue.h"
#include "meta/MetaClassDescription.h"
#include "resources/Handle.h"
#include "resources/HandleLock.h"

namespace TypedHandleSupport
{
// MetaOperation_Serialize of Handle<T>: the name Symbol only (the type is T); binary streams of
// version 4 and older hold the name text.
int32_t Serialize(void* pObj, MetaClassDescription* pResourceType, void* pUserData);
// MetaOperation_ConvertFrom of Handle<T>: from String (parsed address) or from any typed handle
// (by name), else the engine default.
int32_t ConvertFrom(void* pObj, MetaClassDescription* pResourceType, MetaClassDescription* pObjDescription,
                    MetaMemberDescription* pContext, void* pUserData);
// MetaOperation_FromString of Handle<T>: T's extension is added to a text without one (the
// caller's String changes), then the untyped handle's text form.
int32_t FromString(void* pObj, MetaClassDescription* pResourceType, void* pUserData);
// MetaOperation_Load of Handle<T>: the untyped handle's load.
MetaOperationFn Load;

// MetaOperation_ConvertFrom of HandleLock<T>: from String or from exactly Handle<T>; the new
// record is locked before the old lock is dropped.
int32_t LockConvertFrom(void* pObj, MetaClassDescription* pResourceType, MetaClassDescription* pHandleOfT,
                        MetaClassDescription* pObjDescription, MetaMemberDescription* pContext, void* pUserData);
// MetaOperation_FromString of HandleLock<T>: the parsed address typed T, with the same locking.
int32_t LockFromString(void* pObj, MetaClassDescription* pResourceType, void* pUserData);

// Fills the description of Handle<T> from the description of T; the records are the caller's
// statics (nine operations, one member).
void Describe(MetaClassDescription* pDescription, MetaClassDescription* pResourceType,
              MetaOperationDescription (&operations)[9], MetaMemberDescription& baseMember,
              const MetaObjectFunctions* pObjectFunctions, MetaOperation serialize, MetaOperation convertFrom,
              MetaOperation fromString, MetaOperation createComputedValue);
} // namespace TypedHandleSupport

// A computed handle takes the value whatever the weight.
template <class T>
struct ComputedValueApply<Handle<T>>
{
    static void Apply(Handle<T>& target, const ComputedValue<Handle<T>>& computed, float) { target = computed.mValue; }
};

template <class T>
struct TypedHandleOperations
{
    static int32_t Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        return TypedHandleSupport::Serialize(pObj, GetMetaClassDescription<T>(), pUserData);
    }
    static int32_t ConvertFrom(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription* pContext,
                               void* pUserData)
    {
        return TypedHandleSupport::ConvertFrom(pObj, GetMetaClassDescription<T>(), pObjDescription, pContext,
                                               pUserData);
    }
    static int32_t FromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        return TypedHandleSupport::FromString(pObj, GetMetaClassDescription<T>(), pUserData);
    }
    // MetaOperation_CreateComputedValue: a null ComputedValueDerived<Handle<T>> (handles ignore an
    // initial value), in the caller's buffer when it fits, else from the size-class pool.
    static int32_t CreateComputedValue(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        if (auto* request = static_cast<CreateComputedValueParams*>(pUserData))
            request->mpResult = ComputedValueDerived<Handle<T>>::Create(request->mpBuffer, request->mBufferSize);
        return 1;
    }
    static int32_t LockConvertFrom(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription* pContext,
                                   void* pUserData)
    {
        return TypedHandleSupport::LockConvertFrom(pObj, GetMetaClassDescription<T>(),
                                                   GetMetaClassDescription<Handle<T>>(), pObjDescription, pContext,
                                                   pUserData);
    }
    static int32_t LockFromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        return TypedHandleSupport::LockFromString(pObj, GetMetaClassDescription<T>(), pUserData);
    }
};

template <class T>
struct MetaTypeDescriber<Handle<T>>
{
    static void Describe(MetaClassDescription* pDescription)
    {
        static MetaOperationDescription sOperations[9];
        static MetaMemberDescription sBaseMember;
        TypedHandleSupport::Describe(pDescription, GetMetaClassDescription<T>(), sOperations, sBaseMember,
                                     &MetaDetail::ObjectFunctionsOf<Handle<T>>::kTable,
                                     &TypedHandleOperations<T>::Serialize, &TypedHandleOperations<T>::ConvertFrom,
                                     &TypedHandleOperations<T>::FromString,
                                     &TypedHandleOperations<T>::CreateComputedValue);
    }
};
