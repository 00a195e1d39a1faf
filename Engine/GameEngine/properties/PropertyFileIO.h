#pragma once

// Reading and writing one property file of a location at once, on the calling thread: the files of
// the preferences (a user's "prefs.prop", the project's "project.prop") and the default files of the
// agent modules.

#include "core/object/Ptr.h"
#include "core/text/String.h"

class PropertySet;
class ResourceConcreteLocation;

// Creates the file in the location (replacing one of that name) and writes the set into it as a
// meta stream. False when the file could not be created or written.
bool WritePrefsFile(const Ptr<ResourceConcreteLocation>& location, const String& fileName, PropertySet& set);
// Reads the file of the location into the set. False when it cannot be opened or read.
bool ReadPrefsFile(const Ptr<ResourceConcreteLocation>& location, const String& fileName, PropertySet& set);

// Writes the set into the location as a property file under the name: merged into a stored file of
// that name (saved only when that changed it, between notifications 2 and 1), else created (then
// notification 1). False when nothing could be written.
bool WritePropertySetToLocation(const Ptr<ResourceConcreteLocation>& location, const String& name, PropertySet& set);
