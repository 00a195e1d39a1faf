#pragma once

// The description a node-based container reports for its elements (GetContainerDataClassDescription)
// or keys: the element type's own description, except that every counted pointer Ptr<X> shares the
// description of Ptr<PtrBase>.

#include "core/Ptr.h"
#include "meta/MetaClassDescription.h"

template <class T>
struct ElementDescriptionOf
{
    static MetaClassDescription* Get() { return GetMetaClassDescription<T>(); }
};

template <class X>
struct ElementDescriptionOf<Ptr<X>>
{
    static MetaClassDescription* Get() { return GetMetaClassDescription<Ptr<PtrBase>>(); }
};

template <class T>
MetaClassDescription* GetElementDescription()
{
    return ElementDescriptionOf<T>::Get();
}
