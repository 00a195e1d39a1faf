#pragma once

// Runtime property sets: in-memory property sets held by the object cache under "vhcache"
// addresses and carried by save games (agents' runtime properties, dialog state, the game logic,
// and the sets scripts ask for by name). A runtime set carries the runtime bit 0x10; its record is
// created in the cache and never purged until the game is reset or the set is released.
//
// Main thread only.

#include <cstdint>

#include "core/text/Symbol.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

class HandleObjectInfo;

// Whether the record holds a runtime property set (its object loaded on demand for the test).
bool IsRuntimePropertySetRecord(HandleObjectInfo* pRecord);

// The in-memory set of the object cache under {"vhcache", name}: the loaded one, or a new set with
// `newSetFlags` given to a record that has none, or registered under the name. Never purged.
Handle<PropertySet> GetOrCreateCachedSet(const Symbol& name, uint32_t newSetFlags);

// The runtime property set of that name, created (runtime bit, modified) when missing.
Handle<PropertySet> GetOrCreateCachePropertySet(const Symbol& name);

// Lets the cache evict the set: never-purge cleared, last used in frame 0.
void ReleaseCachePropertySet(const Handle<PropertySet>& hSet);
// Never-purge cleared and the handle released (the record goes when only the table holds it).
bool DiscardCachePropertySet(Handle<PropertySet>& hSet);

// Every runtime set: released when only the cache holds it; otherwise emptied, its don't-save bit
// cleared, and (with release-all) no longer protected from eviction. The save/load manager's
// ClearRuntimeProperties (save layer) is this.
void ClearRuntimePropertySets(bool bReleaseAll);
