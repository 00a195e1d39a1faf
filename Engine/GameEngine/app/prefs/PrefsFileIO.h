#pragma once

// Reading and writing one property file of a location at once, on the calling thread: the files of
// the preferences (a user's "prefs.prop", the project's "project.prop", module defaults).

#include "core/object/Ptr.h"
#include "core/text/String.h"

class PropertySet;
class ResourceConcreteLocation;

// Creates the file in the location (replacing one of that name) and writes the set into it as a
// meta stream. False when the file could not be created or written.
bool WritePrefsFile(const Ptr<ResourceConcreteLocation>& location, const String& fileName, PropertySet& set);
// Reads the file of the location into the set. False when it cannot be opened or read.
bool ReadPrefsFile(const Ptr<ResourceConcreteLocation>& location, const String& fileName, PropertySet& set);
