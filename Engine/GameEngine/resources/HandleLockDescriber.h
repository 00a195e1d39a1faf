#pragma once

// The description of HandleLock<T>: a handle that also holds one lock count on its record. Code
// that asks for the description of a HandleLock<T> includes this header (meta/MetaTypeDescriber.h
// declares the describer, so the generic one can never be used by mistake).
//
//   name        "HandleLock<" + the name of T + ">"
//   flags       0x4; no members; the size of one handle
//   operations  eMetaOpId_StateCrc (the handle state CRC), eMetaOpId_FromString (T's lock
//               from-text), eMetaOpId_Equivalence (the handle equivalence), eMetaOpId_ConvertFrom
//               (T's lock conversion), in that order; eMetaOpId_Serialize comes with the handle
//               serialiser
//   objects     New and Construct make a null handle; CopyConstruct copies the handle with its
//               lock; Delete and Destroy drop the lock (when there is a record) and release

#include "meta/MetaClassDescription.h"
#include "resources/HandleLock.h"
#include "resources/HandleTypeSupport.h"

namespace HandleLockDescription
{
// Fills the description of HandleLock<T> from the description of T; the records are the caller's.
void Describe(MetaClassDescription* pDescription, MetaClassDescription* pResourceType,
              MetaOperationDescription (&operations)[4], const MetaObjectFunctions* pObjectFunctions,
              MetaOperation fromString, MetaOperation convertFrom);

// MetaOperation_Serialize of a lock handle, for the owners whose lock handles are stored: the
// handle's stored form; a read lets go of the lock on the record held before and locks the record
// it read, so the lock counts stay balanced.
MetaOperationFn Serialize;
// Gives a lock handle's description that serialiser through the caller's record, once: a
// description that already serialises keeps its own.
void AddStoredSerializer(MetaClassDescription* pLockDescription, MetaOperationDescription& record);
} // namespace HandleLockDescription

template <class T>
struct MetaTypeDescriber<HandleLock<T>>
{
    static void Describe(MetaClassDescription* pDescription)
    {
        static MetaOperationDescription sOperations[4];
        HandleLockDescription::Describe(pDescription, GetMetaClassDescription<T>(), sOperations,
                                        &MetaDetail::ObjectFunctionsOf<HandleLock<T>>::kTable,
                                        &TypedHandleOperations<T>::LockFromString,
                                        &TypedHandleOperations<T>::LockConvertFrom);
    }
};
