#include "chore/StyleIdlePrefs.h"

#include <cmath>

#include "chore/ActingPalette.h"
#include "properties/PropertySet.h"

float StyleIdlePrefFloat(Symbol key, float fallback)
{
    PropertySet* prefs = LoadedGlobalPrefs();
    const float* value = prefs != nullptr ? prefs->GetKeyValue<float>(key) : nullptr;
    return value != nullptr ? *value : fallback;
}

bool StyleIdlePrefBool(Symbol key, bool fallback)
{
    PropertySet* prefs = LoadedGlobalPrefs();
    const bool* value = prefs != nullptr ? prefs->GetKeyValue<bool>(key) : nullptr;
    return value != nullptr ? *value : fallback;
}

bool IsUnsetStyleIdleTime(float time)
{
    return std::isnan(time) || (time >= -1.000001f && time <= -0.999999f);
}
