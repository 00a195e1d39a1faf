#pragma once

// KnownRuntimeSet: one runtime property set of the object cache, asked for by name on a hot path
// (a state query per dialog node or item). The record found last is remembered without a
// reference: holding one would tell the cache that someone else uses the set, and a release of the
// runtime sets would then empty it instead of letting it go. The memory answers only while the
// cache's change count is the one it was found at and the record is still listed, loaded and
// pinned, so a set that was released (and freed) is never reached through it: the set is then
// looked up, and made when missing, again.
//
// Main thread only, or one object per thread.

#include <cstdint>

#include "core/text/Symbol.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

class HandleObjectInfo;

class KnownRuntimeSet
{
public:
    explicit KnownRuntimeSet(const Symbol& name) : mName(name) {}

    // The set: the remembered record while current, else found or made by name and remembered.
    Handle<PropertySet> GetHandle();
    // The set itself, as GetHandle finds it, without a handle made and dropped while the memory
    // is current; null when it cannot be had.
    PropertySet* GetObject();

private:
    HandleObjectInfo* CurrentRecord() const;

    Symbol mName;
    HandleObjectInfo* mpRecord = nullptr;
    uint64_t mChangeCount = 0;
};
