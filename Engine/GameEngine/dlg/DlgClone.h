#pragma once

// Copies of dialog objects whose concrete class is known only through their description: the
// whole object is copy-constructed into new storage and handed back as the same base.

#include <new>

#include "meta/MetaClassDescription.h"

// A copy of the object `pWhole` (of class `pType`) seen as its `pBase` part, or null.
inline void* CloneDescribedObject(MetaClassDescription* pType, const void* pWhole, const MetaClassDescription* pBase)
{
    if (pType == nullptr || pWhole == nullptr || pType->mpVTable == nullptr ||
        pType->mpVTable->mpCopyConstruct == nullptr || pType->mClassSize <= 0)
        return nullptr;
    void* storage = ::operator new(static_cast<size_t>(pType->mClassSize), std::nothrow);
    if (storage == nullptr)
        return nullptr;
    pType->CopyConstruct(storage, pWhole);
    return pType->CastToBase(storage, pBase);
}

// The same for an object reached through a base B with the GetMetaClassDescription and
// GetObjectPointer virtuals of the dialog classes.
template <class B>
B* CloneDescribed(B* pSource)
{
    if (pSource == nullptr)
        return nullptr;
    return static_cast<B*>(CloneDescribedObject(pSource->GetMetaClassDescription(), pSource->GetObjectPointer(),
                                                GetMetaClassDescription<B>()));
}
