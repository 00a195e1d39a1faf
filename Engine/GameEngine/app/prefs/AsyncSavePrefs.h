#pragma once

// Writing the preferences without holding up the frame: a snapshot of the set is serialised at once
// and its bytes are written to the file by a job; the job's completion comes back on the main
// thread. Every save in flight is on one pending list, which shutdown waits to empty. Main thread
// only.

#include "core/text/String.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

// Saves a snapshot of the set's key values into the location that holds the file name. True when
// the write job was started; false when no location holds the file, the set is not loaded, or the
// write could not start (nothing is retried).
bool AsyncSavePrefs(const String& fileName, const Handle<PropertySet>& prefs);
// The saves still in flight.
int32_t GetAsyncSavePrefsCount();
// Returns once every save in flight has completed (their completions run here).
void WaitForAsyncSavePrefs();
