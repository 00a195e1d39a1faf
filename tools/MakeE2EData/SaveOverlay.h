#pragma once

#include "core/object/Ptr.h"

class ResourceConcreteLocation;

// Writes "e2e_save.overlay", the sample game's save indicator, with the overlay's own writer;
// false when it cannot be written.
bool WriteSaveOverlay(const Ptr<ResourceConcreteLocation>& location);
