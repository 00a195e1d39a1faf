#pragma once

#include "core/object/Ptr.h"

class ResourceConcreteLocation;

// Writes "default.font" into the sample game; false when the face or the device is missing.
bool WriteDefaultFont(const Ptr<ResourceConcreteLocation>& location);
