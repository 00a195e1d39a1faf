#pragma once

// The global preferences set belongs to the application shell, above this layer: the shell
// installs the function that answers its handle when it starts. Until then the preferences are an
// empty handle, and everything bound to them binds nothing.

#include "properties/PropertySet.h"

using GlobalPrefsGetter = Handle<PropertySet> (*)();

void SetGlobalPrefsGetter(GlobalPrefsGetter getter);
Handle<PropertySet> GetGlobalPrefs();
