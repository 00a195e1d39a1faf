#pragma once

// The property keys under which a dialog object's run-time state is kept in a dialog's state
// property set, by state id. Built on demand at run time; never stored.

#include <cstdint>

#include "containers/Map.h"
#include "core/object/DlgObjID.h"
#include "core/text/Symbol.h"

class PropertySet;

class DlgStatePropKeyOwner
{
public:
    virtual ~DlgStatePropKeyOwner() = default;

    // The key of the owner's id continued with the suffix, unless the id has one already; answers
    // the id's key either way.
    const Symbol& AddStatePropKey(const DlgObjID& owner, int32_t id, const char* suffix);
    // The stored key, or the empty Symbol.
    const Symbol& GetStatePropKey(int32_t id) const;
    // Removes every stored key from the set.
    void RemoveStatePropKeys(PropertySet* pState) const;

    Map<int, Symbol> mStatePropKeys;
};
