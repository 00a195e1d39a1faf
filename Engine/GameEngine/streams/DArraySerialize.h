#pragma once

// Serialisation of DArray<T> (operations eMetaOpId_Serialize and eMetaOpId_SerializeComplete). In
// every stream a DArray is its int32 count followed by its elements, each through the element
// type's own operation, with no object or array markers around them. Reading appends after the
// elements already present; the count is checked against what the section still holds before any
// room is made, so a corrupt count fails the read instead of allocating.

#include <cstdint>

#include "meta/DArrayDescriber.h"
#include "streams/ContainerSerialize.h"

template <class T>
struct DArraySerialize
{
    static int32_t MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        auto* stream = static_cast<MetaStream*>(pUserData);
        DArray<T>& a = *static_cast<DArray<T>*>(pObj);
        int32_t count = stream->IsWrite() ? a.mSize : 0;
        stream->SerializeInt32(&count);
        if (count <= 0)
            return eMetaOp_Succeed;
        MetaClassDescription* element = ContainerSerializeDetail::ElementDescription<T>();
        MetaOperation op = GetSerializeOperation(element);
        bool ok = true;
        if (stream->IsWrite())
        {
            for (int32_t i = 0; i < a.mSize; ++i)
                ok = op(a.mpStorage + i, element, nullptr, stream) == eMetaOp_Succeed && ok;
            return ok ? eMetaOp_Succeed : eMetaOp_Fail;
        }
        if (!stream->CountFits(count, ContainerSerializeDetail::MinimumStoredSize<T>(stream)))
            return eMetaOp_Fail;
        if (!a.AddCapacity(count))
            return eMetaOp_OutOfMemory;
        for (int32_t i = 0; i < count; ++i)
        {
            if (a.mSize == a.mCapacity && !a.AddCapacity(a.mCapacity > 0 ? a.mCapacity : 8))
                return eMetaOp_OutOfMemory;
            T* slot = a.mpStorage + a.mSize++;
            *slot = T();
            ok = op(slot, element, nullptr, stream) == eMetaOp_Succeed && ok;
        }
        return ok ? eMetaOp_Succeed : eMetaOp_Fail;
    }

    static int32_t MetaOperation_SerializeComplete(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                   void* pUserData)
    {
        DArray<T>& a = *static_cast<DArray<T>*>(pObj);
        if (a.mSize <= 0)
            return eMetaOp_Succeed;
        return ContainerSerializeDetail::CompleteSequence<T>(a.mpStorage, a.mpStorage + a.mSize, pUserData);
    }
};

template <class T>
struct ContainerSerializeOf<DArray<T>> : DArraySerialize<T>
{
};
