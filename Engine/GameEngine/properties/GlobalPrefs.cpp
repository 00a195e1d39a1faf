#include "properties/GlobalPrefs.h"

namespace
{
GlobalPrefsGetter gGetter = nullptr;
}

void SetGlobalPrefsGetter(GlobalPrefsGetter getter)
{
    gGetter = getter;
}

Handle<PropertySet> GetGlobalPrefs()
{
    return gGetter != nullptr ? gGetter() : Handle<PropertySet>();
}
