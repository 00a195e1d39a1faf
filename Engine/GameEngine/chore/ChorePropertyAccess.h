#pragma once

// Typed access to a property value for chore data: the value of a key in a set or (when asked) in
// its parents, in order, loaded on demand. A value is handed out only when its type is the wanted
// type or both types carry class flag 0x200; otherwise null.

#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"

// The type-erased lookup behind FindChoreKeyValue.
void* FindChoreKeyValuePtr(PropertySet& set, Symbol key, bool searchParents, MetaClassDescription* pWanted);

template <class T>
T* FindChoreKeyValue(PropertySet& set, Symbol key, bool searchParents)
{
    return static_cast<T*>(FindChoreKeyValuePtr(set, key, searchParents, GetMetaClassDescription<T>()));
}
