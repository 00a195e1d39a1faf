#pragma once

// Keeps the two preference keys that record resource sets: "Resource Active Sets" (Map<Symbol,int>,
// each enabled set's name to the priority it was enabled at) and "Resource Sticky Sets"
// (Set<Symbol>, the enabled sets that carry the sticky flag). They are only maintained; nothing
// re-enables sets from them. A key holding another type is treated as empty and overwritten.

#include "address/ResourceLogicalLocation.h"

#include <cstdint>

class HandleObjectInfo;

inline constexpr const char* kResourceActiveSetsKey = "Resource Active Sets";
inline constexpr const char* kResourceStickySetsKey = "Resource Sticky Sets";

// For a loaded property set that cannot be unloaded while a resource set changes: adds its loaded,
// located-by-name parents that the map lacks; answers how many.
int32_t CollectLoadedPropertySetParents(HandleObjectInfo* record, ResourceAddressMap& pending);

// Fill and clear the resource sets' slots that property sets and the preferences answer.
bool InstallPatchSetPreferences();
void RemovePatchSetPreferences();
