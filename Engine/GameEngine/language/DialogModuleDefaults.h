#pragma once

// The legacy dialog module: an agent names its dialog resource, the dialog in it and a branch. The
// module's per-agent set-up does nothing; only its default property file is written.

#include "core/object/Ptr.h"

class PropertySet;
class ResourceConcreteLocation;

// "Dialog Resource" (a null dialog handle), "Dialog Name" ("default") and "Dialog Branch" (empty).
void WriteDialogModuleDefaults(PropertySet& props);
// Writes "module_dialog.prop" with those defaults into the location, merged into a file already
// there. False when nothing could be written.
bool RegisterDialogModule(const Ptr<ResourceConcreteLocation>& location);
