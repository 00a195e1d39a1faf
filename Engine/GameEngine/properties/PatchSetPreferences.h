#pragma once

// Keeps the two preference keys that record resource sets: "Resource Active Sets" (Map<Symbol,int>,
// each enabled set's name to the priority it was enabled at) and "Resource Sticky Sets"
// (Set<Symbol>, the enabled sets that carry the sticky flag). They are only maintained; nothing
// re-enables sets from them. A key holding another type is treated as empty and overwritten.

#include <cstdint>

inline constexpr const char* kResourceActiveSetsKey = "Resource Active Sets";
inline constexpr const char* kResourceStickySetsKey = "Resource Sticky Sets";

// Fill and clear the resource sets' preference slots.
bool InstallPatchSetPreferences();
void RemovePatchSetPreferences();
