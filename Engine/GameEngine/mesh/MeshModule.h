#pragma once

// The mesh agent module ("module_renderable.prop", parent "module_chorecorder.prop"): its default
// file with 57 keys.

#include <cstddef>

#include "core/object/Ptr.h"

class PropertySet;
class ResourceConcreteLocation;

// The module's keys in the default file's order.
inline constexpr size_t kMeshModuleKeyCount = 57;
const char* const* GetMeshModuleKeyNames();

// Sets the parent, then every key with its default, in the default file's order.
void WriteMeshModuleDefaults(PropertySet& props);
// Writes "module_renderable.prop" into the location (merged into a stored file, saved only when
// that changed it).
bool RegisterMeshModuleProperties(const Ptr<ResourceConcreteLocation>& location);
