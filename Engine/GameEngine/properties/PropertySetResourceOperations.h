#pragma once

// The resource operations of PropertySet (registered on its description): saving a property file
// (asynchronously on the main thread), copying and deleting it at a location, each after any
// pending asynchronous save of the set has completed, and the hook that value types run before
// a set holding them is saved.

#include <cstdint>

#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

class PropertySet;
class ResourceConcreteLocation;
struct ResourceSaveRequest;

struct PropertySetResourceOperations
{
    // 68: the keys' before-save hook, then off the main thread the default save; on the main
    // thread the asynchronous save, whose completion the set keeps in its pending-save token.
    static MetaOperationFn Save;
    // 70: the shared copy of a resource between locations, after a pending save completed.
    static MetaOperationFn CopyResource;
    // 71: the deletion at the location (or the type-independent default), after every pending save.
    static MetaOperationFn DeleteResource;
};

// User data of eMetaOpId_SaveKeyValue, run on every key value before a save.
struct PropertySetSaveKey
{
    Symbol mName;
    Ptr<ResourceConcreteLocation> mpLocation; // held for the call
    uint8_t mFlags;
    PropertySet* mpSet;
};

// Runs SaveKeyValue on every key value with the save's name, location and flag byte; false when
// one of them failed (types without it count as done).
bool PrepareKeysForSave(PropertySet& set, const ResourceSaveRequest& save);
