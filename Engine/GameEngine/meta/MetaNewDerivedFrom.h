#pragma once

// Creating an object whose class is named by outside data (a stream's class name) when the caller
// will use it through a base: the class must derive from that base, else nothing is created.

#include "meta/MetaClassDescription.h"

// A new object of `pType` seen as its `pBase` part, or null when the type is null, does not derive
// from the base (its base-class members, recursively) or cannot be created. `*ppWhole` receives
// the whole object (serialise and delete it through `pType`), null on failure.
void* NewDerivedFrom(MetaClassDescription* pType, const MetaClassDescription* pBase, void** ppWhole);

// The same for a base type B: `NewDerivedFrom<DlgChild>(type, &whole)`.
template <class B>
B* NewDerivedFrom(MetaClassDescription* pType, void** ppWhole)
{
    return static_cast<B*>(NewDerivedFrom(pType, GetMetaClassDescription<B>(), ppWhole));
}
