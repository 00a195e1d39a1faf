#pragma once

// Calls from property sets to subsystems that land elsewhere: the script host (above this layer)
// and the object cache's embedded-object records. Each slot is filled by its owner when it starts
// and emptied when it stops; an empty slot answers the empty result.

#include "core/text/Symbol.h"

class HandleObjectInfo;
class MetaClassDescription;
class PropertySet;

struct PropertySetHooks
{
    // Removes the script key callbacks bound to the set. Empty: nothing to remove (the set's flag
    // 0x200000 is cleared by the caller either way).
    static void (*spRemoveScriptCallbacks)(PropertySet* pSet);
    // Registers an embedded set under its name in the object cache; answers the record it adopts
    // (null: none).
    static HandleObjectInfo* (*spRegisterEmbeddedObject)(Symbol name, void* pObject, MetaClassDescription* pType);
    // Resets a record in the object cache (its object is going away).
    static void (*spResetObject)(HandleObjectInfo* pRecord);
};
